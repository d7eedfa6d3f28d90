# Which sources each system builds. A Windows implementation is a file of its own beside the one
# it stands in for, named after what it uses (WinRegistry, DirectWriteFaceMatcher...); the build
# takes one of the two.

# Built on Linux only: what uses POSIX, fontconfig or CUPS, and has a Windows counterpart.
set(POMIRA_POSIX_SOURCES
  platform/registry/FileRegistry.cpp platform/registry/FileRegistry.h
  platform/printing/CupsPrinter.cpp platform/printing/CupsPrinter.h
  platform/fonts/FontconfigFaceMatcher.cpp platform/fonts/FontconfigPattern.h
  platform/fonts/FontconfigFallbackFaces.cpp
  platform/text/PosixCodePage.cpp
  platform/desktop/PosixFileSystemName.cpp
  platform/desktop/PosixDesktopConventions.cpp
  editor/text/PosixPageMemory.cpp
)
# Built on Windows only.
set(POMIRA_WINDOWS_SOURCES
  platform/registry/WinRegistry.cpp platform/registry/WinRegistry.h
  platform/printing/WinPrinter.cpp platform/printing/WinPrinter.h
  platform/fonts/DirectWriteFaceMatcher.cpp
  platform/fonts/DirectWriteFallbackFaces.cpp
  platform/fonts/DirectWriteFontFiles.cpp platform/fonts/DirectWriteFontFiles.h
  platform/text/WinCodePage.cpp
  platform/desktop/WinFileSystemName.cpp
  platform/desktop/WinDesktopConventions.cpp
  editor/text/WinPageMemory.cpp
)

# The libraries behind the system's own sources.
if(WIN32)
  set(POMIRA_FONT_LIBS dwrite)
else()
  set(POMIRA_FONT_LIBS PkgConfig::FONTCONFIG)
endif()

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
