# The headers under src/ are the library's own parts: the public ones stand
# under include/vornet/. vornet's own build (the tests, the tools, the
# bindings, the Windows module, which adds src/ without the top-level
# project) sees the internal ones through vornet::vornet; a project that adds
# vornet as a subdirectory sees only include/, as it would see an install.
include_guard(GLOBAL)

function(vornet_internal_headers target)
  set(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  if(target STREQUAL "vornet" AND (vornet_IS_TOP_LEVEL OR NOT DEFINED vornet_IS_TOP_LEVEL))
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}/src>)
  else()
    target_include_directories(${target} PRIVATE ${root}/src)
  endif()
endfunction()
