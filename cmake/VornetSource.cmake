# vornet_add_source(NAME SOURCES files...
#                   [LIBRARIES targets...]     linked PUBLIC
#                   [FIND_PACKAGES names...]   find_package(name REQUIRED) here,
#                                              find_dependency(name) in the package
#                   [PKG_CONFIG modules...]    found with pkg-config, here and in the
#                                              package, and linked PRIVATE
#                   [PC_REQUIRES modules...]   pkg-config modules the .pc file requires
#                                              for the FIND_PACKAGES libraries
#                   [HEADERS files...]         the public headers, installed (the
#                                              others are the source's own parts)
#                   [DEFAULT ON|OFF])
#
# One recordset source: the library vornet_NAME with the alias vornet::NAME,
# built when VORNET_WITH_<NAME> is on (by default only in a top-level build
# that is not for Windows). It installs as the package's component NAME
# (find_package(vornet CONFIG COMPONENTS NAME), target vornet::NAME) and as
# the pkg-config module vornet-NAME.
include(${CMAKE_CURRENT_LIST_DIR}/VornetRuntimePath.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VornetVisibility.cmake)

function(vornet_add_source name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DEFAULT"
                        "SOURCES;LIBRARIES;FIND_PACKAGES;PKG_CONFIG;PC_REQUIRES;HEADERS")
  string(TOUPPER ${name} upper)
  if(NOT DEFINED ARG_DEFAULT)
    if(vornet_IS_TOP_LEVEL AND NOT WIN32)
      set(ARG_DEFAULT ON)
    else()
      set(ARG_DEFAULT OFF)
    endif()
  endif()
  # The headers are named from src/, as they are installed under include/vornet/.
  file(RELATIVE_PATH folder ${VORNET_ROOT_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  list(TRANSFORM ARG_HEADERS PREPEND ${folder}/ OUTPUT_VARIABLE headers)

  option(VORNET_WITH_${upper} "Build the ${name} recordset source (vornet::${name})" ${ARG_DEFAULT})
  if(NOT VORNET_WITH_${upper})
    return()
  endif()

  set(target vornet_${name})
  set(dependencies "")
  foreach(package IN LISTS ARG_FIND_PACKAGES)
    find_package(${package} REQUIRED)
    string(APPEND dependencies "  find_dependency(${package})\n")
  endforeach()
  set(pc_requires vornet ${ARG_PC_REQUIRES})
  set(private_libraries "")
  if(ARG_PKG_CONFIG)
    find_package(PkgConfig REQUIRED)
    string(APPEND dependencies "  find_dependency(PkgConfig)\n")
    foreach(module IN LISTS ARG_PKG_CONFIG)
      string(MAKE_C_IDENTIFIER "vornet_${module}" prefix)
      pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${module})
      list(APPEND private_libraries PkgConfig::${prefix})
      string(APPEND dependencies
             "  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})\n")
      list(APPEND pc_requires ${module})
    endforeach()
  endif()

  add_library(${target} ${ARG_SOURCES})
  add_library(vornet::${name} ALIAS ${target})
  target_link_libraries(${target} PUBLIC vornet ${ARG_LIBRARIES} PRIVATE ${private_libraries})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} VERSION ${vornet_VERSION}
                                             SOVERSION ${vornet_VERSION_MAJOR})
  vornet_warnings(${target})
  vornet_library_runtime_path(${target})
  vornet_hide_symbols(${target})

  set_property(GLOBAL APPEND PROPERTY VORNET_SOURCES ${name})
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_DEPENDENCIES "${dependencies}")
  list(JOIN pc_requires " " pc_requires)
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_PC_REQUIRES "${pc_requires}")
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_HEADERS ${headers})
endfunction()
