#include "export/mariadb_uri.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "vornet/export/export_error.h"
#include "recordset/password_mask.h"
#include "runtime/ascii_case.h"
#include "runtime/percent_decoding.h"

namespace vornet {
namespace {

constexpr std::string_view kSchemes[] = {"mysql://", "mariadb://"};

// what names the part for the error; a bad escape in it is a usage error.
std::string PercentDecoded(std::string_view text, const char* what) {
  std::string decoded;
  if (!AppendPercentDecoded(text, decoded)) {
    // The message names the part but does not quote it, since the text may be a password.
    throw UsageError(std::string("bad %-escape in the ") + what + " of a mysql:// SOURCE");
  }
  return decoded;
}

}  // namespace

bool IsMariadbUri(std::string_view text) {
  for (std::string_view scheme : kSchemes) {
    if (StartsWithFolded(text, scheme)) return true;
  }
  return false;
}

MariadbLogin ParseMariadbUri(std::string_view uri) {
  if (HasUnencodedAt(uri)) throw UsageError("SOURCE: " + UnencodedAtDescription());
  for (std::string_view scheme : kSchemes) {
    if (StartsWithFolded(uri, scheme)) uri.remove_prefix(scheme.size());
  }
  MariadbLogin login;
  const std::size_t authority_end = uri.find_first_of("/?");
  std::string_view authority = uri.substr(0, authority_end);
  std::string_view rest = authority_end == std::string_view::npos ? "" : uri.substr(authority_end);

  // At most one '@' is left (an unencoded one in a password is refused above).
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user_info = authority.substr(0, at);
    // The first colon divides, so a password may hold more of them: "app:a:b" is user "app" with
    // password "a:b".
    const std::size_t colon = user_info.find(':');
    login.user = PercentDecoded(user_info.substr(0, colon), "user");
    if (colon != std::string_view::npos) {
      login.password = PercentDecoded(user_info.substr(colon + 1), "password");
    }
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:3307"
  // gives host "::1" and port "3307".
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) throw UsageError("unclosed '[' in a mysql:// SOURCE");
    port = host.substr(close + 1);
    host = host.substr(1, close - 1);
    if (!port.empty() && port.front() != ':') {
      throw UsageError("bad host in a mysql:// SOURCE");
    }
    if (!port.empty()) port.remove_prefix(1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  login.host = PercentDecoded(host, "host");
  // An empty port, as in "db:", counts as none given.
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first character that is no digit, so the end is compared too:
    // "3306x" is refused, as are 0 and 65536.
    if (error != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      // Text that is no number may be a password whose '@' was left out
      // (mysql://app:secret/db): only digits are shown.
      const bool digits = std::all_of(port.begin(), port.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
      throw UsageError(digits ? "bad port '" + std::string(port) + "' in a mysql:// SOURCE"
                              : std::string("bad port in a mysql:// SOURCE: PORT is a number"));
    }
    login.port = value;
  }

  if (!rest.empty() && rest.front() == '/') {
    const std::size_t query = rest.find('?');
    // query counts from the slash, which the path leaves out, hence the - 1: in "/shop?socket=x"
    // it is 5 and the path has 4 characters.
    const std::string_view path =
        rest.substr(1, query == std::string_view::npos ? query : query - 1);
    // Looked for before decoding, so a database name may hold a slash written as %2F.
    if (path.find('/') != std::string_view::npos) {
      throw UsageError("a mysql:// SOURCE names one database: /DATABASE");
    }
    login.database = PercentDecoded(path, "database");
    rest = query == std::string_view::npos ? "" : rest.substr(query);
  }
  if (!rest.empty()) {
    rest.remove_prefix(1);  // '?'
    while (!rest.empty()) {
      const std::size_t amp = rest.find('&');
      const std::string_view parameter = rest.substr(0, amp);
      rest = amp == std::string_view::npos ? "" : rest.substr(amp + 1);
      // The key is compared as typed and only the value is decoded. A parameter with an empty key,
      // as between two '&', is skipped, and of several sockets the last one counts.
      const std::size_t equals = parameter.find('=');
      const std::string_view key = parameter.substr(0, equals);
      const std::string value = equals == std::string_view::npos
                                    ? ""
                                    : PercentDecoded(parameter.substr(equals + 1), "parameters");
      if (key == "socket") {
        login.unix_socket = value;
      } else if (!key.empty()) {
        throw UsageError("unknown parameter '" + std::string(key) +
                         "' in a mysql:// SOURCE; the one known is socket=PATH (TLS and other "
                         "settings go in the [client] group of ~/.my.cnf)");
      }
    }
  }
  return login;
}

}  // namespace vornet
