// FaultInjectingRecordset fails chosen calls of the source it wraps: the n-th
// call of an operation raises a given error instead of reaching the source,
// so that any source (in memory, SQLite, a server) can be failed at any
// point of an export. Calls are counted per operation from 1 over the
// wrapper's life, failed calls included. Every read of a value (FieldValue,
// FieldHoldsObject, AppendFieldText, AppendFieldXsdText) counts as one
// operation, as do the two reads of a name.
#ifndef VORNET_RECORDSET_FAULT_INJECTING_RECORDSET_H_
#define VORNET_RECORDSET_FAULT_INJECTING_RECORDSET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vornet/recordset/recordset_wrapper.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API FaultInjectingRecordset : public RecordsetWrapper {
 public:
  enum class Operation : std::uint8_t {
    kState,
    kOpen,
    kEof,
    kBof,
    kMoveFirst,
    kMoveNext,
    kFieldCount,
    kFieldIndex,
    kFieldName,
    kFieldType,
    kFieldValue,
  };
  static constexpr std::size_t kOperationCount = 11;
  static constexpr std::array<Operation, kOperationCount> kOperations = {
      Operation::kState,     Operation::kOpen,      Operation::kEof,        Operation::kBof,
      Operation::kMoveFirst, Operation::kMoveNext,  Operation::kFieldCount, Operation::kFieldIndex,
      Operation::kFieldName, Operation::kFieldType, Operation::kFieldValue};

  using RecordsetWrapper::RecordsetWrapper;

  // The operation's name as the recordset interface calls it ("State",
  // "EOF", "Count", "Item", "Name", "Type", "Value", ...).
  static std::string_view NameOf(Operation operation);

  // The call_number-th call of the operation raises error; it does not reach
  // the wrapped source.
  void FailOn(Operation operation, std::int64_t call_number, XmlError error);

  // How many times the operation has been called, failed calls included.
  std::int64_t Calls(Operation operation) const;

  std::int32_t State() override;
  void Open() override;
  bool Eof() override;
  bool Bof() override;
  void MoveFirst() override;
  void MoveNext() override;
  std::int32_t FieldCount() override;
  std::int32_t FieldIndex(std::u16string_view name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  Value FieldValue(std::int32_t index) override;
  bool FieldHoldsObject(std::int32_t index) override;
  void AppendFieldText(std::int32_t index, TextBuffer& out) override;
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override;
  void AppendFieldName(std::int32_t index, TextBuffer& out) override;

 private:
  struct Failure {
    Operation operation;
    std::int64_t call_number;
    XmlError error;
  };

  // Counts the call and raises the failure that is due for it, if any.
  void Enter(Operation operation);

  std::array<std::int64_t, kOperationCount> calls_{};
  std::vector<Failure> failures_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_FAULT_INJECTING_RECORDSET_H_
