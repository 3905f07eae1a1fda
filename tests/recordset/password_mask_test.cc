#include "recordset/password_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornet {
namespace {

// Each form of connection text, masked: the password's value is "***"
// whatever its length, and nothing else changes.
TEST(PasswordMask, MasksThePasswordFieldOfEveryForm) {
  constexpr ConnectionSyntax kLibpq = ConnectionSyntax::kLibpq;
  constexpr ConnectionSyntax kOdbc = ConnectionSyntax::kOdbc;
  const struct {
    const char* text;
    const char* masked;
    ConnectionSyntax syntax = ConnectionSyntax::kLibpq;
  } kCases[] = {
      // URIs: the user information, an unencoded '@' hidden up to the last.
      {"postgresql://app:s3cret@db:5432/shop", "postgresql://app:***@db:5432/shop"},
      {"postgresql://app:x@db/shop", "postgresql://app:***@db/shop"},
      {"postgresql://app:Wrong@s3cr3t@db/shop", "postgresql://app:***@db/shop"},
      {"mysql://app:p%40ss@db/shop", "mysql://app:***@db/shop"},
      {"postgresql://app:@db/shop", "postgresql://app:@db/shop"},
      // A '?' in the password: libpq reads the user information up to the
      // first '/'.
      {"postgresql://app:p?w@db/shop", "postgresql://app:***@db/shop"},
      // Query parameters, the key percent-encoded in part or whole, in any case.
      {"postgresql://app@db/shop?sslmode=require&password=xyz&connect_timeout=5",
       "postgresql://app@db/shop?sslmode=require&password=***&connect_timeout=5"},
      {"postgresql://app@db/shop?pass%77ord=PW", "postgresql://app@db/shop?pass%77ord=***"},
      {"postgresql://app@db/shop?%70assword=PW&x=1", "postgresql://app@db/shop?%70assword=***&x=1"},
      {"postgresql://app@db/shop?%70%61%73%73%77%6F%72%64=PW",
       "postgresql://app@db/shop?%70%61%73%73%77%6F%72%64=***"},
      {"postgresql://db/shop?PASSWORD=x&sslpassword=key", "postgresql://db/shop?PASSWORD=***&sslpassword=***"},
      {"postgresql://db/shop?passwordless=1&passfile=/p", "postgresql://db/shop?passwordless=1&passfile=/p"},
      // libpq's keyword text: blanks around '=', quotes with escapes, and a
      // quote doubled as SQL doubles it.
      {"host=db password = 'it''s' user=app", "host=db password = *** user=app"},
      {"host=db password='a b\\'c' user=app", "host=db password=*** user=app"},
      {"password=x dbname=shop", "password=*** dbname=shop"},
      {"host=db password=a\\ b user=app", "host=db password=*** user=app"},
      // ODBC: any case of the key, blanks around it, braces with "}}".
      {"DSN=sales;UID=app;PWD={x;y};", "DSN=sales;UID=app;PWD=***;", kOdbc},
      {"DSN=x;pwd={se;cr}}et};UID=a", "DSN=x;pwd=***;UID=a", kOdbc},
      {"DSN=x; Password =hidden", "DSN=x; Password =***", kOdbc},
      {"DSN=x;PWD=a b;UID=u", "DSN=x;PWD=***;UID=u", kOdbc},
      // A keyword value holds ';', an ODBC one blanks.
      {"password=a;b host=db", "password=*** host=db", kLibpq},
      {"PWD=x;DSN=sales", "PWD=***;DSN=sales", kOdbc},
      // No password.
      {"DSN=x;UID=PWD", "DSN=x;UID=PWD", kOdbc},
      {"postgresql://app@db/shop", "postgresql://app@db/shop"},
      {"timeout expired", "timeout expired"},
      {"shop.db", "shop.db"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MaskPasswords(c.text, c.syntax), c.masked);
    // In place, every byte of the value is overwritten and no other.
    std::string overwritten = c.text;
    OverwritePasswords(overwritten.data(), c.syntax);
    ASSERT_EQ(overwritten.size(), std::string(c.text).size());
    for (std::size_t i = 0; i < overwritten.size(); ++i) {
      if (overwritten[i] != c.text[i]) {
        EXPECT_EQ(overwritten[i], '*') << i;
      }
    }
    EXPECT_EQ(MaskPasswords(overwritten, c.syntax), c.masked);
  }
}

TEST(PasswordMask, FindsEachPasswordAsWrittenAndAsTheEngineReadsIt) {
  const struct {
    const char* text;
    ConnectionSyntax syntax;
    std::vector<std::string> secrets;
  } kCases[] = {
      {"postgresql://app:p%40ss@db/shop", ConnectionSyntax::kLibpq, {"p@ss", "p%40ss"}},
      {"host=db password='a b\\'c'", ConnectionSyntax::kLibpq, {"'a b\\'c'", "a b'c"}},
      {"host=db password='it''s'", ConnectionSyntax::kLibpq, {"'it''s'", "it's"}},
      {"DSN=x;pwd={se;cr}}et};UID=a", ConnectionSyntax::kOdbc, {"{se;cr}}et}", "se;cr}et"}},
      {"postgresql://app@db/shop", ConnectionSyntax::kLibpq, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PasswordsIn(c.text, c.syntax), c.secrets);
  }
}

TEST(PasswordMask, MessagesLoseLongSecretsAndKeepEveryOtherWord) {
  EXPECT_EQ(WithoutSecrets("bad token \"p@ssw0rd!\" in p@ssw0rd!", {"p@ssw0rd!"}),
            "bad token \"***\" in ***");
  // A short password is not searched for: "timeout e***pired" would show it.
  EXPECT_EQ(WithoutSecrets("timeout expired", {"x"}), "timeout expired");
  EXPECT_EQ(WithoutSecrets("nothing here", {}), "nothing here");
  // What a parser quotes may be a piece of a password; a quoted "=" stays.
  EXPECT_EQ(WithoutQuotedText("missing \"=\" after \"s'\" in connection info string"),
            "missing \"=\" after \"***\" in connection info string");
  EXPECT_EQ(WithoutQuotedText("a \"b\" \"cd\" \"unclosed"), "a \"b\" \"***\" \"unclosed");
}

TEST(PasswordMask, AnUnencodedAtIsFoundBeforeTheHost) {
  EXPECT_TRUE(HasUnencodedAt("postgresql://app:Wrong@s3cr3t@host/db"));
  EXPECT_TRUE(HasUnencodedAt("mysql://a@b@host"));
  EXPECT_FALSE(HasUnencodedAt("postgresql://app:p%40ss@host/db?application_name=a@b"));
  EXPECT_FALSE(HasUnencodedAt("DSN=x;UID=a@b;PWD=c@d"));
  EXPECT_EQ(UnencodedAtDescription().find("Wrong"), std::string::npos);
}

TEST(PasswordMask, ErasingZeroesTheBytesAndEmptiesTheString) {
  std::string password(40, 's');
  password.resize(3);  // bytes past the end are left from the longer value
  const char* bytes = password.data();
  ErasePassword(password);
  EXPECT_TRUE(password.empty());
  for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(bytes[i], '\0') << i;
}

}  // namespace
}  // namespace vornet
