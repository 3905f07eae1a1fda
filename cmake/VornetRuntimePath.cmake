# Where the binaries that vornet builds look for the shared libraries they
# need. CMake links an installed target with the build tree's search path
# and rewrites it in place at install time; to make room it pads the path
# with ':' and ends it with one more. Those empty entries name the current
# folder, so a library planted there would be loaded by a build-tree binary.
# Ninja cannot relink at install instead, so every installed binary gets
# the one path it keeps in both trees, and nothing is rewritten.
include_guard(GLOBAL)

# A shared vornet library finds the others beside itself: installed, they
# share the library folder, and in the build tree they are all built into
# the core library's folder.
function(vornet_library_runtime_path target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "SHARED_LIBRARY" OR APPLE OR WIN32)
    return()
  endif()
  if(DEFINED CMAKE_INSTALL_RPATH)
    set(path "${CMAKE_INSTALL_RPATH}")
  else()
    set(path "$ORIGIN")
  endif()
  get_target_property(folder vornet BINARY_DIR)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${path}"
                                             LIBRARY_OUTPUT_DIRECTORY ${folder})
endfunction()
