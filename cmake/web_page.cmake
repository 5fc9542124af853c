# The browser build's output, build/web/ (SB_WEB_OUT): the page (web/), switchback.js and .wasm,
# the assets and the UI's font as a data package (switchback.data), the bundled remote
# configuration beside the page, and files.json + sw.js stamped with the build's contents.

set(SB_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the web build puts the page")
set(sb_font_dir /usr/share/fonts/truetype/dejavu)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS ${sb_font_dir}/${font})
    message(FATAL_ERROR "${sb_font_dir}/${font} is missing (fonts-dejavu-core)")
  endif()
endforeach()

set_target_properties(switchback PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SB_WEB_OUT} SUFFIX ".js")
target_link_options(switchback PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=1 -sENVIRONMENT=web
  -lidbfs.js -sFORCE_FILESYSTEM=1
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=switchback_audio_helpers
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/save_owner.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${sb_font_dir}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${sb_font_dir}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
# The data package follows the assets: a changed asset relinks.
file(GLOB_RECURSE sb_web_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET switchback APPEND PROPERTY LINK_DEPENDS ${sb_web_assets}
             ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/save_owner.js
             ${CMAKE_SOURCE_DIR}/web/library.js)

# The page's own files, copied whenever they change (not only when the game relinks), and the
# stamp written after every link.
file(GLOB sb_web_page CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*)
list(FILTER sb_web_page EXCLUDE REGEX "/(pre\\.js|save_owner\\.js|library\\.js|sw\\.js\\.in)$")
set(sb_web_copies)
foreach(file ${sb_web_page})
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${SB_WEB_OUT}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${SB_WEB_OUT}/${name}
                     DEPENDS ${file} VERBATIM)
  list(APPEND sb_web_copies ${SB_WEB_OUT}/${name})
endforeach()
add_custom_command(OUTPUT ${SB_WEB_OUT}/remote.json
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/config/remote.json
          ${SB_WEB_OUT}/remote.json
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/config/remote.json VERBATIM)
add_custom_command(OUTPUT ${SB_WEB_OUT}/sw.js ${SB_WEB_OUT}/files.json
  COMMAND ${CMAKE_COMMAND} -DOUT=${SB_WEB_OUT} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js.in
          -P ${CMAKE_SOURCE_DIR}/cmake/web_stamp.cmake
  DEPENDS switchback ${CMAKE_SOURCE_DIR}/web/sw.js.in ${CMAKE_SOURCE_DIR}/cmake/web_stamp.cmake
  COMMENT "The page in ${SB_WEB_OUT}"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${sb_web_copies} ${SB_WEB_OUT}/remote.json
                                       ${SB_WEB_OUT}/sw.js ${SB_WEB_OUT}/files.json)
