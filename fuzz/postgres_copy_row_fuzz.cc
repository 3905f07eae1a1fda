// SplitCopyTextRow on two kinds of row decoded from the input:
// - any bytes as a row of any number of columns, which must split without
//   a fault, and into fields inside the row when it splits;
// - fields made first (any bytes, or NULL) and written in the COPY text
//   format, each escapable byte as the server escapes it or in one of the
//   format's other spellings (octal, hex, a backslash before the byte),
//   which must split back into exactly those fields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recordset/postgres_copy_row.h"

namespace {

using vornet::CopyField;
using vornet::SplitCopyTextRow;
using vornet::fuzz::FuzzInput;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "postgres_copy_row: %s\n", what);
  std::abort();
}

// Appends one byte of a value as the row may spell it; choice picks the
// spelling.
void AppendEscaped(char c, unsigned choice, std::string& row) {
  const char* const kShort = "\b\f\n\r\t\v\\";
  const char* const kLetters = "bfnrtv\\";
  for (int i = 0; kShort[i] != '\0'; ++i) {
    if (c == kShort[i] && choice % 2 == 0) {
      row += '\\';
      row += kLetters[i];
      return;
    }
  }
  const auto byte = static_cast<unsigned char>(c);
  char spelled[8];
  switch (choice % 4) {
    case 1:  // three octal digits, which no digit after can lengthen
      std::snprintf(spelled, sizeof spelled, "\\%03o", byte);
      row += spelled;
      return;
    case 2:  // two hex digits
      std::snprintf(spelled, sizeof spelled, "\\x%02x", byte);
      row += spelled;
      return;
    case 3:  // a backslash before a byte that is no escape letter or digit
      if (c != '\t' && c != '\n' && (c < '0' || c > '7') && c != 'b' && c != 'f' && c != 'n' &&
          c != 'r' && c != 't' && c != 'v' && c != 'x' && c != 'N') {
        row += '\\';
        row += c;
        return;
      }
      break;
    default:
      break;
  }
  if (c == '\t' || c == '\n' || c == '\\') {
    std::snprintf(spelled, sizeof spelled, "\\%03o", byte);
    row += spelled;
  } else {
    row += c;
  }
}

void CheckArbitraryRow(FuzzInput& input) {
  const std::size_t count = input.Below(8);
  std::string row = input.Bytes(255);
  std::vector<CopyField> fields;
  if (!SplitCopyTextRow(row.data(), row.size(), count, row.data(), fields)) {
    if (!fields.empty()) Fail("a refused row left fields");
    return;
  }
  if (fields.size() != count) Fail("a row split into another count of fields");
  for (const CopyField& field : fields) {
    if (field.IsNull()) continue;
    const std::string_view text = field.TextIn(row.data());
    if (text.data() < row.data() || text.data() + text.size() > row.data() + row.size()) {
      Fail("a field outside its row");
    }
  }
}

void CheckWrittenRow(FuzzInput& input) {
  const std::size_t count = input.Below(8);
  std::vector<std::optional<std::string>> values;
  std::string row;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) row += '\t';
    if (input.Below(5) == 0) {
      values.emplace_back();
      row += "\\N";
      continue;
    }
    std::string value = input.Bytes(32);
    for (const char c : value) AppendEscaped(c, input.Byte(), row);
    values.emplace_back(std::move(value));
  }
  row += '\n';
  std::vector<CopyField> fields;
  if (!SplitCopyTextRow(row.data(), row.size(), count, row.data(), fields)) {
    Fail("a written row refused");
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (fields[i].IsNull() != !values[i].has_value()) Fail("NULL read wrongly");
    if (values[i].has_value() && fields[i].TextIn(row.data()) != *values[i]) {
      Fail("a value read wrongly");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  while (!input.empty()) {
    if (input.Below(2) == 0) {
      CheckArbitraryRow(input);
    } else {
      CheckWrittenRow(input);
    }
  }
  return 0;
}
