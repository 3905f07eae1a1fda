// StreamExport against AddRecordset on in-memory recordsets, for the cases a
// SQLite statement cannot produce: a cursor that refuses to go back, fields
// the builder declines, blank tags.
#include "streaming_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vornet.h"

namespace vornet::tool {
namespace {

// Five records of an id, a name and a field of a type the builder declines.
std::shared_ptr<MemoryRecordset> FiveRecords() {
  auto recordset = std::make_shared<MemoryRecordset>();
  recordset->AppendField(u"id", adInteger);
  recordset->AppendField(u"name", adVarWChar);
  recordset->AppendField(u"raw", adBinary);
  for (int i = 1; i <= 5; ++i) {
    recordset->AddRow({Value::FromInteger(i), i == 3 ? Value::Null() : Value::FromText(u"n]]>"),
                       Value::FromBytes({1, 2})});
  }
  return recordset;
}

Text Streamed(const std::shared_ptr<RecordsetSource>& recordset, const ExportShape& shape) {
  Text document;
  ProgressLine quiet(nullptr, false);
  StreamExport(
      recordset, shape,
      [&document](const char16_t* text, std::size_t length) { document.append(text, length); },
      quiet);
  return document;
}

Text Built(const std::shared_ptr<RecordsetSource>& recordset, const ExportShape& shape) {
  clsVornet builder;
  builder.CData(shape.cdata ? True : False);
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(shape.start_tag, shape.row_tag, shape.number_rows ? True : False);
  return builder.XML();
}

TEST(StreamExport, WritesWhatAddRecordsetWrites) {
  const struct {
    const char* label;
    ExportShape shape;
    bool forward_only_from_third;
  } kCases[] = {
      {"plain", {u"Recordset", u"Row", false, false, {}, {}}, false},
      {"numbered, cdata, attributes",
       {u"S", u"R", true, true, {{u"a", u"1"}, {u"a", u"2"}}, {}},
       false},
      {"blank start tag", {u"  ", u"Row", false, false, {{u"a", u"1"}}, {}}, false},
      {"no elements", {u"", u"", false, false, {{u"a", u"1"}}, {}}, false},
      {"numbers alone", {u"S", u"", true, false, {}, {}}, false},
      {"forward only, from the third record", {u"S", u"R", true, false, {}, {}}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<MemoryRecordset> streamed = FiveRecords(), built = FiveRecords();
    if (c.forward_only_from_third) {
      for (const auto& recordset : {streamed, built}) {
        recordset->SetForwardOnly(true);
        recordset->SetPosition(2);
      }
    }
    EXPECT_EQ(Streamed(streamed, c.shape), Built(built, c.shape));
    EXPECT_TRUE(streamed->Eof());
  }
}

TEST(StreamExport, NoRecordsGiveTheDeclarationAlone) {
  auto recordset = FiveRecords();
  recordset->SetPosition(5);
  recordset->SetForwardOnly(true);
  EXPECT_EQ(Streamed(recordset, {u"S", u"R", false, false, {{u"a", u"1"}}, {}}),
            Text(clsVornet::DeclarationLine()));
}

TEST(StreamExport, RecordsetErrorStopsTheExportWithThatError) {
  auto recordset = FiveRecords();
  recordset->FailOn(MemoryRecordset::Operation::kMoveNext, 3, XmlError(4242, u"gone"));
  Text document;
  ProgressLine quiet(nullptr, false);
  try {
    StreamExport(
        recordset, {u"S", u"R", false, false, {}, {}},
        [&document](const char16_t* text, std::size_t length) { document.append(text, length); },
        quiet);
    ADD_FAILURE() << "no error";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Number(), 4242);
  }
  // Only what was drained before the failure was handed on: here the
  // declaration, since the body is drained every thousand records or more.
  EXPECT_EQ(document, Text(clsVornet::DeclarationLine()));
}

}  // namespace
}  // namespace vornet::tool
