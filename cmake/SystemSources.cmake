# Which sources each system builds. A Windows implementation is a file of its own beside the one
# it stands in for, named after what it uses; the build takes one of the two.

# Outside platform/ (whose CMakeLists lists its own): what uses POSIX on Linux, and the Windows
# counterparts.
set(POMIRA_POSIX_SOURCES editor/text/PosixPageMemory.cpp)
set(POMIRA_WINDOWS_SOURCES editor/text/WinPageMemory.cpp)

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

# pomira_system_sources(VAR): takes out of the list VAR the sources of the other system.
function(pomira_system_sources var)
  set(kept ${${var}})
  pomira_drop_other_system(kept ${PROJECT_SOURCE_DIR} LINUX ${POMIRA_POSIX_SOURCES} WINDOWS ${POMIRA_WINDOWS_SOURCES})
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
