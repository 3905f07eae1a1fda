# Every vornet library exports only what its headers mark VORNET_API
# (vornet_export.h): its own parts and the instantiations of the standard
# library it uses stay inside it, so that a shared library's symbol table is
# its public API.
include_guard(GLOBAL)

function(vornet_hide_symbols target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
endfunction()
