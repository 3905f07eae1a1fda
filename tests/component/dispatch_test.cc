/*
 * Checks the dispatch layer over clsVornet: names are looked up as identifiers, and calls made by
 * identifier are converted, checked and passed to the builder. Most tests go through CallByName,
 * which does the lookup and then the call; those about exact identifiers, flags or argument
 * positions use Invoke directly. Results are judged against a second builder called directly,
 * against stored properties read back, or against the number, text and argument index of the
 * DispatchError. Builder errors are expected to arrive as XmlError, a separate path from dispatch
 * failures.
 */
#include "component/dispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "component/member_table.h"
#include "dispatch_fixture.h"
#include "exporter/xml_errs.h"
#include "runtime/boolean.h"

namespace vornet::component::testing {
namespace {

// Both flags in one call, the form that leaves it open whether the member is a method or a
// property. The property reads below use it, and so does the check that identifier 0 has no
// member.
constexpr std::uint16_t kRead = kInvokeMethod | kInvokePropertyGet;

// Shifts only a to z, so the result does not depend on a locale: 'd' becomes 'd' - 'a' + 'A',
// which is 'D'. Other characters are widened unchanged, which is enough for ASCII member names.
Text AsciiUpper(std::string_view name) {
  Text upper;
  for (char c : name) upper += static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return upper;
}

// Walks the member table itself, so a member added there is covered without a change here. Names
// go in as upper case, which differs from the table's spelling and so exercises the
// case-insensitive match.
TEST(GetIDsOfNames, FindsEveryMemberAndParameterInAnyCase) {
  for (const Member& member : kMembers) {
    SCOPED_TRACE(std::string(member.name));
    std::vector<Text> names = {AsciiUpper(member.name)};
    std::vector<DispId> expected = {member.dispid};
    // A parameter's identifier is its position in the member's list, while the member has its own
    // dispid in front. For AddRecordset the expected list is 0x60030007, then 0 for StartTag, 1
    // for RowTag and 2 for IncrementRowTag.
    for (std::size_t p = 0; p < member.parameters.size(); ++p) {
      names.push_back(AsciiUpper(member.parameters[p].name));
      expected.push_back(static_cast<DispId>(p));
    }
    EXPECT_EQ(GetIDsOfNames(names), expected);
  }
}

// The two lookups differ in how they report a miss. LookUpNames returns the whole list with
// kDispIdUnknown in the places that failed, and GetIDsOfNames raises an error instead.
TEST(GetIDsOfNames, UnknownNames) {
  struct Case {
    std::vector<Text> names;
    std::vector<DispId> ids;
    const char16_t* description;
  };
  // With several unknown names the error describes the first one: for Nope and RowTag it names
  // Nope. A miss does not disturb its neighbours, so RowTag still gets 1 when RowName after it is
  // unknown.
  const Case kCases[] = {
      {{u"AddRecordsets"}, {kDispIdUnknown}, u"Unknown name: AddRecordsets"},
      {{u"AddRecordset", u"RowTag", u"RowName"},
       {0x60030007, 1, kDispIdUnknown},
       u"Unknown name: RowName"},
      // A parameter name is known only for its own member.
      {{u"Nope", u"RowTag"}, {kDispIdUnknown, kDispIdUnknown}, u"Unknown name: Nope"},
      // The private procedures are no members.
      {{u"RecordsetReady"}, {kDispIdUnknown}, u"Unknown name: RecordsetReady"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(ToUtf8(c.description));
    EXPECT_EQ(LookUpNames(c.names), c.ids);
    const DispatchError error = DispatchErrorOf([&] { GetIDsOfNames(c.names); });
    EXPECT_EQ(error.Number(), kUnknownName);
    EXPECT_EQ(error.Description(), c.description);
  }
}

// Every member, driven through dispatch on one object and called directly
// on another, leaves the same document and gives the same result.
TEST(Invoke, EveryMemberDoesWhatTheDirectCallDoes) {
  clsVornet direct;
  clsVornet dispatched;
  // Each builder gets a recordset of its own. With a shared one, a step that moves the cursor for
  // one builder would move it for the other too, and the documents would differ for no fault of
  // dispatch.
  direct.CurrentRecordset(ThreePeople());
  EXPECT_TRUE(CallByName(dispatched, u"CurrentRecordset", kInvokePropertyPutRef,
                         {Value::FromObject(ThreePeople())})
                  .IsEmpty());
  // One call in two forms: member, flags and arguments for the dispatched object, and call for the
  // direct one. The result of call is a Value so that both sides can be compared by kind and
  // payload.
  struct Step {
    Text member;
    std::uint16_t flags;
    std::vector<Value> arguments;
    std::vector<ByName> named;
    std::function<Value(clsVornet&)> call;
  };
  // Wraps a call that returns nothing so that it yields an Empty value, the kind expected from
  // dispatch for such a member. The inner function copies f because it is kept in the table after
  // this one has returned.
  const auto none = [](auto f) {
    return [f](clsVornet& o) {
      f(o);
      return Value();
    };
  };
  // The steps build on each other, so their order matters. The attribute must be pending before
  // TagStart, whose start tag carries it, and CData is switched on before the row and field steps.
  // Clear comes last, since after it there is no content left to compare. The output folder and
  // file name are only stored and read back; saving has its own test.
  const Step kSteps[] = {
      {u"OutputDirectory",
       kInvokePropertyPut,
       {Value::FromText(u"C:\\out")},
       {},
       none([](clsVornet& o) { o.OutputDirectory(u"C:\\out"); })},
      {u"OutputFile",
       kInvokePropertyPut,
       {},
       {{u"NewValue", Value::FromText(u"doc.xml")}},
       none([](clsVornet& o) { o.OutputFile(u"doc.xml"); })},
      {u"OutputFile", kRead, {}, {}, [](clsVornet& o) { return Value::FromText(o.OutputFile()); }},
      {u"OutputDirectory",
       kRead,
       {},
       {},
       [](clsVornet& o) { return Value::FromText(o.OutputDirectory()); }},
      {u"AddAttribute",
       kInvokeMethod,
       {Value::FromText(u"kind"), Value::FromText(u"people")},
       {},
       none([](clsVornet& o) { o.AddAttribute(u"kind", u"people"); })},
      {u"TagStart", kInvokeMethod, {Value::FromText(u"Doc")}, {}, none([](clsVornet& o) {
         o.TagStart(u"Doc");
       })},
      {u"ClearAttributes", kInvokeMethod, {}, {}, none([](clsVornet& o) { o.ClearAttributes(); })},
      {u"CData", kInvokePropertyPut, {Value::FromBoolean(true)}, {}, none([](clsVornet& o) {
         o.CData(True);
       })},
      {u"CData",
       kRead,
       {},
       {},
       [](clsVornet& o) { return Value::FromAutomationBoolean(o.CData()); }},
      {u"AddRow",
       kInvokeMethod,
       {Value::FromText(u"Person")},
       {},
       [](clsVornet& o) { return Value::FromAutomationBoolean(o.AddRow(u"Person")); }},
      {u"AddRow",
       kInvokeMethod,
       {},
       {},
       [](clsVornet& o) { return Value::FromAutomationBoolean(o.AddRow()); }},
      {u"AddField",
       kInvokeMethod,
       {Value::FromText(u"name")},
       {},
       [](clsVornet& o) { return Value::FromAutomationBoolean(o.AddField(u"name")); }},
      {u"AddField",
       kInvokeMethod,
       {Value::FromText(u"id")},
       {{u"AllValues", Value::FromBoolean(true)}},
       [](clsVornet& o) { return Value::FromAutomationBoolean(o.AddField(u"id", True)); }},
      {u"AddDisconnectedField",
       kInvokeMethod,
       {Value::FromText(u"note"), Value::FromInteger(7)},
       {},
       [](clsVornet& o) {
         return Value::FromAutomationBoolean(
             o.AddDisconnectedField(u"note", Value::FromInteger(7)));
       }},
      {u"AddRecordset",
       kInvokeMethod,
       {Value::FromText(u"People"), Value::FromText(u"P"), Value::FromBoolean(true)},
       {},
       [](clsVornet& o) {
         return Value::FromAutomationBoolean(o.AddRecordset(u"People", u"P", True));
       }},
      {u"TagEnd", kInvokeMethod, {}, {}, none([](clsVornet& o) { o.TagEnd(); })},
      {u"XML", kRead, {}, {}, [](clsVornet& o) { return Value::FromText(o.XML()); }},
      {u"Clear", kInvokeMethod, {}, {}, none([](clsVornet& o) { o.Clear(); })},
  };
  // Both builders go through the steps in parallel and keep their state from one to the next.
  // Comparing the documents after each step, not just at the end, makes the first failure point to
  // the member that caused it.
  for (const Step& step : kSteps) {
    SCOPED_TRACE(ToUtf8(step.member));
    const Value expected = step.call(direct);
    const Value actual =
        CallByName(dispatched, step.member, step.flags, step.arguments, step.named);
    ExpectSameResult(actual, expected);
    EXPECT_EQ(dispatched.XML(), direct.XML());
  }
}

// First saves without a file name, to see the builder's error come through, then with one, to
// compare the bytes on disk with the document in memory.
TEST(Invoke, PersistXmlWritesTheFileAndPassesTheBuilderErrors) {
  clsVornet object;
  // The builder's own error reaches the caller as it was raised.
  try {
    CallByName(object, u"PersistXML", kInvokeMethod);
    ADD_FAILURE() << "no error";
  } catch (const DispatchError&) {
    // The two handlers keep the layers apart: DispatchError is for a call that dispatch refuses,
    // and a failure inside the builder must keep its own type, number and description.
    ADD_FAILURE() << "a builder error became a dispatch error";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Number(), ERR_NOFILENAME);
    EXPECT_EQ(error.Description(), XmlErrorDescription(ERR_NOFILENAME));
  }
  // The leading :: is needed, because plain testing would name this file's own enclosing
  // namespace. The folder that GoogleTest returns ends in a separator, so the name can be appended
  // directly.
  const std::string path = ::testing::TempDir() + "dispatch_persist.xml";
  // The full path goes into OutputFile and OutputDirectory stays unset, so the file name alone
  // decides where the document is written.
  CallByName(object, u"OutputFile", kInvokePropertyPut, {Value::FromText(FromUtf8(path))});
  // The element is left open on purpose. XML() alone shows an open element without its end tag, so
  // the end tag expected at the end of this test comes from PersistXML.
  CallByName(object, u"TagStart", kInvokeMethod, {Value::FromText(u"a")});
  const Value written = CallByName(object, u"PersistXML", kInvokeMethod);
  EXPECT_EQ(written.automation_boolean(), True);
  // Binary mode keeps the line ends as they were written, since the comparison includes each CR
  // LF.
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string bytes;
  // c is an int so that EOF stays distinct from a byte of value 0xFF.
  for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
  std::fclose(file);
  EXPECT_EQ(bytes, ToUtf8(object.XML()));
  EXPECT_EQ(ToUtf8(object.XML()), "<?xml version=\"1.0\"?>\r\n<a>\r\n</a>\r\n");
}

// The example of the interface notes: only RowTag, by name. StartTag arrives
// as "" (no start element) and IncrementRowTag as False (no numbers).
TEST(Invoke, LeftOutOptionalArgumentsArriveEmpty) {
  struct Case {
    const char* label;
    Text member;
    std::vector<Value> arguments;
    std::vector<ByName> named;
    std::function<Boolean(clsVornet&)> direct;
  };
  // Each direct call spells out the values that the left-out arguments should turn into. For
  // example, RowTag alone by name has identifier 1, so parameters 0 and 2 are filled in as "" and
  // False.
  const Case kCases[] = {
      {"only RowTag, by name",
       u"AddRecordset",
       {},
       {{u"RowTag", Value::FromText(u"row")}},
       [](clsVornet& o) { return o.AddRecordset(u"", u"row", False); }},
      {"skipped by a missing marker",
       u"AddRecordset",
       {MissingArgument(), Value::FromText(u"row")},
       {},
       [](clsVornet& o) { return o.AddRecordset(u"", u"row", False); }},
      {"only IncrementRowTag, by name",
       u"AddRecordset",
       {},
       {{u"IncrementRowTag", Value::FromBoolean(true)}},
       [](clsVornet& o) { return o.AddRecordset(u"", u"", True); }},
      {"nothing", u"AddRecordset", {}, {}, [](clsVornet& o) { return o.AddRecordset(); }},
      {"RowName left out", u"AddRow", {}, {}, [](clsVornet& o) { return o.AddRow(u""); }},
      // AllValues left out is its default False: the current record only.
      {"AllValues left out",
       u"AddField",
       {Value::FromText(u"id")},
       {},
       [](clsVornet& o) { return o.AddField(u"id", False); }},
      {"AllValues by name",
       u"AddField",
       {},
       {{u"AllValues", Value::FromBoolean(true)}, {u"FieldName", Value::FromText(u"id")}},
       [](clsVornet& o) { return o.AddField(u"id", True); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Fresh builders and recordsets for each case, so that neither the document nor the record
    // position carries over from the case before.
    clsVornet direct;
    clsVornet dispatched;
    direct.CurrentRecordset(ThreePeople());
    dispatched.CurrentRecordset(ThreePeople());
    const Boolean expected = c.direct(direct);
    const Value actual = CallByName(dispatched, c.member, kInvokeMethod, c.arguments, c.named);
    EXPECT_EQ(actual.automation_boolean(), expected);
    EXPECT_EQ(dispatched.XML(), direct.XML());
  }
}

// A Boolean argument keeps its 16 bits; anything else converts as automation
// converts arguments.
TEST(Invoke, ConvertsBooleanArguments) {
  struct Case {
    const char* label;
    Value argument;
    Boolean stored;
  };
  // Only a value that is already a Boolean keeps its bits: Boolean 5 is stored as 5, but integer 5
  // as True. Text may be a Boolean word, in any case and with spaces around it, or a number, where
  // "0.0" is False and "2.5E3" is True. An object is replaced by its default value, which is then
  // converted.
  const Case kCases[] = {
      {"Boolean 5 stays 5", Value::FromAutomationBoolean(5), 5},
      {"Boolean True", Value::FromBoolean(true), True},
      {"integer 5", Value::FromInteger(5), True},
      {"integer 0", Value::FromInteger(0), False},
      {"double 0.25", Value::FromDouble(0.25), True},
      {"empty", Value(), False},
      {"text True", Value::FromText(u"True"), True},
      {"text false", Value::FromText(u" false "), False},
      {"text -1", Value::FromText(u"-1"), True},
      {"text 0.0", Value::FromText(u"0.0"), False},
      {"text 2.5E3", Value::FromText(u"2.5E3"), True},
      {"object with a default value",
       Value::FromObject(std::make_shared<PlainObject>(Value::FromText(u"True"))), True},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    clsVornet object;
    CallByName(object, u"CData", kInvokePropertyPut, {c.argument});
    EXPECT_EQ(object.CData(), c.stored);
    // Reading back must not normalize either, so 5 has to come out as 5 and not as True.
    EXPECT_EQ(CallByName(object, u"CData", kInvokePropertyGet).automation_boolean(), c.stored);
  }
}

TEST(Invoke, ConvertsTextArguments) {
  struct Case {
    const char* label;
    Value argument;
    Text stored;
  };
  // The texts are the classic forms, so a Boolean becomes "True" and not the "true" of XML Schema.
  // Empty becomes "", whereas Null is refused with a type mismatch, as the failure cases show.
  const Case kCases[] = {
      {"text", Value::FromText(u"out.xml"), u"out.xml"},
      {"empty", Value(), u""},
      {"integer", Value::FromInteger(12), u"12"},
      {"double", Value::FromDouble(1.5), u"1.5"},
      {"Boolean", Value::FromBoolean(true), u"True"},
      {"object with a default value",
       Value::FromObject(std::make_shared<PlainObject>(Value::FromInteger(3))), u"3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    clsVornet object;
    CallByName(object, u"OutputFile", kInvokePropertyPut, {c.argument});
    EXPECT_EQ(object.OutputFile(), c.stored);
  }
}

TEST(Invoke, FailsWithTheAutomationErrors) {
  const DispId kAddRecordset = 0x60030007;
  const DispId kTagStart = 0x60030009;
  struct Case {
    const char* label;
    DispId member;
    std::uint16_t flags;
    std::vector<Value> arguments;
    std::vector<NamedArgument> named;
    std::int32_t number;
    // The index of the offending argument, set for a type mismatch or an unknown named parameter.
    // It is empty when the failure concerns the member or the number of arguments as a whole.
    std::optional<std::uint32_t> argument;
  };
  // Named arguments take the first indexes, then the positional ones follow from last to first. In
  // (s, r, maybe) the last has index 0; with one named argument, the single positional Null has
  // index 1. An Empty value counts as an argument, so a property get refuses it, while a missing
  // marker counts as left out, so a required parameter then fails the count.
  const Case kCases[] = {
      {"no such identifier", 0x60030010, kInvokeMethod, {}, {}, kMemberNotFound, {}},
      {"no default member", 0, kRead, {}, {}, kMemberNotFound, {}},
      {"XML cannot be written",
       0x68030001,
       kInvokePropertyPut,
       {Value::FromText(u"x")},
       {},
       kMemberNotFound,
       {}},
      {"CurrentRecordset takes no let",
       0x68030005,
       kInvokePropertyPut,
       {Value::FromObject(ThreePeople())},
       {},
       kMemberNotFound,
       {}},
      {"a method is no property write",
       kTagStart,
       kInvokePropertyPut,
       {Value::FromText(u"a")},
       {},
       kMemberNotFound,
       {}},
      {"too many", 0x60030008, kInvokeMethod, {Value::FromText(u"x")}, {}, kBadParameterCount, {}},
      {"a get takes no argument",
       0x68030001,
       kInvokePropertyGet,
       {Value()},
       {},
       kBadParameterCount,
       {}},
      {"required left out", kTagStart, kInvokeMethod, {}, {}, kBadParameterCount, {}},
      {"required marked missing",
       kTagStart,
       kInvokeMethod,
       {MissingArgument()},
       {},
       kBadParameterCount,
       {}},
      {"given twice",
       kAddRecordset,
       kInvokeMethod,
       {Value::FromText(u"s")},
       {{0, Value::FromText(u"s")}},
       kBadParameterCount,
       {}},
      {"no such named parameter",
       kAddRecordset,
       kInvokeMethod,
       {},
       {{1, Value::FromText(u"r")}, {3, Value::FromText(u"x")}},
       kParameterNotFound,
       1},
      {"negative named parameter",
       kAddRecordset,
       kInvokeMethod,
       {},
       {{kDispIdPropertyPut, Value()}},
       kParameterNotFound,
       0},
      {"Null for text", kTagStart, kInvokeMethod, {Value::Null()}, {}, kTypeMismatch, 0},
      {"object without default for text",
       kTagStart,
       kInvokeMethod,
       {Value::FromObject(std::make_shared<PlainObject>())},
       {},
       kTypeMismatch,
       0},
      // Positional arguments count from the last, after the named ones.
      {"text that is no Boolean",
       kAddRecordset,
       kInvokeMethod,
       {Value::FromText(u"s"), Value::FromText(u"r"), Value::FromText(u"maybe")},
       {},
       kTypeMismatch,
       0},
      {"named text that is no Boolean",
       kAddRecordset,
       kInvokeMethod,
       {Value::FromText(u"s")},
       {{2, Value::FromText(u"")}},
       kTypeMismatch,
       0},
      {"positional after a named one",
       kAddRecordset,
       kInvokeMethod,
       {Value::Null()},
       {{2, Value::FromBoolean(true)}},
       kTypeMismatch,
       1},
      {"error value for Boolean",
       0x68030002,
       kInvokePropertyPut,
       {Value::FromError(5)},
       {},
       kTypeMismatch,
       0},
      {"bytes for Boolean",
       0x68030002,
       kInvokePropertyPut,
       {Value::FromBytes({1})},
       {},
       kTypeMismatch,
       0},
      {"text for an object",
       0x68030005,
       kInvokePropertyPutRef,
       {Value::FromText(u"rs")},
       {},
       kTypeMismatch,
       0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    clsVornet object;
    const DispatchError error =
        DispatchErrorOf([&] { Invoke(object, c.member, c.flags, c.arguments, c.named); });
    EXPECT_EQ(error.Number(), c.number);
    EXPECT_EQ(error.argument(), c.argument);
    EXPECT_FALSE(error.Description().empty());
    // A refused call reaches nothing.
    EXPECT_EQ(object.XML(), clsVornet::DeclarationLine());
  }
}

// Descriptions name the member with its kind and the parameter at fault. If no member matches, the
// identifier appears in hexadecimal instead: 0x68030001 can be read, but has no form for a write.
TEST(Invoke, DescribesTheFailure) {
  clsVornet object;
  EXPECT_EQ(DispatchErrorOf([&] { Invoke(object, 0x60030009, kInvokeMethod, {}); }).Description(),
            u"Invalid number of parameters: TagStart (method) needs TagName");
  EXPECT_EQ(
      DispatchErrorOf([&] { Invoke(object, 0x68030001, kInvokePropertyPut, {}); }).Description(),
      u"Member not found: 0x68030001 has no member of the kind asked for");
  // A named variable, because the call below passes a pointer to it and a count of 1.
  const Value null = Value::Null();
  EXPECT_EQ(DispatchErrorOf([&] {
              Invoke(object, 0x60030009, kInvokeMethod, {&null, 1});
            }).Description(),
            u"Type mismatch: TagName of TagStart (method)");
}

// The value of a property write may come by position, as the property-put
// name, or by its dispatch name NewValue; the object goes to CurrentRecordset
// and what the builder raises for it passes through.
TEST(Invoke, PropertyWrites) {
  clsVornet object;
  const Value file = Value::FromText(u"a.xml");
  // kDispIdPropertyPut is an identifier without a name to look up, so this form needs Invoke
  // itself. The next write uses different text, so that its effect can be told from this one.
  Invoke(object, 0x68030003, kInvokePropertyPut, {}, {{{kDispIdPropertyPut, file}}});
  EXPECT_EQ(object.OutputFile(), u"a.xml");
  Invoke(object, 0x68030003, kInvokePropertyPut, {}, {{{0, Value::FromText(u"b.xml")}}});
  EXPECT_EQ(object.OutputFile(), u"b.xml");
  // Read and method flags together, as scripts pass them, reach the get.
  EXPECT_EQ(Invoke(object, 0x68030003, kRead, {}).text(), u"b.xml");

  // An object is the right kind of argument, so dispatch lets it through and the builder rejects
  // it for not being a recordset. Text in its place is already refused by dispatch as a type
  // mismatch.
  const Value not_a_recordset = Value::FromObject(std::make_shared<PlainObject>());
  try {
    Invoke(object, 0x68030005, kInvokePropertyPutRef, {&not_a_recordset, 1});
    ADD_FAILURE() << "no error";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Number(), ERR_INVALID_OBJ);
  }
}

// By-reference arguments are read and never written back.
TEST(Invoke, LeavesByReferenceArgumentsUnchanged) {
  clsVornet object;
  // Bound before the calls because AddField and AddRecordset read from it.
  object.CurrentRecordset(ThreePeople());
  std::vector<Value> tag = {Value::FromText(u"  Row  ")};
  std::vector<Value> field = {Value::FromText(u" name "), Value::FromAutomationBoolean(5)};
  std::vector<Value> disconnected = {Value::FromText(u"n"), Value::FromInteger(42)};
  std::vector<Value> attribute = {Value::FromText(u"a b"), Value::FromText(u"v")};
  std::vector<Value> recordset = {Value::FromText(u" S "), Value::FromText(u"R"),
                                  Value::FromAutomationBoolean(7)};
  CallByName(object, u"TagStart", kInvokeMethod, tag);
  CallByName(object, u"AddField", kInvokeMethod, field);
  CallByName(object, u"AddDisconnectedField", kInvokeMethod, disconnected);
  CallByName(object, u"AddAttribute", kInvokeMethod, attribute);
  CallByName(object, u"AddRecordset", kInvokeMethod, recordset);
  EXPECT_EQ(tag[0].text(), u"  Row  ");
  EXPECT_EQ(field[0].text(), u" name ");
  EXPECT_EQ(field[1].automation_boolean(), 5);
  EXPECT_EQ(disconnected[0].text(), u"n");
  EXPECT_EQ(disconnected[1].integer(), 42);
  EXPECT_EQ(attribute[0].text(), u"a b");
  EXPECT_EQ(attribute[1].text(), u"v");
  EXPECT_EQ(recordset[0].text(), u" S ");
  EXPECT_EQ(recordset[2].automation_boolean(), 7);
}

}  // namespace
}  // namespace vornet::component::testing
