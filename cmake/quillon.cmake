# Common settings for every target of the project.
add_compile_options(-Wall -Wextra -Wshadow -Wno-unused-parameter)
if(QL_WERROR)
  add_compile_options(-Werror)
endif()
if(QL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# The fuzz tree (scripts/fuzz.sh): every library carries libFuzzer's coverage counters; the
# harnesses in tests/fuzz link libFuzzer itself. Other trees build the harnesses as programs
# that replay saved inputs.
option(QL_FUZZ "Build the fuzz harnesses with clang's libFuzzer" OFF)
if(QL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QL_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# User-facing text of these targets is Shift-JIS (code page 932): string literals are
# written in UTF-8 in the sources and stored as CP932 in the program.
function(ql_sjis_literals target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  # clang stores literals only as UTF-8; it builds just the fuzz tree, where no message is read.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=CP932)
endfunction()

# One static library per folder, from every source file in it.
function(ql_folder_library target)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT _srcs)
    # A folder whose first sources are still to come.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    return()
  endif()
  add_library(${target} STATIC ${_srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# One GoogleTest program per test folder, from every source file in it.
function(ql_test_folder target)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${target} ${_srcs})
  target_link_libraries(${target} PRIVATE GTest::gtest_main ${ARGN})
  target_compile_definitions(${target} PRIVATE
    QL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QL_CORPUS_DIR="${CMAKE_SOURCE_DIR}/../shared/corpus")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  # Console text is Japanese in UTF-8 unless a test chooses otherwise. LANGUAGE picks the
  # language without naming a locale that may not be installed for the tools tests start.
  # Set once the cases are found: a list does not pass through gtest_discover_tests.
  set(_env ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${_env} "foreach(_case IN LISTS ${target}_TESTS)\n"
                     "  set_tests_properties(\"\${_case}\" PROPERTIES ENVIRONMENT \"LC_ALL=C.UTF-8;LANGUAGE=ja\")\n"
                     "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_env})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(ql_add_subfolders)
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${_dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
