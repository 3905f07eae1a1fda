// The MariaDB and MySQL form of SOURCE:
//   mysql://[USER[:PASSWORD]@][HOST][:PORT][/DATABASE][?socket=PATH]
// (or mariadb://), its parts percent-decoded. Without a host, or with
// "localhost", the client connects through the local Unix socket.
#ifndef VORNET_EXPORT_MARIADB_URI_H_
#define VORNET_EXPORT_MARIADB_URI_H_

#include <string_view>

#include "vornet/recordset/mariadb_recordset.h"
#include "vornet/vornet_export.h"

namespace vornet {

// Whether the text starts with one of the two schemes, in any case.
bool IsMariadbUri(std::string_view text);

// The login that the URI names. Raises UsageError for a URI of another
// form, saying what is wrong without showing the password.
VORNET_API MariadbLogin ParseMariadbUri(std::string_view uri);

}  // namespace vornet

#endif  // VORNET_EXPORT_MARIADB_URI_H_
