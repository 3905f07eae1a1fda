#include <gtest/gtest.h>

#include "vornet.h"

namespace vornet {
namespace {

using Op = MemoryRecordset::Operation;

TEST(MemoryRecordset, CursorAndFields) {
  MemoryRecordset recordset;
  recordset.AppendField(u"Id", adInteger);
  recordset.AppendField(u"id", adVarWChar);
  recordset.AddRow({Value::FromInteger(1), Value::FromText(u"a")});
  recordset.AddRow({Value::FromInteger(2), Value::FromText(u"b")});
  EXPECT_FALSE(recordset.Bof());
  EXPECT_FALSE(recordset.Eof());
  EXPECT_EQ(recordset.FieldIndex(u"ID"), 0);  // the first match, ignoring ASCII case
  EXPECT_EQ(recordset.FieldName(1), u"id");
  EXPECT_EQ(recordset.FieldType(1), adVarWChar);
  recordset.MoveNext();
  EXPECT_EQ(recordset.FieldValue(0).integer(), 2);
  recordset.MoveNext();
  EXPECT_TRUE(recordset.Eof());
  EXPECT_EQ(recordset.FieldCount(), 2);
  const auto number_of = [](auto&& f) {
    try {
      f();
    } catch (const XmlError& error) {
      return error.Number();
    }
    return 0;
  };
  EXPECT_EQ(number_of([&] { recordset.FieldValue(0); }), kNoCurrentRecord);
  EXPECT_EQ(number_of([&] { recordset.MoveNext(); }), kNoCurrentRecord);
  EXPECT_EQ(number_of([&] { recordset.FieldIndex(u"missing"); }), kItemNotFound);
  EXPECT_EQ(number_of([&] { recordset.FieldName(2); }), kItemNotFound);
  recordset.MoveFirst();
  EXPECT_EQ(recordset.Position(), 0);
  recordset.SetForwardOnly(true);
  EXPECT_EQ(number_of([&] { recordset.MoveFirst(); }), kOperationNotAllowed);
}

TEST(MemoryRecordset, EmptyRecordsetIsAtBothEnds) {
  MemoryRecordset recordset;
  recordset.AppendField(u"a", adInteger);
  EXPECT_TRUE(recordset.Eof());
  EXPECT_TRUE(recordset.Bof());
}

TEST(MemoryRecordset, InjectedFailureHitsOnlyItsCall) {
  MemoryRecordset recordset;
  recordset.SetState(adStateClosed);
  recordset.FailOn(Op::kOpen, 2, XmlError(-5, u"locked"));
  recordset.Open();
  EXPECT_EQ(recordset.State(), adStateOpen);
  EXPECT_THROW(recordset.Open(), XmlError);
  recordset.Open();
  EXPECT_EQ(recordset.Calls(Op::kOpen), 3);
  recordset.SetOpenError(XmlError(-6, u"gone"));
  recordset.SetOpenedState(3);
  EXPECT_THROW(recordset.Open(), XmlError);
}

}  // namespace
}  // namespace vornet
