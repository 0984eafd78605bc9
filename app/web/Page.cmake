# The browser build: the window's code on emscripten's SDL2, SDL2_ttf and SDL2_image (built by
# tools/web-deps.sh), linked into anvil.js + anvil.wasm + anvil.data (the tables and fonts) beside the
# page web/index.html copied into the build folder.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads and writes PNG and JPEG with the code it bundles (tools/web-deps.sh builds it so), yet
# its package file still asks for libjpeg and libpng: empty targets answer for them.
foreach(unused JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${unused})
    add_library(${unused} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED)

file(GLOB WINDOW_SOURCES CONFIGURE_DEPENDS window/*.cpp)
list(FILTER WINDOW_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(anvil_window STATIC ${WINDOW_SOURCES})
target_link_libraries(anvil_window PUBLIC anvil_session SDL2::SDL2-static SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static)
# FreeType, under SDL2_ttf, reads embedded PNG glyphs through libpng and zlib.
pkg_check_modules(WEB_FREETYPE_DEPS REQUIRED IMPORTED_TARGET libpng zlib)
target_link_libraries(anvil_window PUBLIC PkgConfig::WEB_FREETYPE_DEPS)
set(ANVIL_HAVE_WINDOW ON PARENT_SCOPE)

add_executable(anvil web/main.cpp)
target_link_libraries(anvil PRIVATE anvil_window)
set_target_properties(anvil PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The fonts the window asks for, at the same paths as on the desktop.
set(anvil_web_files "${CMAKE_SOURCE_DIR}/data@/data")
foreach(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc
        /usr/share/fonts/truetype/tlwg/Loma-Bold.ttf)
  if(EXISTS "${font}")
    list(APPEND anvil_web_files "${font}@${font}")
  endif()
endforeach()
set(anvil_web_preload)
foreach(entry ${anvil_web_files})
  list(APPEND anvil_web_preload "SHELL:--preload-file ${entry}")
endforeach()
target_link_options(anvil PRIVATE
  ${anvil_web_preload}
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s FETCH=1"
  "SHELL:-s EXIT_RUNTIME=0"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,ccall,UTF8ToString]"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_malloc,_free]"
  # SDL2's audio driver calls these helpers of emscripten's, which only its own SDL port links in.
  # (listed in a file: a "$" on the command line would reach the shell)
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/app/web/sdl-helpers.json"
  "-lidbfs.js")
set_property(TARGET anvil APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/app/web/index.html")
configure_file("${CMAKE_SOURCE_DIR}/app/web/index.html" "${CMAKE_BINARY_DIR}/index.html" COPYONLY)
