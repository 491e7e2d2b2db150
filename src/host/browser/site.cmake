# The site (make web): the page, its script and style, fore-mentor.js and .wasm, and the lesson
# library and diskette set of the native build packed into fore-mentor.data, in build-web/site.
set(FM_SITE ${CMAKE_BINARY_DIR}/site)
set(page_dir ${FM_SRC}/host/browser/page)

add_executable(fore-mentor-web ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(fore-mentor-web PRIVATE fm_run fm_browser fm_printer_sheets)
set_target_properties(fore-mentor-web PROPERTIES OUTPUT_NAME fore-mentor SUFFIX .js
                                                 RUNTIME_OUTPUT_DIRECTORY ${FM_SITE})
foreach(folder home diskettes)
  if(NOT IS_DIRECTORY ${FM_NATIVE_BUILD}/${folder})
    message(FATAL_ERROR "No ${folder} in ${FM_NATIVE_BUILD}: build the native program first "
                        "(make web does)")
  endif()
endforeach()
file(GLOB_RECURSE packed_files CONFIGURE_DEPENDS ${FM_NATIVE_BUILD}/home/*
     ${FM_NATIVE_BUILD}/diskettes/*)
set_property(TARGET fore-mentor-web APPEND PROPERTY LINK_DEPENDS ${packed_files})
target_link_options(
  fore-mentor-web PRIVATE
  -sASYNCIFY
  # The program's deepest waits (a print job's key poll inside a page's layout) need more than
  # the default room to unwind into.
  -sASYNCIFY_STACK_SIZE=131072
  -sMODULARIZE=1 -sEXPORT_NAME=ForeMentor
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  # The functions the page calls (page_calls.cpp); naming them links them in.
  -sEXPORTED_FUNCTIONS=_main,_fm_page_text_buffer,_fm_page_key,_fm_page_character,_fm_page_command,_fm_page_resize,_fm_page_screen_text,_fm_page_key_help
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString,FS
  "SHELL:--preload-file ${FM_NATIVE_BUILD}/home@/fm/home"
  "SHELL:--preload-file ${FM_NATIVE_BUILD}/diskettes@/fm/diskettes")

# The page itself.
set(page_files fore-mentor-page.css fore-mentor.webmanifest fore-mentor-page.js
               page-ui.js page-settings.js page-keys.js page-prints.js page-offline.js
               page-text.js page-added-lessons.js)
set(site_files)
foreach(file ${page_files})
  add_custom_command(OUTPUT ${FM_SITE}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${FM_SITE}/${file}
                     DEPENDS ${page_dir}/${file})
  list(APPEND site_files ${FM_SITE}/${file})
endforeach()

# The icons of the desktop's icon set (the flag on the green of the title art), at the sizes
# web apps and browsers ask for.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_svg ${FM_SITE}/fore-mentor-icon.svg)
set(title_svg ${CMAKE_SOURCE_DIR}/content/art/title.svg)
add_custom_command(
  OUTPUT ${icon_svg}
  COMMAND ${CMAKE_COMMAND} -DTITLE=${title_svg} "-DVIEW=1170 690 300" -DOUT=${icon_svg}
          -P ${CMAKE_SOURCE_DIR}/packaging/icon.cmake
  DEPENDS ${title_svg} ${CMAKE_SOURCE_DIR}/packaging/icon.cmake)
list(APPEND site_files ${icon_svg})
foreach(size 32 180 192 512)
  set(png ${FM_SITE}/fore-mentor-icon-${size}.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
                     DEPENDS ${icon_svg})
  list(APPEND site_files ${png})
endforeach()

# Once every file is there: the version, the page with it, the service worker, the favicon, the
# compressed files (site-finish.mjs), on the Node.js that runs emscripten.
find_program(FM_NODE NAMES node nodejs REQUIRED)
set(finish ${FM_SRC}/host/browser/site-finish.mjs)
set(worker ${FM_SRC}/host/browser/service-worker.js)
add_custom_command(OUTPUT ${FM_SITE}/fore-mentor-sw.js ${FM_SITE}/fore-mentor-files.json
                          ${FM_SITE}/index.html
                   COMMAND ${FM_NODE} ${finish} ${FM_SITE} ${worker} ${page_dir}/index.html
                   DEPENDS fore-mentor-web ${site_files} ${finish} ${worker} ${page_dir}/index.html
                   COMMENT "The site's version, service worker and compressed files")
add_custom_target(site ALL DEPENDS ${FM_SITE}/fore-mentor-sw.js)
