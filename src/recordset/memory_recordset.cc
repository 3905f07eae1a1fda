#include "vornet/recordset/memory_recordset.h"

#include <stdexcept>
#include <utility>

#include "recordset/cursor_reads.h"

namespace vornet {

template class DecodingCursorSource<MemoryRecordset>;

MemoryRecordset::MemoryRecordset() { SetState(adStateOpen); }

void MemoryRecordset::AppendField(Text name, std::int32_t type) {
  // Tested on the row count: a row of no fields adds no value.
  if (row_count_ != 0) throw std::logic_error("MemoryRecordset: field added after rows");
  names_.push_back(std::move(name));
  types_.push_back(type);
  field_count_ = names_.size();
  SetColumns(names_, types_);
}

void MemoryRecordset::AddRow(std::vector<Value> values) {
  if (values.size() != names_.size()) {
    throw std::invalid_argument("MemoryRecordset: row width differs from the field count");
  }
  for (Value& value : values) {
    if (value.IsObject()) MayHoldObjects(true);
    values_.push_back(std::move(value));
  }
  // A cursor on a row or before the first of some rows stands where it
  // stood; only one past the rows (or without rows) lands somewhere new.
  const bool past_rows = row_count_ == 0 || position_ >= static_cast<std::int64_t>(row_count_);
  ++row_count_;
  if (past_rows) SetRow(RowAtPosition());
}

void MemoryRecordset::SetState(std::int32_t state) {
  state_ = state;
  SetOpen(state != adStateClosed);
}

void MemoryRecordset::SetForwardOnly(bool forward_only) {
  forward_only_ = forward_only;
  // Forgets that the cursor stands where it last started, which would let
  // MoveFirst pass without asking.
  SetRow(RowAtPosition());
}

void MemoryRecordset::SetPosition(std::int64_t position) {
  position_ = position;
  SetRow(RowAtPosition());
}

std::int32_t MemoryRecordset::State() { return state_; }

void MemoryRecordset::Open() {
  if (open_error_.has_value()) throw *open_error_;
  SetState(opened_state_);
}

// Open is the recordset's own, so the base never starts it.
CursorSource::Row MemoryRecordset::Start() { return RowAtPosition(); }

CursorSource::Row MemoryRecordset::Next() {
  ++position_;
  return RowAtPosition();
}

std::optional<CursorSource::Row> MemoryRecordset::Rewind() {
  if (forward_only_) return std::nullopt;
  position_ = 0;
  return RowAtPosition();
}

bool MemoryRecordset::HoldsObject(std::int32_t index) { return CurrentValue(index).IsObject(); }

}  // namespace vornet
