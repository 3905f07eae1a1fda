// MemoryRecordset is a recordset held in memory and filled by hand: fields
// appended by name and type, then rows of values. Its lookup by name finds
// the first field whose name matches without regard to ASCII case.
//
// For tests it can be steered: it can start closed, have Open fail or leave
// a state with extra bits, and refuse MoveFirst as a forward-only cursor does
// (kOperationNotAllowed). FaultInjectingRecordset fails the n-th call of any
// operation of it, as of any other source.
#ifndef VORNET_RECORDSET_MEMORY_RECORDSET_H_
#define VORNET_RECORDSET_MEMORY_RECORDSET_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "recordset/recordset_errors.h"
#include "recordset/recordset_source.h"
#include "runtime/xml_error.h"
#include "vornet_export.h"

namespace vornet {

class VORNET_API MemoryRecordset : public RecordsetSource {
 public:
  // An open recordset without fields or rows, standing at its first record.
  MemoryRecordset() = default;

  // Appends a field; only before the first row is added, so that every row
  // holds one value per field (raises std::logic_error after a row).
  void AppendField(Text name, std::int32_t type);

  // Appends a record; values holds one value per field, in field order.
  void AddRow(std::vector<Value> values);

  std::size_t RowCount() const { return row_count_; }

  // The state that State reports now.
  void SetState(std::int32_t state) { state_ = state; }

  // What Open does: raise this error, or (when none) set the state to
  // opened_state, 1 unless changed.
  void SetOpenError(std::optional<XmlError> error) { open_error_ = std::move(error); }
  void SetOpenedState(std::int32_t opened_state) { opened_state_ = opened_state; }

  // A forward-only recordset refuses MoveFirst with kOperationNotAllowed.
  void SetForwardOnly(bool forward_only) { forward_only_ = forward_only; }

  // The cursor: -1 stands before the first record, RowCount() past the last.
  void SetPosition(std::int64_t position) { position_ = position; }
  std::int64_t Position() const { return position_; }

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
  struct Field {
    Text name;
    std::int32_t type;
    // The first field whose name matches this one without regard to case.
    std::int32_t first_match;
  };
  // FieldIndex past its first guess: the exact names from the guess on, then
  // the names without regard to case; raises when none matches.
  std::int32_t FindField(std::u16string_view name);
  bool AtRecord() const {
    return position_ >= 0 && position_ < static_cast<std::int64_t>(row_count_);
  }
  const Field& FieldAt(std::int32_t index) const {
    // A negative index becomes a large unsigned one, so one test covers both ends.
    if (static_cast<std::size_t>(index) >= field_count_) [[unlikely]] {
      RaiseItemNotFound();
    }
    return fields_[static_cast<std::size_t>(index)];
  }
  [[noreturn]] static void RaiseItemNotFound();
  // The value of a field on the current record; raises without one.
  const Value& CurrentValue(std::int32_t index) const {
    FieldAt(index);
    if (!AtRecord()) [[unlikely]]
      RaiseNoCurrentRecord();
    return values_[static_cast<std::size_t>(position_) * field_count_ +
                   static_cast<std::size_t>(index)];
  }
  [[noreturn]] static void RaiseNoCurrentRecord();

  std::vector<Field> fields_;
  std::size_t field_count_ = 0;  // fields_.size(), kept for the per-call bounds test
  std::vector<Value> values_;    // row after row, one value per field
  // Kept rather than divided out of values_ on every cursor test.
  std::size_t row_count_ = 0;
  std::int32_t state_ = adStateOpen;
  std::int32_t opened_state_ = adStateOpen;
  std::optional<XmlError> open_error_;
  bool forward_only_ = false;
  std::int64_t position_ = 0;
  std::size_t lookup_hint_ = 0;  // where FieldIndex looks first
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_MEMORY_RECORDSET_H_
