// RecordingRecordset logs every call that reaches it and passes it on, so a
// test can compare the exact sequence of calls an operation makes with the
// recordset protocol. Entries use the protocol's own words: "State", "Open",
// "EOF", "BOF", "MoveFirst", "MoveNext", "Count", "Item(name)", and on a
// field at a position "Name 0", "Type 0", "Value 0". Each read of a value is
// "Value n" whichever of its forms the caller used (the value itself, the
// object test, the text in either form), and each read of a name is "Name n". A call is
// logged before it is passed on, so a call that fails further down is in the
// log too.
#ifndef VORNET_TESTS_COMMON_RECORDING_RECORDSET_H_
#define VORNET_TESTS_COMMON_RECORDING_RECORDSET_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vornet/recordset/recordset_wrapper.h"
#include "vornet/runtime/text.h"

namespace vornet::testing {

using CallLog = std::vector<std::string>;

class RecordingRecordset : public RecordsetWrapper {
 public:
  explicit RecordingRecordset(std::shared_ptr<RecordsetSource> target)
      : RecordsetWrapper(std::move(target)) {}

  const CallLog& log() const { return log_; }
  void ClearLog() { log_.clear(); }

  std::int32_t State() override {
    Log("State");
    return RecordsetWrapper::State();
  }
  void Open() override {
    Log("Open");
    RecordsetWrapper::Open();
  }
  bool Eof() override {
    Log("EOF");
    return RecordsetWrapper::Eof();
  }
  bool Bof() override {
    Log("BOF");
    return RecordsetWrapper::Bof();
  }
  void MoveFirst() override {
    Log("MoveFirst");
    RecordsetWrapper::MoveFirst();
  }
  void MoveNext() override {
    Log("MoveNext");
    RecordsetWrapper::MoveNext();
  }
  std::int32_t FieldCount() override {
    Log("Count");
    return RecordsetWrapper::FieldCount();
  }
  std::int32_t FieldIndex(std::u16string_view name) override {
    Log("Item(" + ToUtf8(Text(name)) + ")");
    return RecordsetWrapper::FieldIndex(name);
  }
  Text FieldName(std::int32_t index) override {
    Log("Name", index);
    return RecordsetWrapper::FieldName(index);
  }
  std::int32_t FieldType(std::int32_t index) override {
    Log("Type", index);
    return RecordsetWrapper::FieldType(index);
  }
  Value FieldValue(std::int32_t index) override {
    Log("Value", index);
    return RecordsetWrapper::FieldValue(index);
  }
  bool FieldHoldsObject(std::int32_t index) override {
    Log("Value", index);
    return RecordsetWrapper::FieldHoldsObject(index);
  }
  void AppendFieldText(std::int32_t index, TextBuffer& out) override {
    Log("Value", index);
    RecordsetWrapper::AppendFieldText(index, out);
  }
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override {
    Log("Value", index);
    return RecordsetWrapper::AppendFieldXsdText(index, field_type, out);
  }
  void AppendFieldName(std::int32_t index, TextBuffer& out) override {
    Log("Name", index);
    RecordsetWrapper::AppendFieldName(index, out);
  }

 private:
  void Log(std::string entry) { log_.push_back(std::move(entry)); }
  void Log(const char* read, std::int32_t index) {
    log_.push_back(std::string(read) + " " + std::to_string(index));
  }

  CallLog log_;
};

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_RECORDING_RECORDSET_H_
