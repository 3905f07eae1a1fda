/*
 * Wraps a recordset and makes chosen calls fail, so that a caller's handling of errors can be
 * exercised at an exact point. FailOn records an operation, a call number and an error; each
 * forwarding method first passes through Enter, which counts the call and throws when a recorded
 * failure matches. Otherwise the call goes on to RecordsetWrapper.
 */
#include "vornet/recordset/fault_injecting_recordset.h"

#include <utility>

namespace vornet {

std::string_view FaultInjectingRecordset::NameOf(Operation operation) {
  switch (operation) {
    case Operation::kState:
      return "State";
    case Operation::kOpen:
      return "Open";
    case Operation::kEof:
      return "EOF";
    case Operation::kBof:
      return "BOF";
    case Operation::kMoveFirst:
      return "MoveFirst";
    case Operation::kMoveNext:
      return "MoveNext";
    case Operation::kFieldCount:
      return "Count";
    case Operation::kFieldIndex:
      return "Item";
    case Operation::kFieldName:
      return "Name";
    case Operation::kFieldType:
      return "Type";
    case Operation::kFieldValue:
      return "Value";
  }
  // Reached only by a value outside the enumerators; with no default case, compilers can warn when
  // a new one lacks a name.
  return "?";
}

// call_number is compared with the running count, not counted from here: when three MoveNext calls
// are already counted, 4 hits the next one and 3 no longer fires.
void FaultInjectingRecordset::FailOn(Operation operation, std::int64_t call_number,
                                     XmlError error) {
  failures_.push_back({operation, call_number, std::move(error)});
}

// Includes the calls that failed.
std::int64_t FaultInjectingRecordset::Calls(Operation operation) const {
  return calls_[static_cast<std::size_t>(operation)];
}

void FaultInjectingRecordset::Enter(Operation operation) {
  // Counting comes before the search, so a failed call uses up its number and a retry gets the
  // next one.
  const std::int64_t call = ++calls_[static_cast<std::size_t>(operation)];
  for (const Failure& failure : failures_) {
    // Throws a copy, so the recorded error stays intact. If two failures name the same call, the
    // one added first wins.
    if (failure.operation == operation && failure.call_number == call) throw failure.error;
  }
}

std::int32_t FaultInjectingRecordset::State() {
  Enter(Operation::kState);
  return RecordsetWrapper::State();
}

void FaultInjectingRecordset::Open() {
  Enter(Operation::kOpen);
  RecordsetWrapper::Open();
}

bool FaultInjectingRecordset::Eof() {
  Enter(Operation::kEof);
  return RecordsetWrapper::Eof();
}

bool FaultInjectingRecordset::Bof() {
  Enter(Operation::kBof);
  return RecordsetWrapper::Bof();
}

void FaultInjectingRecordset::MoveFirst() {
  // A failure here leaves the wrapped recordset unmoved, since the throw comes before the
  // forwarding; the same holds for MoveNext.
  Enter(Operation::kMoveFirst);
  RecordsetWrapper::MoveFirst();
}

void FaultInjectingRecordset::MoveNext() {
  Enter(Operation::kMoveNext);
  RecordsetWrapper::MoveNext();
}

std::int32_t FaultInjectingRecordset::FieldCount() {
  Enter(Operation::kFieldCount);
  return RecordsetWrapper::FieldCount();
}

std::int32_t FaultInjectingRecordset::FieldIndex(std::u16string_view name) {
  Enter(Operation::kFieldIndex);
  return RecordsetWrapper::FieldIndex(name);
}

Text FaultInjectingRecordset::FieldName(std::int32_t index) {
  Enter(Operation::kFieldName);
  return RecordsetWrapper::FieldName(index);
}

std::int32_t FaultInjectingRecordset::FieldType(std::int32_t index) {
  Enter(Operation::kFieldType);
  return RecordsetWrapper::FieldType(index);
}

Value FaultInjectingRecordset::FieldValue(std::int32_t index) {
  Enter(Operation::kFieldValue);
  return RecordsetWrapper::FieldValue(index);
}

// Shares the kFieldValue count with FieldValue and the two text reads: asking this and then
// AppendFieldText for one field takes two call numbers, so a failure on call 2 hits the text.
bool FaultInjectingRecordset::FieldHoldsObject(std::int32_t index) {
  Enter(Operation::kFieldValue);
  return RecordsetWrapper::FieldHoldsObject(index);
}

void FaultInjectingRecordset::AppendFieldText(std::int32_t index, TextBuffer& out) {
  // An injected failure comes before anything is appended, so out keeps its earlier content.
  Enter(Operation::kFieldValue);
  RecordsetWrapper::AppendFieldText(index, out);
}

XsdContent FaultInjectingRecordset::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                                       TextBuffer& out) {
  Enter(Operation::kFieldValue);
  return RecordsetWrapper::AppendFieldXsdText(index, field_type, out);
}

// Counts as kFieldName, together with FieldName, so a failure set for the name hits whichever way
// the caller reads it.
void FaultInjectingRecordset::AppendFieldName(std::int32_t index, TextBuffer& out) {
  Enter(Operation::kFieldName);
  RecordsetWrapper::AppendFieldName(index, out);
}

}  // namespace vornet
