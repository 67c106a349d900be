# SPDX-License-Identifier: GPL-3.0-or-later
# moc for the window code. moc reads every header it can find to learn the macros they
# define; the compiler's own headers (the C++ library, /usr/include) define none that moc
# needs, and reading them took three quarters of its time (about 1.4 s a file, 0.4 s
# without). CMake hands moc the compiler's include folders with the target's, so moc runs
# through a small wrapper that drops those folders; what moc writes is the same.

set(BRONTEL_MOC_WRAPPER "")
if(UNIX AND BRONTEL_BUILD_UI AND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  get_target_property(brontel_moc Qt6::moc IMPORTED_LOCATION)
  if(brontel_moc)
    # Quoted for the shell: inside double quotes only \ " $ ` are special.
    function(brontel_shell_quoted text out)
      string(REGEX REPLACE "([\\\"$`])" "\\\\\\1" text "${text}")
      set(${out} "\"${text}\"" PARENT_SCOPE)
    endfunction()
    set(dropped "")
    foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
      brontel_shell_quoted("-I${dir}" quoted)
      list(APPEND dropped "${quoted}")
    endforeach()
    list(JOIN dropped "|" BRONTEL_MOC_DROPPED_ARGS_CASE)
    brontel_shell_quoted("${brontel_moc}" BRONTEL_MOC)
    set(BRONTEL_MOC_WRAPPER ${PROJECT_BINARY_DIR}/moc-without-system-headers)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_wrapper.sh.in ${BRONTEL_MOC_WRAPPER} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()

# target's Q_OBJECT classes go through moc. Each source includes the moc output of its own
# header (#include "moc_<name>.cpp"), so the moc code is compiled with the source (in its
# unity file) and the target's collective moc file stays empty: that one then skips the
# precompiled header, whose loading alone would cost a second.
function(brontel_automoc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(BRONTEL_MOC_WRAPPER)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${BRONTEL_MOC_WRAPPER})
  endif()
  set_source_files_properties(
    ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
