# fm_library(NAME DEPS dep...): a static library of every .cpp file in the calling folder but a
# host's program (main.cpp); a folder that has only headers gives an interface library.
# The dependencies are linked as they are named, whatever folder defines them and in whatever
# order: CMake resolves the names when it generates. A name that is no library at the end of the
# configuration stops it (fm_check_dependencies).
function(fm_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${FM_SRC})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${FM_SRC})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY FM_LIBRARIES ${name})
  # Imported targets (NAME::...) are left to CMake, which refuses an unknown one itself.
  foreach(dep ${ARG_DEPS})
    if(dep MATCHES "::")
      continue()
    endif()
    set_property(GLOBAL APPEND PROPERTY FM_DECLARED_DEPENDENCIES "${name}>${dep}")
  endforeach()
endfunction()

# Called once, at the end of the top folder: every dependency an fm_library named must be a
# target by then, so that a misspelt or missing library fails the configuration rather than the
# link of some program far away.
function(fm_check_dependencies)
  get_property(declared GLOBAL PROPERTY FM_DECLARED_DEPENDENCIES)
  set(unknown)
  foreach(edge ${declared})
    string(REPLACE ">" ";" pair "${edge}")
    list(GET pair 0 library)
    list(GET pair -1 dep)
    if(NOT TARGET ${dep})
      list(APPEND unknown "${library} -> ${dep}")
    endif()
  endforeach()
  if(unknown)
    list(JOIN unknown "\n  " lines)
    message(FATAL_ERROR "Libraries depend on names that are no library:\n  ${lines}")
  endif()
endfunction()

# fm_subdirectories(dir...): adds each folder that has a CMakeLists.txt.
function(fm_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# fm_host_program(NAME LIBRARY): a host's own program, made of the main.cpp of the calling host
# folder, its library and the programs' run (fm_app). fore-mentor starts it for the host's --ui
# name (app/hosts.cpp) and looks for it beside itself, or where it is installed.
function(fm_host_program name library)
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(${name} PRIVATE fm_app ${library})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src/app)
  install(TARGETS ${name} RUNTIME DESTINATION lib/fore-mentor)
  # Built with fore-mentor, which starts it, once every folder has been read.
  # (EVAL, so that the name is put in now: a deferred call reads its variables when it runs.)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL add_dependencies fore-mentor ${name})")
endfunction()
