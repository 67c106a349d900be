# SPDX-License-Identifier: GPL-3.0-or-later
# The suite's temporary folder: MODE=prepare empties it, MODE=check fails naming whatever the
# tests left in it (and then removes it, so the next run starts clean).
if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
  if(RUNTIME_FOLDER)
    file(MAKE_DIRECTORY ${RUNTIME_FOLDER})
    file(CHMOD ${RUNTIME_FOLDER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  return()
endif()

file(GLOB left LIST_DIRECTORIES true RELATIVE ${FOLDER} ${FOLDER}/* ${FOLDER}/.*)
list(REMOVE_ITEM left . ..)
if(left)
  list(SORT left)
  string(REPLACE ";" "\n  " names "${left}")
  file(REMOVE_RECURSE ${FOLDER})
  file(MAKE_DIRECTORY ${FOLDER})
  message(FATAL_ERROR "The tests left these in the temporary folder ${FOLDER}:\n  ${names}")
endif()
