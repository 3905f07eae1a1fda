// The markup mode of clsVornet. Off, the builder writes names and values as
// given, as it always has. On, every line it writes is well-formed XML 1.0
// with namespaces, whatever the data: names in their XML form
// (xml_names.h), text escaped (markup_escape.h), NULL written as chosen, and
// characters that XML cannot carry replaced by U+FFFD, or refused.
#ifndef VORNET_EXPORTER_MARKUP_SETTINGS_H_
#define VORNET_EXPORTER_MARKUP_SETTINGS_H_

#include <cstdint>

#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

// How a NULL value is written: an empty element (as empty text is), an
// element with xsi:nil="true", or no element at all.
enum class NullMarkup : std::uint8_t { kEmptyElement, kNil, kOmit };

// What a character that XML cannot carry becomes: U+FFFD, counted in
// clsVornet::InvalidCharacters(), or an InvalidCharacter error.
enum class InvalidCharacterMarkup : std::uint8_t { kReplace, kError };

struct MarkupSettings {
  bool well_formed = false;
  NullMarkup null_markup = NullMarkup::kEmptyElement;
  InvalidCharacterMarkup invalid_characters = InvalidCharacterMarkup::kReplace;

  friend bool operator==(const MarkupSettings&, const MarkupSettings&) = default;
};

// Where a character stood: a field of a recordset (row is the record's
// number within its AddRecordset, counted from 1, or the count of rows
// AddRow has written; 0 outside a row), a caller-supplied field, or an
// attribute. name is the field's or the attribute's name as given.
struct MarkupPlace {
  enum class Kind : std::uint8_t { kField, kDisconnectedField, kAttribute };
  Kind kind = Kind::kField;
  std::int64_t row = 0;
  Text name;
};

// For messages: row 3, column "note"; field "note"; AddDisconnectedField
// "note"; attribute "source".
VORNET_API Text DescribePlace(const MarkupPlace& place);

// The characters replaced by U+FFFD since the settings were last given.
struct InvalidCharacterReport {
  std::int64_t count = 0;
  char32_t first_character = 0;  // its code point, or the unit of a lone surrogate
  MarkupPlace first_place;
};

// The errors of the markup mode. They are the caller's to see: an export
// does not absorb them as it absorbs a field that cannot be read.
inline constexpr std::int32_t kErrNameWithoutXmlForm = 30060;
inline constexpr std::int32_t kErrInvalidCharacter = 30070;

class VORNET_API MarkupError : public XmlError {
 public:
  using XmlError::XmlError;
};

// "Character U+0001 cannot be written to an XML document: row 3, column
// "note"", number kErrInvalidCharacter.
VORNET_API MarkupError InvalidCharacterError(char32_t character, const MarkupPlace& place);

// The description of an empty or blank name, number kErrNameWithoutXmlForm:
// "<what> has no XML form".
VORNET_API MarkupError NameWithoutXmlFormError(const Text& what);

}  // namespace vornet

#endif  // VORNET_EXPORTER_MARKUP_SETTINGS_H_
