/*
 * Words the markup mode's refusals, of a character or of a name, as errors that are returned for
 * the caller to throw.
 */
#include "vornet/exporter/markup_settings.h"

#include <cstdio>
#include <string>

namespace vornet {
namespace {

// Widens char by char without decoding, so text must be pure ASCII.
Text Ascii(const std::string& text) { return Text(text.begin(), text.end()); }

Text Quoted(const Text& name) { return u"\"" + name + u"\""; }

}  // namespace

Text DescribePlace(const MarkupPlace& place) {
  // A row of zero or below means no row, and the description leaves it out.
  const Text row = place.row > 0 ? Ascii("row " + std::to_string(place.row)) : Text();
  switch (place.kind) {
    case MarkupPlace::Kind::kField:
      // Row 3 and Price give: row 3, column "Price"; without a row: field "Price".
      return row.empty() ? u"field " + Quoted(place.name) : row + u", column " + Quoted(place.name);
    case MarkupPlace::Kind::kDisconnectedField:
      return u"AddDisconnectedField " + Quoted(place.name);
    case MarkupPlace::Kind::kAttribute:
      return u"attribute " + Quoted(place.name) + (row.empty() ? Text() : u", " + row);
  }
  return Text();
}

MarkupError InvalidCharacterError(char32_t character, const MarkupPlace& place) {
  char code[16];
  // Pads to four digits, so 0xB gives U+000B; even eight digits fit in code.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return MarkupError(kErrInvalidCharacter, u"Character " + Ascii(code) +
                                               u" cannot be written to an XML document: " +
                                               DescribePlace(place));
}

MarkupError NameWithoutXmlFormError(const Text& what) {
  return MarkupError(kErrNameWithoutXmlForm, what + u" has no XML form");
}

}  // namespace vornet
