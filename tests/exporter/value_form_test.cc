// The xsd value form through the builder, and the schema of what it wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "schema_validation.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::ValidateAgainstSchema;

// Dates are serial numbers: the whole part counts days from 1899-12-30 and the fraction is the
// time of day, so 45756 is midnight at the start of 9 April 2025.
constexpr double kApr9Of2025 = 45756;
// 19:45:33 is 71133 seconds of 86400, about 0.8233 of a day. Adding it to the day above gives a
// full timestamp; alone it has day zero.
constexpr double kSevenFortyFivePm = (19 * 3600 + 45 * 60 + 33) / 86400.0;

// One record of every kind, in fields whose types pick the date forms.
std::shared_ptr<MemoryRecordset> EveryKind() {
  auto recordset = std::make_shared<MemoryRecordset>();
  recordset->AppendField(u"flag", adBoolean);
  recordset->AppendField(u"real", adDouble);
  recordset->AppendField(u"single", adSingle);
  // The next three fields hold the same kind of value, a serial date. Only the field type decides
  // whether the date, the time or both are written.
  recordset->AppendField(u"day", adDBDate);
  recordset->AppendField(u"clock", adDBTime);
  recordset->AppendField(u"stamp", adDBTimeStamp);
  // Holds text rather than a date. The xsd form reads it as a timestamp and supplies the seconds,
  // while the classic form copies it as it stands.
  recordset->AppendField(u"written", adDBTimeStamp);
  recordset->AppendField(u"amount", adCurrency);
  recordset->AppendField(u"count", adBigInt);
  recordset->AppendField(u"blob", adLongVarBinary);
  recordset->AppendField(u"none", adInteger);
  // The values are chosen so that the two forms differ or reach a limit: 0.1 + 0.2 shows all its
  // digits only in the xsd form, currency -1 is one ten-thousandth (-0.0001), and the integer is
  // the lowest that 64 bits hold. The order must follow the fields appended above.
  recordset->AddRow(
      {Value::FromBoolean(true), Value::FromDouble(0.1 + 0.2), Value::FromSingle(1.0f / 3),
       Value::FromDate(kApr9Of2025), Value::FromDate(kSevenFortyFivePm),
       Value::FromDate(kApr9Of2025 + kSevenFortyFivePm), Value::FromText(u"2025-04-09 19:45"),
       Value::FromCurrency(-1), Value::FromInteger(std::numeric_limits<std::int64_t>::min()),
       Value::FromBytes({0, 1, 2, 0xFF}), Value::Null()});
  return recordset;
}

// Binding comes first because it drops the column records of an earlier export. The result is the
// builder's whole text, including anything written before this call.
Text Export(clsVornet& builder, const std::shared_ptr<MemoryRecordset>& recordset) {
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(u"Rows", u"Row");
  return builder.XML();
}

TEST(ValueForm, XsdFormsInTheDocument) {
  clsVornet builder;
  builder.SetValueForm(ValueForm::kXsd);
  EXPECT_EQ(Export(builder, EveryKind()),
            u"<?xml version=\"1.0\"?>\r\n<Rows>\r\n<Row>\r\n"
            u"<flag>true</flag>\r\n<real>0.30000000000000004</real>\r\n"
            u"<single>0.33333334</single>\r\n<day>2025-04-09</day>\r\n"
            u"<clock>19:45:33</clock>\r\n<stamp>2025-04-09T19:45:33</stamp>\r\n"
            u"<written>2025-04-09T19:45:00</written>\r\n<amount>-0.0001</amount>\r\n"
            u"<count>-9223372036854775808</count>\r\n<blob>AAEC/w==</blob>\r\n"
            u"<none></none>\r\n</Row>\r\n</Rows>\r\n");
}

TEST(ValueForm, ClassicIsTheDefaultAndUnchanged) {
  clsVornet builder;
  EXPECT_EQ(builder.value_form(), ValueForm::kClassic);
  EXPECT_EQ(Export(builder, EveryKind()),
            u"<?xml version=\"1.0\"?>\r\n<Rows>\r\n<Row>\r\n"
            u"<flag>True</flag>\r\n<real>0.3</real>\r\n<single>0.3333333</single>\r\n"
            u"<day>4/9/2025</day>\r\n<clock>7:45:33 PM</clock>\r\n"
            u"<stamp>4/9/2025 7:45:33 PM</stamp>\r\n<written>2025-04-09 19:45</written>\r\n"
            u"<amount>-0.0001</amount>\r\n<count>-9223372036854775808</count>\r\n"
            u"<blob>AAEC/w==</blob>\r\n<none></none>\r\n</Row>\r\n</Rows>\r\n");
  // The classic form keeps no column records, even though an export has just run.
  EXPECT_TRUE(builder.ColumnRecords().empty());
}

