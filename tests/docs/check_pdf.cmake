# SPDX-License-Identifier: GPL-3.0-or-later
# Checks a PDF made by the build as a reader would see it:
#   cmake -DPDF=... -DMIN_PAGES=N -DMAX_PAGES=N -DMIN_IMAGES=N -DTEXTS="a|b|c" -P check_pdf.cmake
# The page count must lie in [MIN_PAGES, MAX_PAGES], the file must hold at least MIN_IMAGES
# pictures, and its text must contain every one of TEXTS. With RIGHT_MARGIN_PT and
# BOTTOM_MARGIN_PT, nothing may be drawn in those strips at the right and the bottom of any
# page. For the help documents the right strip is the page margin and the last few points
# before it: the text keeps a small margin of its own inside the printable area, so only a
# picture or a code line wider than the text reaches them, cut off where printing stops.
function(fail)
  message(FATAL_ERROR "${PDF}: ${ARGV}")
endfunction()

foreach(tool pdfinfo pdftotext pdfimages pdftoppm)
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

# Each margin strip, drawn at one dot per point in grey, must be white all over.
function(check_blank_strip page x y width height what)
  set(strip "${WORK_DIR}/strip")
  execute_process(COMMAND ${pdftoppm_path} -r 72 -gray -f ${page} -l ${page} -singlefile -x ${x}
                          -y ${y} -W ${width} -H ${height} "${PDF}" "${strip}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("pdftoppm cannot draw page ${page}: ${err}")
  endif()
  file(READ "${strip}.pgm" pixels HEX)
  file(REMOVE "${strip}.pgm")
  # The header "P5\nW H\n255\n" is followed by one byte a pixel; all must be ff.
  string(REGEX REPLACE "^50350a[0-9a-f]*0a3235350a" "" pixels "${pixels}")
  string(REGEX REPLACE "f" "" ink "${pixels}")
  if(NOT ink STREQUAL "")
    fail("page ${page}: something is drawn in the ${what} margin (cut off on paper)")
  endif()
endfunction()

if(DEFINED RIGHT_MARGIN_PT)
  string(REGEX MATCH "Page size: *([0-9.]+) x ([0-9.]+)" _ "${info}")
  set(page_width "${CMAKE_MATCH_1}")
  set(page_height "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\\..*" "" page_width "${page_width}")
  string(REGEX REPLACE "\\..*" "" page_height "${page_height}")
  math(EXPR right_x "${page_width} - ${RIGHT_MARGIN_PT}")
  math(EXPR bottom_y "${page_height} - ${BOTTOM_MARGIN_PT}")
  file(MAKE_DIRECTORY "${WORK_DIR}")
  foreach(page RANGE 1 ${pages})
    check_blank_strip(${page} ${right_x} 0 ${RIGHT_MARGIN_PT} ${page_height} right)
    check_blank_strip(${page} 0 ${bottom_y} ${page_width} ${BOTTOM_MARGIN_PT} bottom)
  endforeach()
  file(REMOVE_RECURSE "${WORK_DIR}")
endif()
