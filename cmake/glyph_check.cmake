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

# Every file a text the game shows comes from: scenes, prefabs, levels, the language tables, code.
function(sb_text_sources out)
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/scenes/*.json
       ${CMAKE_SOURCE_DIR}/assets/prefabs/*.json ${CMAKE_SOURCE_DIR}/assets/levels/*.json
       ${CMAKE_SOURCE_DIR}/assets/text/*.json ${CMAKE_SOURCE_DIR}/src/*.cpp
       ${CMAKE_SOURCE_DIR}/src/*.h)
  set(${out} ${texts} PARENT_SCOPE)
endfunction()

# The language tables' check (scripts/check-texts.py): a build step that fails when a key is
# missing from a language, used but in no table, or in the tables and used nowhere.
function(sb_texts_check name)
  sb_text_sources(texts)
  set(stamp ${CMAKE_BINARY_DIR}/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${SB_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check-texts.py --stamp ${stamp}
    DEPENDS ${texts} ${CMAKE_SOURCE_DIR}/scripts/check-texts.py
    COMMENT "Checking the language tables" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()

# sb_glyph_check(TARGET FONT... [--language CODE FONT]...): see scripts/check-glyphs.py.
function(sb_glyph_check name)
  sb_text_sources(texts)
  set(stamp ${CMAKE_BINARY_DIR}/${name}.characters)
  set(fonts ${ARGN})
  list(FILTER fonts INCLUDE REGEX "\\.(ttf|otf|ttc)$")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${SB_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py --stamp ${stamp} ${ARGN}
    DEPENDS ${texts} ${fonts} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py
    COMMENT "Checking that the UI fonts hold every character the game shows" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()
