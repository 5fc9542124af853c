# sb_glyph_check(TARGET FONT...): a build step that fails when a text of the game (a scene's or
# prefab's "text", a string in the code) uses a character one of the FONTs lacks
# (scripts/check-glyphs.py). The desktop build checks the fonts fontconfig gives the UI, the
# browser build the fonts it cuts (cmake/web_page.cmake).

# fontTools is Debian's python3-fonttools, for Debian's own python.
find_program(SB_FONTTOOLS_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${SB_FONTTOOLS_PYTHON} -c "import fontTools" RESULT_VARIABLE sb_no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(sb_no_fonttools)
  message(FATAL_ERROR "${SB_FONTTOOLS_PYTHON} has no fontTools (python3-fonttools; scripts/bootstrap installs it)")
endif()

function(sb_glyph_check name)
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json
       ${CMAKE_SOURCE_DIR}/assets/prefabs/*.json ${CMAKE_SOURCE_DIR}/assets/levels/*.json
       ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/${name}.characters)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${SB_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py --stamp ${stamp} ${ARGN}
    DEPENDS ${texts} ${ARGN} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py
    COMMENT "Checking that the UI fonts hold every character the game shows" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()
