# The program for the browser: heartfill.js, heartfill.wasm and heartfill.data (the art, the
# font table and its faces subset to the glyphs the app shows). The page of the site is
# web/index.html; ./dev web puts the four together in build/web/site/.

# Debian's own python3, which sees Debian's python3-fonttools (another python3 may come first on
# PATH).
find_program(HEARTFILL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(web_fonts ${CMAKE_BINARY_DIR}/fonts)
file(GLOB_RECURSE web_text_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.hpp)
add_custom_command(OUTPUT ${web_fonts}/files.txt
  COMMAND ${HEARTFILL_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/web/subset_fonts.py
    --table ${CMAKE_SOURCE_DIR}/assets/fonts.txt --out ${web_fonts} ${web_text_sources}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/subset_fonts.py ${CMAKE_SOURCE_DIR}/assets/fonts.txt
    ${web_text_sources}
  COMMENT "Subsetting the fonts to the app's texts")
add_custom_target(heartfill_web_fonts DEPENDS ${web_fonts}/files.txt)

heartfill_program(heartfill app/web_main.cpp
  LINKS heartfill_app heartfill_web heartfill_sdl heartfill_test_ads heartfill_build_settings)
set_target_properties(heartfill PROPERTIES SUFFIX ".js")
add_dependencies(heartfill heartfill_web_fonts)
file(GLOB web_art CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/*)
set_property(TARGET heartfill PROPERTY LINK_DEPENDS
  ${web_fonts}/files.txt ${CMAKE_SOURCE_DIR}/assets/fonts.txt ${web_art})
set(web_link_options
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  -lGL
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,UTF8ToString,ccall
  "SHELL:--preload-file ${web_fonts}@/fonts"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/art@/assets/art"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/fonts.txt@/assets/fonts.txt")
target_link_options(heartfill PRIVATE ${web_link_options}
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_heartfill_state,_heartfill_keys)

# The browser benchmark's floor (bench/web/floor.cpp): a minimal SDL2 program with the same
# libraries, flags and data as the program.
add_executable(heartfill_floor bench/web/floor.cpp)
set_target_properties(heartfill_floor PROPERTIES SUFFIX ".js" EXCLUDE_FROM_ALL ON)
target_link_libraries(heartfill_floor PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::SDL2_IMAGE)
add_dependencies(heartfill_floor heartfill_web_fonts)
target_link_options(heartfill_floor PRIVATE ${web_link_options} -sEXPORTED_FUNCTIONS=_main)
