# Helpers that make one static library per module and one test program per module's test folder,
# each checked to include only what it links.

# pomira_module(NAME [FOLDERS dir...] [DEPS target...]): a library pomira_NAME from every .cpp in the
# FOLDERS (relative to the current one, which is the default). Its sources may include headers of its
# own folders and of the libraries it links, directly or through them; the build fails on any other
# project header (pomira_check_includes). A folder that becomes a library of its own takes one line
# in its parent's CMakeLists.txt, e.g. pomira_module(editor_text FOLDERS text DEPS pomira_platform).
function(pomira_module name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS .)
  endif()
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    get_filename_component(dir ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(pomira_${name} STATIC ${sources})
    target_include_directories(pomira_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(pomira_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(pomira_${name} INTERFACE ${sources})
    target_include_directories(pomira_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(pomira_${name} INTERFACE ${ARG_DEPS})
  endif()
  pomira_check_includes(pomira_${name} ${name})
endfunction()

# pomira_source_folders(TARGET VAR): in VAR, the folders (relative to the top folder) that hold the
# sources of TARGET.
function(pomira_source_folders target var)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(folders)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    if(NOT relative MATCHES "^\\.\\./" AND EXISTS ${source})
      get_filename_component(folder ${relative} DIRECTORY)
      if(folder STREQUAL "")
        set(folder .)
      endif()
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

# pomira_linked_folders(TARGET VAR): in VAR, the source folders of TARGET and of every project
# library it links, and of those they link in turn (their public links, not their private ones).
function(pomira_linked_folders target var)
  pomira_source_folders(${target} folders)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
  set(pending)
  foreach(link ${links} ${interface_links})
    if(TARGET ${link})
      list(APPEND pending ${link})
    endif()
  endforeach()
  set(seen)
  while(pending)
    list(POP_FRONT pending dep)
    get_target_property(imported ${dep} IMPORTED)
    if(dep IN_LIST seen OR imported)
      continue()
    endif()
    list(APPEND seen ${dep})
    pomira_source_folders(${dep} dep_folders)
    list(APPEND folders ${dep_folders})
    get_target_property(dep_links ${dep} INTERFACE_LINK_LIBRARIES)
    foreach(link ${dep_links})
      if(TARGET ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  set(${var} ${folders} PARENT_SCOPE)
endfunction()

# pomira_check_includes(TARGET [NAME]): before TARGET is built, its sources are read
# (cmake/CheckIncludes.cmake): a project header from a folder that TARGET does not link fails the
# build with "FILE includes HEADER: NAME may include only FOLDERS". Call it after the target's links
# are all given.
function(pomira_check_includes target)
  set(name ${ARGV1})
  if(NOT name)
    set(name ${target})
  endif()
  pomira_linked_folders(${target} allowed)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(checked)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${source_dir})
    if(source MATCHES "\\.(cpp|h)$" AND EXISTS ${source})
      list(APPEND checked ${source})
    endif()
  endforeach()
  set(list ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp)
  file(CONFIGURE OUTPUT ${list} @ONLY CONTENT
       "set(NAME \"${name}\")\nset(ROOT \"${PROJECT_SOURCE_DIR}\")\nset(SOURCES \"${checked}\")\nset(ALLOWED \"${allowed}\")\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    DEPENDS ${checked} ${list} ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${name}" VERBATIM)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    add_custom_target(${target}_includes ALL DEPENDS ${stamp})
  else()
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
  endif()
endfunction()

# pomira_test(NAME [DEPS target...] [TIMEOUT seconds] [REAL_DIALOGS] [LINUX_ONLY file...]
#             [LINUX_ONLY_CASES Suite.Case...] [WINDOWS_ONLY file...] [JAPANESE_CASES Suite.Case...]):
# a test program tests_NAME from every .cpp in the folder, registered with ctest and run headless,
# with a home folder and fonts of its own. A hang fails after TIMEOUT (120 s unless given).
# REAL_DIALOGS: the program is about the real print, file and message dialogs, so the guard that
# fails a test opening one is left out. LINUX_ONLY: files of cases about what only Linux has (say
# why beside them), left out of the Windows build; LINUX_ONLY_CASES: such cases (GoogleTest
# patterns) in files both build, not run on Windows; WINDOWS_ONLY: the cases of the Windows
# implementations. On Windows the tests run with the UTF-8 code page, as on Linux (wine under
# LANG=C.UTF-8); JAPANESE_CASES run as on Japanese Windows instead (ACP 932 and the ja-JP locale),
# in a test of their own, NAME_japanese.
function(pomira_test name)
  cmake_parse_arguments(ARG "REAL_DIALOGS" "TIMEOUT" "DEPS;LINUX_ONLY;LINUX_ONLY_CASES;WINDOWS_ONLY;JAPANESE_CASES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  pomira_drop_other_system(sources ${CMAKE_CURRENT_SOURCE_DIR} LINUX ${ARG_LINUX_ONLY} WINDOWS ${ARG_WINDOWS_ONLY})
  if(ARG_REAL_DIALOGS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/RealDialogsProgram.cpp)
  else()
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/NoRealDialogsProgram.cpp)
  endif()
  add_executable(tests_${name} ${sources})
  target_link_libraries(tests_${name} PRIVATE pomira_test_support ${ARG_DEPS})
  pomira_check_includes(tests_${name} tests/${name})
  set(filter)
  set(left_out)
  if(WIN32)
    set(left_out ${ARG_LINUX_ONLY_CASES} ${ARG_JAPANESE_CASES})
  endif()
  if(left_out)
    list(JOIN left_out ":" cases)
    set(filter --gtest_filter=-${cases})
  endif()
  add_test(NAME ${name} COMMAND tests_${name} --gtest_brief=1 ${filter})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The program sets up a scratch home and the fonts again for itself; this also covers what it starts.
  pomira_test_environment(environment)
  set(environment "QT_QPA_PLATFORM=offscreen;POMIRA_BINARY_DIR=${PROJECT_BINARY_DIR};${environment}")
  if(WIN32)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment};LANG=C.UTF-8;LC_ALL=")
    if(ARG_JAPANESE_CASES)
      list(JOIN ARG_JAPANESE_CASES ":" cases)
      add_test(NAME ${name}_japanese COMMAND tests_${name} --gtest_brief=1 --gtest_filter=${cases})
      set_tests_properties(${name}_japanese PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                           ENVIRONMENT "${environment};LANG=ja_JP.UTF-8;LC_ALL=")
    endif()
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
  endif()
endfunction()

# The fontconfig configuration of the tests, with the fonts they draw with (tests/CMakeLists.txt).
set(POMIRA_TEST_FONTS ${PROJECT_BINARY_DIR}/tests/fonts)

# pomira_test_environment(VAR): in VAR, the environment entries that give a test a home folder of its
# own in the build folder, so that it never reads or writes the user's settings, caches or CUPS
# options, and the tests' own fonts.
function(pomira_test_environment var)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home)
  file(MAKE_DIRECTORY ${home}/.config ${home}/.cache ${home}/.local/share)
  set(environment "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_DATA_HOME=${home}/.local/share;FONTCONFIG_FILE=${POMIRA_TEST_FONTS}/fonts.conf")
  if(WIN32)
    # Under wine: Qt's offscreen platform reads its fonts from one folder (wine's drive Z: is /).
    list(APPEND environment "QT_QPA_FONTDIR=Z:${POMIRA_TEST_FONTS}/files")
  endif()
  set(${var} "${environment}" PARENT_SCOPE)
endfunction()
