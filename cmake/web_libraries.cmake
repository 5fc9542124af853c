# The browser build's libraries: SDL2, SDL2_ttf, freetype, SDL2_mixer, Bullet and SQLite, built for
# emscripten by scripts/bootstrap-web into SB_WEB_PREFIX, linked by path under the same target
# names the desktop build gets from pkg-config, so the folders' CMakeLists do not tell them apart.
# glm, nlohmann-json and stb are Debian's headers, seen through a folder of links so that the rest
# of /usr/include (the desktop's libc) stays out of the compile.

if(NOT SB_WEB_PREFIX OR NOT EXISTS ${SB_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "SB_WEB_PREFIX must name the folder scripts/bootstrap-web prints")
endif()

# C++ exceptions (a broken save or scene file is reported with one; emscripten aborts at a throw
# unless asked) as WebAssembly's own: free until something throws. emscripten's other kind sends
# every call that might throw through JavaScript, which made the driving frame twice as slow.
# Every browser the game runs in has them (Chrome 95, Firefox 100, Safari 15.2), and so does node.
# Whatever links with the game's code must be built the same way (scripts/test-web's googletest).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

function(sb_web_library name)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(paths)
  foreach(lib ${L_LIBS})
    list(APPEND paths ${SB_WEB_PREFIX}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${paths};${L_LINK}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
endfunction()

sb_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES ${SB_WEB_PREFIX}/include/SDL2
               ${SB_WEB_PREFIX}/include)
sb_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf freetype LINK PkgConfig::SDL2)
sb_web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer LINK PkgConfig::SDL2)
sb_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath
               INCLUDES ${SB_WEB_PREFIX}/include/bullet)
sb_web_library(PkgConfig::SQLITE3 LIBS sqlite3 INCLUDES ${SB_WEB_PREFIX}/include)
# The browser has no libepoxy (WebGL2 is linked directly), no fontconfig (the font ships in the
# data package) and no libcurl (the browser's fetch): empty stand-ins for the names.
sb_web_library(PkgConfig::EPOXY)
sb_web_library(PkgConfig::FONTCONFIG)
sb_web_library(PkgConfig::CURL)
set(SDL2_MIXER_INCLUDE_DIRS ${SB_WEB_PREFIX}/include/SDL2)
set(CURL_INCLUDE_DIRS "")

set(sb_web_headers ${CMAKE_BINARY_DIR}/debian-headers)
file(MAKE_DIRECTORY ${sb_web_headers})
foreach(dir glm nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/bootstrap-web installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${sb_web_headers}/${dir} SYMBOLIC)
endforeach()
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
# Everything sees them as system headers (glm's half-float code trips clang's warnings).
include_directories(SYSTEM ${sb_web_headers})
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
