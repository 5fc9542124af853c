# The browser build's output, build/web/ (SB_WEB_OUT), as any static host serves it: the page
# (web/), the game's code, its files in two packs (the menus' and the levels') and the service
# worker, written by cmake/web_page.mjs after every link (see there for the names and files).

set(SB_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the web build puts the page")
set(sb_web_stage ${CMAKE_BINARY_DIR}/web-stage)
set(sb_font_dir /usr/share/fonts/truetype/dejavu)
set(sb_fonts DejaVuSans DejaVuSans-Bold)
foreach(font ${sb_fonts})
  if(NOT EXISTS ${sb_font_dir}/${font}.ttf)
    message(FATAL_ERROR "${sb_font_dir}/${font}.ttf is missing (fonts-dejavu-core)")
  endif()
endforeach()
find_program(SB_NODE node REQUIRED)

set_target_properties(switchback PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${sb_web_stage} SUFFIX ".js")
target_link_options(switchback PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -sFORCE_FILESYSTEM=1
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=switchback_audio_helpers
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/save_owner.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js")
set_property(TARGET switchback APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/save_owner.js
             ${CMAKE_SOURCE_DIR}/web/library.js)

# The fonts cut to the characters the game's texts use (the scenes', the code's and the language
# tables': scripts/check-glyphs.py --characters), with their hinting as the whole fonts have it;
# the build fails when a text uses a character the cut fonts lack. The UI's fonts carry every
# language but Japanese, whose own font (VL PGothic, fonts-vlgothic) is cut to the Japanese
# table's characters and fetched by the page only when Japanese is chosen (web_page.mjs).
set(sb_japanese_font /usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf)
if(NOT EXISTS ${sb_japanese_font})
  message(FATAL_ERROR "${sb_japanese_font} is missing (fonts-vlgothic)")
endif()
sb_text_sources(sb_text_files)
set(sb_cut_fonts)
foreach(cutting "DejaVuSans:ui:${sb_font_dir}/DejaVuSans.ttf"
                "DejaVuSans-Bold:ui:${sb_font_dir}/DejaVuSans-Bold.ttf"
                "VLPGothic:ja:${sb_japanese_font}")
  string(REPLACE ":" ";" cutting ${cutting})
  list(GET cutting 0 font)
  list(GET cutting 1 language)
  list(GET cutting 2 source)
  set(cut ${CMAKE_BINARY_DIR}/web-fonts/${font}.ttf)
  set(characters ${CMAKE_BINARY_DIR}/web-fonts-${language}.txt)
  add_custom_command(OUTPUT ${cut}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-fonts
    COMMAND ${SB_FONTTOOLS_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py
            --characters ${language} --out ${characters}
    COMMAND ${SB_FONTTOOLS_PYTHON} -m fontTools.subset ${source} --text-file=${characters}
            --layout-features=kern --drop-tables+=FFTM --output-file=${cut}
    DEPENDS ${source} ${sb_text_files} ${CMAKE_SOURCE_DIR}/scripts/check-glyphs.py
    COMMENT "Cutting ${font} to the game's characters" VERBATIM)
  list(APPEND sb_cut_fonts ${cut})
endforeach()
list(GET sb_cut_fonts 0 sb_cut_regular)
list(GET sb_cut_fonts 1 sb_cut_bold)
list(GET sb_cut_fonts 2 sb_cut_japanese)
sb_glyph_check(web_glyphs ${sb_cut_regular} ${sb_cut_bold} --language ja ${sb_cut_japanese})

file(GLOB_RECURSE sb_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
file(GLOB sb_web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
add_custom_command(OUTPUT ${SB_WEB_OUT}/index.html ${SB_WEB_OUT}/sw.js
  COMMAND ${SB_NODE} ${CMAKE_SOURCE_DIR}/cmake/web_page.mjs ${sb_web_stage}
          ${CMAKE_SOURCE_DIR}/web ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/web-fonts
          ${SB_WEB_OUT}
  DEPENDS switchback web_glyphs ${sb_cut_fonts} ${sb_web_assets} ${sb_web_sources}
          ${CMAKE_SOURCE_DIR}/cmake/web_page.mjs
  COMMENT "The page in ${SB_WEB_OUT}"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${SB_WEB_OUT}/index.html ${SB_WEB_OUT}/sw.js)
