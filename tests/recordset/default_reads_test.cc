// A source that implements only the required operations gets the copy-free
// reads from RecordsetSource's defaults; an export through them must equal
// one through a source's own.
#include <gtest/gtest.h>

#include <memory>

#include "vornet/vornet.h"

namespace vornet {
namespace {

// Forwards the required operations to a MemoryRecordset and nothing else.
class RequiredOnly : public RecordsetSource {
 public:
  explicit RequiredOnly(std::shared_ptr<MemoryRecordset> inner) : inner_(std::move(inner)) {}
  std::int32_t State() override { return inner_->State(); }
  void Open() override { inner_->Open(); }
  bool Eof() override { return inner_->Eof(); }
  bool Bof() override { return inner_->Bof(); }
  void MoveFirst() override { inner_->MoveFirst(); }
  void MoveNext() override { inner_->MoveNext(); }
  std::int32_t FieldCount() override { return inner_->FieldCount(); }
  std::int32_t FieldIndex(std::u16string_view name) override { return inner_->FieldIndex(name); }
  Text FieldName(std::int32_t index) override { return inner_->FieldName(index); }
  std::int32_t FieldType(std::int32_t index) override { return inner_->FieldType(index); }
  Value FieldValue(std::int32_t index) override { return inner_->FieldValue(index); }

 private:
  std::shared_ptr<MemoryRecordset> inner_;
};

class Holder : public Object {};

TEST(DefaultReads, ExportEqualsTheSourcesOwnReads) {
  auto recordset = std::make_shared<MemoryRecordset>();
  recordset->AppendField(u"Id", adInteger);
  recordset->AppendField(u"Name", adVarWChar);
  recordset->AppendField(u"Held", adVariant);
  recordset->AppendField(u"Data", adVarBinary);
  recordset->AddRow({Value::FromInteger(1), Value::FromText(u"a<b>"),
                     Value::FromObject(std::make_shared<Holder>()), Value::FromBytes({1, 2})});
  recordset->AddRow(
      {Value::FromInteger(-2), Value::Null(), Value::FromDouble(0.5), Value::FromBytes({})});

  const auto export_of = [](const std::shared_ptr<Object>& source, Boolean cdata) {
    clsVornet builder;
    builder.CurrentRecordset(source);
    builder.CData(cdata);
    builder.AddRecordset(u"Set", u"Row", True);
    return builder.XML();
  };
  for (const Boolean cdata : {False, True}) {
    SCOPED_TRACE(cdata);
    const Text expected = export_of(recordset, cdata);
    // The object of the first row is not written; the double of the second is.
    const std::size_t held = expected.find(u"<Held>");
    ASSERT_NE(held, Text::npos);
    EXPECT_EQ(expected.find(u"<Held>", held + 1), Text::npos);
    EXPECT_GT(held, expected.find(u"<Row2>"));
    EXPECT_EQ(export_of(std::make_shared<RequiredOnly>(recordset), cdata), expected);
  }
}

}  // namespace
}  // namespace vornet
