# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a PDF made by the build as a reader would see it:
#   cmake -DPDF=... -DMIN_PAGES=N -DMAX_PAGES=N -DMIN_IMAGES=N -DTEXTS="a|b|c" -P check_pdf.cmake
# The page count must lie in [MIN_PAGES, MAX_PAGES], the file must hold at least MIN_IMAGES
# pictures, and its text must contain every one of TEXTS.
function(fail)
  message(FATAL_ERROR "${PDF}: ${ARGV}")
endfunction()

foreach(tool pdfinfo pdftotext pdfimages)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    fail("${tool} is missing (poppler-utils; scripts/install-deps installs it)")
  endif()
endforeach()
if(NOT EXISTS "${PDF}")
  fail("not made by the build")
endif()

execute_process(COMMAND ${pdfinfo_path} "${PDF}" RESULT_VARIABLE rc OUTPUT_VARIABLE info
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("pdfinfo cannot read it: ${err}")
endif()
string(REGEX MATCH "Pages: *([0-9]+)" _ "${info}")
set(pages ${CMAKE_MATCH_1})
if(pages LESS MIN_PAGES OR pages GREATER MAX_PAGES)
  fail("${pages} pages, expected ${MIN_PAGES} to ${MAX_PAGES}")
endif()

execute_process(COMMAND ${pdfimages_path} -list "${PDF}" OUTPUT_VARIABLE list)
string(REGEX MATCHALL "[0-9]+ +[0-9]+ +image " images "${list}")
list(LENGTH images image_count)
if(image_count LESS MIN_IMAGES)
  fail("${image_count} pictures, expected at least ${MIN_IMAGES}")
endif()

execute_process(COMMAND ${pdftotext_path} "${PDF}" - OUTPUT_VARIABLE text)
# Words may be broken over lines, and the fonts join "fi" and "fl"; compare with all white
# space as single blanks and the ligatures as their letters.
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
string(REPLACE "ﬁ" "fi" text "${text}")
string(REPLACE "ﬂ" "fl" text "${text}")
string(REPLACE "|" ";" texts "${TEXTS}")
foreach(t IN LISTS texts)
  string(FIND "${text}" "${t}" at)
  if(at LESS 0)
    fail("the text \"${t}\" is missing")
  endif()
endforeach()
