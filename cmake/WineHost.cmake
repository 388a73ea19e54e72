# The Windows host executable for its tests: cross-built with MinGW-w64 beside a stub engine
# (tests/wine) and run under Wine in a virtual X display. Defines the target wine_host and
# QUORVEL_WINE_HOST_BIN (its programs' folder), QUORVEL_WINE64 (Wine's 64-bit loader, which
# Debian keeps off PATH) and QUORVEL_XVFB_RUN; QUORVEL_WINE_HOST_BIN stays empty when a tool is
# missing, and the tests then fail saying so.
find_program(QUORVEL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(QUORVEL_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORVEL_WINE64 wine64)
find_program(QUORVEL_XVFB_RUN xvfb-run)
set(QUORVEL_WINE_HOST_BIN "")
if(QUORVEL_MINGW_CXX AND QUORVEL_WINE64 AND QUORVEL_XVFB_RUN)
  include(ExternalProject)
  ExternalProject_Add(wine_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/wine
    BINARY_DIR ${CMAKE_BINARY_DIR}/wine_host
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/windows/mingw-w64.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DQUORVEL_VERSION=${PROJECT_VERSION}
      -DQUORVEL_WARNINGS_AS_ERRORS=${QUORVEL_WARNINGS_AS_ERRORS}
    # The sources live in this tree: let the inner build decide what changed.
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(QUORVEL_WINE_HOST_BIN ${CMAKE_BINARY_DIR}/wine_host/bin)
else()
  message(WARNING "MinGW-w64, wine64 or xvfb-run is missing: the Windows host is not built (run scripts/setup)")
  add_custom_target(wine_host)
endif()
