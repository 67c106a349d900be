# SPDX-License-Identifier: GPL-3.0-or-later
# How test programs become ctest entries. Every entry runs with its own temporary folder for
# the suite (TMPDIR), emptied before the first test and checked after the last: a test that
# leaves a file there fails the suite. Two ctest runs in one build tree at the same time would
# share it, so run them one after the other.

set(BRONTEL_TEST_TMPDIR ${PROJECT_BINARY_DIR}/test-tmp)
# Qt keeps its runtime files in XDG_RUNTIME_DIR, or else makes a folder in TMPDIR.
set(BRONTEL_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/test-runtime)
# The home of the window tests and the programs they start: what they keep in the data folder
# (the download history, say) never reaches the home of whoever runs the tests. (A GoogleTest
# entry takes one variable only; its fixtures set a home of their own where they need one.)
set(BRONTEL_TEST_HOME ${PROJECT_BINARY_DIR}/test-home)
set(BRONTEL_TEST_HOME_ENV HOME=${BRONTEL_TEST_HOME} XDG_CONFIG_HOME=${BRONTEL_TEST_HOME}/.config)
file(MAKE_DIRECTORY ${BRONTEL_TEST_HOME})

add_test(NAME temp_folder.prepare
         COMMAND ${CMAKE_COMMAND} -DFOLDER=${BRONTEL_TEST_TMPDIR}
                 -DRUNTIME_FOLDER=${BRONTEL_TEST_RUNTIME_DIR} -DMODE=prepare
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_temp_folder.cmake)
add_test(NAME temp_folder.left_empty
         COMMAND ${CMAKE_COMMAND} -DFOLDER=${BRONTEL_TEST_TMPDIR} -DMODE=check
                 -P ${PROJECT_SOURCE_DIR}/cmake/check_temp_folder.cmake)
set_tests_properties(temp_folder.prepare PROPERTIES FIXTURES_SETUP brontel_temp_folder)
set_tests_properties(temp_folder.left_empty PROPERTIES FIXTURES_CLEANUP brontel_temp_folder)

# The tests run in the suite's temporary folder, with the windows offscreen.
function(brontel_test_environment)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT TMPDIR=${BRONTEL_TEST_TMPDIR}
                 XDG_RUNTIME_DIR=${BRONTEL_TEST_RUNTIME_DIR} QT_QPA_PLATFORM=offscreen
                 ${BRONTEL_TEST_HOME_ENV})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED brontel_temp_folder)
  endforeach()
endfunction()

# Test code is compiled at -O1 in the optimised builds: it is compiled far more often than it
# runs, and -O1 takes a sixth less compile time than -O2. The code under test keeps the
# build's own level (it is built in its own libraries), and -O1 still defines __OPTIMIZE__,
# so the precompiled headers made at -O2 stay valid.
function(brontel_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
endfunction()

# GoogleTest programs compile their test files a few to a unity file: each file then shares
# the instantiations of GoogleTest's and the standard library's templates with the others
# instead of compiling them again. A batch stays small enough that a change to one test file
# rebuilds quickly. Helpers in the files' anonymous namespaces need names of their own.
set(BRONTEL_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together in a unity file (0: off)")

# brontel_gtest(target [TIMEOUT seconds] [COST seconds]): one ctest entry per GoogleTest test
# of target. COST: about how long its tests take, so that ctest's first run starts the slow
# programs' tests early (tests/schedule names the slowest one by one).
function(brontel_gtest target)
  brontel_test_optimisation(${target})
  if(BRONTEL_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${BRONTEL_TEST_UNITY_BATCH})
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT;COST" "")
  set(properties FIXTURES_REQUIRED brontel_temp_folder ENVIRONMENT TMPDIR=${BRONTEL_TEST_TMPDIR})
  if(arg_TIMEOUT)
    list(APPEND properties TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_COST)
    list(APPEND properties COST ${arg_COST})
  endif()
  gtest_discover_tests(${target} PROPERTIES ${properties})
endfunction()

# brontel_add_qt_test(NAME program SOURCES ... [LIBRARIES ...] [DEFINITIONS ...] [TIMEOUT s])
# A Qt Test program of the folder's test classes, one class in each *_test.cpp source, each
# registered with BRONTEL_QT_TEST(Class). Every class is its own ctest entry,
# <folder>.<source name>, run as "program <source name>".
function(brontel_add_qt_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TIMEOUT" "SOURCES;LIBRARIES;DEFINITIONS")
  add_executable(${arg_NAME} ${arg_SOURCES})
  brontel_automoc(${arg_NAME})
  # A few classes to a unity file, as the GoogleTest programs (each file includes its own moc
  # output, which stays with it).
  if(BRONTEL_TEST_UNITY_BATCH GREATER 1)
    set_target_properties(${arg_NAME} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${BRONTEL_TEST_UNITY_BATCH})
  endif()
  brontel_qt_pch(${arg_NAME})
  brontel_test_optimisation(${arg_NAME})
  target_include_directories(${arg_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBRARIES} qt_test_support)
  if(arg_DEFINITIONS)
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(source ${arg_SOURCES})
    get_filename_component(class ${source} NAME_WE)
    if(class MATCHES "_test$")
      add_test(NAME ${folder}.${class} COMMAND ${arg_NAME} ${class})
      brontel_test_environment(${folder}.${class})
      if(arg_TIMEOUT)
        set_tests_properties(${folder}.${class} PROPERTIES TIMEOUT ${arg_TIMEOUT})
      endif()
    endif()
  endforeach()
endfunction()
