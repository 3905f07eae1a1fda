/*
 * Runs connection texts through MaskPasswords and PasswordsIn from one table, so the masked text
 * and the list of secrets are checked on the same input. The rows cover URLs, quoted key=value
 * texts and braced ODBC values, and texts without a password, which must come back unchanged. A
 * second test gives such a list to WithoutSecrets, which blanks the secrets out of a message.
 */
#include "recordset/password_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vornet {
namespace {

TEST(PasswordMask, MasksEveryFormOfPassword) {
  const struct {
    const char* text;
    const char* masked;
    // Order counts, as whole vectors are compared: p%40ss lists the decoded p@ss first, then the
    // spelling in the text.
    std::vector<std::string> secrets;
  } kCases[] = {
      {"postgresql://app:s3cret@db:5432/shop", "postgresql://app:***@db:5432/shop", {"s3cret"}},
      // An unencoded '@' in the password: everything up to the last '@' hides.
      {"postgresql://app:p@ss@db/shop", "postgresql://app:***@db/shop", {"p@ss"}},
      {"postgresql://app:p%40ss@db/shop", "postgresql://app:***@db/shop", {"p@ss", "p%40ss"}},
      {"postgresql://app@db/shop?sslmode=require&password=xyz&connect_timeout=5",
       "postgresql://app@db/shop?sslmode=require&password=***&connect_timeout=5",
       {"xyz"}},
      {"host=db password='a b\\'c' user=app", "host=db password=*** user=app", {"'a b\\'c'"}},
      {"DSN=sales;UID=app;PWD={x;y};", "DSN=sales;UID=app;PWD=***;", {"x;y", "{x;y}"}},
      // ODBC doubles a closing brace inside a braced value.
      {"DSN=x;pwd={se;cr}}et};UID=a", "DSN=x;pwd=***;UID=a", {"se;cr}et", "{se;cr}}et}"}},
      {"DSN=x; Password =hidden", "DSN=x; Password =***", {"hidden"}},
      {"DSN=x;UID=PWD", "DSN=x;UID=PWD", {}},
      {"postgresql://app@db/shop", "postgresql://app@db/shop", {}},
      {"postgresql://db/shop?passwordless=1", "postgresql://db/shop?passwordless=1", {}},
      {"shop.db", "shop.db", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MaskPasswords(c.text), c.masked);
    EXPECT_EQ(PasswordsIn(c.text), c.secrets);
  }
}

TEST(PasswordMask, WithoutSecretsReplacesEveryOccurrence) {
  // The message holds just the decoded form; the encoded one finds no match and changes nothing.
  EXPECT_EQ(WithoutSecrets("bad token \"p@ss\" in p@ss", {"p@ss", "p%40ss"}),
            "bad token \"***\" in ***");
  EXPECT_EQ(WithoutSecrets("nothing here", {}), "nothing here");
}

}  // namespace
}  // namespace vornet
