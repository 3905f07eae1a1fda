// The errors of an ODBC driver manager and its drivers as XmlError: the
// diagnostic records of a handle become one error with the driver's native
// number, "SQLSTATE: message" on one line, the SQLSTATE (with the native
// number) as the native code, and a category from the SQLSTATE's class.
#ifndef VORNET_RECORDSET_ODBC_DIAGNOSTICS_H_
#define VORNET_RECORDSET_ODBC_DIAGNOSTICS_H_

#include <string>
#include <string_view>
#include <vector>

#include "vornet/runtime/xml_error.h"

namespace vornet {

// The category of an error with this five-character SQLSTATE: 08 and 28
// (connection, authorisation) and HYT00/HYT01 (timeouts) kConnection, HY008
// (cancelled; PostgreSQL's 57014, the MariaDB driver's HY018 and the MariaDB
// server's 70100 alike) kInterrupted, 07, 22 and 42 (the statement, its data and its
// parameters) kUsage, every other kSource.
ErrorCategory CategoryOfSqlstate(std::string_view sqlstate);

// The error that the diagnostics of an ODBC handle (SQL_HANDLE_ENV, _DBC or
// _STMT, and the handle) describe: the first record that is not a warning
// (class 01), else the first record. Every secret is masked out of the
// description. An error without records says so, category kSource.
XmlError OdbcHandleError(short handle_type, void* handle, const std::vector<std::string>& secrets);

// "SQLSTATE" or, when the driver gives a native number, "SQLSTATE/number".
std::string OdbcNativeCode(std::string_view sqlstate, long native);

}  // namespace vornet

#endif  // VORNET_RECORDSET_ODBC_DIAGNOSTICS_H_
