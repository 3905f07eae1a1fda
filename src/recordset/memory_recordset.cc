#include "recordset/memory_recordset.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace vornet {
namespace {

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Whether the four units at x and at y are equal.
bool SameFour(const char16_t* x, const char16_t* y) {
  std::uint64_t u;
  std::uint64_t v;
  std::memcpy(&u, x, sizeof(u));
  std::memcpy(&v, y, sizeof(v));
  return u == v;
}

// Exact equality. Field names are short, so comparing four units at a time
// inline costs less than a call to the library's comparison; the last four
// are compared from the end, overlapping what was compared before.
bool SameText(std::u16string_view a, std::u16string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char16_t* x = a.data();
  const char16_t* y = b.data();
  if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 4 < size; i += 4) {
    if (!SameFour(x + i, y + i)) return false;
  }
  return SameFour(x + size - 4, y + size - 4);
}

}  // namespace

void MemoryRecordset::AppendField(Text name, std::int32_t type) {
  // Tested on the row count: a row of no fields adds no value.
  if (row_count_ != 0) throw std::logic_error("MemoryRecordset: field added after rows");
  std::int32_t first_match = static_cast<std::int32_t>(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsIgnoringAsciiCase(fields_[i].name, name)) {
      first_match = static_cast<std::int32_t>(i);
      break;
    }
  }
  fields_.push_back({std::move(name), type, first_match});
  field_count_ = fields_.size();
}

void MemoryRecordset::AddRow(std::vector<Value> values) {
  if (values.size() != fields_.size()) {
    throw std::invalid_argument("MemoryRecordset: row width differs from the field count");
  }
  for (Value& value : values) values_.push_back(std::move(value));
  ++row_count_;
}

void MemoryRecordset::RaiseItemNotFound() { throw ItemNotFoundError(); }

std::int32_t MemoryRecordset::State() { return state_; }

void MemoryRecordset::Open() {
  if (open_error_.has_value()) throw *open_error_;
  state_ = opened_state_;
}

bool MemoryRecordset::Eof() {
  return RowCount() == 0 || position_ >= static_cast<std::int64_t>(RowCount());
}

bool MemoryRecordset::Bof() { return RowCount() == 0 || position_ < 0; }

void MemoryRecordset::MoveFirst() {
  if (forward_only_) {
    throw OperationNotAllowedError();
  }
  position_ = 0;
}

void MemoryRecordset::MoveNext() {
  if (position_ >= static_cast<std::int64_t>(RowCount())) {
    throw NoCurrentRecordError();
  }
  ++position_;
}

std::int32_t MemoryRecordset::FieldCount() { return static_cast<std::int32_t>(fields_.size()); }

std::int32_t MemoryRecordset::FieldIndex(std::u16string_view name) {
  // Callers mostly pass a field's own name, field after field: an exact
  // match answers with the first field that its name matches, as the scan
  // below would, and the search starts after the field found last, where
  // the next name usually stands.
  const std::size_t hint = lookup_hint_ < field_count_ ? lookup_hint_ : 0;
  if (hint < field_count_ && SameText(fields_[hint].name, name)) [[likely]] {
    lookup_hint_ = hint + 1;
    return fields_[hint].first_match;
  }
  return FindField(name);
}

std::int32_t MemoryRecordset::FindField(std::u16string_view name) {
  const std::size_t count = fields_.size();
  std::size_t at = lookup_hint_;
  for (std::size_t step = 0; step < count; ++step, ++at) {
    if (at >= count) at = 0;
    if (SameText(fields_[at].name, name)) {
      lookup_hint_ = at + 1;
      return fields_[at].first_match;
    }
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (EqualsIgnoringAsciiCase(fields_[i].name, name)) return static_cast<std::int32_t>(i);
  }
  throw ItemNotFoundError();
}

Text MemoryRecordset::FieldName(std::int32_t index) { return FieldAt(index).name; }

std::int32_t MemoryRecordset::FieldType(std::int32_t index) { return FieldAt(index).type; }

void MemoryRecordset::RaiseNoCurrentRecord() { throw NoCurrentRecordError(); }

Value MemoryRecordset::FieldValue(std::int32_t index) { return CurrentValue(index); }

bool MemoryRecordset::FieldHoldsObject(std::int32_t index) {
  return CurrentValue(index).IsObject();
}

void MemoryRecordset::AppendFieldText(std::int32_t index, TextBuffer& out) {
  const Value& value = CurrentValue(index);
  if (!value.IsNull()) AppendText(value, out);
}

XsdContent MemoryRecordset::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                               TextBuffer& out) {
  // The stored value itself, without the copy that FieldValue returns.
  return AppendXsdText(CurrentValue(index), field_type, out);
}

void MemoryRecordset::AppendFieldName(std::int32_t index, TextBuffer& out) {
  out.Append(FieldAt(index).name);
}

}  // namespace vornet
