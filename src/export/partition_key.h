// The key of a partitioned export as a line of whole steps, so that one
// integer split serves every key type: an integer key counts in its own
// units, a number in steps of 10^-scale, a date in days and a timestamp in
// microseconds from 1970-01-01. Bounds are parsed from their text or taken
// from the values a source read; the boundaries are written back from the
// steps by this file alone, never copied from the bounds' text, so a
// boundary in SQL is digits, a sign, a point, or a quoted date and time.
#ifndef VORNET_EXPORT_PARTITION_KEY_H_
#define VORNET_EXPORT_PARTITION_KEY_H_

#include <cstdint>
#include <string>

#include "vornet/export/source_location.h"
#include "vornet/recordset/value.h"

namespace vornet {

// What a key column's type lets split: kDate a date alone, kDateTime a
// date with a time; kAny a type that does not say (a SQLite expression or
// column without affinity), whose bounds decide.
enum class KeyFamily : std::uint8_t { kInteger, kNumber, kDate, kDateTime, kAny };

enum class KeyKind : std::uint8_t { kInteger, kNumber, kDate, kTimestamp };

struct KeyScale {
  KeyKind kind = KeyKind::kInteger;
  std::int32_t scale = 0;  // the digits after the point of a number's steps

  friend bool operator==(const KeyScale&, const KeyScale&) = default;
};

struct KeyBounds {
  KeyScale key;
  std::int64_t lower = 0;  // in steps, lower <= upper
  std::int64_t upper = 0;
};

// The family of an ADO data type; nullptr when it is split, else what it
// holds that cannot be ("text or bytes", "a Boolean", "a time of day").
const char* KeyTypeProblem(std::int32_t data_type, KeyFamily& family);

// The bounds given as text in the key's own form ("-5", "12.5",
// "2024-01-01", "2024-01-01 10:30:00"). Raises UsageError naming the bound
// and the column for a text of another form, a lower bound above the
// upper, or a number too large to count in 64-bit steps.
KeyBounds BoundsFromText(KeyFamily family, const std::string& lower, const std::string& upper,
                         const std::string& column);

// The bounds from the least and greatest key a source read (not NULL).
// Raises UsageError naming the column for values of no form of its family.
KeyBounds BoundsFromValues(KeyFamily family, const Value& least, const Value& greatest,
                           const std::string& column);

// A boundary in the key's own form, for messages and digests: "12.50",
// "2024-01-01", "2024-01-01 10:30:00.25".
std::string KeyText(const KeyScale& key, std::int64_t steps);

// A boundary as a literal that engine compares with the key in the key's
// own type: a number as digits; a date or timestamp as a typed literal
// (DATE '2024-01-01'), an ODBC escape ({d '2024-01-01'}), or for SQLite,
// whose dates are text, as ISO text ('2024-01-01').
std::string KeyLiteral(SourceLocation::Kind engine, const KeyScale& key, std::int64_t steps);

}  // namespace vornet

#endif  // VORNET_EXPORT_PARTITION_KEY_H_
