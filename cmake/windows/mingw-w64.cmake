# Cross-compiling for Windows x64 with Debian's MinGW-w64 (POSIX threads).
# QUORVEL_WINDOWS_ROOTS (environment, ':'-separated) names the prefixes of the cross-built
# dependencies; only they and the MinGW sysroot are searched, never the host's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(QUORVEL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUORVEL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW})
if(DEFINED ENV{QUORVEL_WINDOWS_ROOTS})
  string(REPLACE ":" ";" quorvel_roots "$ENV{QUORVEL_WINDOWS_ROOTS}")
  list(PREPEND CMAKE_FIND_ROOT_PATH ${quorvel_roots})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
