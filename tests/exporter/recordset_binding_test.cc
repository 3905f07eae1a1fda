/*
 * Checks how a builder binds a recordset and how AddField turns one field of it into an element
 * line. Most tests make an in-memory recordset, bind it through CurrentRecordset, export, and then
 * compare both the returned Boolean and the body text. Where calls must be counted or made to
 * fail, the wrapper from WithFaults is bound instead, while the inner recordset stays at hand for
 * changing its state or position. Errors of binding and of moving reach the caller, whereas errors
 * of a single field turn into a False result with nothing written.
 */
#include <gtest/gtest.h>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

// The description matches none of the exporter's own errors in the table below, so a test can tell
// a source error passed through from one that was replaced.
XmlError SourceError() { return XmlError(-2147217900, u"Syntax error in query"); }

TEST(RecordsetBinding, ExportsNeedABoundRecordset) {
  clsVornet builder;
  builder.TagStart(u"x");
  // Taken with an element already open, so that the last comparison shows any line a refused call
  // might leave behind.
  const Text before = builder.XML();
  EXPECT_EQ(ErrorOf([&] { builder.AddField(u"id"); }), MakeXmlError(ERR_NO_RECORDSET));
  EXPECT_EQ(ErrorOf([&] { builder.AddRow(u"r"); }), MakeXmlError(ERR_NO_RECORDSET));
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(u"s"); }), MakeXmlError(ERR_NO_RECORDSET));
  EXPECT_EQ(builder.XML(), before);
}

TEST(RecordsetBinding, ErrorsCarryTheirDescriptions) {
  struct Case {
    XML_ERRS code;
    Text description;
  };
  // Each text is compared in full, so a change of wording in the exporter has to be repeated here.
  const Case cases[] = {
      {ERR_INVALID_OBJ, u"ADODB Recordset required"},
      {ERR_NO_RECORDSET,
       u"You must first set the CurrentRecordset property to an open and connected "
       u"ADODB.Recordset"},
      {ERR_NOT_OPEN, u"Recordset must be opened and connected to a Record Source"},
      {ERR_NOFILENAME, u"You need to specify a file name by setting the OutputFile property"},
      {ERR_FILENAME_INVALID, u"Invalid file name"},
      {ERR_INVALID_VALUE, u"Value cannot be written to an XML file"},
  };
  for (const Case& c : cases) {
    const XmlError error = MakeXmlError(c.code);
    EXPECT_EQ(error.Number(), static_cast<std::int32_t>(c.code));
    EXPECT_EQ(error.Description(), c.description);
    EXPECT_EQ(std::string(error.what()), ToUtf8(c.description));
  }
}

TEST(RecordsetBinding, NonRecordsetKeepsTheEarlierBinding) {
  clsVornet builder;
  const auto people = ThreePeople();
  builder.CurrentRecordset(people);
  EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(std::make_shared<PlainObject>()); }),
            MakeXmlError(ERR_INVALID_OBJ));
  // Null is refused with the same error as a wrong object, so it cannot be used to unbind; the
  // AddField that follows still reads the first recordset.
  EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(nullptr); }), MakeXmlError(ERR_INVALID_OBJ));
  EXPECT_EQ(builder.AddField(u"name"), True);
  EXPECT_EQ(Body(builder), u"<name>Ann</name>\r\n");
}

TEST(RecordsetBinding, ClosedRecordsetIsOpenedWhenBound) {
  clsVornet builder;
  const auto people = ThreePeople();
  people->SetState(adStateClosed);
  // The wrapper is made after the state is set, and it shares people, so an Open through the
  // wrapper shows in the inner recordset's State.
  const auto counted = WithFaults(people);
  builder.CurrentRecordset(counted);
  EXPECT_EQ(counted->Calls(Op::kOpen), 1);
  EXPECT_EQ(people->State(), adStateOpen);
}

TEST(RecordsetBinding, RecordsetThatCannotOpenStaysBound) {
  clsVornet builder;
  const auto people = ThreePeople();
  people->SetState(adStateClosed);
  people->SetOpenError(SourceError());
  const auto counted = WithFaults(people);
  EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(counted); }), MakeXmlError(ERR_NOT_OPEN));
  // Every export tries Open again and fails the same way.
  EXPECT_EQ(ErrorOf([&] { builder.AddField(u"id"); }), MakeXmlError(ERR_NOT_OPEN));
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(); }), MakeXmlError(ERR_NOT_OPEN));
  // One Open comes from the binding and one from each of the two exports: 1 + 1 + 1 = 3.
  EXPECT_EQ(counted->Calls(Op::kOpen), 3);
  // Once Open can succeed, the next export opens the recordset by itself; no second
  // CurrentRecordset is needed.
  people->SetOpenError(std::nullopt);
  EXPECT_EQ(builder.AddField(u"id"), True);
}

