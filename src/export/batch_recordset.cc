/*
 * Plays a batch of rows read earlier back as a recordset, so that code written for a live source
 * can run over it. Errors met while reading were stored, and each is raised here at the call that
 * would have met it. row_ is the cursor, rows_ the number of rows shown, and complete_ the rows
 * passed so far, brought up to date before an end error is thrown.
 */
#include "export/batch_recordset.h"

#include <utility>

#include "recordset/value_sinks.h"
#include "vornet/recordset/recordset_errors.h"

namespace vornet {

BatchRecordset::BatchRecordset(const RowBatch& batch, const BatchColumns& columns)
    : batch_(batch), columns_(columns), rows_(batch.rows()) {}

// Shows only the first limit rows; a cut, when given, is raised by the move off the last of them
// and takes the place of the batch's own end.
BatchRecordset::BatchRecordset(const RowBatch& batch, const BatchColumns& columns,
                               std::size_t limit, std::exception_ptr cut)
    : batch_(batch), columns_(columns), rows_(limit), cut_(std::move(cut)) {}

bool BatchRecordset::Eof() {
  if (row_ < rows_) return false;
  if (cut_ == nullptr && batch_.end() == RowBatch::End::kEofFailed) {
    complete_ = rows_;
    std::rethrow_exception(batch_.end_error());
  }
  return true;
}

bool BatchRecordset::Bof() {
  if (row_ >= rows_) throw NoCurrentRecordError();
  return batch_.Bof(row_);
}

void BatchRecordset::MoveNext() {
  if (row_ >= rows_) throw NoCurrentRecordError();
  if (row_ + 1 == rows_) {
    if (cut_ != nullptr) {
      // The last row counts as complete although the move fails: with 3 rows, row_ stays 2 and
      // complete_ becomes 3.
      complete_ = rows_;
      std::rethrow_exception(cut_);
    }
    if (batch_.end() == RowBatch::End::kMoveNextFailed) {
      complete_ = rows_;
      std::rethrow_exception(batch_.end_error());
    }
  }
  complete_ = ++row_;
}

std::int32_t BatchRecordset::FieldIndex(std::u16string_view name) {
  for (std::size_t i = 0; i < columns_.names.size(); ++i) {
    const Answer<Text>& field = columns_.names[i];
    // A column whose name could not be read is passed over, and the first of several equal names
    // wins.
    if (field.error || field.value != name) continue;
    // A source's negative number stands for the field its lookup found,
    // which the batch holds at that field's position.
    const std::int32_t index = columns_.indexes[i].Get();
    return index >= 0 ? index : static_cast<std::int32_t>(i);
  }
  throw ItemNotFoundError();
}

void BatchRecordset::RequireField(std::int32_t index) const {
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (index < 0 || static_cast<std::size_t>(index) >= columns_.names.size()) {
    throw ItemNotFoundError();
  }
}

Text BatchRecordset::FieldName(std::int32_t index) {
  RequireField(index);
  return columns_.names[static_cast<std::size_t>(index)].Get();
}

std::int32_t BatchRecordset::FieldType(std::int32_t index) {
  RequireField(index);
  return columns_.types[static_cast<std::size_t>(index)].Get();
}

void BatchRecordset::AppendFieldName(std::int32_t index, TextBuffer& out) {
  out.Append(FieldName(index));
}

// Common gate of the cell reads: field, then row, then the failure stored for this kind of read.
// failed is a set of bits, so a cell whose object test failed can still give its text.
const RowBatch::Cell& BatchRecordset::CellOf(std::int32_t index, RowBatch::Read read) {
  RequireField(index);
  if (row_ >= rows_) throw NoCurrentRecordError();
  const RowBatch::Cell& cell = batch_.At(row_, index);
  if ((cell.failed & read) != 0) [[unlikely]] batch_.RaiseFailed(row_, index, read);
  return cell;
}

bool BatchRecordset::FieldHoldsObject(std::int32_t index) {
  return CellOf(index, RowBatch::kObjectRead).object;
}

Value BatchRecordset::FieldValue(std::int32_t index) {
  const RowBatch::Cell& cell = CellOf(index, RowBatch::kTextRead);
  // A cell not stored as text holds the call that delivered its value; replaying it into a builder
  // gives the value back with its type.
  if (cell.call != RowBatch::Call::kText) {
    ValueBuilder value;
    batch_.Replay(cell, value);
    return value.Take();
  }
  // A failed null test is raised only for empty text. With 5 characters stored, the failure is
  // passed over.
  if (cell.text_size == 0 && (cell.failed & RowBatch::kNullRead) != 0) {
    batch_.RaiseFailed(row_, index, RowBatch::kNullRead);
  }
  if (cell.null) return Value::Null();
  return Value::FromText(Text(batch_.TextOf(cell)));
}

void BatchRecordset::AppendFieldText(std::int32_t index, TextBuffer& out) {
  const RowBatch::Cell& cell = CellOf(index, RowBatch::kTextRead);
  if (cell.call != RowBatch::Call::kText) {
    ClassicTextWriter text(out);
    return batch_.Replay(cell, text);
  }
  out.Append(batch_.TextOf(cell));
}

XsdContent BatchRecordset::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                              TextBuffer& out) {
  // field_type matters only to replayed cells; stored text is appended as it is, with the content
  // class recorded beside it.
  const RowBatch::Cell& cell = CellOf(index, RowBatch::kTextRead);
  if (cell.call != RowBatch::Call::kText) {
    XsdTextWriter text(field_type, out);
    batch_.Replay(cell, text);
    return text.content();
  }
  out.Append(batch_.TextOf(cell));
  return cell.content;
}

}  // namespace vornet
