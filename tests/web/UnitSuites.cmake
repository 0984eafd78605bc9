# The platform and game unit suites of tests/CMakeLists.txt, from the same sources, built with emscripten as
# programs for node (tools/web-unit-tests.sh runs them). The real file system is theirs (NODERAWFS), so the
# scratch folders under test-tmp and the tables under data/ are the desktop's paths.
find_package(GTest CONFIG REQUIRED)

set(ANVIL_WEB_TEST_LINK_OPTIONS
  "SHELL:-s ENVIRONMENT=node"
  "SHELL:-s NODERAWFS=1"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXIT_RUNTIME=1"
  # This emscripten's loader takes node's own fetch for a browser's; compiled at once, it never fetches.
  "SHELL:-s WASM_ASYNC_COMPILATION=0"
  # The game's session links the fetch client (never used by these suites).
  "SHELL:-s FETCH=1")

function(anvil_web_suite target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE ANVIL_TEST_TMP="${CMAKE_BINARY_DIR}/test-tmp")
  target_link_options(${target} PRIVATE ${ANVIL_WEB_TEST_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/web-tests")
endfunction()

file(GLOB PLATFORM_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/platform/*.cpp)
# Files that test code the browser build does not have are not built; tests/web/node-exclusions.txt names
# them ("file" lines) with the reason, beside the single tests left out when the suites run.
file(STRINGS ${CMAKE_SOURCE_DIR}/tests/web/node-exclusions.txt anvil_web_unbuilt REGEX "^file ")
foreach(line ${anvil_web_unbuilt})
  string(REGEX MATCH "^file +([^ ]+)" unused "${line}")
  list(REMOVE_ITEM PLATFORM_TEST_SOURCES ${CMAKE_SOURCE_DIR}/${CMAKE_MATCH_1})
endforeach()
anvil_web_suite(platform_tests ${PLATFORM_TEST_SOURCES})
target_link_libraries(platform_tests PRIVATE anvil_platform)

# The soak suite (files *SoakTest.cpp) is no unit suite: it plays hours of game time.
file(GLOB GAME_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/game/*.cpp ${CMAKE_SOURCE_DIR}/tests/backend/*.cpp)
list(FILTER GAME_TEST_SOURCES EXCLUDE REGEX "SoakTest\\.cpp$")
anvil_web_suite(game_tests ${GAME_TEST_SOURCES})
target_link_libraries(game_tests PRIVATE anvil_game anvil_session)

add_custom_target(web_unit_suites DEPENDS platform_tests game_tests)
