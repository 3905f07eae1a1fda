#include "source_location.h"

#include <gtest/gtest.h>

#include <string>

#include "command_line.h"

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
      {"./postgresql:x.db", {Kind::kSqlite, "./postgresql:x.db"}},
      {"postgresql://app@db.example/shop", {Kind::kPostgres, "postgresql://app@db.example/shop"}},
      {"postgres:///shop", {Kind::kPostgres, "postgres:///shop"}},
      {"PostgreSQL://db/shop?sslmode=require",
       {Kind::kPostgres, "PostgreSQL://db/shop?sslmode=require"}},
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

}  // namespace
}  // namespace vornet::tool
