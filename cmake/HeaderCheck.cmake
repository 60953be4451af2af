# Every header of src/ compiles on its own: sb_header_check builds one
# source per header that includes only that header, without the test
# programs' precompiled header, so that a header which leans on what its
# includers happened to include before it (<cstddef> for size_t, say)
# fails the build. The web backend's headers need Emscripten and are
# checked by the web build's own sources only.
file(GLOB_RECURSE sb_headers RELATIVE ${CMAKE_SOURCE_DIR}/src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h)
list(FILTER sb_headers EXCLUDE REGEX "^platform/backends/web/")
if(NOT SB_BUILD_DESKTOP)
  list(FILTER sb_headers EXCLUDE REGEX "^platform/backends/sdl/")
endif()
set(sb_header_sources)
foreach(header IN LISTS sb_headers)
  set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
  list(APPEND sb_header_sources ${source})
endforeach()
add_library(sb_header_check OBJECT ${sb_header_sources})
target_link_libraries(sb_header_check PRIVATE sb_app sb_backend_headless)
# Only the compile matters: no optimisation, no debug information.
target_compile_options(sb_header_check PRIVATE -O0 -g0)
sb_target_defaults(sb_header_check)
