# One place for compiler flags shared by every target of the project.
add_library(sb_warnings INTERFACE)
target_compile_options(sb_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>)
# GCC 12 at -O3 reports overlapping copies inside std::string that cannot
# happen (a known false positive of its -Wrestrict); keep the build clean of it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(sb_warnings INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
if(SB_WERROR)
  target_compile_options(sb_warnings INTERFACE -Werror)
endif()

# Adds the warnings and the include root to a project library or program.
function(sb_target_defaults target)
  target_link_libraries(${target} PRIVATE sb_warnings)
endfunction()
