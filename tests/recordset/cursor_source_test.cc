// The cursor base's rules on a source of a few lines, and the three reads of
// a value that the base writes from one decode.
#include "vornet/recordset/cursor_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/cursor_rules.h"
#include "common/errors.h"
#include "vornet/vornet.h"

namespace vornet::testing {
namespace {

// Rows of one integer field "n"; each hook can be made to fail, and Decode
// can hand the visitor any call.
class TinySource final : public CursorSource {
 public:
  explicit TinySource(std::vector<std::int64_t> rows) : rows_(std::move(rows)) {}

  std::optional<XmlError> start_error, next_error, rewind_error;
  bool forward_only = false;
  std::function<void(ValueVisitor&)> decode;  // else the row's integer
  std::int32_t type = adInteger;
  int rewinds = 0;

 private:
  Row Start() override {
    SetColumns({u"n"}, {type});
    if (start_error) throw *start_error;
    at_ = 0;
    return At();
  }
  Row Next() override {
    if (next_error) throw *next_error;
    ++at_;
    return At();
  }
  std::optional<Row> Rewind() override {
    if (forward_only) return std::nullopt;
    ++rewinds;
    if (rewind_error) throw *rewind_error;
    at_ = 0;
    return At();
  }
  void Decode(std::int32_t, ValueVisitor& visitor) override {
    if (decode) return decode(visitor);
    visitor.Integer(rows_[at_]);
  }
  Row At() const { return at_ < rows_.size() ? Row::kOn : Row::kPastLast; }

  std::vector<std::int64_t> rows_;
  std::size_t at_ = 0;
};

std::shared_ptr<TinySource> Tiny(bool with_rows) {
  return std::make_shared<TinySource>(with_rows ? std::vector<std::int64_t>{1, 2}
                                                : std::vector<std::int64_t>{});
}

TEST(CursorSource, MisuseRaisesTheSameErrorsAsEverySource) {
  ExpectCursorRules([](bool with_rows) { return Tiny(with_rows); });
}

TEST(CursorSource, OpenTwiceIsRefusedAndAFailedOpenLeavesItClosed) {
  const auto recordset = Tiny(true);
  recordset->Open();
  EXPECT_EQ(ErrorOf([&] { recordset->Open(); }), OperationNotAllowedError());
  EXPECT_EQ(recordset->FieldValue(0), Value::FromInteger(1));

  const auto failing = Tiny(true);
  failing->start_error = XmlError(-3, u"no database");
  EXPECT_EQ(ErrorOf([&] { failing->Open(); }), XmlError(-3, u"no database"));
  EXPECT_EQ(failing->State(), adStateClosed);
  // The columns described before the failure are gone with it.
  EXPECT_EQ(ErrorOf([&] { failing->FieldCount(); }), OperationNotAllowedError());
  failing->start_error.reset();
  failing->Open();
  EXPECT_EQ(failing->FieldCount(), 1);
}

// Where the cursor stands after each way of moving, and after each failure.
TEST(CursorSource, MovesAndTheirFailures) {
  const auto recordset = Tiny(true);
  recordset->Open();
  recordset->MoveFirst();  // at the start already: nothing to run again
  EXPECT_EQ(recordset->rewinds, 0);
  recordset->MoveNext();
  recordset->MoveFirst();
  EXPECT_EQ(recordset->rewinds, 1);
  EXPECT_EQ(recordset->FieldValue(0), Value::FromInteger(1));

  recordset->next_error = XmlError(-4, u"torn");
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), XmlError(-4, u"torn"));
  EXPECT_TRUE(recordset->Eof());
  EXPECT_FALSE(recordset->Bof());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());

  recordset->rewind_error = XmlError(-5, u"gone");
  EXPECT_EQ(ErrorOf([&] { recordset->MoveFirst(); }), XmlError(-5, u"gone"));
  EXPECT_TRUE(recordset->Eof());
  recordset->rewind_error.reset();
  recordset->MoveFirst();  // a failed rewind is not a start
  EXPECT_EQ(recordset->rewinds, 3);

  // A cursor that only moves forward refuses, and stays where it stood.
  recordset->next_error.reset();
  recordset->MoveNext();
  recordset->forward_only = true;
  EXPECT_EQ(ErrorOf([&] { recordset->MoveFirst(); }), OperationNotAllowedError());
  EXPECT_EQ(recordset->FieldValue(0), Value::FromInteger(2));
}

TEST(CursorSource, MemoryRecordsetKeepsTheRules) {
  ExpectCursorRules([](bool with_rows) {
    auto memory = std::make_shared<MemoryRecordset>();
    memory->AppendField(u"a", adInteger);
    if (with_rows) {
      memory->AddRow({Value::FromInteger(1)});
      memory->AddRow({Value::FromInteger(2)});
    }
    memory->SetState(adStateClosed);
    return memory;
  });
}

