# The browser build, included by the top CMakeLists.txt under emcmake: bopfray.html
# with its .js, .wasm and .data. The data directory comes from a native build of the
# same tree (BOPFRAY_WEB_DATA, made by tools/web.sh), since the generators run here.
set(BOPFRAY_WEB_DATA "" CACHE PATH "The data directory of a native build (gfx/, sfx/, maps/)")
if(NOT IS_DIRECTORY "${BOPFRAY_WEB_DATA}/gfx")
  message(FATAL_ERROR "BOPFRAY_WEB_DATA must name a native build's data directory "
                      "(tools/web.sh makes one)")
endif()

# The SDL 1.2 and ENet headers the native build compiles against, and nothing else of
# the system's include folder: the page's C library has headers of its own. The calls
# behind them are the page's (src/platform/web/sdlvideo.cpp and the rest).
set(WEB_SDL_INCLUDE /usr/include/SDL)
set(WEB_ENET_INCLUDE ${CMAKE_BINARY_DIR}/webinclude)
if(NOT EXISTS ${WEB_SDL_INCLUDE}/SDL.h OR NOT EXISTS /usr/include/enet/enet.h)
  message(FATAL_ERROR "the web build needs the SDL 1.2 and ENet headers (tools/install-deps.sh play)")
endif()
file(MAKE_DIRECTORY ${WEB_ENET_INCLUDE})
file(CREATE_LINK /usr/include/enet ${WEB_ENET_INCLUDE}/enet SYMBOLIC)

file(RELATIVE_PATH BOPFRAY_DATA_FROM_BINARY /games /share/games/bopfray)
configure_file(${CMAKE_SOURCE_DIR}/src/shell/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h
               @ONLY)

# Every game source; where the page has its own file of a seam (same name under
# src/platform/web), that file replaces the native one. The native sound layer's
# MP3 decoder has no place in the page: the browser decodes.
file(GLOB_RECURSE BOPFRAY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM BOPFRAY_SOURCES ${CMAKE_SOURCE_DIR}/src/main.cpp)
list(FILTER BOPFRAY_SOURCES EXCLUDE REGEX "/src/platform/web/")
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
list(REMOVE_ITEM WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/web/main.cpp) # the page's entry
foreach(web ${WEB_SOURCES})
  get_filename_component(name ${web} NAME)
  list(REMOVE_ITEM BOPFRAY_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/${name})
endforeach()
list(REMOVE_ITEM BOPFRAY_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/sounddecode.cpp)

add_library(bopfraylib STATIC ${BOPFRAY_SOURCES} ${WEB_SOURCES})
target_include_directories(bopfraylib PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_include_directories(bopfraylib SYSTEM PUBLIC ${WEB_SDL_INCLUDE} ${WEB_ENET_INCLUDE})
target_compile_definitions(bopfraylib PUBLIC _GNU_SOURCE=1)
target_compile_options(bopfraylib PUBLIC -include ${CMAKE_SOURCE_DIR}/src/platform/web/renamenew.h)

add_executable(bopfray ${CMAKE_SOURCE_DIR}/src/platform/web/main.cpp)
target_link_libraries(bopfray PRIVATE bopfraylib)
set_target_properties(bopfray PROPERTIES SUFFIX ".html")
set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
# The data at the page's root (the game's working folder), the golden demos under
# demos/. Waits sleep through the browser's event loop (asyncify); the page's shell
# passes the query as arguments, shows the log in the console and the exit status in
# the title, and keeps the settings folder in the browser's storage.
target_link_options(
  bopfray PRIVATE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sMINIFY_HTML=0 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--shell-file ${WEB_DIR}/shell.html" "SHELL:--pre-js ${WEB_DIR}/page.js"
  "SHELL:--preload-file ${BOPFRAY_WEB_DATA}/gfx@/gfx"
  "SHELL:--preload-file ${BOPFRAY_WEB_DATA}/sfx@/sfx"
  "SHELL:--preload-file ${BOPFRAY_WEB_DATA}/maps@/maps"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/demos@/demos" "SHELL:--exclude-file *.py"
  "SHELL:--exclude-file *.txt" "SHELL:--exclude-file *.cmake")
# Debian's emscripten runs its JavaScript tools with Debian's node modules.
set_property(TARGET bopfray PROPERTY RULE_LAUNCH_LINK
                                     "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
set_property(TARGET bopfray APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/page.js)

if(BUILD_TESTING)
  enable_testing() # ctest -L web
  include(${CMAKE_SOURCE_DIR}/tests/web/web.cmake)
endif()
