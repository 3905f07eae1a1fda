# Installs the library, its public headers, the recordset sources, the CMake
# package and the pkg-config files. Included last, when every source has been
# declared:
#   find_package(vornet CONFIG REQUIRED [COMPONENTS sqlite ...])  -> vornet::vornet, vornet::sqlite
#   pkg-config --cflags --libs vornet [vornet-sqlite ...]
# Headers go under include/vornet/ as they stand in the source tree, and
# include each other as "vornet/...", so include/ is the one folder a program
# needs. include/vornet/ stays on the path too for programs that still
# include vornet.h or runtime/text.h without the vornet/ (deprecated).
include(CMakePackageConfigHelpers)

set(vornet_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vornet)
set(vornet_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(vornet_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/vornet)

install(TARGETS vornet EXPORT vornet-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(EXPORT vornet-targets NAMESPACE vornet:: DESTINATION ${vornet_cmake_dir})

# The public headers (docs/public-api.md lists them, and tests/surface checks
# the installed tree against that list), each under its layer's folder; the
# internal ones stay in the source tree. Each source's header is installed
# with its library, the export API's with vornet::export.
set(vornet_public_headers
    runtime/boolean.h runtime/code_page.h runtime/conversion.h runtime/decimal.h
    runtime/encoding_sink.h runtime/file_output.h runtime/runtime_errors.h runtime/sink.h
    runtime/text.h runtime/text_argument.h runtime/text_buffer.h runtime/xml_error.h
    runtime/xsd_conversion.h
    recordset/cursor_source.h recordset/data_type.h recordset/fault_injecting_recordset.h
    recordset/field_names.h
    recordset/memory_recordset.h recordset/object.h recordset/recordset_errors.h
    recordset/recordset_source.h recordset/recordset_wrapper.h recordset/source_options.h
    recordset/value.h recordset/value_visitor.h
    exporter/clsVornet.h exporter/document_body.h exporter/markup_charset.h
    exporter/markup_settings.h exporter/value_form.h exporter/xml_errs.h exporter/xml_names.h
    exporter/xml_schema.h exporter/charset_fallback.h exporter/document_namespaces.h
    exporter/row_shape.h exporter/xml_fragment.h)
set(vornet_export_public_headers
    export/background_writer.h export/cancellation.h export/compression.h export/destination.h
    export/document_stream.h export/export.h export/export_api.h export/export_error.h
    export/file_writer.h export/gzip_encoder.h export/output_path.h export/output_target.h
    export/session.h export/source_location.h export/temporary_files.h export/document_layout.h
    export/iconv_charset.h export/layout_sink.h export/stream_encoder.h)
function(vornet_install_headers)
  foreach(header IN LISTS ARGN)
    get_filename_component(relative_dir ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/include/vornet/${header}
            DESTINATION ${vornet_include_dir}/${relative_dir})
  endforeach()
endfunction()

install(FILES ${PROJECT_SOURCE_DIR}/include/vornet/vornet.h
              ${PROJECT_SOURCE_DIR}/include/vornet/vornet_export.h
              ${VORNET_GENERATED_INCLUDE_DIR}/vornet/vornet_version.h
        DESTINATION ${vornet_include_dir})
vornet_install_headers(${vornet_public_headers})

# pkg-config files find their prefix from where they stand, so the tree can
# be installed with --prefix or moved.
function(vornet_pc_prefix out)
  if(IS_ABSOLUTE ${vornet_pc_dir})
    set(${out} ${CMAKE_INSTALL_PREFIX} PARENT_SCOPE)
  else()
    file(RELATIVE_PATH up /prefix/${vornet_pc_dir} /prefix)
    string(REGEX REPLACE "/$" "" up "${up}")
    set(${out} "\${pcfiledir}/${up}" PARENT_SCOPE)
  endif()
endfunction()
vornet_pc_prefix(VORNET_PC_PREFIX)
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(VORNET_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(VORNET_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()

set(VORNET_PC_NAME vornet)
set(VORNET_PC_DESCRIPTION "Turns database query results into XML documents")
set(VORNET_PC_REQUIRES "")
set(VORNET_PC_CFLAGS "-I\${includedir} -I\${includedir}/vornet")
set(VORNET_PC_LIBS "-L\${libdir} -lvornet")
configure_file(${PROJECT_SOURCE_DIR}/cmake/vornet.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/vornet.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vornet.pc DESTINATION ${vornet_pc_dir})

# One component, one export set, one .pc file per recordset source built.
set(VORNET_COMPONENT_CODE "")
get_property(vornet_sources GLOBAL PROPERTY VORNET_SOURCES)
foreach(source IN LISTS vornet_sources)
  get_property(dependencies GLOBAL PROPERTY VORNET_SOURCE_${source}_DEPENDENCIES)
  get_property(pc_requires GLOBAL PROPERTY VORNET_SOURCE_${source}_PC_REQUIRES)
  get_property(headers GLOBAL PROPERTY VORNET_SOURCE_${source}_HEADERS)
  install(TARGETS vornet_${source} EXPORT vornet-${source}-targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT vornet-${source}-targets NAMESPACE vornet:: DESTINATION ${vornet_cmake_dir})
  vornet_install_headers(${headers})
  string(APPEND VORNET_COMPONENT_CODE
         "if(\"${source}\" IN_LIST vornet_FIND_COMPONENTS)\n"
         "${dependencies}"
         "  include(\"\${CMAKE_CURRENT_LIST_DIR}/vornet-${source}-targets.cmake\")\n"
         "  set(vornet_${source}_FOUND TRUE)\n"
         "endif()\n")

  set(VORNET_PC_NAME vornet-${source})
  set(VORNET_PC_DESCRIPTION "The ${source} recordset source of vornet")
  set(VORNET_PC_REQUIRES "Requires: ${pc_requires}")
  set(VORNET_PC_CFLAGS "")
  set(VORNET_PC_LIBS "-L\${libdir} -lvornet_${source}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vornet.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/vornet-${source}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vornet-${source}.pc DESTINATION ${vornet_pc_dir})
endforeach()

# The export API, as the component "export" (vornet::export) and the module
# vornet-export; it brings the sources it was built with.
if(TARGET vornet_export)
  install(TARGETS vornet_export EXPORT vornet-export-targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(EXPORT vornet-export-targets NAMESPACE vornet:: DESTINATION ${vornet_cmake_dir})
  vornet_install_headers(${vornet_export_public_headers})
  get_property(export_sources GLOBAL PROPERTY VORNET_EXPORT_SOURCES)
  set(export_code "")
  set(export_pc_requires vornet)
  foreach(source IN LISTS export_sources)
    get_property(dependencies GLOBAL PROPERTY VORNET_SOURCE_${source}_DEPENDENCIES)
    string(APPEND export_code
           "  if(NOT TARGET vornet::${source})\n"
           "${dependencies}"
           "    include(\"\${CMAKE_CURRENT_LIST_DIR}/vornet-${source}-targets.cmake\")\n"
           "  endif()\n")
    list(APPEND export_pc_requires vornet-${source})
  endforeach()
  get_property(export_zstd GLOBAL PROPERTY VORNET_EXPORT_ZSTD)
  if(export_zstd)
    string(APPEND export_code
           "  if(NOT TARGET PkgConfig::vornet_libzstd)\n"
           "    find_dependency(PkgConfig)\n"
           "    pkg_check_modules(vornet_libzstd REQUIRED IMPORTED_TARGET libzstd)\n"
           "  endif()\n")
    list(APPEND export_pc_requires libzstd)
  endif()
  string(APPEND VORNET_COMPONENT_CODE
         "if(\"export\" IN_LIST vornet_FIND_COMPONENTS)\n"
         "  find_dependency(Threads)\n"
         "  find_dependency(ZLIB)\n"
         "${export_code}"
         "  include(\"\${CMAKE_CURRENT_LIST_DIR}/vornet-export-targets.cmake\")\n"
         "  set(vornet_export_FOUND TRUE)\n"
         "endif()\n")
  list(APPEND export_pc_requires zlib)
  list(JOIN export_pc_requires " " export_pc_requires)
  set(VORNET_PC_NAME vornet-export)
  set(VORNET_PC_DESCRIPTION "The export API of vornet: a SOURCE text to a document on disk")
  set(VORNET_PC_REQUIRES "Requires: ${export_pc_requires}")
  set(VORNET_PC_CFLAGS "-pthread")
  set(VORNET_PC_LIBS "-L\${libdir} -lvornet_export -pthread")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/vornet.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/vornet-export.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vornet-export.pc DESTINATION ${vornet_pc_dir})
endif()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/vornetConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cmake/vornetConfig.cmake
                              INSTALL_DESTINATION ${vornet_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/vornetConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/vornetConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/vornetConfigVersion.cmake
        DESTINATION ${vornet_cmake_dir})
