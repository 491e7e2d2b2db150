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
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8,UTF8ToString,FS,addRunDependency,removeRunDependency
  -lidbfs.js
  "SHELL:--preload-file ${FM_NATIVE_BUILD}/home@/fm/home"
  "SHELL:--preload-file ${FM_NATIVE_BUILD}/diskettes@/fm/diskettes")

add_custom_command(TARGET fore-mentor-web POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -DSITE=${FM_SITE} -P ${FM_SRC}/host/browser/site-manifest.cmake)

# The page itself.
set(page_files index.html fore-mentor-page.js fore-mentor-page.css)
set(page_outputs)
foreach(file ${page_files})
  add_custom_command(OUTPUT ${FM_SITE}/${file}
                     COMMAND ${CMAKE_COMMAND} -E copy ${page_dir}/${file} ${FM_SITE}/${file}
                     DEPENDS ${page_dir}/${file})
  list(APPEND page_outputs ${FM_SITE}/${file})
endforeach()
add_custom_target(site ALL DEPENDS ${page_outputs} fore-mentor-web)
