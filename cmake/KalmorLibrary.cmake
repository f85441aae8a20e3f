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
  endif()
  set(KALMOR_ALL_LIBS ${KALMOR_ALL_LIBS} kalmor_${name} CACHE INTERNAL "")
endfunction()
