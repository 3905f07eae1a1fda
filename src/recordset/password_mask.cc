#include "recordset/password_mask.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "runtime/ascii_case.h"
#include "runtime/percent_decoding.h"

namespace vornet {
namespace {

struct Span {
  std::size_t begin;
  std::size_t length;
};

bool IsSeparator(char c) {
  return c == '?' || c == '&' || c == ';' || c == ' ' || c == '\t' || c == '\n';
}

// The end of a keyword value starting at `at`: a '...' value with backslash
// escapes, a {...} value, or a run up to the next separator.
std::size_t ValueEnd(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '\'') {
    std::size_t i = at + 1;
    while (i < text.size() && text[i] != '\'') i += text[i] == '\\' ? 2 : 1;
    return i < text.size() ? i + 1 : text.size();
  }
  if (at < text.size() && text[at] == '{') {
    // ODBC's braced value, in which "}}" stands for one brace.
    std::size_t i = at + 1;
    while (i < text.size()) {
      if (text[i] == '}') {
        if (i + 1 < text.size() && text[i + 1] == '}') {
          i += 2;
          continue;
        }
        return i + 1;
      }
      ++i;
    }
    return text.size();
  }
  std::size_t i = at;
  while (i < text.size() && !IsSeparator(text[i]) && text[i] != '#') ++i;
  return i;
}

std::vector<Span> PasswordSpans(std::string_view text) {
  std::vector<Span> spans;
  // The user information of a URI ends at the last '@' of the authority, so
  // that an unencoded '@' in a password hides the whole of it.
  const std::size_t scheme_end = text.find("://");
  if (scheme_end != std::string_view::npos) {
    const std::size_t authority = scheme_end + 3;
    const std::size_t authority_end = text.find_first_of("/?#", authority);
    const std::string_view part =
        text.substr(authority, authority_end == std::string_view::npos ? std::string_view::npos
                                                                       : authority_end - authority);
    const std::size_t at = part.rfind('@');
    if (at != std::string_view::npos) {
      const std::size_t colon = part.find(':');
      if (colon < at) spans.push_back({authority + colon + 1, at - colon - 1});
    }
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && !IsSeparator(text[i - 1])) continue;
    std::size_t key_length = 0;
    if (StartsWithFolded(text.substr(i), "password")) {
      key_length = 8;
    } else if (StartsWithFolded(text.substr(i), "pwd")) {
      key_length = 3;
    } else {
      continue;
    }
    std::size_t j = i + key_length;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j >= text.size() || text[j] != '=') continue;
    ++j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    const std::size_t end = ValueEnd(text, j);
    if (end > j) spans.push_back({j, end - j});
    i = end > i ? end - 1 : i;
  }
  return spans;
}

}  // namespace

std::string MaskPasswords(std::string_view connection) {
  std::vector<Span> spans = PasswordSpans(connection);
  std::string masked;
  std::size_t from = 0;
  // The URI's span is found first but may stand after a keyword's.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  for (const Span& span : spans) {
    if (span.begin < from) continue;  // inside a span already masked
    masked.append(connection.substr(from, span.begin - from));
    masked += "***";
    from = span.begin + span.length;
  }
  masked.append(connection.substr(from));
  return masked;
}

std::vector<std::string> PasswordsIn(std::string_view connection) {
  std::vector<std::string> secrets;
  for (const Span& span : PasswordSpans(connection)) {
    std::string raw(connection.substr(span.begin, span.length));
    if (raw.size() >= 2 && raw.front() == '{' && raw.back() == '}') {
      // A message may quote the value inside its braces, "}}" undone.
      std::string inside;
      for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        inside += raw[i];
        if (raw[i] == '}' && raw[i + 1] == '}') ++i;
      }
      if (!inside.empty()) secrets.push_back(std::move(inside));
    }
    std::string decoded;
    AppendPercentDecoded(raw, decoded);
    if (decoded != raw && !decoded.empty()) secrets.push_back(std::move(decoded));
    secrets.push_back(std::move(raw));
  }
  return secrets;
}

std::string WithoutSecrets(std::string message, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at = message.find(secret); at != std::string::npos;
         at = message.find(secret, at + 3)) {
      message.replace(at, secret.size(), "***");
    }
  }
  return message;
}

}  // namespace vornet
