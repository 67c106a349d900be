# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build (scripts/build --windows): the layers without Qt and kavlo-cli, cross-built
# with mingw-w64, static, so kavlo-cli.exe needs no DLL beyond the system's. The windows stay
# Linux programs (there is no Qt 6 for Windows among our packages), and so does brontel-sim,
# the test peer on a pseudo-terminal. The test programs run under Wine (tests/windows).

# No runtime DLLs to ship: the C++ library, libgcc and winpthreads go into the program.
add_link_options(-static)
# UTF-8 everywhere inside; the wide system calls (CreateFileW ...) at the platform files.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
                        # localtime_r and gmtime_r, as on POSIX systems
                        _POSIX_THREAD_SAFE_FUNCTIONS=200112L)

# CLI11 and nlohmann/json are header-only: their Debian headers serve this build too. They are
# offered through a folder of their own, so that the host's /usr/include (glibc's headers)
# never reaches the cross compiler.
set(BRONTEL_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${BRONTEL_HOST_HEADERS})
foreach(dir CLI nlohmann)
  if(NOT EXISTS ${BRONTEL_HOST_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${BRONTEL_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(package CLI11 nlohmann_json)
  set(config ${CMAKE_BINARY_DIR}/host-packages/${package})
  file(WRITE ${config}/${package}Config.cmake
       "if(NOT TARGET ${package}::${package})\n"
       "  add_library(${package}::${package} INTERFACE IMPORTED)\n"
       "  set_target_properties(${package}::${package} PROPERTIES\n"
       "    INTERFACE_INCLUDE_DIRECTORIES ${BRONTEL_HOST_HEADERS})\n"
       "endif()\n")
  file(WRITE ${config}/${package}ConfigVersion.cmake
       "set(PACKAGE_VERSION 3.11)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${package}_DIR ${config} CACHE PATH "" FORCE)
endforeach()

set(CMAKE_UNITY_BUILD ${BRONTEL_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
foreach(dir common wire editor/model editor/files editor/app loader/files loader/link loader/app
            sim cli)
  add_subdirectory(${dir})
endforeach()
set(CMAKE_UNITY_BUILD OFF)

if(BRONTEL_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
