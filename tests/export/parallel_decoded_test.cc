// Exports with formatter threads over sources whose values the reading
// thread keeps as decoded and the formatters write: every call a decode can
// make, values a source stores as Values (objects, errors, Empty), and a
// decode that raises at a row, each the serial export's bytes or error.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/parallel_cases.h"
#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/recordset/object.h"

namespace vornet {
namespace {

constexpr int kRows = 53;

std::string Number(int row) { return std::to_string(row); }

// The ASCII pieces joined, in UTF-16.
Text Wide(std::initializer_list<std::string_view> pieces) {
  Text text;
  for (const std::string_view piece : pieces) text.append(piece.begin(), piece.end());
  return text;
}

// An object whose text is its default value, or that has none.
class Boxed final : public Object {
 public:
  explicit Boxed(std::optional<Value> value) : value_(std::move(value)) {}
  std::optional<Value> DefaultValue() const override { return value_; }

 private:
  std::optional<Value> value_;
};

// A source of kRows rows whose decode makes every call of ValueVisitor, by
// column, and raises at one field of one row when told. The columns that
// OptionCases names (id, grp, name, v, flag, note, x) come first.
class DecodingSource final : public CursorSource {
 public:
  // Decode of field `fault_field` at row `fault_row` raises.
  DecodingSource(int fault_row, std::int32_t fault_field)
      : fault_row_(fault_row), fault_field_(fault_field) {}

 protected:
  Row Start() override {
    SetColumns({u"id", u"grp", u"name", u"v", u"flag", u"note", u"x", u"s", u"d", u"m", u"e", u"c",
                u"day", u"t", u"b", u"st"},
               {adBigInt, adVarWChar, adVarChar, adDouble, adBoolean, adVarChar, adVarChar,
                adSingle, adNumeric, adDecimal, adNumeric, adCurrency, adDBTimeStamp, adDBDate,
                adVarBinary, adVariant});
    row_ = 0;
    return Row::kOn;
  }
  Row Next() override { return ++row_ < kRows ? Row::kOn : Row::kPastLast; }
  std::optional<Row> Rewind() override { return Start(); }

  void Decode(std::int32_t index, ValueVisitor& visitor) override {
    const int r = row_ + 1;
    if (r == fault_row_ && index == fault_field_) {
      throw XmlError(3001, Wide({"the decode of row ", Number(r), " failed"}));
    }
    switch (index) {
      case 0:
        return visitor.Integer(r, Say({Number(r)}));
      case 1:
        return visitor.Utf16(Wide({"g", Number(r / 5)}));
      case 2:
        return visitor.Utf8(Say({"n & <", Number(r)}));
      case 3:
        if (r % 2 == 0) return visitor.Double(r * 0.25);
        return visitor.Double(Say({Number(r), ".5"}));
      case 4:
        return visitor.Boolean(r % 3 == 0);
      case 5:
        if (r % 4 == 0) return visitor.Null();
        if (r == 31) return visitor.Utf8("bad\x01");
        if (r == 12) return visitor.Utf8("a]]>b");
        return visitor.Utf8(Say({"note ", Number(r)}));
      case 6:
        return visitor.Utf8(Say({"<b>", Number(r), "</b>"}));
      case 7:
        return visitor.Single(static_cast<float>(r) / 3.0f);
      case 8:
        return visitor.Decimal(Decimal{0, static_cast<std::uint64_t>(r) * 100 + 34, 2, false},
                               Say({Number(r), ".340"}));
      case 9:
        return visitor.Decimal(Decimal{r % 5 == 0 ? 7u : 0u, static_cast<std::uint64_t>(r) * 101,
                                       static_cast<std::uint8_t>(r % 4), r % 2 == 1});
      case 10:
        return visitor.ExactDecimal(Say({"1234567890123456789012345678901.", Number(r)}));
      case 11:
        return visitor.Currency(static_cast<std::int64_t>(r) * -12345);
      case 12: {
        if (r % 4 == 0) return visitor.Date(45000.0 + r / 8.0);
        const int day = r % 28 + 1;
        const char* time = r % 4 == 2 ? " 10:30:00" : r % 4 == 3 ? " 10:30:00.123456+02" : "";
        return visitor.Date(45000.0 + r, Say({"2025-01-", day < 10 ? "0" : "", Number(day), time}));
      }
      case 13:
        if (r % 2 == 0) return visitor.Utf8("2025-03-04");
        return visitor.Utf8(Say({"not a date ", Number(r)}));
      case 14: {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(r), 0, 255, '<'};
        return visitor.Bytes(bytes, static_cast<std::size_t>(r % 5));
      }
      default:
        // An error value raises where it is written, so once, late.
        if (r == 50) return visitor.Stored(Value::FromError(5));
        // An object from a source that says it holds none is read as its text.
        if (r == 44) {
          return visitor.Stored(
              Value::FromObject(std::make_shared<Boxed>(Value::FromText(u"boxed"))));
        }
        if (r % 3 == 1) return visitor.Stored(Value());
        return visitor.Stored(Value::FromAutomationBoolean(5));
    }
  }

