// PostgresRecordset's value reads, from the server's text form, without a
// server. Two kinds of case are decoded from the input:
// - any text in any column form: a value that the form cannot hold keeps the
//   server's text exactly (as FromUtf8MarkingFaults decodes it), and the text and xsd
//   forms written straight from the server's text equal the standard
//   conversions of the value read; but for a date whose text has an xsd
//   form of its own, which holds more (microseconds, a zone): that form;
//   and for a numeric in plain notation, whose forms are its text as it
//   stands, a decimal of its digits, its value the Decimal that text reads
//   as where one holds it;
// - a value made first and written as the server writes it (integers,
//   doubles with 17 digits, numerics, money in the C locale, bytea in hex,
//   ISO dates, timestamps with and without a zone, times), which must read
//   back as exactly that value, and a date in exactly its xsd form.
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "vornet/recordset/data_type.h"
#include "recordset/postgres_types.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/decimal.h"
#include "runtime/number_text.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"
#include "server_text.h"

namespace {

using vornet::PostgresReading;
using vornet::Value;
using vornet::fuzz::DaysIn;
using vornet::fuzz::DecimalText;
using vornet::fuzz::FormsAgree;
using vornet::fuzz::FuzzInput;
using vornet::fuzz::MadeDecimal;
using vornet::fuzz::Printed;
using vornet::fuzz::ReadsAs;
using vornet::fuzz::XsdOf;

// One column type of each reading, as a field of it reports.
constexpr unsigned kOids[] = {20, 700, 701, 1700, 790, 16, 17, 1082, 1114, 1083, 25};

void Fail() { std::abort(); }

// Reads text in the form of the type, checks what every read of a value
// must hold, and returns the value.
Value ReadChecked(unsigned oid, const std::string& text) {
  const vornet::PostgresColumnType column = vornet::ColumnTypeOfOid(oid);
  const Value value = vornet::ReadPostgresValue(column.reading, text.data(), text.size());
  if (value.kind() == Value::Kind::kText && value.text() != vornet::FromUtf8MarkingFaults(text)) Fail();
  if (value.IsNull() || value.IsEmpty()) Fail();

  std::vector<std::uint8_t> scratch;
  vornet::TextBuffer appended;
  vornet::AppendPostgresText(column.reading, text.data(), text.size(), appended, scratch);
  vornet::TextBuffer appended_xsd;
  const vornet::XsdContent direct = vornet::AppendPostgresXsdText(
      column.reading, text.data(), text.size(), column.data_type, appended_xsd, scratch);
  if (column.reading == PostgresReading::kNumeric && vornet::IsPlainDecimal(text)) {
    const vornet::Text server_text = vornet::FromUtf8(text);
    vornet::Decimal decimal;
    const bool fits = vornet::ParseDecimal(text, decimal);
    if (appended.view() != std::u16string_view(server_text) ||
        appended_xsd.view() != std::u16string_view(server_text) ||
        direct.type != vornet::XsdType::kDecimal ||
        direct.integer != vornet::XsdContent::Decimal(server_text).integer ||
        (fits ? value != Value::FromDecimal(decimal) : value.kind() != Value::Kind::kText)) {
      Fail();
    }
    return value;
  }
  if (!FormsAgree(value, text, column.data_type, appended.view(), appended_xsd.view(), direct)) {
    Fail();
  }
  return value;
}

// A value of each reading written as the server writes it, read back.
void RoundTrip(FuzzInput& input) {
  switch (input.Below(8)) {
    case 0: {
      const auto value = input.Raw<std::int64_t>();
      const Value read = ReadChecked(20, std::to_string(value));
      if (read.kind() != Value::Kind::kInteger || read.integer() != value) Fail();
      break;
    }
    case 1: {
      const auto value = input.Raw<double>();
      if (!std::isfinite(value)) break;
      const Value read = ReadChecked(701, Printed("%.17g", value));
      if (read.kind() != Value::Kind::kDouble || read.floating() != value ||
          std::signbit(read.floating()) != std::signbit(value)) {
        Fail();
      }
      break;
    }
    case 2: {
      // A numeric of up to 96 bits and 28 places.
      const DecimalText made = MadeDecimal(input);
      const Value read = ReadChecked(1700, (made.value.negative ? "-" : "") + made.digits);
      if (!ReadsAs(read, made)) Fail();
      break;
    }
    case 3: {
      // Money in the C monetary locale: "-$1,234.56", cents only.
      const std::int64_t cents = input.Raw<std::int64_t>() % 922337203685477;
      const std::uint64_t magnitude = static_cast<std::uint64_t>(cents < 0 ? -cents : cents);
      std::string whole = std::to_string(magnitude / 100);
      for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
      const std::string text =
          (cents < 0 ? "-$" : "$") + whole + Printed(".%02" PRIu64, magnitude % 100);
      const Value read = ReadChecked(790, text);
      if (read.kind() != Value::Kind::kCurrency || read.currency() != cents * 100) Fail();
      break;
    }
    case 4: {
      const std::string bytes = input.Bytes(64);
      std::string text = "\\x";
      for (unsigned char byte : bytes) text += Printed(input.Byte() & 1 ? "%02x" : "%02X", byte);
      const Value read = ReadChecked(17, text);
      if (read.kind() != Value::Kind::kBytes ||
          read.bytes() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
        Fail();
      }
      break;
    }
    default: {
      // A date of years 100 to 9999, with a time of whole seconds.
      const int year = 100 + static_cast<int>(input.Raw<std::uint16_t>() % 9900);
      const int month = 1 + static_cast<int>(input.Below(12));
      const int day = 1 + static_cast<int>(input.Below(static_cast<unsigned>(DaysIn(year, month))));
      const int hour = static_cast<int>(input.Below(24));
      const int minute = static_cast<int>(input.Below(60));
      const int second = static_cast<int>(input.Below(60));
      const std::string date = Printed("%04d-%02d-%02d", year, month, day);
      const std::string time = Printed("%02d:%02d:%02d", hour, minute, second);
      static const char* const kZones[] = {"", "+00", "-03:30", "+05:30:15"};
      const struct {
        unsigned oid;
        std::string text;
        std::string xsd;
      } kForms[] = {
          {1082, date, date},
          {1114, date + " " + time + kZones[input.Below(4)], date + "T" + time},
          {1083, time, time},
      };
      for (const auto& form : kForms) {
        const Value read = ReadChecked(form.oid, form.text);
        if (read.kind() != Value::Kind::kDate) Fail();
        if (XsdOf(read, vornet::ColumnTypeOfOid(form.oid).data_type) != form.xsd) Fail();
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  while (!input.empty()) {
    if (input.Byte() & 1) {
      RoundTrip(input);
    } else {
      const unsigned oid = kOids[input.Below(sizeof kOids / sizeof kOids[0])];
      ReadChecked(oid, input.Bytes(48));
    }
  }
  return 0;
}
