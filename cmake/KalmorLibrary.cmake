# One static library per folder of src/ (and per floor of src/core), made from whatever sources
# the folder holds. A folder names the libraries it builds on; kalmor_check_layers() then refuses
# any include of a folder that is not among them, so the layers cannot run back up unnoticed.
set(KALMOR_ALL_LIBS "" CACHE INTERNAL "")
set(KALMOR_FOLDERS "" CACHE INTERNAL "")

# kalmor_library(<folder> DEPS <targets>...): the target is kalmor_<folder> with / as _.
# kalmor_library(<folder> PARTS <folders>...): a name for several floors together.
function(kalmor_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PARTS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  set(target kalmor_${name})
  if(ARG_PARTS)
    add_library(${target} INTERFACE)
    set(uses "")
    foreach(part ${ARG_PARTS})
      string(REPLACE "/" "_" part_name ${part})
      list(APPEND uses kalmor_${part_name})
    endforeach()
    target_link_libraries(${target} INTERFACE ${uses})
    set_property(GLOBAL PROPERTY KALMOR_DEPS_${target} ${uses})
    return()
  endif()
  set_property(GLOBAL PROPERTY KALMOR_DEPS_${target} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY KALMOR_FOLDER_${target} ${folder})
  set(KALMOR_FOLDERS ${KALMOR_FOLDERS} ${folder} CACHE INTERNAL "")
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  if(NOT srcs)
    # An empty folder still gives a target, so the ones after it can name it.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  else()
    add_library(${target} STATIC ${srcs})
    kalmor_unity_build(${target} ${folder})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    # The lowest floor of core makes the precompiled headers of every floor of core; ui makes the
    # widget set the window folders reuse (they all build with ui's flags).
    if(folder STREQUAL "core/db")
      target_precompile_headers(${target} PRIVATE ${KALMOR_CORE_PCH})
    elseif(folder MATCHES "^core/")
      target_precompile_headers(${target} REUSE_FROM kalmor_core_db)
    elseif(folder STREQUAL "ui")
      target_precompile_headers(${target} PRIVATE ${KALMOR_UI_PCH})
    else()
      target_precompile_headers(${target} REUSE_FROM kalmor_ui)
    endif()
  endif()
  set(KALMOR_ALL_LIBS ${KALMOR_ALL_LIBS} ${target} CACHE INTERNAL "")
endfunction()

# The folders a target may include: its own and those of every library it builds on.
function(kalmor_reachable target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT t MATCHES "^kalmor_")
      continue()
    endif()
    list(APPEND seen ${t})
    get_property(deps GLOBAL PROPERTY KALMOR_DEPS_${t})
    list(APPEND todo ${deps})
  endwhile()
  set(folders "")
  foreach(t ${seen})
    get_property(f GLOBAL PROPERTY KALMOR_FOLDER_${t})
    if(f)
      list(APPEND folders ${f})
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Refuses any include of a folder its library does not build on: at configuration, and again in
# every build where a source of the program changed (cmake/KalmorLayers.cmake does the reading).
function(kalmor_check_layers)
  set(map ${CMAKE_BINARY_DIR}/KalmorLayerMap.cmake)
  set(text "set(KALMOR_LAYER_FOLDERS ${KALMOR_FOLDERS})\n")
  set(sources "")
  foreach(folder ${KALMOR_FOLDERS})
    string(REPLACE "/" "_" name ${folder})
    kalmor_reachable(kalmor_${name} allowed)
    string(APPEND text "set(KALMOR_LAYER_ALLOWS_${name} ${allowed})\n")
    file(GLOB files ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    list(APPEND sources ${files})
  endforeach()
  file(WRITE ${map} "${text}")
  set(KALMOR_LAYER_MAP ${map})
  include(${CMAKE_SOURCE_DIR}/cmake/KalmorLayers.cmake)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.checked
    COMMAND ${CMAKE_COMMAND} -DKALMOR_LAYER_MAP=${map} -DKALMOR_SOURCE_DIR=${CMAKE_SOURCE_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/KalmorLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/layers.checked
    DEPENDS ${sources} ${map} ${CMAKE_SOURCE_DIR}/cmake/KalmorLayers.cmake
    COMMENT "Checking that no include runs against the layers" VERBATIM)
  add_custom_target(kalmor_layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.checked)
endfunction()
