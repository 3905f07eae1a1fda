// The exact calls that each operation makes on the recordset, in order: the
// recordset protocol is part of the builder's contract, since a source may
// count on it (a forward-only cursor, a value that can be read once).
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "common/recording_recordset.h"
#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

XmlError SourceError() { return XmlError(-2147467259, u"Unspecified error"); }

// Two records of an integer id and a text name, seen through a recording
// wrapper over a fault-injecting one: a test fails calls through faults and
// reads every call, failed or not, in calls.
struct Recordset {
  Recordset()
      : memory(MakeRecordset({{u"id", adInteger}, {u"name", adVarWChar}},
                             {{Value::FromInteger(1), Value::FromText(u"Ann")},
                              {Value::FromInteger(2), Value::FromText(u"Bo")}})),
        faults(WithFaults(memory)),
        calls(std::make_shared<RecordingRecordset>(faults)) {}

  std::shared_ptr<MemoryRecordset> memory;
  std::shared_ptr<FaultInjectingRecordset> faults;
  std::shared_ptr<RecordingRecordset> calls;
};

CallLog Join(std::initializer_list<CallLog> parts) {
  CallLog all;
  for (const CallLog& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string At(const char* read, int index) {
  std::string entry = read;
  entry += ' ';
  entry += std::to_string(index);
  return entry;
}

// A writable field written by name: looked up, tested by value and then
// type, formed from type, value and name.
CallLog WrittenField(const std::string& name, int index) {
  std::string item = "Item(";
  item += name;
  item += ')';
  return {"State",
          item,
          At("Value", index),
          At("Type", index),
          At("Type", index),
          At("Value", index),
          At("Name", index)};
}

// AddRow on the current record of the two-field recordset.
CallLog Row() {
  return Join({{"State", "EOF", "BOF", "Count", "Name 0"},
               WrittenField("id", 0),
               {"Name 1"},
               WrittenField("name", 1)});
}

TEST(CallSequence, CurrentRecordset) {
  struct Case {
    const char* label;
    std::int32_t state;          // the recordset's State before binding
    std::int32_t opened_state;   // what Open leaves
    bool open_fails;             // Open raises the recordset's error
    std::int64_t failing_state;  // this State read fails (0: none)
    CallLog expected;
    bool not_open;  // ERR_NOT_OPEN is raised
  };
  const Case cases[] = {
      {"open: State is read again", adStateOpen, adStateOpen, false, 0, {"State", "State"}, false},
      {"closed: opened", adStateClosed, adStateOpen, false, 0, {"State", "Open", "State"}, false},
      {"extra bits: Open is tried",
       adStateOpen | 4,
       adStateOpen | 4,
       false,
       0,
       {"State", "Open", "State"},
       true},
      {"failed first read is absorbed",
       adStateOpen,
       adStateOpen,
       false,
       1,
       {"State", "Open", "State"},
       false},
      {"failed Open is absorbed",
       adStateClosed,
       adStateOpen,
       true,
       0,
       {"State", "Open", "State"},
       true},
      {"failed second read counts as not open",
       adStateOpen,
       adStateOpen,
       false,
       2,
       {"State", "State"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recordset recordset;
    recordset.memory->SetState(c.state);
    recordset.memory->SetOpenedState(c.opened_state);
    if (c.open_fails) recordset.faults->FailOn(Op::kOpen, 1, SourceError());
    if (c.failing_state != 0) recordset.faults->FailOn(Op::kState, c.failing_state, SourceError());
    clsVornet builder;
    if (c.not_open) {
      EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(recordset.calls); }),
                MakeXmlError(ERR_NOT_OPEN));
    } else {
      builder.CurrentRecordset(recordset.calls);
    }
    EXPECT_EQ(recordset.calls->log(), c.expected);
  }
}

// Both a failing first State read and a failing Open are absorbed: only the
// State read after the attempt decides.
TEST(CallSequence, CurrentRecordsetAbsorbsAFailedReadAndAFailedOpenTogether) {
  Recordset recordset;
  recordset.faults->FailOn(Op::kState, 1, SourceError());
  recordset.faults->FailOn(Op::kOpen, 1, SourceError());
  clsVornet builder;
  builder.CurrentRecordset(recordset.calls);
  EXPECT_EQ(recordset.calls->log(), (CallLog{"State", "Open", "State"}));
}

// RecordsetReady, seen through the single-record AddField that follows it:
// any non-zero State is ready; a closed recordset is opened and Open alone
// decides; a failing State read passes to the caller.
TEST(CallSequence, RecordsetReady) {
  struct Case {
    const char* label;
    std::int32_t state;
    bool open_fails;
    bool state_fails;
    CallLog expected;
    std::optional<XmlError> error;
  };
  const CallLog field = WrittenField("id", 0);
  const Case cases[] = {
      {"open", adStateOpen, false, false, field, std::nullopt},
      {"further bits without the open bit", 2, false, false, field, std::nullopt},
      {"closed: opened, State not read again", adStateClosed, false, false,
       Join({{"State", "Open"}, CallLog(field.begin() + 1, field.end())}), std::nullopt},
      {"closed and Open fails",
       adStateClosed,
       true,
       false,
       {"State", "Open"},
       MakeXmlError(ERR_NOT_OPEN)},
      {"State read fails", adStateOpen, false, true, {"State"}, SourceError()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Recordset recordset;
    clsVornet builder;
    builder.CurrentRecordset(recordset.calls);
    recordset.calls->ClearLog();
    recordset.memory->SetState(c.state);
    if (c.open_fails) recordset.memory->SetOpenError(SourceError());
    if (c.state_fails) {
      recordset.faults->FailOn(Op::kState, recordset.faults->Calls(Op::kState) + 1, SourceError());
    }
    if (c.error.has_value()) {
      EXPECT_EQ(ErrorOf([&] { builder.AddField(u"id"); }), *c.error);
    } else {
      EXPECT_EQ(builder.AddField(u"id"), True);
    }
    EXPECT_EQ(recordset.calls->log(), c.expected);
  }
}

TEST(CallSequence, AddFieldOfTheCurrentRecord) {
  Recordset recordset;
  clsVornet builder;
  builder.CurrentRecordset(recordset.calls);
  recordset.calls->ClearLog();
  builder.AddField(u"name");
  EXPECT_EQ(recordset.calls->log(), WrittenField("name", 1));
}

// A field of type adEmpty has empty content: its value is read once, for the
// object test, and not again when its element is formed.
TEST(CallSequence, FieldOfTypeEmptyIsNotReadForItsContent) {
  auto empty = std::make_shared<RecordingRecordset>(
      MakeRecordset({{u"e", adEmpty}}, {{Value::FromText(u"ignored")}}));
  clsVornet builder;
  builder.CurrentRecordset(empty);
  empty->ClearLog();
  builder.AddField(u"e");
  EXPECT_EQ(empty->log(), (CallLog{"State", "Item(e)", "Value 0", "Type 0", "Type 0", "Name 0"}));
  EXPECT_EQ(Body(builder), u"<e></e>\r\n");
}

TEST(CallSequence, AddFieldOfEveryRecord) {
  Recordset recordset;
  clsVornet builder;
  builder.CurrentRecordset(recordset.calls);
  recordset.calls->ClearLog();
  builder.AddField(u"name", True);
  EXPECT_EQ(recordset.calls->log(), Join({{"State", "MoveFirst", "EOF"},
                                          WrittenField("name", 1),
                                          {"MoveNext", "EOF"},
                                          WrittenField("name", 1),
                                          {"MoveNext", "EOF"}}));
}

TEST(CallSequence, AddRow) {
  Recordset recordset;
  clsVornet builder;
  builder.CurrentRecordset(recordset.calls);
  recordset.calls->ClearLog();
  builder.AddRow(u"R");
  EXPECT_EQ(recordset.calls->log(), Row());
}

TEST(CallSequence, AddRecordset) {
  Recordset recordset;
  clsVornet builder;
  builder.CurrentRecordset(recordset.calls);
  recordset.calls->ClearLog();
  builder.AddRecordset(u"S", u"R");
  // EOF is read once to decide whether anything is written, then before
  // every row.
  EXPECT_EQ(recordset.calls->log(), Join({{"State", "MoveFirst", "EOF", "EOF"},
                                          Row(),
                                          {"MoveNext", "EOF"},
                                          Row(),
                                          {"MoveNext", "EOF"}}));
}

// The builder holds one counted reference and gives it up when it is bound
// to another recordset or destroyed, without calling the recordset.
TEST(CallSequence, RebindingAndDestructionOnlyRelease) {
  Recordset first, second;
  const std::weak_ptr<RecordingRecordset> first_held = first.calls;
  const std::shared_ptr<RecordingRecordset> second_calls = second.calls;
  {
    clsVornet builder;
    builder.CurrentRecordset(first.calls);
    first.calls.reset();
    EXPECT_FALSE(first_held.expired());
    builder.CurrentRecordset(second.calls);
    second.calls.reset();
    EXPECT_TRUE(first_held.expired());
    EXPECT_EQ(second_calls.use_count(), 2);
    second_calls->ClearLog();
  }
  EXPECT_EQ(second_calls->log(), CallLog{});
  EXPECT_EQ(second_calls.use_count(), 1);
}

}  // namespace
}  // namespace vornet::testing
