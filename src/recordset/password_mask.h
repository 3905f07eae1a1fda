// Passwords inside connection texts, found by the structure of each form,
// never by searching for their text. A text follows one of two syntaxes:
//  - kLibpq: a URI (scheme://..., MariaDB's form too), whose password is
//    that of the user information (user:PASSWORD@host) and the value of a
//    password or sslpassword query parameter, the key percent-encoded in
//    part or whole (pass%77ord=...) and in any case; or else libpq's keyword
//    text, password = VALUE with blanks around '=' allowed, VALUE bare or
//    '...' quoted, with backslash escapes;
//  - kOdbc: an ODBC connection string, PWD=VALUE or PASSWORD=VALUE with the
//    key in any case, VALUE up to ';' or {...} braced with "}}" for a brace.
// Every source and program that shows or hides a password uses these rules.
#ifndef VORNET_RECORDSET_PASSWORD_MASK_H_
#define VORNET_RECORDSET_PASSWORD_MASK_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/vornet_export.h"

namespace vornet {

enum class ConnectionSyntax { kLibpq, kOdbc };

// Where a password's value stands in a connection text, quotes or braces
// included.
struct PasswordSpan {
  std::size_t begin = 0;
  std::size_t length = 0;
};

// The password values in the text, in order and not overlapping.
VORNET_API std::vector<PasswordSpan> PasswordSpans(
    std::string_view connection, ConnectionSyntax syntax = ConnectionSyntax::kLibpq);

// The text with each password value shown as "***", whatever its length.
VORNET_API std::string MaskPasswords(std::string_view connection,
                                     ConnectionSyntax syntax = ConnectionSyntax::kLibpq);

// Overwrites each password value in the NUL-ended text with '*', in place
// (a program's own arguments, which the process list shows).
VORNET_API void OverwritePasswords(char* text,
                                   ConnectionSyntax syntax = ConnectionSyntax::kLibpq) noexcept;

// The passwords in the text, each as written and as the engine reads it
// (percent-decoded, unquoted, its braces undone), for WithoutSecrets.
VORNET_API std::vector<std::string> PasswordsIn(std::string_view connection,
                                                ConnectionSyntax syntax = ConnectionSyntax::kLibpq);

// A secret shorter than this is not searched for in messages: its text is
// likely to stand in unrelated words, and the "***" put there would point
// at it. Sources keep such a password out of their messages by not echoing
// the connection text at all (WithoutQuotedText, HasUnencodedAt).
inline constexpr std::size_t kShortestSecretSearched = 8;

// The message with each occurrence of each secret of
// kShortestSecretSearched bytes or more replaced by "***".
VORNET_API std::string WithoutSecrets(std::string message, const std::vector<std::string>& secrets);

// The message with the text between each pair of double quotes replaced by
// "***", unless it is a single character (a quoted "="): what a parser of
// connection texts quotes may be a piece of a password.
VORNET_API std::string WithoutQuotedText(std::string message);

// Whether the text is a URI with more than one '@' before its path: a user
// name or password holding an unencoded '@', which parsers split at
// different places, so that a piece of the password would be taken for the
// host and shown in the engine's messages.
VORNET_API bool HasUnencodedAt(std::string_view connection);

// Refuses such a URI without showing any part of it.
VORNET_API std::string UnencodedAtDescription();

// Whether the text starts "scheme://" with a scheme of RFC 3986's form.
VORNET_API bool StartsWithUriScheme(std::string_view text);

// Zeroes the string's bytes in a way the compiler cannot drop as a dead
// store, then empties it: a copy of a password that is no longer needed.
VORNET_API void ErasePassword(std::string& text) noexcept;

}  // namespace vornet

#endif  // VORNET_RECORDSET_PASSWORD_MASK_H_
