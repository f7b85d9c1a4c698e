// Quillon: the desktop viewer. Drop a dump on its window to get its tables as CSV.
#include "apps/run_driver.h"
#include "viewer/viewer_start.h"

int main(int argc, char** argv) { return viewer_main(argc, argv, run_driver); }
