# Cross build for 32-bit Windows with Debian's MinGW-w64 toolchain (g++-mingw-w64-i686), in its
# POSIX thread model, whose C++ library has std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(HOROLAN_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${HOROLAN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HOROLAN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HOROLAN_MINGW_PREFIX}-windres)
set(CMAKE_AR ${HOROLAN_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${HOROLAN_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${HOROLAN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs of this build run under wine; the script sets up the prefix they run in.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)

# Doubles computed in SSE registers round as the native build's do; the x87 unit's wider
# intermediates would let a date-time value compare unequal to itself once stored.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
