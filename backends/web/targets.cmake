# The web build's targets, included by the top-level CMakeLists.txt after the game's libraries
# when it is configured with emscripten's toolchain (the `web` preset):
#   trinchera_web  the browser game: site/trinchera.{js,wasm,data} beside the page shell
#   web_site       the page shell copied into site/, so that folder is the whole site
#   trinchera      (defined above) built to run under Node.js with the host's files, so the
#                  headless runner can be compared with the native build

set(TRINCHERA_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
    "TrueType font packed into the web build for the game's texts")
if(NOT EXISTS "${TRINCHERA_WEB_FONT}")
  message(FATAL_ERROR "the web build packs the font ${TRINCHERA_WEB_FONT}, which is missing "
                      "(bash scripts/setup.sh installs fonts-dejavu-core)")
endif()
set(TRINCHERA_WEB_SITE "${CMAKE_BINARY_DIR}/site")

# The font's atlas is baked here, under Node.js, and the bake is packed instead of the font:
# the page's start reads it without any TrueType work.
find_program(TRINCHERA_NODE node REQUIRED)
add_executable(trinchera_bake_font ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/bake_font.cpp
                                   ${CMAKE_CURRENT_SOURCE_DIR}/render/font.cpp)
target_include_directories(trinchera_bake_font PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${STB_INCLUDE_DIR})
set_target_properties(trinchera_bake_font PROPERTIES SUFFIX ".js")
target_link_options(trinchera_bake_font PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
set(TRINCHERA_WEB_BAKED_FONT "${CMAKE_BINARY_DIR}/game.font")
add_custom_command(OUTPUT ${TRINCHERA_WEB_BAKED_FONT}
  COMMAND ${TRINCHERA_NODE} $<TARGET_FILE:trinchera_bake_font> ${TRINCHERA_WEB_FONT} ${TRINCHERA_WEB_BAKED_FONT}
  DEPENDS trinchera_bake_font ${TRINCHERA_WEB_FONT}
  COMMENT "Baking the font's atlas")
add_custom_target(web_font DEPENDS ${TRINCHERA_WEB_BAKED_FONT})

if(NOT TARGET render)
  trinchera_library(render render platform_setup platform_shell)
  target_include_directories(render PRIVATE ${STB_INCLUDE_DIR})
endif()

# The windowed loop's frame clock has no SDL in it: the browser runs the same accumulator.
add_library(backend_web STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/web_game.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/web_input.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/frame_pacer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/backends/sdl/frame_clock.cpp)
target_include_directories(backend_web PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${GLM_INCLUDE_DIR})
target_link_libraries(backend_web PUBLIC render backend_headless audio)

add_executable(trinchera_web ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/main.cpp)
target_link_libraries(trinchera_web PRIVATE backend_web game)
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/*)
set_target_properties(trinchera_web PROPERTIES
  OUTPUT_NAME trinchera
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${TRINCHERA_WEB_SITE}
  # The scenes and the font are packed at link time: a changed scene file relinks.
  LINK_DEPENDS "${web_assets};${TRINCHERA_WEB_BAKED_FONT}")
add_dependencies(trinchera_web web_font)
target_link_options(trinchera_web PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_trinchera_state
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${TRINCHERA_WEB_BAKED_FONT}@/fonts/game.font"
  "SHELL:--exclude-file *.md")

set(web_shell_files index.html shell.js style.css manifest.webmanifest icon.svg)
set(web_shell_outputs "")
foreach(f ${web_shell_files})
  add_custom_command(OUTPUT ${TRINCHERA_WEB_SITE}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${f} ${TRINCHERA_WEB_SITE}/${f}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/${f}
    COMMENT "Copying web/${f} into the site")
  list(APPEND web_shell_outputs ${TRINCHERA_WEB_SITE}/${f})
endforeach()
# The PNG icons and the service worker, whose cache version is a digest of every file of the
# site: made last, after the game and the page are in place.
add_custom_command(OUTPUT ${TRINCHERA_WEB_SITE}/sw.js
  COMMAND ${TRINCHERA_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/make_site.js ${TRINCHERA_WEB_SITE}
          ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
  DEPENDS ${web_shell_outputs} trinchera_web ${CMAKE_CURRENT_SOURCE_DIR}/web/make_site.js
          ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js $<TARGET_FILE:trinchera_web>
  COMMENT "Drawing the icons and writing the service worker")
add_custom_target(web_site ALL DEPENDS ${web_shell_outputs} ${TRINCHERA_WEB_SITE}/sw.js trinchera_web)

# Under Node.js the program reads and writes the host's files directly (NODERAWFS), so
# `node trinchera.js --headless ...` takes the same arguments as the native program.
target_link_options(trinchera PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
  # This emscripten would fetch() the wasm file, which Node.js cannot do for a path.
  -sWASM_ASYNC_COMPILATION=0)

# The benchmarks' workloads under Node.js (level 1 replayed, the scale level), built only when
# asked for: scripts/bench.sh times them beside the native benchmark program's.
add_executable(trinchera_workload EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_SOURCE_DIR}/bench/web/workload_main.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bench/workload.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bench/level1.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/bench/scale_level.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/app/input_recorder.cpp)
target_link_libraries(trinchera_workload PRIVATE app_autoplay)
target_include_directories(trinchera_workload PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# Its files are packed into it as the site packs them (in memory, where the browser's game
# reads them), not read from the host through Node.js: the levels open scenes while they play,
# and the workload times what a phone would do.
target_compile_definitions(trinchera_workload PRIVATE TRINCHERA_ASSETS="/assets")
set_target_properties(trinchera_workload PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  LINK_DEPENDS "${web_assets}")
target_link_options(trinchera_workload PRIVATE
  -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0
  "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.md")