TEST(ValueForm, DisconnectedFieldsAndSingleFields) {
  clsVornet builder;
  builder.SetValueForm(ValueForm::kXsd);
  // A disconnected value has no field type to pick a date form, so even a midnight date is written
  // in full, with T00:00:00. The same date read from the adDBDate field below is written as the
  // day alone.
  builder.AddDisconnectedField(u"when", Value::FromDate(kApr9Of2025));
  builder.AddDisconnectedField(u"nothing", Value::Null());
  builder.AddDisconnectedField(u"yes", Value::FromBoolean(true));
  builder.CurrentRecordset(EveryKind());
  builder.AddField(u"day");
  EXPECT_EQ(builder.XML(),
            u"<?xml version=\"1.0\"?>\r\n<when>2025-04-09T00:00:00</when>\r\n"
            u"<nothing></nothing>\r\n<yes>true</yes>\r\n<day>2025-04-09</day>\r\n");
  // A value that no form can write is refused as before.
  EXPECT_EQ(ErrorOf([&] { builder.AddDisconnectedField(u"bad", Value::FromDate(1e300)); }),
            MakeXmlError(ERR_INVALID_VALUE));
}

TEST(ValueForm, NullsUnderTheMarkupMode) {
  for (NullMarkup nulls : {NullMarkup::kEmptyElement, NullMarkup::kNil, NullMarkup::kOmit}) {
    SCOPED_TRACE(static_cast<int>(nulls));
    clsVornet builder;
    MarkupSettings markup;
    markup.well_formed = true;
    markup.null_markup = nulls;
    builder.Markup(markup);
    builder.SetValueForm(ValueForm::kXsd);
    const Text document = Export(builder, EveryKind());
    // The Null field is the last of the row, so when it is omitted the end of the blob element is
    // followed directly by the end of the row.
    const std::u16string_view expected = nulls == NullMarkup::kEmptyElement ? u"<none></none>"
                                         : nulls == NullMarkup::kNil ? u"<none xsi:nil=\"true\"/>"
                                                                     : u"</blob>\r\n</Row>";
    EXPECT_NE(document.find(expected), Text::npos) << ToUtf8(document);
  }
}

