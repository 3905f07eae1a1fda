#include "recordset/postgres_copy_row.h"

#include <cstring>

#include "runtime/hex_digit.h"

namespace vornet {
namespace {

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

// Undoes the escapes of a value in [from, end), which holds a backslash at
// `escape`; returns the new end. The server writes \b \f \n \r \t \v and \\,
// and the format also has octal (\NNN, one to three digits) and hex (\xHH,
// one or two digits) bytes and a backslash before any other character
// standing for that character.
char* Unescape(char* escape, char* end) {
  char* to = escape;
  const char* from = escape;
  while (from < end) {
    if (*from != '\\' || from + 1 == end) {
      *to++ = *from++;
      continue;
    }
    ++from;
    const char c = *from++;
    switch (c) {
      case 'b':
        *to++ = '\b';
        break;
      case 'f':
        *to++ = '\f';
        break;
      case 'n':
        *to++ = '\n';
        break;
      case 'r':
        *to++ = '\r';
        break;
      case 't':
        *to++ = '\t';
        break;
      case 'v':
        *to++ = '\v';
        break;
      case 'x':
        if (from < end && HexDigitValue(*from) >= 0) {
          int value = HexDigitValue(*from++);
          if (from < end && HexDigitValue(*from) >= 0) value = value * 16 + HexDigitValue(*from++);
          *to++ = static_cast<char>(value);
        } else {
          *to++ = 'x';
        }
        break;
      default:
        if (IsOctalDigit(c)) {
          int value = c - '0';
          for (int digits = 1; digits < 3 && from < end && IsOctalDigit(*from); ++digits) {
            value = value * 8 + (*from++ - '0');
          }
          *to++ = static_cast<char>(value);
        } else {
          *to++ = c;
        }
        break;
    }
  }
  return to;
}

}  // namespace

bool SplitCopyTextRow(char* row, std::size_t size, std::size_t count, const char* buffer,
                      std::vector<CopyField>& fields) {
  if (size == 0 || row[size - 1] != '\n') return false;
  // A row of no columns is the line break alone.
  if (count == 0) return size == 1;
  const std::size_t first = fields.size();
  char* const row_end = row + size - 1;
  char* at = row;
  while (true) {
    char* end = static_cast<char*>(std::memchr(at, '\t', static_cast<std::size_t>(row_end - at)));
    if (end == nullptr) end = row_end;
    if (fields.size() - first == count) break;
    const auto offset = static_cast<std::size_t>(at - buffer);
    if (end - at == 2 && at[0] == '\\' && at[1] == 'N') {
      fields.push_back({offset, -1});
    } else {
      char* value_end = end;
      if (char* escape =
              static_cast<char*>(std::memchr(at, '\\', static_cast<std::size_t>(end - at)))) {
        value_end = Unescape(escape, end);
      }
      fields.push_back({offset, value_end - at});
    }
    if (end == row_end) {
      if (fields.size() - first == count) return true;
      break;
    }
    at = end + 1;
  }
  fields.resize(first);
  return false;
}

}  // namespace vornet
