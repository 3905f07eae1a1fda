/*
 * Checks the export of whole records: AddRow writes the record the recordset stands on, and
 * AddRecordset goes through the records, using AddRow for each and wrapping them in an optional
 * start element. Pending attributes go to the first element opened, are kept off the rows below a
 * start element, and are pending again once AddRecordset ends, even by an error. A failure keeps
 * the lines already written and the elements still open, so the tests close those with TagEnd to
 * show what the builder remembers.
 */
#include <gtest/gtest.h>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

// Lets the failure tests check that the recordset's own error reaches the caller unchanged.
XmlError SourceError() {
  return XmlError(3704, u"Operation is not allowed when the object is closed.");
}

TEST(AddRecordset, WritesStartElementRowsAndFields) {
  clsVornet builder;
  const auto people = ThreePeople();
  builder.CurrentRecordset(people);
  builder.AddAttribute(u"source", u"people");
  EXPECT_EQ(builder.AddRecordset(u"People", u"Person"), True);
  // The attribute appears on People alone; the three Person elements must stay without it.
  EXPECT_EQ(Body(builder),
            u"<People source='people'>\r\n"
            u"<Person>\r\n<id>1</id>\r\n<name>Ann</name>\r\n</Person>\r\n"
            u"<Person>\r\n<id>2</id>\r\n<name>Bo</name>\r\n</Person>\r\n"
            u"<Person>\r\n<id>3</id>\r\n<name>Cy</name>\r\n</Person>\r\n"
            u"</People>\r\n");
  EXPECT_TRUE(people->Eof());
  // The attributes are pending again afterwards.
  builder.Clear();
  // Clear empties the body but not the attributes, so this element shows that they were put back.
  builder.TagStart(u"next");
  EXPECT_EQ(Body(builder), u"<next source='people'>\r\n");
}

