# SPDX-License-Identifier: GPL-3.0-or-later
# The tests that take longest, with their seconds on two cores (most of it the simulated
# keypad's real-time pauses). ctest starts the costliest first: without this, a first run,
# which has no timings of its own yet, would start them in folder order and wait for the
# last of them at the end. ctest prefers these figures to its own timings, so keep them near
# what the tests take. (The rest of cli_tests and sim_tests, a few seconds each, follow
# these: see their COST.)
set(BRONTEL_LONGEST_TESTS
  "WorkbenchE2eTest.SoakEveryPlugIsFlashedOnceAtAnyGap|35"
  "WorkbenchE2eTest.EveryFormOfPortReachesTheKeypad|30"
  "WorkbenchE2eTest.RepeatFlashesEachKeypadOnceAndWaitsForTheUnplug|21"
  "e2e.editor_to_keypad_e2e_test|20"
  "package_lintian|19"
  "docs.screenshots|14"
  "DeviceCommandsE2eTest.DownloadsGrowTheHistoryByOneLineEach|13"
  "WorkbenchE2eTest.TheBarFitsTheTerminalAndADumbOneGetsNoCodes|13"
  "docs.examples.README_md|10"
  "WorkbenchE2eTest.AKeypadLeftInADownloadIsFoundByTheNextRun|9"
  "DeviceCommandsE2eTest.KavloWithAFileDownloadsAndExits|8"
  "docs.examples.docs_cli_md|8"
  "DeviceCommandsE2eTest.CliDownloadPutsTheImageIntoTheDevice|6"
  "DeviceCommandsE2eTest.CliEraseAsksAndYesAnswers|6"
  "companions_tester.tester_e2e_test|4"
  "PtyEndToEnd.UserImageTakesTheExpectedTime|4"
  "PtyEndToEnd.UpgradeSwitchesSpeedAndReopensOverThePty|4")

# Read by ctest (the costs) and by check_longest_tests.cmake (BRONTEL_LONGEST_TEST_NAMES).
set(BRONTEL_LONGEST_TEST_NAMES "")
foreach(entry ${BRONTEL_LONGEST_TESTS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 seconds)
  list(APPEND BRONTEL_LONGEST_TEST_NAMES "${name}")
  if(NOT BRONTEL_LONGEST_TESTS_NAMES_ONLY)
    set_tests_properties("${name}" PROPERTIES COST ${seconds})
  endif()
endforeach()
