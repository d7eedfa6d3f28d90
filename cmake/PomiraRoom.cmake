# Helpers that make one static library per room and one test program per room's test folder.

# pomira_room(NAME [DEPS target...]): a library pomira_NAME from every .cpp in the folder.
function(pomira_room name)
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

# pomira_test(NAME [DEPS target...]): a test program tests_NAME from every .cpp in the folder,
# registered with ctest and run headless.
function(pomira_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(tests_${name} ${sources})
  target_link_libraries(tests_${name} PRIVATE pomira_test_support ${ARG_DEPS})
  add_test(NAME ${name} COMMAND tests_${name} --gtest_brief=1)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;POMIRA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;POMIRA_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
