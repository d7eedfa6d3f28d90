# Builds the program again from a copy of the sources in other folders, with the build type and
# options of the build folder, and checks that its Debian package holds the same files with the
# same contents and the same control data as the one the install check made.
# Inputs: SRC (the source folder), BIN (the build folder), DEB (that build's package),
# SCRATCH (an empty folder to work in).
file(REMOVE_RECURSE ${SCRATCH})
set(src ${SCRATCH}/elsewhere/pomira-sources)
set(bin ${SCRATCH}/another-build)

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

file(GLOB deb ${DEB})
if(NOT deb)
  message(FATAL_ERROR "no package in ${DEB}: the install check makes it")
endif()

# The sources as they are in the source folder, without its build folders and history.
file(GLOB entries RELATIVE ${SRC} ${SRC}/*)
file(MAKE_DIRECTORY ${src})
foreach(entry ${entries})
  if(NOT entry MATCHES "^(build|\\.git)$")
    file(COPY ${SRC}/${entry} DESTINATION ${src})
  endif()
endforeach()

load_cache(${BIN} READ_WITH_PREFIX cache_ CMAKE_BUILD_TYPE CMAKE_GENERATOR POMIRA_WERROR)
run(${CMAKE_COMMAND} -S ${src} -B ${bin} -G ${cache_CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=${cache_CMAKE_BUILD_TYPE}
    -DPOMIRA_WERROR=${cache_POMIRA_WERROR} -DPOMIRA_TESTS=OFF -DPOMIRA_BENCH=OFF)
run(${CMAKE_COMMAND} --build ${bin})
run(cpack -G DEB --config ${bin}/CPackConfig.cmake -B ${SCRATCH}/deb)
file(GLOB again ${SCRATCH}/deb/pomira_*.deb)

# Same file names, modes and owners; same contents (the md5sums); same control fields.
foreach(package deb again)
  run(dpkg-deb -c ${${package}})
  string(REGEX REPLACE "[0-9-]+ [0-9:]+ \\." "." ${package}_files "${out}")
  foreach(part md5sums control)
    run(dpkg-deb -I ${${package}} ${part})
    set(${package}_${part} "${out}")
  endforeach()
endforeach()
foreach(part files md5sums control)
  if(NOT deb_${part} STREQUAL again_${part})
    file(WRITE ${SCRATCH}/first-${part}.txt "${deb_${part}}")
    file(WRITE ${SCRATCH}/second-${part}.txt "${again_${part}}")
    execute_process(COMMAND diff -u ${SCRATCH}/first-${part}.txt ${SCRATCH}/second-${part}.txt OUTPUT_VARIABLE diff)
    message(FATAL_ERROR "the package built in ${bin} differs in its ${part}:\n${diff}")
  endif()
endforeach()