// Each call a source may make of the visitor, with the Value it builds; the
// two texts are the standard text of that Value and its xsd form in a field
// of the type given, but where the source's own text keeps more (a
// decimal's scale, a time's microseconds), given here.
TEST(ValueVisitor, OneDecodeGivesTheValueAndBothTexts) {
  const std::uint8_t bytes[] = {0x00, 0xFF, 0x41};
  const std::u16string_view text16 = u"Zoë & <b>";
  struct Case {
    const char* label;
    std::int32_t type;
    std::function<void(ValueVisitor&)> decode;
    Value value;
    std::optional<std::u16string_view> classic = std::nullopt, xsd = std::nullopt;
  };
  const Case cases[] = {
      {"null", adInteger, [](ValueVisitor& v) { v.Null(); }, Value::Null()},
      {"integer", adBigInt, [](ValueVisitor& v) { v.Integer(-42); }, Value::FromInteger(-42)},
      {"integer as written", adBigInt, [](ValueVisitor& v) { v.Integer(7, "7"); },
       Value::FromInteger(7)},
      {"single", adSingle, [](ValueVisitor& v) { v.Single(0.5f); }, Value::FromSingle(0.5f)},
      {"double", adDouble, [](ValueVisitor& v) { v.Double(1e21); }, Value::FromDouble(1e21)},
      {"double as written", adDouble, [](ValueVisitor& v) { v.Double(std::string_view("2.5")); },
       Value::FromDouble(2.5)},
      {"decimal", adNumeric,
       [](ValueVisitor& v) {
         v.Decimal(Decimal{0, 14230, 3, true});
       },
       Value::FromDecimal(Decimal{0, 14230, 3, true})},
      {"decimal with the driver's digits", adNumeric,
       [](ValueVisitor& v) {
         v.Decimal(Decimal{0, 1423, 2, false}, "14.2300");
       },
       Value::FromDecimal(Decimal{0, 1423, 2, false}), std::nullopt, u"14.2300"},
      {"exact decimal", adNumeric, [](ValueVisitor& v) { v.ExactDecimal("14.2300"); },
       Value::FromDecimal(Decimal{0, 1423, 2, false}), u"14.2300", u"14.2300"},
      {"exact decimal too long for a Decimal", adNumeric,
       [](ValueVisitor& v) { v.ExactDecimal("123456789012345678901234567890.5"); },
       Value::FromText(u"123456789012345678901234567890.5")},
      {"currency", adCurrency, [](ValueVisitor& v) { v.Currency(12345); },
       Value::FromCurrency(12345)},
      {"boolean", adBoolean, [](ValueVisitor& v) { v.Boolean(true); }, Value::FromBoolean(true)},
      {"date", adDBTimeStamp, [](ValueVisitor& v) { v.Date(45351.5); }, Value::FromDate(45351.5)},
      {"date with the server's text", adDBTimeStamp,
       [](ValueVisitor& v) { v.Date(45351.5, "2024-02-29 12:00:00.000123"); },
       Value::FromDate(45351.5), std::nullopt, u"2024-02-29T12:00:00.000123"},
      {"UTF-8 text", adVarWChar, [](ValueVisitor& v) { v.Utf8("Zo\xc3\xab & <b>"); },
       Value::FromText(u"Zoë & <b>")},
      {"UTF-16 text", adVarWChar, [&text16](ValueVisitor& v) { v.Utf16(text16); },
       Value::FromText(u"Zoë & <b>")},
      {"UTF-8 text in a date field", adDBTimeStamp,
       [](ValueVisitor& v) { v.Utf8("2024-02-29 10:11"); }, Value::FromText(u"2024-02-29 10:11")},
      {"UTF-16 text in a date field", adDBTimeStamp,
       [](ValueVisitor& v) { v.Utf16(u"2024-02-29 10:11"); }, Value::FromText(u"2024-02-29 10:11")},
      {"bytes", adLongVarBinary, [&bytes](ValueVisitor& v) { v.Bytes(bytes, sizeof bytes); },
       Value::FromBytes({0x00, 0xFF, 0x41})},
      {"no bytes", adLongVarBinary, [](ValueVisitor& v) { v.Bytes(nullptr, 0); },
       Value::FromBytes({})},
      {"a stored Value", adInteger,
       [](ValueVisitor& v) { v.Stored(Value::FromAutomationBoolean(5)); },
       Value::FromAutomationBoolean(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TinySource source({0});
    source.type = c.type;
    source.decode = c.decode;
    source.Open();
    EXPECT_EQ(source.FieldValue(0), c.value);
    Text standard, standard_xsd;
    if (!c.value.IsNull()) AppendText(c.value, standard);
    AppendXsdText(c.value, c.type, standard_xsd);
    TextBuffer classic, xsd;
    source.AppendFieldText(0, classic);
    EXPECT_EQ(classic.view(), c.classic.value_or(standard));
    source.AppendFieldXsdText(0, c.type, xsd);
    EXPECT_EQ(xsd.view(), c.xsd.value_or(standard_xsd));
  }
}

}  // namespace
}  // namespace vornet::testing
