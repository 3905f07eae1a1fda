# vornet_add_source(NAME SOURCES files...
#                   [TITLE text]               the source's name in messages
#                   [LIBRARIES targets...]     linked PUBLIC
#                   [FIND_PACKAGES names...]   find_package(name) here,
#                                              find_dependency(name) in the package
#                   [PKG_CONFIG modules...]    found with pkg-config, here and in the
#                                              package, and linked PRIVATE
#                   [PC_REQUIRES modules...]   pkg-config modules the .pc file requires
#                                              for the FIND_PACKAGES libraries
#                   [HEADERS files...]         the public headers, installed (the
#                                              others are the source's own parts)
#                   [DEFAULT AUTO|ON|OFF])
#
# One recordset source: the library vornet_NAME with the alias vornet::NAME.
# VORNET_WITH_<NAME> says whether it is built: AUTO (the default of a
# top-level build that is not for Windows) builds it when its client library
# is found and otherwise leaves it out with one message naming the Debian
# package to install; ON fails the configure without the library; OFF leaves
# it out. It installs as the package's component NAME
# (find_package(vornet CONFIG COMPONENTS NAME), target vornet::NAME) and as
# the pkg-config module vornet-NAME.
include(${CMAKE_CURRENT_LIST_DIR}/VornetRuntimePath.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VornetVisibility.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/VornetHeaders.cmake)

# The Debian package that brings the client library of source NAME: the
# first package of its group in scripts/packages, or "" when the file is
# not there (a tree without the scripts).
function(vornet_source_debian_package name out)
  set(list_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/packages)
  set(package "")
  if(EXISTS ${list_file})
    file(STRINGS ${list_file} line REGEX "^${name}:")
    if(line MATCHES "^${name}: *([^ ]+)")
      set(package ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

function(vornet_add_source name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DEFAULT;TITLE"
                        "SOURCES;LIBRARIES;FIND_PACKAGES;PKG_CONFIG;PC_REQUIRES;HEADERS")
  string(TOUPPER ${name} upper)
  if(NOT DEFINED ARG_DEFAULT)
    if(vornet_IS_TOP_LEVEL AND NOT WIN32)
      set(ARG_DEFAULT AUTO)
    else()
      set(ARG_DEFAULT OFF)
    endif()
  endif()
  # The headers are named from src/, as they stand under include/vornet/.
  file(RELATIVE_PATH folder ${VORNET_ROOT_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  list(TRANSFORM ARG_HEADERS PREPEND ${folder}/ OUTPUT_VARIABLE headers)

  if(NOT ARG_TITLE)
    set(ARG_TITLE ${name})
  endif()
  set(VORNET_WITH_${upper} ${ARG_DEFAULT} CACHE STRING
      "Build the ${ARG_TITLE} recordset source (vornet::${name}): AUTO, ON or OFF")
  set_property(CACHE VORNET_WITH_${upper} PROPERTY STRINGS AUTO ON OFF)
  string(TOUPPER "${VORNET_WITH_${upper}}" wanted)
  if(NOT wanted MATCHES "^(AUTO|ON|OFF|TRUE|FALSE|YES|NO|1|0)$")
    message(FATAL_ERROR "vornet: VORNET_WITH_${upper} is '${VORNET_WITH_${upper}}'; "
                        "it takes AUTO, ON or OFF")
  endif()
  if(NOT wanted STREQUAL "AUTO" AND NOT wanted)
    return()
  endif()

  # Every library is looked for before anything is declared, so that a
  # source whose library is missing leaves nothing behind.
  set(target vornet_${name})
  set(missing "")
  set(dependencies "")
  foreach(package IN LISTS ARG_FIND_PACKAGES)
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND)
      list(APPEND missing ${package})
    endif()
    string(APPEND dependencies "  find_dependency(${package})\n")
  endforeach()
  set(pc_requires vornet ${ARG_PC_REQUIRES})
  set(private_libraries "")
  if(ARG_PKG_CONFIG)
    find_package(PkgConfig QUIET)
    if(NOT PkgConfig_FOUND)
      list(APPEND missing pkg-config)
    else()
      string(APPEND dependencies "  find_dependency(PkgConfig)\n")
      foreach(module IN LISTS ARG_PKG_CONFIG)
        string(MAKE_C_IDENTIFIER "vornet_${module}" prefix)
        pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
        if(NOT ${prefix}_FOUND)
          list(APPEND missing ${module})
        endif()
        list(APPEND private_libraries PkgConfig::${prefix})
        string(APPEND dependencies
               "  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})\n")
        list(APPEND pc_requires ${module})
      endforeach()
    endif()
  endif()
  if(missing)
    # The package of each thing missing: pkg-config itself (without it the
    # library could not be looked for), SQLite for a source that uses it
    # beside its own client library, and otherwise the source's own.
    set(debian_package "")
    foreach(item IN LISTS missing)
      if(item STREQUAL "pkg-config")
        set(item_package pkg-config)
      elseif(item STREQUAL "SQLite3" AND NOT name STREQUAL "sqlite")
        vornet_source_debian_package(sqlite item_package)
      else()
        vornet_source_debian_package(${name} item_package)
      endif()
      if(item_package AND NOT item_package IN_LIST debian_package)
        list(APPEND debian_package ${item_package})
      endif()
    endforeach()
    list(JOIN debian_package " " debian_package)
    # Without pkg-config the source's own library was not looked for.
    if("pkg-config" IN_LIST missing)
      vornet_source_debian_package(${name} own_package)
      if(own_package AND NOT debian_package MATCHES "${own_package}")
        string(APPEND debian_package " ${own_package}")
      endif()
    endif()
    list(JOIN missing ", " missing)
    set(reason "${missing} not found")
    if(debian_package)
      string(APPEND reason " (apt-get install ${debian_package})")
    endif()
    if(wanted STREQUAL "AUTO")
      message(STATUS "vornet: ${ARG_TITLE} source off: ${reason}")
      return()
    endif()
    message(FATAL_ERROR "vornet: VORNET_WITH_${upper} is ${VORNET_WITH_${upper}}, but the "
                        "${ARG_TITLE} source cannot be built: ${reason}")
  endif()

  add_library(${target} ${ARG_SOURCES})
  add_library(vornet::${name} ALIAS ${target})
  target_link_libraries(${target} PUBLIC vornet ${ARG_LIBRARIES} PRIVATE ${private_libraries})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} VERSION ${vornet_VERSION}
                                             SOVERSION ${VORNET_SOVERSION})
  vornet_warnings(${target})
  vornet_library_runtime_path(${target})
  vornet_hide_symbols(${target})
  vornet_internal_headers(${target})

  set_property(GLOBAL APPEND PROPERTY VORNET_SOURCES ${name})
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_DEPENDENCIES "${dependencies}")
  list(JOIN pc_requires " " pc_requires)
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_PC_REQUIRES "${pc_requires}")
  set_property(GLOBAL PROPERTY VORNET_SOURCE_${name}_HEADERS ${headers})
endfunction()
