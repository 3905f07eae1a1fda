// MemoryRecordset is a recordset held in memory and filled by hand: fields
// appended by name and type, then rows of values, each handed over as the
// Value it is. Its lookup by name finds the first field whose name matches
// without regard to ASCII case.
//
// For tests it can be steered: it can start closed, have Open fail or leave
// a state with extra bits (any state but 0 counts as open for its reads),
// stand before its first record, and refuse MoveFirst as a forward-only
// cursor does (kOperationNotAllowed). FaultInjectingRecordset fails the n-th
// call of any operation of it, as of any other source.
#ifndef VORNET_RECORDSET_MEMORY_RECORDSET_H_
#define VORNET_RECORDSET_MEMORY_RECORDSET_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API MemoryRecordset : public DecodingCursorSource<MemoryRecordset> {
 public:
  // An open recordset without fields or rows, standing at its first record.
  MemoryRecordset();

  // Appends a field; only before the first row is added, so that every row
  // holds one value per field (raises std::logic_error after a row).
  void AppendField(Text name, std::int32_t type);

  // Appends a record; values holds one value per field, in field order.
  void AddRow(std::vector<Value> values);

  std::size_t RowCount() const { return row_count_; }

  // The state that State reports now.
  void SetState(std::int32_t state);

  // What Open does: raise this error, or (when none) set the state to
  // opened_state, 1 unless changed.
  void SetOpenError(std::optional<XmlError> error) { open_error_ = std::move(error); }
  void SetOpenedState(std::int32_t opened_state) { opened_state_ = opened_state; }

  // A forward-only recordset refuses every MoveFirst with
  // kOperationNotAllowed, at its first record too.
  void SetForwardOnly(bool forward_only);

  // The cursor: -1 stands before the first record, RowCount() past the last.
  void SetPosition(std::int64_t position);
  std::int64_t Position() const { return position_; }

  std::int32_t State() override;
  void Open() override;

 private:
  friend class DecodingCursorSource<MemoryRecordset>;

  Row Start() override;
  Row Next() override;
  std::optional<Row> Rewind() override;
  // The Value as it is stored.
  template <typename Visitor>
  void DecodeWith(std::int32_t index, Visitor& visitor) {
    visitor.Stored(CurrentValue(index));
  }
  bool HoldsObject(std::int32_t index) override;

  // Where position_ stands.
  Row RowAtPosition() const {
    if (row_count_ == 0) return Row::kNone;
    if (position_ < 0) return Row::kBeforeFirst;
    if (position_ >= static_cast<std::int64_t>(row_count_)) return Row::kPastLast;
    return Row::kOn;
  }
  const Value& CurrentValue(std::int32_t index) const {
    return values_[static_cast<std::size_t>(position_) * field_count_ +
                   static_cast<std::size_t>(index)];
  }

  std::vector<Text> names_;
  std::vector<std::int32_t> types_;
  std::size_t field_count_ = 0;  // names_.size(), kept for the reads of every value
  std::vector<Value> values_;    // row after row, one value per field
  // Kept rather than divided out of values_ on every cursor test.
  std::size_t row_count_ = 0;
  std::int32_t state_ = adStateOpen;
  std::int32_t opened_state_ = adStateOpen;
  std::optional<XmlError> open_error_;
  bool forward_only_ = false;
  std::int64_t position_ = 0;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_MEMORY_RECORDSET_H_
