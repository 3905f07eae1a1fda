#include "recordset/odbc_sqlite_guard.h"

#include <sqlite3.h>
#include <strings.h>

#include <mutex>

namespace vornet {
namespace {

// The guard of this thread, if one lives: an auto extension runs on the
// thread that opens the connection.
thread_local bool armed = false;
thread_local bool guarded = false;

bool TurnsOn(const char* value) {
  for (const char* on : {"1", "on", "true", "yes"}) {
    if (strcasecmp(value, on) == 0) return true;
  }
  return false;
}

int Authorize(void*, int action, const char* first, const char* second, const char*,
              const char*) {
  switch (action) {
    case SQLITE_ATTACH:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return second != nullptr && strcasecmp(second, "load_extension") == 0 ? SQLITE_DENY
                                                                            : SQLITE_OK;
    case SQLITE_PRAGMA:
      // Reading query_only is harmless; only setting it on may pass.
      if (first != nullptr && strcasecmp(first, "query_only") == 0 && second != nullptr &&
          !TurnsOn(second)) {
        return SQLITE_DENY;
      }
      return SQLITE_OK;
    default:
      return SQLITE_OK;
  }
}

int GuardConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  if (!armed) return SQLITE_OK;
  if (sqlite3_set_authorizer(db, Authorize, nullptr) == SQLITE_OK) guarded = true;
  return SQLITE_OK;
}

}  // namespace

SqliteDriverGuard::SqliteDriverGuard() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&GuardConnection));
  });
  armed = true;
  guarded = false;
}

SqliteDriverGuard::~SqliteDriverGuard() { armed = false; }

bool SqliteDriverGuard::Guarded() const { return guarded; }

}  // namespace vornet
