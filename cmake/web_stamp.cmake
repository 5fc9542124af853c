# After the web build links: files.json (the sizes the page's loading bar counts against, and the
# build's stamp) and sw.js (the service worker, whose cache is named by the stamp, so a new build
# replaces the cached files at once and never mixes them with an old build's).
#   cmake -DOUT=build/web -DTEMPLATE=web/sw.js.in -P web_stamp.cmake

set(stamp_input "")
foreach(f switchback.js switchback.wasm switchback.data)
  file(SIZE ${OUT}/${f} size)
  file(MD5 ${OUT}/${f} md5)
  string(APPEND stamp_input "${f}=${md5};")
  set(size_${f} ${size})
endforeach()
string(MD5 stamp "${stamp_input}")
string(SUBSTRING ${stamp} 0 12 STAMP)
file(WRITE ${OUT}/files.json
  "{\"stamp\": \"${STAMP}\", \"sizes\": {\"switchback.wasm\": ${size_switchback.wasm}, "
  "\"switchback.data\": ${size_switchback.data}}}\n")
configure_file(${TEMPLATE} ${OUT}/sw.js @ONLY)