TEST(RecordsetBinding, StateWithExtraBitsIsReadyButNotOpen) {
  clsVornet builder;
  const auto people = ThreePeople();
  people->SetState(adStateOpen | 4);
  // The state after Open keeps the extra bit too. Binding wants exactly adStateOpen, so it calls
  // Open once and still reports ERR_NOT_OPEN, while an export only asks for a State other than
  // zero and does not call Open again.
  people->SetOpenedState(adStateOpen | 4);
  const auto counted = WithFaults(people);
  EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(counted); }), MakeXmlError(ERR_NOT_OPEN));
  EXPECT_EQ(counted->Calls(Op::kOpen), 1);
  EXPECT_EQ(builder.AddField(u"id"), True);  // any non-zero State is ready
  EXPECT_EQ(counted->Calls(Op::kOpen), 1);
}

TEST(RecordsetBinding, FailingStateReadPassesThroughReady) {
  clsVornet builder;
  const auto people = WithFaults(ThreePeople());
  builder.CurrentRecordset(people);
  // FailOn takes the ordinal of the call counted from the start, and binding has already read
  // State, so the count so far plus one means the very next read.
  people->FailOn(Op::kState, people->Calls(Op::kState) + 1, SourceError());
  EXPECT_EQ(ErrorOf([&] { builder.AddField(u"id"); }), SourceError());
}

