# Every vornet library exports only what its headers mark VORNET_API
# (vornet_export.h): its own parts stay inside it. A shared library on ELF
# is linked with vornet.map as well, which keeps the instantiations of the
# standard library local: libstdc++'s namespace is declared visible, so
# -fvisibility alone leaves them exported. Its symbol table is then the
# public API (tests/surface checks it).
include_guard(GLOBAL)

function(vornet_hide_symbols target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" AND NOT APPLE AND NOT WIN32)
    set(map ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vornet.map)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()
