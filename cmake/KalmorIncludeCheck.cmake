# The include check: every source of a unity-built library read alone, as if built with
# -DKALMOR_UNITY_BUILD=OFF. In a unit a source also sees what the sources before it included, so
# one that uses a name without including its header builds there and fails on its own. Each
# source is compiled with its library's flags and precompiled headers plus -fsyntax-only (the
# compiler's front end, about half of a full compile of one file). The precompiled headers hold
# system headers only, so every include of our own headers is checked.
#
# The target kalmor_includes is not part of the everyday build (a changed header would have
# every source that reads it checked again, uncached); ./test runs it as the test
# includes_each_source_alone (tests/CMakeLists.txt), so CI proves it on every run.
option(KALMOR_INCLUDE_CHECK "Check that every source of a unity-built library compiles alone" ON)
add_custom_target(kalmor_includes)

# kalmor_include_check(<target> <pch-from>): the sources <target> compiles in units, each checked
# alone with the target's include folders, definitions and options and the precompiled headers
# of <pch-from>.
function(kalmor_include_check target pch_from)
  get_target_property(unity ${target} UNITY_BUILD)
  if(NOT KALMOR_INCLUDE_CHECK OR NOT unity)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(in_units "")
  foreach(src ${srcs})
    get_source_file_property(apart ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(src MATCHES "\\.cpp$" AND NOT apart)
      list(APPEND in_units ${src})
    endif()
  endforeach()
  set(check ${target}_alone)
  add_library(${check} OBJECT EXCLUDE_FROM_ALL ${in_units})
  # The compiler writes no object under -fsyntax-only: the launcher leaves an empty one, so a
  # source is checked again only when it or a header it reads changes. The launcher stands in
  # for ccache here, which would keep nothing for a compile that has no output.
  set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/syntax-only.sh)
  get_target_property(options ${target} COMPILE_OPTIONS)
  target_link_libraries(${check} PRIVATE ${target})
  target_compile_options(${check} PRIVATE ${options} -fsyntax-only)
  target_precompile_headers(${check} REUSE_FROM ${pch_from})
  add_dependencies(kalmor_includes ${check})
endfunction()
