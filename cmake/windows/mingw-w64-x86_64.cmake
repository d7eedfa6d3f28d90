# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix thread model, so std::thread and
# std::mutex work). Programs built with it run here under wine, which is also how ctest runs them.
#
#   cmake -G Ninja -S . -B build/windows \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/windows/mingw-w64-x86_64.cmake \
#         -DPOMIRA_WINDOWS_DEPS=$(scripts/windows/build-deps.sh --print-prefix)
#
# POMIRA_WINDOWS_DEPS (a cache variable, or the environment variable of that name) is the folder
# that scripts/windows/build-deps.sh installs Qt, ICU, HarfBuzz and GoogleTest into; it is searched
# for packages, libraries, headers and pkg-config files, and nothing of the host's is. The same
# folder's bin/qt-cmake needs none of this: it loads a copy of this file that knows the folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(POMIRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${POMIRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${POMIRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${POMIRA_MINGW_TRIPLET}-windres)

if(NOT POMIRA_WINDOWS_DEPS AND DEFINED ENV{POMIRA_WINDOWS_DEPS})
  set(POMIRA_WINDOWS_DEPS "$ENV{POMIRA_WINDOWS_DEPS}")
endif()
# The copy that build-deps.sh keeps in the folder's share/pomira-windows/ (the one Qt's qt-cmake
# loads) stands for that folder.
if(NOT POMIRA_WINDOWS_DEPS AND CMAKE_CURRENT_LIST_DIR MATCHES "/share/pomira-windows$")
  get_filename_component(POMIRA_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
endif()
if(POMIRA_WINDOWS_DEPS)
  set(POMIRA_WINDOWS_DEPS "${POMIRA_WINDOWS_DEPS}" CACHE PATH
      "folder of the Windows builds of Qt, ICU, HarfBuzz and GoogleTest (scripts/windows/build-deps.sh)")
  # try_compile projects read the toolchain again: they get the folder through the environment.
  set(ENV{POMIRA_WINDOWS_DEPS} "${POMIRA_WINDOWS_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${POMIRA_MINGW_TRIPLET} ${POMIRA_WINDOWS_DEPS})
if(POMIRA_WINDOWS_DEPS)
  list(PREPEND CMAKE_PREFIX_PATH "${POMIRA_WINDOWS_DEPS}")
endif()
# Programs (moc, rcc, pkg-config, ...) come from the host; libraries, headers and packages only
# from the Windows folders above.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the Windows .pc files alone, never the host's.
set(_pomira_pc_dirs "")
foreach(_dir ${POMIRA_WINDOWS_DEPS} /usr/${POMIRA_MINGW_TRIPLET})
  list(APPEND _pomira_pc_dirs "${_dir}/lib/pkgconfig" "${_dir}/share/pkgconfig")
endforeach()
string(REPLACE ";" ":" _pomira_pc_dirs "${_pomira_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_pomira_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
unset(_pomira_pc_dirs)

# Test programs and anything else run at build time go through wine (/usr/bin/wine runs 64-bit
# programs), by way of wine-run.sh, which passes the QT_* variables on. scripts/windows/wine-env.sh
# sets up the wine prefix, the DLL search path and the fonts for ctest.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh CACHE FILEPATH
    "runs the Windows programs built here")