 private:
  int fault_row_;
  std::int32_t fault_field_;
  // The pieces joined into scratch_, which the next call reuses: the text a
  // decode hands over is the visitor's to copy.
  std::string_view Say(std::initializer_list<std::string_view> pieces) {
    scratch_.clear();
    for (const std::string_view piece : pieces) scratch_.append(piece);
    return scratch_;
  }

  int row_ = 0;
  std::string scratch_;
};

TEST(ParallelDecoded, EveryDecodedCallGivesTheSerialRun) {
  const struct {
    const char* what;
    int row;  // 0: no fault
    std::int32_t field;
  } kFaults[] = {
      {"no fault", 0, 0},
      {"the first row's integer", 1, 0},
      {"a decimal mid-way", 17, 9},
      {"the last row's group key", kRows, 1},
  };
  for (const auto& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    testing::ExpectEveryJobsCountGivesTheSerialRun([&](Destination& destination,
                                                       const ExportOptions& options) {
      return Export(std::make_shared<DecodingSource>(fault.row, fault.field), destination, options);
    });
  }
}

TEST(ParallelDecoded, StoredValuesGiveTheSerialRun) {
  const auto table = [] {
    auto memory = std::make_shared<MemoryRecordset>();
    for (const char16_t* name : {u"id", u"grp", u"name", u"v", u"flag", u"note", u"x"}) {
      memory->AppendField(name, name == std::u16string_view(u"v") ? adVariant : adVarWChar);
    }
    for (int r = 1; r <= kRows; ++r) {
      Value v;
      switch (r % 9) {
        case 0:
          v = Value();
          break;
        case 1:
          v = r == 46 ? Value::FromError(7) : Value::FromInteger(-r);
          break;
        case 2:
          v = Value::FromAutomationBoolean(5);
          break;
        case 3:
          v = Value::FromCurrency(r * 12345);
          break;
        case 4:
          v = Value::FromDecimal(Decimal{0, static_cast<std::uint64_t>(r) * 1001, 2, true});
          break;
        case 5:
          v = Value::FromSingle(static_cast<float>(r) / 3.0f);
          break;
        case 6:
          v = Value::FromBytes({1, 2, static_cast<std::uint8_t>(r)});
          break;
        case 7:
          v = Value::FromDate(40000.0 + r / 4.0);
          break;
        default:
          v = Value::Null();
      }
      Value note = Value::FromText(Wide({"note ", Number(r)}));
      if (r % 4 == 0) note = Value::Null();
      if (r % 7 == 0) {
        note = Value::FromObject(
            std::make_shared<Boxed>(Value::FromText(Wide({"boxed ", Number(r)}))));
      }
      if (r == 31) note = Value::FromText(u"bad\x01");
      if (r == 47) note = Value::FromObject(std::make_shared<Boxed>(std::nullopt));
      memory->AddRow({Value::FromInteger(r), Value::FromText(Wide({"g", Number(r / 5)})),
                      Value::FromText(Wide({"n & <", Number(r)})), std::move(v),
                      Value::FromBoolean(r % 3 == 0), std::move(note),
                      Value::FromText(Wide({"<b>", Number(r), "</b>"}))});
    }
    return memory;
  }();
  testing::ExpectEveryJobsCountGivesTheSerialRun(
      [&](Destination& destination, const ExportOptions& options) {
        return Export(table, destination, options);
      });
}

}  // namespace
}  // namespace vornet
