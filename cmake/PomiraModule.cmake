# Helpers that make one static library per module and one test program per module's test folder.

# pomira_module(NAME [DEPS target...]): a library pomira_NAME from every .cpp in the folder.
function(pomira_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
                                      ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(pomira_${name} STATIC ${sources})
    target_include_directories(pomira_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(pomira_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(pomira_${name} INTERFACE)
    target_include_directories(pomira_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(pomira_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pomira_test(NAME [DEPS target...] [TIMEOUT seconds] [REAL_DIALOGS] [LINUX_ONLY file...]
#             [WINDOWS_ONLY file...]): a test program tests_NAME from every .cpp in the folder,
# registered with ctest and run headless, with a home folder of its own. A hang fails after TIMEOUT
# (120 s unless given). REAL_DIALOGS: the program is about the real print, file and message
# dialogs, so the guard that fails a test opening one is left out. LINUX_ONLY: files of cases about
# what only Linux has (say why beside them), left out of the Windows build; WINDOWS_ONLY: the
# cases of the Windows implementations.
function(pomira_test name)
  cmake_parse_arguments(ARG "REAL_DIALOGS" "TIMEOUT" "DEPS;LINUX_ONLY;WINDOWS_ONLY" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  pomira_drop_other_system(sources ${CMAKE_CURRENT_SOURCE_DIR} LINUX ${ARG_LINUX_ONLY} WINDOWS ${ARG_WINDOWS_ONLY})
  if(ARG_REAL_DIALOGS)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/RealDialogsProgram.cpp)
  endif()
  add_executable(tests_${name} ${sources})
  target_link_libraries(tests_${name} PRIVATE pomira_test_support ${ARG_DEPS})
  add_test(NAME ${name} COMMAND tests_${name} --gtest_brief=1)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The program sets up a scratch home again for itself; this one also covers what it starts.
  pomira_scratch_home(home)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POMIRA_BINARY_DIR=${PROJECT_BINARY_DIR};${home}")
endfunction()

# pomira_scratch_home(VAR): in VAR, the environment entries that give a test a home folder of its
# own in the build folder, so that it never reads or writes the user's settings, caches or CUPS options.
function(pomira_scratch_home var)
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home)
  file(MAKE_DIRECTORY ${home}/.config ${home}/.cache ${home}/.local/share)
  set(${var} "HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_CACHE_HOME=${home}/.cache;XDG_DATA_HOME=${home}/.local/share"
      PARENT_SCOPE)
endfunction()
