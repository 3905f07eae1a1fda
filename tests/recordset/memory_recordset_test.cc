/*
 * Builds small recordsets in memory and checks where their cursor stands after each move and which
 * error each misuse raises. Errors are caught with ErrorOf and compared as whole values. The
 * cursor and the configured failures carry over from one statement to the next, so the order of
 * calls within a test matters. The last test puts a FaultInjectingRecordset in front of a
 * MemoryRecordset and follows both the calls it counts and their effect on the wrapped cursor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "common/errors.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using Op = FaultInjectingRecordset::Operation;
using testing::ErrorOf;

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
  // The fields stay described past the last row; only reading a value needs a current one.
  EXPECT_EQ(recordset.FieldCount(), 2);
  EXPECT_EQ(ErrorOf([&] { recordset.FieldValue(0); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset.MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset.FieldIndex(u"missing"); }), ItemNotFoundError());
  // Two fields take indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(ErrorOf([&] { recordset.FieldName(2); }), ItemNotFoundError());
  recordset.MoveFirst();
  EXPECT_EQ(recordset.Position(), 0);
  // Set after the rewind above, because from here MoveFirst is refused even with the cursor
  // already on the first row.
  recordset.SetForwardOnly(true);
  EXPECT_EQ(ErrorOf([&] { recordset.MoveFirst(); }), OperationNotAllowedError());
}

TEST(MemoryRecordset, EmptyRecordsetIsAtBothEnds) {
  MemoryRecordset recordset;
  recordset.AppendField(u"a", adInteger);
  EXPECT_TRUE(recordset.Eof());
  EXPECT_TRUE(recordset.Bof());
}

// Rows hold one value per field: no field may follow the first row, even a
// row of no fields, which holds no value at all, and a row of another width
// is refused.
TEST(MemoryRecordset, RowsHoldOneValuePerField) {
  MemoryRecordset recordset;
  recordset.AddRow({});
  EXPECT_THROW(recordset.AppendField(u"late", adInteger), std::logic_error);
  EXPECT_EQ(recordset.FieldCount(), 0);
  // The row without fields is a current record, so the error concerns the index and not the
  // cursor.
  EXPECT_EQ(ErrorOf([&] { recordset.FieldValue(0); }), ItemNotFoundError());

  MemoryRecordset two_fields;
  two_fields.AppendField(u"a", adInteger);
  two_fields.AppendField(u"b", adInteger);
  EXPECT_THROW(two_fields.AddRow({}), std::invalid_argument);
  EXPECT_THROW(two_fields.AddRow({Value::FromInteger(1)}), std::invalid_argument);
  // A refused row leaves nothing behind: the recordset is still empty.
  EXPECT_TRUE(two_fields.Eof());
}

TEST(MemoryRecordset, OpenCanFailOrLeaveExtraBits) {
  MemoryRecordset recordset;
  // A new MemoryRecordset can be read without Open, so it is closed first to give Open something
  // to do.
  recordset.SetState(adStateClosed);
  recordset.SetOpenError(XmlError(-6, u"gone"));
  EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), XmlError(-6, u"gone"));
  EXPECT_EQ(recordset.State(), adStateClosed);
  recordset.SetOpenError(std::nullopt);
  recordset.SetOpenedState(3);
  recordset.Open();
  EXPECT_EQ(recordset.State(), 3);
}

TEST(FaultInjectingRecordset, FailsOnlyTheChosenCallAndForwardsTheRest) {
  auto memory = std::make_shared<MemoryRecordset>();
  memory->AppendField(u"id", adInteger);
  memory->AddRow({Value::FromInteger(7)});
  memory->SetState(adStateClosed);
  FaultInjectingRecordset recordset(memory);
  // Calls are counted per operation from 1: the first and third Open pass, the second throws.
  recordset.FailOn(Op::kOpen, 2, XmlError(-5, u"locked"));
  recordset.FailOn(Op::kFieldValue, 2, XmlError(-7, u"torn"));

  recordset.Open();
  EXPECT_EQ(recordset.State(), adStateOpen);
  EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), XmlError(-5, u"locked"));
  recordset.Open();
  // The failed call counts too.
  EXPECT_EQ(recordset.Calls(Op::kOpen), 3);

  // The three reads of a value are one operation; the failed one does not
  // reach the source, the others get its answers.
  EXPECT_FALSE(recordset.FieldHoldsObject(0));
  TextBuffer text;
  EXPECT_EQ(ErrorOf([&] { recordset.AppendFieldText(0, text); }), XmlError(-7, u"torn"));
  EXPECT_EQ(text.view(), u"");
  EXPECT_EQ(recordset.FieldValue(0).integer(), 7);
  EXPECT_EQ(recordset.Calls(Op::kFieldValue), 3);
  recordset.AppendFieldName(0, text);
  EXPECT_EQ(recordset.FieldName(0), u"id");
  EXPECT_EQ(recordset.Calls(Op::kFieldName), 2);
  EXPECT_EQ(recordset.FieldIndex(u"ID"), 0);
  EXPECT_EQ(recordset.FieldType(0), adInteger);
  EXPECT_EQ(recordset.FieldCount(), 1);
  EXPECT_FALSE(recordset.Eof() || recordset.Bof());
  recordset.MoveNext();
  EXPECT_TRUE(recordset.Eof());
  recordset.MoveFirst();
  // Moves made through the wrapper act on the wrapped recordset's own cursor.
  EXPECT_EQ(memory->Position(), 0);
  EXPECT_EQ(&recordset.target(), memory.get());
}

}  // namespace
}  // namespace vornet
