# What `cmake --install` puts in place, and the Debian package built from it by CPack:
# the programs, the BOKS_ workbook library with its header and pkg-config file, and the
# manual pages.
include(GNUInstallDirs)

foreach(_program quilcli quilmask boks_tool)
  install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/man/quilcli.1 ${CMAKE_SOURCE_DIR}/man/quilmask.1 ${CMAKE_SOURCE_DIR}/man/boks.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET Quillon)  # the viewer installs its program, desktop file and icon itself
  install(FILES ${CMAKE_SOURCE_DIR}/man/Quillon.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

if(TARGET boks)
  set(QL_BOKS_VERSION 4.0.0.0)
  set_target_properties(boks PROPERTIES VERSION ${QL_BOKS_VERSION} SOVERSION 4)
  install(TARGETS boks LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${CMAKE_SOURCE_DIR}/workbook/boks.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  # The file finds the prefix from where it lies, so any --prefix works.
  file(RELATIVE_PATH QL_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/boks.pc.in ${CMAKE_BINARY_DIR}/boks.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/boks.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${QL_RELEASE})
set(CPACK_PACKAGE_CONTACT "Quillon maintainers <maintainers@quillon.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Oracle export dumps to CSV, SQL and Excel, without a database")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Reads classic exp and Data Pump expdp dump files directly and converts their\n tables: quilcli (CSV, TSV, SQL, LOB files, listings), quilmask (masked copies of\n Data Pump dumps), boks and the BOKS_ workbook library, and the Quillon viewer.")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The dependencies are the Debian packages whose libraries the programs load.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/workbook)
include(CPack)