TEST(FieldExport, SingleRecordCases) {
  struct Case {
    const char* label;
    std::int32_t type;
    Value value;
    Boolean cdata;
    Text expected;  // "" when nothing is written
  };
  // The object carries a text of its own, yet a field holding it is refused rather than written as
  // x.
  const auto object = std::make_shared<PlainObject>(Value::FromText(u"x"));
  // The field's type is judged before its value: adEmpty gives an empty element even for an error
  // value, and adBinary refuses a text that adVarBinary writes. Without CDATA the text goes out
  // unescaped, and a flag of 1 does not wrap, since only True (-1) does.
  const Case cases[] = {
      {"text", adVarWChar, Value::FromText(u"a<b]]>"), False, u"<f>a<b]]></f>\r\n"},
      {"null", adVarWChar, Value::Null(), False, u"<f></f>\r\n"},
      {"null wrapped", adVarWChar, Value::Null(), True, u"<f><![CDATA[]]></f>\r\n"},
      {"non-canonical flag", adVarWChar, Value::FromText(u"v"), 1, u"<f>v</f>\r\n"},
      {"adEmpty ignores its value", adEmpty, Value::FromError(5), False, u"<f></f>\r\n"},
      {"variable binary converts", adVarBinary, Value::FromText(u"bytes"), False,
       u"<f>bytes</f>\r\n"},
      {"fixed binary refused", adBinary, Value::FromText(u"b"), False, u""},
      {"dispatch type refused", adIDispatch, Value::FromText(u"b"), False, u""},
      {"unknown type refused", adIUnknown, Value::FromText(u"b"), False, u""},
      {"user-defined refused", adUserDefined, Value::FromText(u"b"), False, u""},
      {"object value refused", adVariant, Value::FromObject(object), False, u""},
      {"conversion failure absorbed", adVariant, Value::FromError(5), False, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet builder;
    builder.CData(c.cdata);
    builder.CurrentRecordset(MakeRecordset({{u"f", c.type}}, {{c.value}}));
    // The field is named f but asked for as F, so lookup ignores case. Even Null writes a whole
    // element, so an empty expected text can only mean a refusal, and the result must then be
    // False.
    EXPECT_EQ(builder.AddField(u"F"), c.expected.empty() ? False : True);
    EXPECT_EQ(Body(builder), c.expected);
  }
}

TEST(FieldExport, LookupFailuresAreAbsorbed) {
  clsVornet builder;
  const auto people = ThreePeople();
  builder.CurrentRecordset(people);
  EXPECT_EQ(builder.AddField(u"missing"), False);
  people->SetPosition(3);  // EOF
  EXPECT_EQ(builder.AddField(u"id"), False);
  people->SetPosition(-1);  // BOF
  EXPECT_EQ(builder.AddField(u"id"), False);
  // Back on a valid record, so that the injected fault is the only thing left that can make the
  // next call fail.
  people->SetPosition(0);
  const auto faulty = WithFaults(people);
  builder.CurrentRecordset(faulty);
  faulty->FailOn(Op::kFieldValue, 2, SourceError());
  EXPECT_EQ(builder.AddField(u"id"), False);  // the second read of the value fails
  // One check covers all four failures: none of them may leave a start tag or part of a line.
  EXPECT_EQ(Body(builder), u"");
}

TEST(FieldExport, ElementCarriesTheRecordsetsOwnName) {
  clsVornet builder;
  builder.CurrentRecordset(MakeRecordset({{u"Full Name", adVarWChar}}, {{Value::FromText(u"A")}}));
  EXPECT_EQ(builder.AddField(u"full name"), True);
  EXPECT_EQ(Body(builder), u"<Full Name>A</Full Name>\r\n");
}

TEST(FieldExport, AllValuesWalksEveryRecord) {
  clsVornet builder;
  const auto people = ThreePeople();
  builder.CurrentRecordset(people);
  // Standing on the last record first shows that the walk rewinds; without that only Cy would be
  // written.
  people->SetPosition(2);
  EXPECT_EQ(builder.AddField(u"name", True), True);
  EXPECT_EQ(builder.AddField(u"name", True), True);  // goes back to the first record
  EXPECT_EQ(Body(builder),
            u"<name>Ann</name>\r\n<name>Bo</name>\r\n<name>Cy</name>\r\n"
            u"<name>Ann</name>\r\n<name>Bo</name>\r\n<name>Cy</name>\r\n");
  EXPECT_TRUE(people->Eof());

  // A name that the recordset lacks still walks to the end.
  people->SetPosition(0);
  // True says that the walk was completed, not that anything was written: the failed lookup is
  // absorbed on each record.
  EXPECT_EQ(builder.AddField(u"missing", True), True);
  EXPECT_TRUE(people->Eof());

  // Only True (-1) walks; another non-zero value takes the single record.
  people->SetPosition(1);
  builder.Clear();
  EXPECT_EQ(builder.AddField(u"name", 1), True);
  EXPECT_EQ(Body(builder), u"<name>Bo</name>\r\n");
}

TEST(FieldExport, AllValuesOnEmptyOrForwardOnlyRecordsets) {
  clsVornet builder;
  builder.CurrentRecordset(MakeRecordset({{u"id", adInteger}}, {}));
  // An empty recordset still counts as a completed walk, unlike AddRecordset, which returns False
  // for one.
  EXPECT_EQ(builder.AddField(u"id", True), True);
  EXPECT_EQ(Body(builder), u"");

  const auto people = ThreePeople();
  people->SetForwardOnly(true);
  // A forward-only recordset cannot go back, so the walk begins at the second record and id 1 is
  // missing from the output.
  people->SetPosition(1);
  builder.CurrentRecordset(people);
  EXPECT_EQ(builder.AddField(u"id", True), True);
  EXPECT_EQ(Body(builder), u"<id>2</id>\r\n<id>3</id>\r\n");
}

TEST(FieldExport, WalkStopsOnAFailingMoveNext) {
  clsVornet builder;
  const auto people = WithFaults(ThreePeople());
  builder.CurrentRecordset(people);
  // The first MoveNext leads from record 1 to 2; the second fails after record 2 was written, so
  // two lines stay and the error is not absorbed.
  people->FailOn(Op::kMoveNext, 2, SourceError());
  EXPECT_EQ(ErrorOf([&] { builder.AddField(u"id", True); }), SourceError());
  EXPECT_EQ(Body(builder), u"<id>1</id>\r\n<id>2</id>\r\n");
}

// A source that, while a value is read, appends to the builder reading it:
// enough lines to open new chunks of the body, so that the chunks the body
// held move.
class ReenteringRecordset : public MemoryRecordset {
 public:
  void AppendFieldText(std::int32_t index, TextBuffer& out) override {
    // The nested lines are added before the base call, so the builder's storage has already
    // changed when the field's own text goes to out. Each line has 18 characters, which makes
    // 360000 in all.
    for (int i = 0; i < 20000; ++i) builder->AddDisconnectedField(u"inner", Value::FromInteger(7));
    MemoryRecordset::AppendFieldText(index, out);
  }
  // Not owned, and used without a null check, so it must be set before a value is read.
  clsVornet* builder = nullptr;
};

TEST(FieldExport, SourceMayAppendToTheBuilderWhileItIsRead) {
  auto recordset = std::make_shared<ReenteringRecordset>();
  recordset->AppendField(u"name", adVarWChar);
  recordset->AddRow({Value::FromText(u"Ann")});
  clsVornet builder;
  recordset->builder = &builder;
  builder.CurrentRecordset(recordset);
  builder.AddDisconnectedField(u"first", Value::FromInteger(1));
  EXPECT_EQ(builder.AddField(u"name"), True);

  // The nested lines come before the whole name element, not between its tags, and appear exactly
  // once.
  Text expected = u"<first>1</first>\r\n";
  for (int i = 0; i < 20000; ++i) expected += u"<inner>7</inner>\r\n";
  expected += u"<name>Ann</name>\r\n";
  EXPECT_EQ(Body(builder), expected);
}

}  // namespace
}  // namespace vornet::testing
