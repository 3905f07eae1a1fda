// Text that is not UTF-8 in PostgreSQL: a SQL_ASCII database stores bytes
// as they come, but the server checks what it sends to a UTF-8 client (the
// source asks for UTF-8), so such text fails with the server's error rather
// than reaching the source's decoder.
#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/postgres_recordset.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::PostgresServer;

constexpr const char* kDatabase = "vornet_sql_ascii";

TEST(PostgresInvalidText, LatinOneBytesInASqlAsciiDatabaseAreTheServersError) {
  const PostgresServer& server = PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  {
    const testing::Connection admin = testing::ConnectToTestServer();
    ASSERT_NE(admin, nullptr);
    testing::Execute(admin.get(), std::string("DROP DATABASE IF EXISTS ") + kDatabase);
    testing::Execute(admin.get(), std::string("CREATE DATABASE ") + kDatabase +
                                      " ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C'"
                                      " TEMPLATE template0");
  }
  const std::string uri = "postgresql:///" + std::string(kDatabase) +
                          "?host=" + server.Value("PGHOST") + "&port=" + server.Value("PGPORT") +
                          "&user=" + server.Value("PGUSER");
  // "café" in Latin-1, its last byte no UTF-8.
  const Text sql = u"SELECT 1 AS id, convert_from('\\x636166e9', 'SQL_ASCII') AS name";

  PostgresRecordset recordset(FromUtf8(uri), sql);
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  EXPECT_NE(ToUtf8(error.Description()).find("invalid byte sequence for encoding \"UTF8\""),
            std::string::npos);
  // Well-formed text of the same database reads as it is.
  PostgresRecordset ascii(FromUtf8(uri), u"SELECT convert_from('\\x636166', 'SQL_ASCII')");
  ascii.Open();
  EXPECT_EQ(ascii.FieldValue(0).text(), u"caf");
}

}  // namespace
}  // namespace vornet
