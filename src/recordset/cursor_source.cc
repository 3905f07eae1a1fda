/*
 * Keeps the position of a recordset that reads forward and refuses calls that its state does not
 * allow, while a derived source fetches and decodes the rows. Open calls the source's Start, which
 * describes the columns through SetColumns; MoveNext calls Next, MoveFirst calls Rewind, and the
 * field reads end in Decode. The row position, the open flag and the columns are shared by all of
 * these, and CloseCursor resets them together.
 */
#include "vornet/recordset/cursor_source.h"

#include <optional>
#include <utility>

#include "recordset/cursor_reads.h"
#include "vornet/recordset/recordset_errors.h"

namespace vornet {

void CursorSource::RaiseOperationNotAllowed() { throw OperationNotAllowedError(); }
void CursorSource::RaiseItemNotFound() { throw ItemNotFoundError(); }
void CursorSource::RaiseNoCurrentRecord() { throw NoCurrentRecordError(); }

void CursorSource::RaiseFieldMisuse() const {
  RequireOpen();
  RaiseItemNotFound();
}

// Finds which rule a refused read broke, in the order closed, bad index, no row. The unsigned cast
// lets one comparison catch negatives too: -1 becomes 4294967295, which is over the limit.
void CursorSource::RaiseValueMisuse(std::int32_t index) const {
  RequireOpen();
  if (static_cast<std::uint32_t>(index) >= field_limit_) RaiseItemNotFound();
  RaiseNoCurrentRecord();
}

std::int32_t CursorSource::State() { return open_ ? adStateOpen : adStateClosed; }

void CursorSource::Open() {
  if (open_) RaiseOperationNotAllowed();
  try {
    Stand(AtStart(Start()));
  } catch (...) {
    // Start may have set columns before it failed; clearing them leaves the cursor closed, so Open
    // can be tried again.
    CloseCursor();
    throw;
  }
  open_ = true;
  // SetColumns ran inside Start while open_ was still false, so the limits are worked out again
  // now.
  Relimit();
  at_start_ = true;
}

CursorSource::Row CursorSource::AtStart(Row row) {
  // Past the last row at the start of the rows: there are none.
  return row == Row::kPastLast ? Row::kNone : row;
}

// Resets the cursor's own state only; a source releases its handles itself, as
// MariadbRecordset::Close does before it calls this.
void CursorSource::CloseCursor() {
  open_ = false;
  row_ = Row::kNone;
  at_start_ = false;
  names_.Clear();
  types_.clear();
  Relimit();
}

// Both vectors are read with the same field index, so types needs one entry for each name.
void CursorSource::SetColumns(std::vector<Text> names, std::vector<std::int32_t> types) {
  names_.Assign(std::move(names));
  types_ = std::move(types);
  Relimit();
}

// The default for a source that cannot go back: MoveFirst turns the empty result into
// OperationNotAllowedError.
std::optional<CursorSource::Row> CursorSource::Rewind() { return std::nullopt; }

bool CursorSource::HoldsObject(std::int32_t) { return false; }

bool CursorSource::ColumnHoldsXml(std::int32_t) { return false; }

bool CursorSource::AppendPrewritten(std::int32_t, bool, TextBuffer&, XsdContent&) { return false; }

// kNone counts as both EOF and BOF, which is how an empty recordset differs from one read to its
// end, where only EOF holds.
bool CursorSource::Eof() {
  RequireOpen();
  return row_ == Row::kPastLast || row_ == Row::kNone;
}

bool CursorSource::Bof() {
  RequireOpen();
  return row_ == Row::kBeforeFirst || row_ == Row::kNone;
}

void CursorSource::MoveFirst() {
  RequireOpen();
  // Until the first MoveNext the cursor still stands where Open put it, so this succeeds even for
  // a source without Rewind.
  if (at_start_) return;
  const Row before = row_;
  // A Rewind that fails leaves the cursor at EOF.
  Stand(Row::kPastLast);
  const std::optional<Row> first = Rewind();
  if (!first.has_value()) {
    // An empty result means that nothing moved, so the old row is still current; a Rewind that
    // throws skips this and stays at EOF.
    Stand(before);
    RaiseOperationNotAllowed();
  }
  Stand(AtStart(*first));
  at_start_ = true;
}

void CursorSource::MoveNext() {
  RequireOpen();
  if (row_ == Row::kPastLast || row_ == Row::kNone) RaiseNoCurrentRecord();
  at_start_ = false;
  // Next may throw after the old row's data is gone, so the cursor stands at EOF first. With two
  // rows, the second MoveNext reaches kPastLast and a third raises NoCurrentRecordError.
  Stand(Row::kPastLast);
  Stand(Next());
}

std::int32_t CursorSource::FieldCount() {
  RequireOpen();
  return names_.size();
}

std::int32_t CursorSource::FieldIndex(std::u16string_view name) {
  RequireOpen();
  return names_.Find(name, []() -> std::int32_t { RaiseItemNotFound(); });
}

Text CursorSource::FieldName(std::int32_t index) {
  RequireField(index);
  return names_[index];
}

std::int32_t CursorSource::FieldType(std::int32_t index) {
  RequireField(index);
  return types_[static_cast<std::size_t>(index)];
}

void CursorSource::AppendFieldName(std::int32_t index, TextBuffer& out) {
  RequireField(index);
  out.Append(names_[index]);
}

bool CursorSource::FieldHoldsXml(std::int32_t index) {
  RequireField(index);
  return ColumnHoldsXml(index);
}

void CursorSource::DecodeFields(std::span<const std::int32_t> indexes, ValueVisitor& visitor) {
  DecodeEach(indexes, [this, &visitor](std::int32_t at) { Decode(at, visitor); });
}

bool CursorSource::FieldHoldsObject(std::int32_t index) {
  RequireValue(index);
  // An override of HoldsObject is asked only when may_hold_objects_ is set.
  return may_hold_objects_ && HoldsObject(index);
}

Value CursorSource::FieldValue(std::int32_t index) {
  return ReadValue(index, [this](std::int32_t at, ValueVisitor& visitor) { Decode(at, visitor); });
}

void CursorSource::AppendFieldText(std::int32_t index, TextBuffer& out) {
  ReadText<true>(index, out,
                 [this](std::int32_t at, ValueVisitor& visitor) { Decode(at, visitor); });
}

XsdContent CursorSource::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                            TextBuffer& out) {
  return ReadXsdText<true>(index, field_type, out,
                           [this](std::int32_t at, ValueVisitor& visitor) { Decode(at, visitor); });
}

}  // namespace vornet