TEST(AddRecordset, RowNames) {
  struct Case {
    const char* label;
    Text start_tag;
    Text row_tag;
    Boolean increment;
    Text expected;
  };
  // A row tag is trimmed, and a blank one means no row element unless numbering supplies a name:
  // an empty tag gives 1, 2, 3 and " Item " gives Item1. Numbering is on for any value but zero,
  // so 5 works like True here, unlike the all-values flag of AddField.
  const Case cases[] = {
      {"numbered", u"S", u"Item", True,
       u"<S>\r\n<Item1>\r\n<id>1</id>\r\n</Item1>\r\n<Item2>\r\n<id>2</id>\r\n</Item2>\r\n"
       u"<Item3>\r\n<id>3</id>\r\n</Item3>\r\n</S>\r\n"},
      {"any non-zero numbers", u"S", u"R", 5,
       u"<S>\r\n<R1>\r\n<id>1</id>\r\n</R1>\r\n<R2>\r\n<id>2</id>\r\n</R2>\r\n"
       u"<R3>\r\n<id>3</id>\r\n</R3>\r\n</S>\r\n"},
      {"no row element", u"S", u"", False,
       u"<S>\r\n<id>1</id>\r\n<id>2</id>\r\n<id>3</id>\r\n</S>\r\n"},
      {"blank row tag", u"S", u" \t", False,
       u"<S>\r\n<id>1</id>\r\n<id>2</id>\r\n<id>3</id>\r\n</S>\r\n"},
      {"numbers alone", u"", u"", True,
       u"<1>\r\n<id>1</id>\r\n</1>\r\n<2>\r\n<id>2</id>\r\n</2>\r\n<3>\r\n<id>3</id>\r\n</3>\r\n"},
      {"space before the number", u"", u" Item ", True,
       u"<Item1>\r\n<id>1</id>\r\n</Item1>\r\n<Item2>\r\n<id>2</id>\r\n</Item2>\r\n"
       u"<Item3>\r\n<id>3</id>\r\n</Item3>\r\n"},
      {"blank start tag is still written", u"  ", u"", False,
       u"<>\r\n<id>1</id>\r\n<id>2</id>\r\n<id>3</id>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet builder;
    // Each case gets a builder and a recordset of its own, so no position, attribute or open
    // element carries over.
    builder.CurrentRecordset(
        MakeRecordset({{u"id", adInteger}},
                      {{Value::FromInteger(1)}, {Value::FromInteger(2)}, {Value::FromInteger(3)}}));
    EXPECT_EQ(builder.AddRecordset(c.start_tag, c.row_tag, c.increment), True);
    EXPECT_EQ(Body(builder), c.expected);
  }
}

TEST(AddRecordset, NumbersPastNine) {
  clsVornet builder;
  // Eleven rows take the counter from one digit to two.
  std::vector<std::vector<Value>> rows(11, std::vector<Value>{Value::FromInteger(0)});
  builder.CurrentRecordset(MakeRecordset({{u"v", adInteger}}, std::move(rows)));
  builder.AddRecordset(u"", u"Item", True);
  // The searched text spans the end of row 9 and the start of row 10, so it also proves that they
  // are adjacent and that the number is not padded.
  EXPECT_NE(Body(builder).find(u"<Item9>\r\n<v>0</v>\r\n</Item9>\r\n<Item10>"), Text::npos);
  EXPECT_NE(Body(builder).find(u"</Item11>\r\n"), Text::npos);
}

TEST(AddRecordset, EmptyRecordsetWritesNothing) {
  clsVornet builder;
  builder.CurrentRecordset(MakeRecordset({{u"id", adInteger}}, {}));
  builder.AddAttribute(u"a", u"1");
  // An empty recordset is noticed before the start element is written, so S does not appear and
  // the attribute is not used up; the next TagStart still gets it.
  EXPECT_EQ(builder.AddRecordset(u"S", u"R", True), False);
  EXPECT_EQ(Body(builder), u"");
  builder.TagStart(u"t");
  EXPECT_EQ(Body(builder), u"<t a='1'>\r\n");
}

TEST(AddRecordset, ForwardOnlyRecordsetStartsWhereItStands) {
  clsVornet builder;
  const auto people = ThreePeople();
  people->SetForwardOnly(true);
  people->SetPosition(1);
  builder.CurrentRecordset(people);
  EXPECT_EQ(builder.AddRecordset(u"", u"R", True), True);
  // Row numbers count the rows written, not positions in the recordset: the second record becomes
  // R1.
  EXPECT_EQ(Body(builder),
            u"<R1>\r\n<id>2</id>\r\n<name>Bo</name>\r\n</R1>\r\n"
            u"<R2>\r\n<id>3</id>\r\n<name>Cy</name>\r\n</R2>\r\n");
  EXPECT_EQ(builder.AddRecordset(u"", u"R", True), False);  // already at its end
}

TEST(AddRecordset, SecondExportStartsAgainFromOne) {
  clsVornet builder;
  builder.CurrentRecordset(ThreePeople());
  builder.AddRecordset(u"S", u"R", True);
  const Text first = Body(builder);
  builder.Clear();
  // Both the position and the row counter must start over, or the second text would be empty or
  // begin at R4.
  builder.AddRecordset(u"S", u"R", True);
  EXPECT_EQ(Body(builder), first);
}

TEST(AddRecordset, FailureMidwayKeepsLinesAndOpenElementsAndRestoresAttributes) {
  clsVornet builder;
  const auto people = WithFaults(ThreePeople());
  builder.CurrentRecordset(people);
  builder.AddAttribute(u"a", u"1");
  // The second row's Bof read fails: its row element was not yet opened.
  people->FailOn(Op::kBof, 2, SourceError());
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(u"S", u"R"); }), SourceError());
  EXPECT_EQ(Body(builder), u"<S a='1'>\r\n<R>\r\n<id>1</id>\r\n<name>Ann</name>\r\n</R>\r\n");
  // The start element is still open, and the client's attribute still pending.
  builder.TagStart(u"t");
  // The first call closes t and the second closes S, which shows that the list of open elements
  // survived the error.
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder),
            u"<S a='1'>\r\n<R>\r\n<id>1</id>\r\n<name>Ann</name>\r\n</R>\r\n"
            u"<t a='1'>\r\n</t>\r\n</S>\r\n");
}

