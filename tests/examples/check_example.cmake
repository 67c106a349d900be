# SPDX-License-Identifier: GPL-3.0-or-later
# Checks one shipped example with kavlo-cli, as a user's script would run it:
#   cmake -DKAVLO_CLI=... -DEXAMPLE=... -DFILE_TYPE=N [-DEXPECT="key path=value,..."]
#         -DWORK_DIR=... -P check_example.cmake
# "read --json" must succeed with result 0 and the file type N; each EXPECT entry names a
# value of the JSON answer by its keys (blank separated). A definition (.ckd) must also come
# back byte for byte when compile --save-ckd writes it again, without any warning.

function(fail text)
  message(FATAL_ERROR "${EXAMPLE}: ${ARGV}")
endfunction()

function(run_cli)
  execute_process(COMMAND ${KAVLO_CLI} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${EXAMPLE}")
  fail("missing (the examples target makes the .hex and .upg files)")
endif()

run_cli(--json read "${EXAMPLE}")
if(NOT rc EQUAL 0)
  fail("read exited with ${rc}\n${out}${err}")
endif()
string(JSON type ERROR_VARIABLE json_error GET "${out}" fileType)
if(json_error)
  fail("read --json gave no JSON object: ${json_error}\n${out}")
endif()
string(JSON result GET "${out}" result)
if(NOT type EQUAL FILE_TYPE OR NOT result EQUAL 0)
  fail("file type ${type} result ${result}, expected file type ${FILE_TYPE} result 0\n${err}")
endif()
string(REPLACE "," ";" expectations "${EXPECT}")
foreach(expectation IN LISTS expectations)
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${expectation}")
  string(REPLACE " " ";" keys "${CMAKE_MATCH_1}")
  set(want "${CMAKE_MATCH_2}")
  string(JSON got ERROR_VARIABLE json_error GET "${out}" ${keys})
  if(json_error)
    fail("the JSON answer has no \"${CMAKE_MATCH_1}\": ${json_error}")
  endif()
  if(NOT got STREQUAL want)
    fail("\"${CMAKE_MATCH_1}\" is \"${got}\", expected \"${want}\"")
  endif()
endforeach()

if(EXAMPLE MATCHES "\\.ckd$")
  # A fresh folder: writing over an existing file would keep what else it holds.
  file(REMOVE_RECURSE "${WORK_DIR}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  set(written "${WORK_DIR}/written.ckd")
  run_cli(compile "${EXAMPLE}" -o "${WORK_DIR}/written.hex" --save-ckd "${written}")
  if(NOT rc EQUAL 0)
    fail("compile exited with ${rc}\n${out}${err}")
  endif()
  if(err MATCHES "warning")
    fail("the editor warns when it reads the file:\n${err}")
  endif()
  file(READ "${EXAMPLE}" shipped HEX)
  file(READ "${written}" again HEX)
  if(NOT shipped STREQUAL again)
    fail("the editor writes it differently (compare with ${written})")
  endif()
endif()
