# SPDX-License-Identifier: GPL-3.0-or-later
# Every test named in longest_tests.cmake exists (ctest ignores a cost given to no test, so a
# renamed test would silently lose its place at the front). The names are looked up in the
# test files ctest reads (running ctest -N here would overwrite the running ctest's log).
set(BRONTEL_LONGEST_TESTS_NAMES_ONLY ON)
include(${CMAKE_CURRENT_LIST_DIR}/longest_tests.cmake)
file(GLOB_RECURSE test_files LIST_DIRECTORIES false ${BUILD_DIR}/*CTestTestfile.cmake
     ${BUILD_DIR}/*_tests.cmake)
set(defined "")
foreach(file ${test_files})
  file(READ ${file} text)
  string(APPEND defined "${text}")
endforeach()
set(missing "")
foreach(name ${BRONTEL_LONGEST_TEST_NAMES})
  # add_test([=[name]=] ...), or [==[name]==] in GoogleTest's files.
  string(FIND "${defined}" "[${name}]" at)
  if(at EQUAL -1)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "longest_tests.cmake names tests that do not exist: ${missing}")
endif()
