# Warnings for every target of the project: call belune_warnings(target).
function(belune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(BELUNE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
