// StreamExport against AddRecordset on in-memory recordsets, for the cases a
// SQLite statement cannot produce: a cursor that refuses to go back, fields
// the builder declines, blank tags.
#include "export/streaming_export.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/vornet.h"

namespace vornet::tool {
namespace {

using vornet::testing::ErrorOf;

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

// Collects the bytes it is given.
class StringSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// The tool's document, decoded back from its UTF-8.
Text Streamed(const std::shared_ptr<RecordsetSource>& recordset, const ExportShape& shape) {
  StringSink sink;
  StreamExport(recordset, shape, sink, kCodePageUtf8, {});
  return FromUtf8(sink.bytes);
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

TEST(StreamExport, FailsWhereAddRecordsetFails) {
  // A recordset's own error, and more pending attributes than the set can
  // be walked with, stop both alike with the same error, whether a start tag
  // would carry them or they are only set aside for the rows.
  ExportShape crowded{u"S", u"R", false, false, {}, {}};
  for (int i = 0; i < 32768; ++i) {
    Text name = u"a";
    AppendInteger(i, name);
    crowded.attributes.emplace_back(std::move(name), u"v");
  }
  ExportShape crowded_without_start_tag = crowded;
  crowded_without_start_tag.start_tag.clear();
  struct Case {
    const char* label;
    ExportShape shape;
    bool fail_move_next;
    XmlError error;
  };
  const Case cases[] = {
      {"recordset error", {u"S", u"R", false, false, {}, {}}, true, XmlError(4242, u"gone")},
      {"32768 pending attributes", crowded, false, XmlError(6, u"Overflow")},
      {"32768 pending attributes, no start tag", crowded_without_start_tag, false,
       XmlError(6, u"Overflow")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto streamed = std::make_shared<FaultInjectingRecordset>(FiveRecords());
    const auto built = std::make_shared<FaultInjectingRecordset>(FiveRecords());
    if (c.fail_move_next) {
      for (const auto& recordset : {streamed, built}) {
        recordset->FailOn(FaultInjectingRecordset::Operation::kMoveNext, 3, c.error);
      }
    }
    StringSink sink;
    EXPECT_EQ(ErrorOf([&] { StreamExport(streamed, c.shape, sink, kCodePageUtf8, {}); }),
              c.error);
    EXPECT_EQ(ErrorOf([&] { Built(built, c.shape); }), c.error);
    // Nothing reached the bytes: the body is handed on by the megabyte, and
    // the encoder still held the declaration.
    EXPECT_EQ(sink.bytes, "");
  }
}

}  // namespace
}  // namespace vornet::tool