TEST(AddRecordset, FailureInsideARowLeavesTheRowOpen) {
  clsVornet builder;
  const auto people = WithFaults(ThreePeople());
  builder.CurrentRecordset(people);
  people->FailOn(Op::kFieldName, 3, SourceError());  // AddRow reads the second name of row 1
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(u"S", u"R"); }), SourceError());
  // The first two name reads were spent on id, whose line is complete, so the third fails between
  // two fields and leaves no partial line.
  EXPECT_EQ(Body(builder), u"<S>\r\n<R>\r\n<id>1</id>\r\n");
  // R and S are both still open, and the caller can finish the document by closing them in that
  // order.
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<S>\r\n<R>\r\n<id>1</id>\r\n</R>\r\n</S>\r\n");
}

TEST(AddRecordset, OverflowingAttributesFailBeforeTheSwap) {
  clsVornet builder;
  builder.CurrentRecordset(ThreePeople());
  // 32768 is one more than a signed 16-bit integer can hold. The names are all different, so each
  // call adds an attribute.
  for (int i = 0; i < 32768; ++i) builder.AddAttribute(FromUtf8(std::to_string(i)), u"");
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(u"", u"R"); }), RuntimeError(kOverflow));
  // With no start tag the first row would be the first output, so an empty body shows that the
  // error came before it.
  EXPECT_EQ(Body(builder), u"");
}

TEST(AddRow, WritesTheCurrentRecordWithoutMoving) {
  clsVornet builder;
  const auto people = ThreePeople();
  people->SetPosition(1);
  builder.CurrentRecordset(people);
  builder.AddAttribute(u"k", u"v");
  // The tag is trimmed, and the pending attribute is used up by this row.
  EXPECT_EQ(builder.AddRow(u" Person "), True);
  // Without a tag the fields are written with no element around them.
  EXPECT_EQ(builder.AddRow(), True);
  EXPECT_EQ(Body(builder),
            u"<Person k='v'>\r\n<id>2</id>\r\n<name>Bo</name>\r\n</Person>\r\n"
            u"<id>2</id>\r\n<name>Bo</name>\r\n");
  EXPECT_EQ(people->Position(), 1);
}

TEST(AddRow, AtEofOrBofWritesNothing) {
  // With three records at positions 0 to 2, -1 lies before the first and 3 after the last.
  for (const std::int64_t position : {-1, 3}) {
    clsVornet builder;
    const auto people = ThreePeople();
    people->SetPosition(position);
    const auto counted = WithFaults(people);
    // The exact counts checked below also require that binding itself reads neither Eof nor Bof.
    builder.CurrentRecordset(counted);
    EXPECT_EQ(builder.AddRow(u"Row"), False);
    EXPECT_EQ(Body(builder), u"");
    // Both Eof and Bof are read, whatever the first one says.
    EXPECT_EQ(counted->Calls(Op::kEof), 1);
    EXPECT_EQ(counted->Calls(Op::kBof), 1);
  }
}

TEST(AddRow, DeclinedFieldsAndEmptyRecords) {
  clsVornet builder;
  builder.CurrentRecordset(
      MakeRecordset({{u"a", adInteger}, {u"blob", adBinary}, {u"a", adInteger}, {u"c", adVarWChar}},
                    {{Value::FromInteger(1), Value::FromText(u"x"), Value::FromInteger(2),
                      Value::FromText(u"c")}}));
  // A declined field, here the adBinary one, is left out without making the row fail, so the
  // result is still True.
  EXPECT_EQ(builder.AddRow(u"R"), True);
  // The duplicate name is looked up by name, so both lines carry the first value.
  EXPECT_EQ(Body(builder), u"<R>\r\n<a>1</a>\r\n<a>1</a>\r\n<c>c</c>\r\n</R>\r\n");
}

TEST(AddRow, RecordWithoutFieldsGivesAnEmptyRow) {
  // A record whose field collection is empty.
  class NoFields : public MemoryRecordset {
   public:
    // Hides the stored field from the count, so a current record exists but there is nothing to
    // list.
    std::int32_t FieldCount() override { return 0; }
  };
  const auto recordset = std::make_shared<NoFields>();
  recordset->AppendField(u"hidden", adInteger);
  // The record is needed: with none to stand on, AddRow would return False and write no row
  // element.
  recordset->AddRow({Value::FromInteger(1)});
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  EXPECT_EQ(builder.AddRow(u"R"), True);
  EXPECT_EQ(Body(builder), u"<R>\r\n</R>\r\n");
}

}  // namespace
}  // namespace vornet::testing
