# Installs the build into a scratch root, checks the installed files and the validators' verdicts,
# then builds the Debian package and checks its files, its dependencies, that its program names no
# folder of the build machine, and lintian's verdict.
# Inputs: SRC (the source folder), BIN (the build folder), SCRATCH (an empty folder to work in),
# SANITIZED (true for a sanitizer build, which is never shipped: its instrumentation names the
# headers' folders and it goes without the hardening flags).
file(REMOVE_RECURSE ${SCRATCH})
set(root ${SCRATCH}/root)

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

set(ENV{DESTDIR} ${root})
run(${CMAKE_COMMAND} --install ${BIN} --prefix /usr)
unset(ENV{DESTDIR})

set(share ${root}/usr/share)
set(expected
    ${root}/usr/bin/pomira
    ${share}/applications/org.tarvix.Pomira.desktop
    ${share}/metainfo/org.tarvix.Pomira.metainfo.xml
    ${share}/icons/hicolor/scalable/apps/pomira.svg
    ${share}/doc/pomira/copyright
    ${share}/doc/pomira/changelog.gz
    ${share}/man/man1/pomira.1.gz
    ${share}/man/ja/man1/pomira.1.gz
    ${root}/usr/lib/python3/dist-packages/orca/scripts/apps/pomira/__init__.py)
foreach(size 16 22 24 32 48 64 128 256)
  list(APPEND expected ${share}/icons/hicolor/${size}x${size}/apps/pomira.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB help ${share}/doc/pomira/*.html ${share}/pomira/help/*.html)
if(NOT help)
  message(FATAL_ERROR "no help document installed")
endif()

# Every PNG is as large as the folder it lies in says (width and height from the IHDR chunk).
foreach(size 16 22 24 32 48 64 128 256)
  file(READ ${share}/icons/hicolor/${size}x${size}/apps/pomira.png header LIMIT 8 OFFSET 16 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(REPLACE "0x" "" want ${want})
  string(LENGTH ${want} len)
  while(len LESS 8)
    string(PREPEND want 0)
    string(LENGTH ${want} len)
  endwhile()
  if(NOT header STREQUAL "${want}${want}")
    message(FATAL_ERROR "${size}x${size}/apps/pomira.png has the size ${header}")
  endif()
endforeach()

file(READ ${share}/applications/org.tarvix.Pomira.desktop desktop)
foreach(line "Name=ﾎﾟﾐﾗ" "Exec=pomira %f" "Icon=pomira" "MimeType=text/plain;" "Categories=Utility;TextEditor;" "Comment[ja]=")
  string(FIND "${desktop}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the launcher lacks ${line}")
  endif()
endforeach()
run(desktop-file-validate ${share}/applications/org.tarvix.Pomira.desktop)
if(out)
  message(FATAL_ERROR "desktop-file-validate: ${out}")
endif()
run(appstreamcli validate --no-net ${share}/metainfo/org.tarvix.Pomira.metainfo.xml)

# The compressed pages are the sources, and carry no name or time of their own (gzip -n).
foreach(pair "data/debian/changelog=doc/pomira/changelog.gz" "man/man1/pomira.1=man/man1/pomira.1.gz"
             "man/ja/man1/pomira.1=man/ja/man1/pomira.1.gz")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${share}/${to} header LIMIT 8 HEX)
  if(NOT header STREQUAL "1f8b080000000000")
    message(FATAL_ERROR "${to} keeps a name or a time: ${header}")
  endif()
  run(gzip -dc ${share}/${to})
  file(READ ${SRC}/${from} source)
  if(NOT out STREQUAL source)
    message(FATAL_ERROR "${to} is not ${from}")
  endif()
endforeach()
run(dpkg-parsechangelog -l ${SRC}/data/debian/changelog -S Version)
string(STRIP "${out}" version)
file(READ ${share}/metainfo/org.tarvix.Pomira.metainfo.xml metainfo)
foreach(line "<release version=\"${version}\"" "<project_license>MIT</project_license>")
  string(FIND "${metainfo}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the metainfo lacks ${line}")
  endif()
endforeach()

# The Debian package.
run(cpack -G DEB --config ${BIN}/CPackConfig.cmake -B ${SCRATCH}/deb)
file(GLOB deb ${SCRATCH}/deb/pomira_*.deb)
if(NOT deb)
  message(FATAL_ERROR "no package made")
endif()
run(dpkg-deb -f ${deb} Depends)
string(STRIP "${out}" out)
foreach(dep libqt6widgets6 libqt6printsupport6 libqt6gui6 libicu72 libharfbuzz0b libfontconfig1 qt6-qpa-plugins
            qt6-translations-l10n fonts-ipafont-gothic)
  string(REGEX MATCHALL "(^|[ ,|])${dep}[ ,(]|(^|[ ,|])${dep}$" hits "${out}")
  list(LENGTH hits count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the package should depend once on ${dep}, not ${count} times: ${out}")
  endif()
endforeach()
run(dpkg-deb -f ${deb} Recommends)
foreach(dep fcitx5-frontend-qt6 qt6-wayland)
  string(FIND "${out}" "${dep}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package does not recommend ${dep}: ${out}")
  endif()
endforeach()
run(dpkg-deb -c ${deb})
foreach(path ./usr/bin/pomira ./usr/share/applications/org.tarvix.Pomira.desktop ./usr/share/doc/pomira/copyright
             ./usr/share/doc/pomira/changelog.gz ./usr/share/man/man1/pomira.1.gz ./usr/share/man/ja/man1/pomira.1.gz
             ./usr/share/metainfo/org.tarvix.Pomira.metainfo.xml ./usr/share/icons/hicolor/256x256/apps/pomira.png)
  string(FIND "${out}" "${path}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package lacks ${path}")
  endif()
endforeach()
foreach(stray tests_ libpomira .a\n)
  string(FIND "${out}" "${stray}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the package holds build files (${stray})")
  endif()
endforeach()

# The shipped program names neither the source nor the build folder.
run(dpkg-deb -x ${deb} ${SCRATCH}/unpacked)
run(strings -a ${SCRATCH}/unpacked/usr/bin/pomira)
set(folders ${SRC} ${BIN})
if(SANITIZED)
  set(folders)
endif()
foreach(folder ${folders})
  string(FIND "${out}" "${folder}" at)
  if(NOT at LESS 0)
    string(SUBSTRING "${out}" ${at} 200 around)
    message(FATAL_ERROR "the program names the build machine's folder ${folder}: ${around}")
  endif()
endforeach()

# lintian: no error, no warning, and (for a shipped build) none of its hardening notes.
execute_process(COMMAND lintian --display-info --tag-display-limit 0 ${deb} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(complain "(^|\n)(E|W): [^\n]*")
if(NOT SANITIZED)
  string(APPEND complain "|(^|\n)I: [^\n]*hardening[^\n]*")
endif()
string(REGEX MATCHALL "${complain}" complaints "${out}")
if(NOT rc EQUAL 0 OR complaints)
  message(FATAL_ERROR "lintian (exit ${rc}):\n${out}\n${err}")
endif()
