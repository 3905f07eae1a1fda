// The attributes of an ODBC connection string ("DSN=sales;UID=app;PWD={a;b}"):
// KEY=VALUE pairs apart at ';', a value in braces holding ';' and '=' as
// data. The source adds the attributes it needs a driver to have, unless the
// user set them.
#ifndef VORNET_RECORDSET_ODBC_CONNECTION_STRING_H_
#define VORNET_RECORDSET_ODBC_CONNECTION_STRING_H_

#include <string>
#include <string_view>

namespace vornet {

// Whether the string sets the attribute; keys are compared without ASCII
// case and blanks around them.
bool SetsOdbcAttribute(std::string_view connection, std::string_view name);

// The string with name=value after its last attribute, unless it sets name.
std::string WithOdbcDefault(std::string connection, std::string_view name, std::string_view value);

}  // namespace vornet

#endif  // VORNET_RECORDSET_ODBC_CONNECTION_STRING_H_
