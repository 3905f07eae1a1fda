# One list of warnings for every target of the project.
function(vornet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion -Woverloaded-virtual)
  if(VORNET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
