# One static library per folder of src/, made from whatever sources the folder holds.
set(KALMOR_ALL_LIBS "" CACHE INTERNAL "")

function(kalmor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp ${CMAKE_SOURCE_DIR}/src/${name}/*.h)
  if(NOT srcs)
    # An empty folder still gives a target, so the ones after it can name it.
    add_library(kalmor_${name} INTERFACE)
    target_link_libraries(kalmor_${name} INTERFACE ${ARG_DEPS})
  else()
    add_library(kalmor_${name} STATIC ${srcs})
    target_include_directories(kalmor_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(kalmor_${name} PUBLIC ${ARG_DEPS})
    target_compile_options(kalmor_${name} PRIVATE -Wall -Wextra)
    # core has its own precompiled headers, ui makes the widget set the other folders reuse
    # (they all build with ui's flags).
    if(name STREQUAL "core")
      target_precompile_headers(kalmor_core PRIVATE ${KALMOR_CORE_PCH})
    elseif(name STREQUAL "ui")
      target_precompile_headers(kalmor_ui PRIVATE ${KALMOR_UI_PCH})
    else()
      target_precompile_headers(kalmor_${name} REUSE_FROM kalmor_ui)
    endif()
  endif()
  set(KALMOR_ALL_LIBS ${KALMOR_ALL_LIBS} kalmor_${name} CACHE INTERNAL "")
endfunction()
