# One place for compiler flags shared by every target of the project.
add_library(sb_warnings INTERFACE)
target_compile_options(sb_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wno-missing-field-initializers>)
if(SB_WERROR)
  target_compile_options(sb_warnings INTERFACE -Werror)
endif()

# Adds the warnings and the include root to a project library or program.
function(sb_target_defaults target)
  target_link_libraries(${target} PRIVATE sb_warnings)
endfunction()
