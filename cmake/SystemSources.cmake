# Which sources each system builds (platform/CMakeLists.txt lists the platform's own): a Windows
# implementation is a file of its own beside the one it stands in for.

# pomira_drop_other_system(VAR FOLDER LINUX files... WINDOWS files...): takes out of the list VAR
# the files (relative to FOLDER) that belong to the other system.
function(pomira_drop_other_system var folder)
  cmake_parse_arguments(ARG "" "" "LINUX;WINDOWS" ${ARGN})
  if(WIN32)
    set(other ${ARG_LINUX})
  else()
    set(other ${ARG_WINDOWS})
  endif()
  list(TRANSFORM other PREPEND ${folder}/)
  set(kept ${${var}})
  if(other)
    list(REMOVE_ITEM kept ${other})
  endif()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
