# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix: the
# variant with std::thread). scripts/build --windows passes this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BRONTEL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_CXX_COMPILER ${BRONTEL_MINGW_PREFIX}-g++-posix)
set(CMAKE_C_COMPILER ${BRONTEL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_RC_COMPILER ${BRONTEL_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BRONTEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs run where they are built only through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
