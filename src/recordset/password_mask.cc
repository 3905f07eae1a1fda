#include "recordset/password_mask.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__GLIBC__)
#include <string.h>  // explicit_bzero
#endif

#include "runtime/ascii_case.h"
#include "runtime/percent_decoding.h"

namespace vornet {
namespace {

// The keys whose value is a password in any of the forms (libpq also takes
// sslpassword, the pass phrase of the client's TLS key).
bool IsPasswordKey(std::string_view key) {
  for (const std::string_view name : {"password", "pwd", "sslpassword"}) {
    if (key.size() == name.size() && StartsWithFolded(key, name)) return true;
  }
  return false;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The user information's password (user:PASSWORD@) and the values of the
// password parameters. libpq looks for the user information up to the
// first '/', not the first '?', so the authority is taken as far.
void UriSpans(std::string_view text, std::vector<PasswordSpan>& spans) {
  const std::size_t authority = text.find("://") + 3;
  const std::size_t path = text.find('/', authority);
  const std::string_view region =
      text.substr(authority, path == std::string_view::npos ? std::string_view::npos
                                                            : path - authority);
  std::size_t query_from = authority;
  // With an unencoded '@' in it, the password reaches the last '@'.
  if (const std::size_t at = region.rfind('@'); at != std::string_view::npos) {
    const std::size_t colon = region.find(':');
    if (colon < at && at > colon + 1) spans.push_back({authority + colon + 1, at - colon - 1});
    query_from = authority + at + 1;
  }
  const std::size_t query = text.find('?', query_from);
  if (query == std::string_view::npos) return;
  for (std::size_t at = query + 1; at <= text.size();) {
    const std::size_t amp = std::min(text.find('&', at), text.size());
    const std::string_view parameter = text.substr(at, amp - at);
    const std::size_t equals = parameter.find('=');
    if (equals != std::string_view::npos && equals + 1 < parameter.size()) {
      std::string key;
      AppendPercentDecoded(parameter.substr(0, equals), key);
      if (IsPasswordKey(key)) spans.push_back({at + equals + 1, parameter.size() - equals - 1});
    }
    at = amp + 1;
  }
}

// libpq's keyword=value text: blanks between pairs and around '='; a value
// bare up to a blank or '...' quoted, with backslash escapes in both. A
// quote doubled in the SQL way ('it''s') is taken as part of the value: to
// libpq it ends the value, and what follows would be echoed in its error.
void KeywordSpans(std::string_view text, std::vector<PasswordSpan>& spans) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    const std::size_t key_begin = i;
    while (i < n && !IsBlank(text[i]) && text[i] != '=') ++i;
    const std::string_view key = text.substr(key_begin, i - key_begin);
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n || text[i] != '=') continue;
    ++i;
    while (i < n && IsBlank(text[i])) ++i;
    const std::size_t value_begin = i;
    if (i < n && text[i] == '\'') {
      for (++i; i < n; ++i) {
        if (text[i] == '\\') {
          ++i;
        } else if (text[i] == '\'') {
          if (i + 1 < n && text[i + 1] == '\'') {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
    } else {
      for (; i < n && !IsBlank(text[i]); ++i) {
        if (text[i] == '\\') ++i;
      }
    }
    i = std::min(i, n);
    if (IsPasswordKey(key) && i > value_begin) spans.push_back({value_begin, i - value_begin});
  }
}

// An ODBC connection string: KEY=VALUE pairs ended by ';', the key's blanks
// not counted, a value bare or {...} braced with "}}" for a brace inside.
void OdbcSpans(std::string_view text, std::vector<PasswordSpan>& spans) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t key_begin = i;
    while (i < n && text[i] != '=' && text[i] != ';') ++i;
    if (i >= n || text[i] == ';') {
      ++i;
      continue;
    }
    const std::string_view key = Trimmed(text.substr(key_begin, i - key_begin));
    ++i;
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t value_begin = i;
    if (i < n && text[i] == '{') {
      for (++i; i < n; ++i) {
        if (text[i] != '}') continue;
        if (i + 1 < n && text[i + 1] == '}') {
          ++i;
          continue;
        }
        ++i;
        break;
      }
    }
    // Whatever stands after a braced value, up to the ';', goes with it.
    while (i < n && text[i] != ';') ++i;
    if (IsPasswordKey(key) && i > value_begin) spans.push_back({value_begin, i - value_begin});
    ++i;
  }
}

// The value as libpq reads it: its quotes removed, backslash escapes and
// doubled quotes undone.
std::string Unquoted(std::string_view value) {
  const bool quoted = !value.empty() && value.front() == '\'';
  if (quoted) value.remove_prefix(1);
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      plain += value[++i];
    } else if (quoted && value[i] == '\'') {
      if (i + 1 < value.size() && value[i + 1] == '\'') plain += value[++i];
    } else {
      plain += value[i];
    }
  }
  return plain;
}