TEST(ValueForm, RecordsWhatEachFieldHeldUntilTheNextBinding) {
  clsVornet builder;
  builder.SetValueForm(ValueForm::kXsd);
  Export(builder, EveryKind());
  // Records stand in field order, so the indexes below are positions in EveryKind: 3 is day, 6 is
  // written, 8 is count and 10 is none. Index 6 counts as a date and time although its value was
  // text.
  const std::vector<ColumnRecord>& records = builder.ColumnRecords();
  ASSERT_EQ(records.size(), 11u);
  EXPECT_TRUE(records[0].Saw(XsdType::kBoolean));
  EXPECT_TRUE(records[3].Saw(XsdType::kDate));
  EXPECT_TRUE(records[6].Saw(XsdType::kDateTime));
  EXPECT_EQ(records[8].LeastInteger(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(records[10].SawNull());
  // Rebinding empties the records but leaves the document text, which the comparison further down
  // still reads from this builder.
  builder.CurrentRecordset(EveryKind());
  EXPECT_TRUE(builder.ColumnRecords().empty());

  // Without the record, the same document and no record.
  clsVornet unrecorded;
  unrecorded.SetValueForm(ValueForm::kXsd);
  unrecorded.RecordColumns(false);
  EXPECT_EQ(Export(unrecorded, EveryKind()), builder.XML());
  EXPECT_TRUE(unrecorded.ColumnRecords().empty());
}

// A random table whose values often do not fit their fields' types, as a
// SQLite column may hold any value: every document validates against the
// schema made from its own record, whatever the Null form.
TEST(ValueForm, RandomTablesValidateAgainstTheirOwnSchema) {
  const std::int32_t kTypes[] = {adBoolean,  adTinyInt, adSmallInt,      adInteger,
                                 adBigInt,   adSingle,  adDouble,        adCurrency,
                                 adNumeric,  adDBDate,  adDBTime,        adDBTimeStamp,
                                 adVarWChar, adVariant, adLongVarBinary, adUnsignedInt};
  // The fixed seed gives the same sequence of draws on each run, so a failing table number can be
  // reproduced.
  std::mt19937_64 random(20250409);
  // The generator is captured by reference, so values, names, types and sizes all draw from one
  // sequence.
  const auto value = [&random]() -> Value {
    switch (random() % 12) {
      case 0:
        return Value::Null();
      // Shifting right by 0 to 62 bits varies the magnitude: a shift of 62 leaves only -2 to 1, a
      // shift of 0 the full range.
      case 1:
        return Value::FromInteger(static_cast<std::int64_t>(random()) >>
                                  static_cast<int>(random() % 63));
      case 2: {
        // Any bit pattern may come up, including infinities, NaN and denormal numbers.
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        return Value::FromDouble(d);
      }
      case 3:
        return Value::FromSingle(static_cast<float>(random() % 100000) / 7.0f);
      case 4:
        return Value::FromCurrency(static_cast<std::int64_t>(random()));
      case 5:
        // Days run from -657434 to 2958465, the years 100 to 9999, plus a time of day in whole
        // milliseconds.
        return Value::FromDate(static_cast<double>(random() % 3615900) - 657434 +
                               static_cast<double>(random() % 86400000) / 86400000.0);
      case 6:
        // Whole days only, so date columns also meet values without a time.
        return Value::FromDate(static_cast<double>(random() % 60000));
      case 7:
        return Value::FromBoolean(random() % 2 == 0);
      case 8:
        return Value::FromText(u"2024-02-29 10:11:12.5");
      case 9:
        return Value::FromText(u"x < y & \"z\"");
      case 10:
        return Value::FromBytes({static_cast<std::uint8_t>(random()), 0, 0xFF});
      default: {
        Decimal d;
        d.low = random();
        d.scale = static_cast<std::uint8_t>(random() % 10);
        d.negative = random() % 2 == 0;
        return Value::FromDecimal(d);
      }
    }
  };
  // The Null form cycles by 3 and the missing row tag by 4, so 60 tables meet each of the 12
  // pairings five times.
  for (int table = 0; table < 60; ++table) {
    SCOPED_TRACE(table);
    auto recordset = std::make_shared<MemoryRecordset>();
    const int field_count = 1 + static_cast<int>(random() % 6);
    for (int f = 0; f < field_count; ++f) {
      // Now and then two fields of one name, as a join gives.
      const Text name = random() % 5 == 0 ? Text(u"same") : u"f" + ToText(Value::FromInteger(f));
      recordset->AppendField(name, kTypes[random() % std::size(kTypes)]);
    }
    // Zero rows is a possible draw.
    const int rows = static_cast<int>(random() % 8);
    for (int r = 0; r < rows; ++r) {
      std::vector<Value> values;
      // The value is drawn without regard to the field's type, which produces the mismatches the
      // schema must allow for.
      for (int f = 0; f < field_count; ++f) values.push_back(value());
      recordset->AddRow(std::move(values));
    }
    clsVornet builder;
    MarkupSettings markup;
    markup.well_formed = true;
    // The cast relies on the three Null forms being numbered 0 to 2.
    markup.null_markup = static_cast<NullMarkup>(table % 3);
    builder.Markup(markup);
    builder.SetValueForm(ValueForm::kXsd);
    builder.AddAttribute(u"source", u"random");
    builder.CurrentRecordset(recordset);
    const Text row_tag = table % 4 == 0 ? Text() : Text(u"Row");
    // Without True there is no complete table to validate, so the draw is passed over.
    if (builder.AddRecordset(u"Table", row_tag) != True) continue;

    // The shape must repeat what the builder was given: the same tags, attribute name and Null
    // form. A difference would make a correct document fail.
    SchemaShape shape;
    shape.start_tag = u"Table";
    shape.attribute_names = {u"source"};
    shape.row_tag = row_tag;
    // Combines the declared field types with what the export recorded, so it has to come after
    // AddRecordset and before another binding.
    shape.fields = SchemaFieldsOf(*recordset, builder.ColumnRecords());
    shape.nulls = markup.null_markup;
    const std::string schema = ToUtf8(XmlSchemaText(shape));
    const std::string document = ToUtf8(builder.XML());
    const auto result = ValidateAgainstSchema(schema, document);
    // Stops at the first failing table and prints the validator's messages with both texts.
    ASSERT_TRUE(result.schema_ok && result.document_ok && result.valid) << result.messages << "\n"
                                                                        << schema << "\n"
                                                                        << document;
  }
}

}  // namespace
}  // namespace vornet
