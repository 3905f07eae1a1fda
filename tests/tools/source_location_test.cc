#include "vornet/export/source_location.h"

#include <gtest/gtest.h>

#include <string>

#include "command_line.h"
#include "export/mariadb_uri.h"

namespace vornet::tool {
namespace {

using Kind = SourceLocation::Kind;

TEST(SourceLocation, ReadsEachForm) {
  const struct {
    const char* argument;
    SourceLocation location;
  } kCases[] = {
      {"shop.db", {Kind::kSqlite, "shop.db"}},
      {"sqlite:shop.db", {Kind::kSqlite, "shop.db"}},
      {"SQLite:/data/shop.db", {Kind::kSqlite, "/data/shop.db"}},
      {"sqlite:rel/shop.db", {Kind::kSqlite, "rel/shop.db"}},
      {"sqlite:///data/shop.db", {Kind::kSqlite, "/data/shop.db"}},
      {"SQLITE:////data/shop.db", {Kind::kSqlite, "//data/shop.db"}},
      {"./postgresql:x.db", {Kind::kSqlite, "./postgresql:x.db"}},
      {"postgresql://app@db.example/shop", {Kind::kPostgres, "postgresql://app@db.example/shop"}},
      {"postgres:///shop", {Kind::kPostgres, "postgres:///shop"}},
      {"PostgreSQL://db/shop?sslmode=require",
       {Kind::kPostgres, "postgresql://db/shop?sslmode=require"}},
      {"POSTGRES://db/Shop", {Kind::kPostgres, "postgres://db/Shop"}},
      {"mysql://app@db/shop", {Kind::kMariadb, "mysql://app@db/shop"}},
      {"MariaDB:///shop?socket=/run/m.sock",
       {Kind::kMariadb, "MariaDB:///shop?socket=/run/m.sock"}},
      {"odbc:DSN=sales;UID=app", {Kind::kOdbc, "DSN=sales;UID=app"}},
      {"ODBC:Driver={X};Database=a.db", {Kind::kOdbc, "Driver={X};Database=a.db"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(ParseSourceLocation(c.argument), c.location);
  }
}

TEST(SourceLocation, AnotherSchemeIsAUsageErrorThatHidesThePassword) {
  try {
    ParseSourceLocation("pgsql://app:s3cret@db/shop");
    ADD_FAILURE() << "accepted";
  } catch (const UsageError& error) {
    EXPECT_EQ(std::string(error.what()),
              "unknown kind of SOURCE 'pgsql://app:***@db/shop'; SOURCE is one of\n" +
                  std::string(SourceForms()));
  }
}

// A SQLite URI names a file on this machine: a host is refused.
TEST(SourceLocation, SqliteUriWithAHostIsAUsageError) {
  for (const char* argument : {"sqlite://host/shop.db", "sqlite://"}) {
    SCOPED_TRACE(argument);
    EXPECT_THROW(ParseSourceLocation(argument), UsageError);
  }
}

TEST(SourceLocation, HidesPasswordsInPlace) {
  const struct {
    const char* argument;
    const char* hidden;
  } kCases[] = {
      {"postgresql://app:s3cret@db/shop", "postgresql://app:******@db/shop"},
      {"postgresql://db/shop?password=s3cret&sslmode=require",
       "postgresql://db/shop?password=******&sslmode=require"},
      {"mysql://app:p%40ss@db/shop", "mysql://app:******@db/shop"},
      {"odbc:DSN=sales;UID=app;PWD={a;b}", "odbc:DSN=sales;UID=app;PWD=*****"},
      // The key right after the prefix, and a short password.
      {"odbc:pwd=x;DSN=sales", "odbc:pwd=*;DSN=sales"},
      {"postgresql://app:x@db/shop", "postgresql://app:*@db/shop"},
      {"shop.db", "shop.db"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    std::string argument = c.argument;
    EXPECT_EQ(HidePasswordsInPlace(argument.data()), std::string(c.argument) != c.hidden);
    EXPECT_EQ(argument, c.hidden);
  }
}

TEST(SourceLocation, DisplaysEveryPasswordAsThreeStars) {
  EXPECT_EQ(DisplayedSource("odbc:PWD=x;DSN=sales"), "odbc:PWD=***;DSN=sales");
  EXPECT_EQ(DisplayedSource("mysql://app:x@db/shop"), "mysql://app:***@db/shop");
  EXPECT_EQ(DisplayedSource("timeout-expired.db"), "timeout-expired.db");
}

TEST(SourceLocation, MalformedServerSourcesAreUsageErrors) {
  const struct {
    const char* argument;
    const char* message;
  } kCases[] = {
      {"odbc:", "SOURCE 'odbc:' names no connection string"},
      {"mysql://app:s3cret@db:99999/shop", "bad port '99999' in a mysql:// SOURCE"},
      {"mysql://db/shop/more", "a mysql:// SOURCE names one database: /DATABASE"},
      {"mysql://app:s3cret@db/shop?sslmode=1",
       "unknown parameter 'sslmode' in a mysql:// SOURCE; the one known is socket=PATH (TLS and "
       "other settings go in the [client] group of ~/.my.cnf)"},
      {"mysql://app:s3%zzcret@db/shop", "bad %-escape in the password of a mysql:// SOURCE"},
      // An '@' left for the host to end at would put a piece of the
      // password in the host's place; neither piece is shown.
      {"postgresql://app:Wrong@s3cr3t@db/shop",
       "SOURCE: the connection URI has more than one '@' before its host; write each '@' of the "
       "user name or password as %40"},
      {"mysql://app:p@ss@db/shop",
       "SOURCE: the connection URI has more than one '@' before its host; write each '@' of the "
       "user name or password as %40"},
      // Text in the port's place may be a password whose '@' is missing.
      {"mysql://app:s3cret/shop", "bad port in a mysql:// SOURCE: PORT is a number"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    try {
      ParseSourceLocation(c.argument);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(MariadbUri, ReadsEveryPart) {
  const struct {
    const char* uri;
    MariadbLogin login;
  } kCases[] = {
      {"mysql://app@db/shop", {"db", 0, "", "app", std::nullopt, "shop", ""}},
      {"mariadb://app:p%40ss@db.example:3307/shop",
       {"db.example", 3307, "", "app", "p@ss", "shop", ""}},
      {"mysql:///shop?socket=%2Ftmp%2Fm.sock",
       {"", 0, "/tmp/m.sock", "", std::nullopt, "shop", ""}},
      {"mysql://[::1]:3306", {"::1", 3306, "", "", std::nullopt, "", ""}},
      {"MySQL://localhost", {"localhost", 0, "", "", std::nullopt, "", ""}},
      {"mysql://app:@db", {"db", 0, "", "app", "", "", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uri);
    const MariadbLogin login = ParseMariadbUri(c.uri);
    EXPECT_EQ(login.host, c.login.host);
    EXPECT_EQ(login.port, c.login.port);
    EXPECT_EQ(login.unix_socket, c.login.unix_socket);
    EXPECT_EQ(login.user, c.login.user);
    EXPECT_EQ(login.password, c.login.password);
    EXPECT_EQ(login.database, c.login.database);
  }
}

}  // namespace
}  // namespace vornet::tool
