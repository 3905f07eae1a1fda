// How PostgresRecordset reads a column of each server type: the data type
// number that a field of that type reports, and how a value of the type is
// read from the server's text form. The session that produces the text uses
// client encoding UTF-8, DateStyle ISO, hex bytea output and the C monetary
// locale; PostgresRecordset sets them for its transaction.
//
// A numeric's text forms are the server's digits and scale as it wrote them
// ("14.2300"), whatever their length; its Value is the Decimal of the same
// number where one holds it. A value that the target form cannot hold (a
// numeric with more digits than a Decimal, NaN and infinities of numeric, a
// date before year 100 or after 9999, BC dates, infinity, a money amount
// beyond the currency range, the time 24:00:00) keeps the server's text, so
// an export never fails on it.
#ifndef VORNET_RECORDSET_POSTGRES_TYPES_H_
#define VORNET_RECORDSET_POSTGRES_TYPES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vornet/recordset/value.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

// The form a column's values are read into.
enum class PostgresReading : std::uint8_t {
  kInteger,    // int2, int4, int8
  kSingle,     // float4
  kDouble,     // float8
  kNumeric,    // numeric: a Decimal where it fits
  kMoney,      // money: a currency amount
  kBoolean,    // bool
  kBytes,      // bytea
  kDate,       // date
  kTimestamp,  // timestamp, timestamptz (as shown in the session's time zone)
  kTime,       // time
  kText,       // every other type: the server's text
};

struct PostgresColumnType {
  std::int32_t data_type;  // DataTypeEnum
  PostgresReading reading;
  bool xml = false;  // the xml type: text to the builder, XML to an export
  // The binary form of the type reads as its text form does
  // (DecodeBinaryPostgresValue): bytea, integers, bool and the plain text
  // types.
  bool binary = false;
};

// The reading of a column from its type OID, as PQftype reports it.
PostgresColumnType ColumnTypeOfOid(unsigned oid);

// Decodes a non-null field's server text in the column's form, in one call
// of the visitor; scratch is room for decoded bytes, reused between calls.
void DecodePostgresValue(PostgresReading reading, std::string_view text,
                         std::vector<std::uint8_t>& scratch, ValueVisitor& visitor);

// DecodePostgresValue for a field sent in binary form, of a column whose
// type has binary set: the same visitor call, without the text's
// doubled bytes for a bytea.
void DecodeBinaryPostgresValue(PostgresReading reading, std::string_view bytes,
                               ValueVisitor& visitor);

// The value of a field whose server text is text[0, length).
Value ReadPostgresValue(PostgresReading reading, const char* text, std::size_t length);

// The standard conversion of that value appended to out, without building
// it; scratch is room for decoded bytes, reused between calls.
void AppendPostgresText(PostgresReading reading, const char* text, std::size_t length,
                        TextBuffer& out, std::vector<std::uint8_t>& scratch);

// The same in the XML Schema value form (AppendXsdText of value.h) of a field
// of data type field_type; returns what was written.
XsdContent AppendPostgresXsdText(PostgresReading reading, const char* text, std::size_t length,
                                 std::int32_t field_type, TextBuffer& out,
                                 std::vector<std::uint8_t>& scratch);

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_TYPES_H_
