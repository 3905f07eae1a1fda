# The Debian package of the command-line tool: cpack -G DEB in the build
# folder writes vornet_VERSION_ARCH.deb with the tool, its man page and its
# bash completion under /usr.
#
# The tool links vornet's own libraries statically (they are static unless
# BUILD_SHARED_LIBS is on), so the package carries no private shared
# library and needs no library path of its own. The database client
# libraries stay shared, updated by Debian on their own; dpkg-shlibdeps
# reads them off the binary into Depends (libsqlite3-0, libpq5, libmariadb3,
# libodbc2, zlib1g, ...). The library's headers, CMake package and
# pkg-config files are for a development package and stay out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns database query results into XML documents")
set(CPACK_PACKAGE_DESCRIPTION
    "vornet export runs one SQL query against a SQLite file, a PostgreSQL, MariaDB or MySQL "
    "server or an ODBC data source and writes the result as an XML document.")
list(JOIN CPACK_PACKAGE_DESCRIPTION "" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_CONTACT "Vornet maintainers <maintainers@vornet.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tool)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The ODBC drivers are loaded by name at run time, so dpkg-shlibdeps cannot
# see them.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, odbc-mariadb, libsqliteodbc")
include(CPack)
