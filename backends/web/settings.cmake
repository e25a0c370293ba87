# The web build's settings, included by the top-level CMakeLists.txt before any target when
# it is configured with emscripten's toolchain (the `web` preset).
#
# The game compiles against emscripten's own C and C++ libraries. The header-only libraries
# it uses (nlohmann-json, glm, CLI11, stb) come from the host's Debian packages through a
# folder that holds only them: adding /usr/include itself would bring the host's C library
# headers in ahead of emscripten's.
set(TRINCHERA_HOST_INCLUDE "/usr/include" CACHE PATH "Where the host's header-only libraries are")
set(TRINCHERA_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${TRINCHERA_WEB_HEADERS}")
foreach(header_dir nlohmann glm CLI stb)
  if(NOT IS_DIRECTORY "${TRINCHERA_HOST_INCLUDE}/${header_dir}")
    message(FATAL_ERROR "the web build needs ${TRINCHERA_HOST_INCLUDE}/${header_dir} "
                        "(bash scripts/setup.sh installs it)")
  endif()
  file(CREATE_LINK "${TRINCHERA_HOST_INCLUDE}/${header_dir}" "${TRINCHERA_WEB_HEADERS}/${header_dir}"
       SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${TRINCHERA_WEB_HEADERS}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 INTERFACE "${TRINCHERA_WEB_HEADERS}")
set(GLM_INCLUDE_DIR "${TRINCHERA_WEB_HEADERS}")
set(STB_INCLUDE_DIR "${TRINCHERA_WEB_HEADERS}/stb")

# Scene files, input scripts and the command line report their errors as exceptions: the
# game catches them, so they must be catchable in WebAssembly too. WebAssembly's own exception
# instructions (Chrome and Android's WebView 95+, Firefox 100+, Safari 15.2+, Node.js 17+) cost
# nothing until something throws; emscripten's JavaScript exceptions (`js`, for older
# browsers) send every call that may throw through JavaScript: with them a frame takes about
# 5% more instructions and the wasm file is 190 KB larger.
set(TRINCHERA_WEB_EXCEPTIONS "wasm" CACHE STRING "How the web build's exceptions work: wasm or js")
set_property(CACHE TRINCHERA_WEB_EXCEPTIONS PROPERTY STRINGS wasm js)
if(TRINCHERA_WEB_EXCEPTIONS STREQUAL "wasm")
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
elseif(TRINCHERA_WEB_EXCEPTIONS STREQUAL "js")
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
else()
  message(FATAL_ERROR "TRINCHERA_WEB_EXCEPTIONS is \"${TRINCHERA_WEB_EXCEPTIONS}\": wasm or js")
endif()

# Built for speed: the whole program optimised at link time (the engine's small functions
# inlined across libraries): about 3% fewer instructions a frame. (WebAssembly's vector
# instructions, -msimd128, saved nothing more on top of it, and would shut out Safari before
# 16.4.)
add_compile_options(-flto)
add_link_options(-flto)

# Virtual calls whose class has only one implementation in the whole program become direct
# calls at link time (and can then be inlined): the engine's interfaces with one implementer,
# such as the collision world's transform watcher, called for every moved object. A virtual call
# in WebAssembly is an indirect call through the function table, with a bounds and a signature
# check, that the browser's compiler does not see through. Our own classes are hidden from other
# programs (the page calls only the exported functions), which is what lets the linker see every
# implementation of them; the C++ library's classes keep theirs. About 100 of 1,550 indirect calls
# go; at 1,000 enemies a frame takes about 4% less time.
add_compile_options(-fwhole-program-vtables -fvisibility=hidden)
add_link_options(-fwhole-program-vtables)

# WebAssembly features every browser with the exception instructions above already has (Chrome
# 75, Firefox 79, Safari 15): float-to-int conversions that saturate instead of trapping (without
# them every conversion is guarded by a range check), memory.copy/fill for the copies the
# compiler does not unroll, and sign extension in one instruction. About 1% fewer instructions a
# level-1 frame, a few per cent less time at 1,000 enemies; the state hashes are the same.
set(TRINCHERA_WEB_FEATURES -mnontrapping-fptoint -mbulk-memory -msign-ext)
add_compile_options(${TRINCHERA_WEB_FEATURES})
add_link_options(${TRINCHERA_WEB_FEATURES})

# Emscripten's libc++ lacks floating-point std::to_chars; every file gets the replacement.
add_compile_options("SHELL:-include ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/float_to_chars.hpp")
