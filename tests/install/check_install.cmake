# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build twice, as a user into a folder of their own and as a package build
# (prefix /usr with DESTDIR), and checks what arrived.
cmake_minimum_required(VERSION 3.22)

function(fail)
  string(JOIN "" text ${ARGV})
  message(FATAL_ERROR "${text}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    string(JOIN " " cmd ${ARGV})
    fail("${cmd} failed (${code}):\n${out}${err}")
  endif()
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A user's install: every file it reports lies below the prefix.
set(prefix ${WORK_DIR}/home/.local)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
string(REGEX MATCHALL "-- (Installing|Up-to-date): [^\n]*" lines "${run_output}")
list(LENGTH lines count)
if(count EQUAL 0)
  fail("the install reported no files:\n${run_output}")
endif()
foreach(line ${lines})
  string(REGEX REPLACE "^-- [A-Za-z-]+: " "" path "${line}")
  string(FIND "${path}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    fail("installed outside the prefix: ${path}")
  endif()
endforeach()

set(programs kavlo-cli brontel-sim)
set(pages kavlo-cli brontel-sim)
if(UI)
  list(APPEND programs padwright317 kavlo pyx tapcheck chanfix)
  list(APPEND pages padwright317 kavlo pyx tapcheck chanfix)
endif()
set(expected lib/udev/rules.d/70-brontel-k.rules share/doc/brontel/LICENSE)
foreach(program ${programs})
  list(APPEND expected bin/${program})
endforeach()
foreach(page ${pages})
  list(APPEND expected share/man/man1/${page}.1)
endforeach()
if(UI)
  list(APPEND expected
       share/applications/padwright317.desktop share/applications/kavlo.desktop
       share/metainfo/com.quorvel.padwright317.metainfo.xml
       share/metainfo/com.quorvel.kavlo.metainfo.xml share/mime/packages/brontel.xml
       share/icons/hicolor/scalable/apps/padwright317.svg
       share/icons/hicolor/scalable/apps/kavlo.svg
       "share/brontel/Help/Getting Started.pdf" share/brontel/Help/Padwright317.pdf
       "share/brontel/Keycap_Labels/Blank Keycap Labels.pdf")
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${prefix}/${file}")
    fail("not installed: ${file}")
  endif()
endforeach()

# Programs without debug information.
foreach(program ${programs})
  run(${READELF} --section-headers --wide ${prefix}/bin/${program})
  if(run_output MATCHES "\\.debug_")
    fail("bin/${program} is installed with debug information")
  endif()
endforeach()

# Manual pages that groff reads without a warning.
foreach(page ${pages})
  run(${GROFF} -man -ww -z ${prefix}/share/man/man1/${page}.1)
  if(NOT run_output STREQUAL "")
    fail("share/man/man1/${page}.1: ${run_output}")
  endif()
endforeach()

if(UI)
  foreach(entry padwright317 kavlo)
    run(${DESKTOP_FILE_VALIDATE} ${prefix}/share/applications/${entry}.desktop)
    if(NOT run_output STREQUAL "")
      fail("${entry}.desktop: ${run_output}")
    endif()
  endforeach()
  foreach(id com.quorvel.padwright317 com.quorvel.kavlo)
    run(${APPSTREAMCLI} validate --no-net --pedantic --no-color
        ${prefix}/share/metainfo/${id}.metainfo.xml)
  endforeach()
  # The file type the editor's entry names is one the MIME database then knows.
  run(${UPDATE_MIME_DATABASE} ${prefix}/share/mime)
  file(READ ${prefix}/share/mime/globs2 globs)
  if(NOT globs MATCHES "application/x-brontel-ckd:\\*\\.ckd")
    fail("the MIME database does not map *.ckd to application/x-brontel-ckd")
  endif()
  file(READ ${prefix}/share/applications/padwright317.desktop entry)
  if(NOT entry MATCHES "\nMimeType=([^\n]*;)?application/x-brontel-ckd;")
    fail("padwright317.desktop does not open application/x-brontel-ckd")
  endif()
endif()

# A package build: prefix /usr below DESTDIR puts the rule where udev reads packaged rules.
set(ENV{DESTDIR} ${WORK_DIR}/package)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr)
unset(ENV{DESTDIR})
if(NOT EXISTS ${WORK_DIR}/package/usr/lib/udev/rules.d/70-brontel-k.rules)
  fail("with prefix /usr the udev rule is not in /usr/lib/udev/rules.d")
endif()
file(GLOB top RELATIVE ${WORK_DIR}/package ${WORK_DIR}/package/*)
if(NOT top STREQUAL "usr")
  fail("a package install wrote outside /usr: ${top}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