// The value inside ODBC's braces, "}}" undone.
std::string Unbraced(std::string_view value) {
  std::string inside;
  const std::size_t close = value.rfind('}');
  for (std::size_t i = 1; i < close; ++i) {
    inside += value[i];
    if (value[i] == '}' && i + 1 < close && value[i + 1] == '}') ++i;
  }
  return inside;
}

}  // namespace

bool StartsWithUriScheme(std::string_view text) {
  const std::size_t end = text.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < end; ++i) {
    const char c = text[i];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::vector<PasswordSpan> PasswordSpans(std::string_view connection, ConnectionSyntax syntax) {
  std::vector<PasswordSpan> spans;
  if (syntax == ConnectionSyntax::kOdbc) {
    OdbcSpans(connection, spans);
  } else if (StartsWithUriScheme(connection)) {
    UriSpans(connection, spans);
  } else {
    KeywordSpans(connection, spans);
  }
  std::sort(spans.begin(), spans.end(),
            [](const PasswordSpan& a, const PasswordSpan& b) { return a.begin < b.begin; });
  // A key given twice, or a '?' inside the user information's password,
  // may give stretches that overlap: each is hidden once, whole.
  std::vector<PasswordSpan> merged;
  for (const PasswordSpan& span : spans) {
    if (!merged.empty() && span.begin <= merged.back().begin + merged.back().length) {
      PasswordSpan& last = merged.back();
      last.length = std::max(last.begin + last.length, span.begin + span.length) - last.begin;
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

std::string MaskPasswords(std::string_view connection, ConnectionSyntax syntax) {
  std::string masked;
  std::size_t from = 0;
  for (const PasswordSpan& span : PasswordSpans(connection, syntax)) {
    masked.append(connection.substr(from, span.begin - from));
    masked += "***";
    from = span.begin + span.length;
  }
  masked.append(connection.substr(from));
  return masked;
}

void OverwritePasswords(char* text, ConnectionSyntax syntax) noexcept {
  try {
    for (const PasswordSpan& span : PasswordSpans(text, syntax)) {
      std::fill_n(text + span.begin, span.length, '*');
    }
  } catch (...) {
    // Out of memory for the spans: hide the whole text rather than none.
    std::fill_n(text, std::strlen(text), '*');
  }
}

std::vector<std::string> PasswordsIn(std::string_view connection, ConnectionSyntax syntax) {
  std::vector<std::string> secrets;
  const auto add = [&secrets](std::string secret) {
    if (!secret.empty() && std::find(secrets.begin(), secrets.end(), secret) == secrets.end()) {
      secrets.push_back(std::move(secret));
    }
  };
  for (const PasswordSpan& span : PasswordSpans(connection, syntax)) {
    const std::string_view raw = connection.substr(span.begin, span.length);
    std::string decoded;
    AppendPercentDecoded(raw, decoded);
    add(std::move(decoded));
    add(Unquoted(raw));
    if (raw.front() == '{') add(Unbraced(raw));
    add(std::string(raw));
  }
  return secrets;
}

std::string WithoutSecrets(std::string message, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.size() < kShortestSecretSearched) continue;
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + 3)) {
      message.replace(at, secret.size(), "***");
    }
  }
  return message;
}

std::string WithoutQuotedText(std::string message) {
  for (std::size_t open = message.find('"'); open != std::string::npos;) {
    const std::size_t close = message.find('"', open + 1);
    if (close == std::string::npos) break;
    if (close - open - 1 > 1) {
      message.replace(open + 1, close - open - 1, "***");
      open = message.find('"', open + 5);
    } else {
      open = message.find('"', close + 1);
    }
  }
  return message;
}

bool HasUnencodedAt(std::string_view connection) {
  if (!StartsWithUriScheme(connection)) return false;
  const std::size_t authority = connection.find("://") + 3;
  const std::size_t path = connection.find('/', authority);
  const std::string_view region = connection.substr(
      authority, path == std::string_view::npos ? std::string_view::npos : path - authority);
  return std::count(region.begin(), region.end(), '@') > 1;
}

std::string UnencodedAtDescription() {
  return "the connection URI has more than one '@' before its host; write each '@' of the "
         "user name or password as %40";
}

void ErasePassword(std::string& text) noexcept {
  // Bytes past the end, left by a shorter value, are erased as well.
  text.resize(text.capacity());
#if defined(__GLIBC__)
  explicit_bzero(text.data(), text.size());
#else
  // A call through a volatile pointer is one the compiler must make.
  void* (*volatile set)(void*, int, std::size_t) = std::memset;
  set(text.data(), 0, text.size());
#endif
  text.clear();
}

}  // namespace vornet
