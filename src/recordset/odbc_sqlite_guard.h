// The SQLite ODBC driver opens its database with the process's SQLite
// library and turns extension loading on for every connection, so a query
// could load native code (SELECT load_extension(...)), and ATTACH creates
// database files; the driver has no attribute that stops either. While a
// SqliteDriverGuard lives on a thread, every SQLite connection opened on
// that thread (the driver's, inside SQLDriverConnect) gets an authorizer
// that refuses load_extension, ATTACH and turning PRAGMA query_only off.
// Connections opened elsewhere in the process are left alone.
#ifndef VORNET_RECORDSET_ODBC_SQLITE_GUARD_H_
#define VORNET_RECORDSET_ODBC_SQLITE_GUARD_H_

namespace vornet {

class SqliteDriverGuard {
 public:
  SqliteDriverGuard();
  ~SqliteDriverGuard();
  SqliteDriverGuard(const SqliteDriverGuard&) = delete;
  SqliteDriverGuard& operator=(const SqliteDriverGuard&) = delete;

  // Whether a SQLite connection opened on this thread while the guard lived
  // and got the authorizer; false when the driver uses a SQLite library of
  // its own (a static copy), which the guard cannot reach.
  bool Guarded() const;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_ODBC_SQLITE_GUARD_H_
