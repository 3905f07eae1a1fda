// A RowBatch is a run of consecutive rows of a recordset captured as owned
// values: for each field of each row whether it holds an object, and either
// the one call that the source's decode made (a CursorSource's value, kept
// typed, so that its text is written by whoever replays it) or what the
// text reads an export makes gave (its text in the export's value form,
// with its xsd content, and whether it is NULL); or the error a read raised;
// and how the run ended. BatchColumns holds what does not change from row
// to row (the field count, names, types and lookups by name), read once.
// One thread captures batches from a source while others replay them
// through a BatchRecordset (batch_recordset.h), which answers each read as
// the source answered it.
#ifndef VORNET_EXPORT_ROW_BATCH_H_
#define VORNET_EXPORT_ROW_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/exporter/row_shape.h"
#include "vornet/exporter/value_form.h"
#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/value.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"

namespace vornet {

// A read's answer, or the exception it raised.
template <typename T>
struct Answer {
  T value{};
  std::exception_ptr error;

  const T& Get() const {
    if (error) [[unlikely]] std::rethrow_exception(error);
    return value;
  }
};

// Runs read and keeps its value or the exception it raised.
template <typename T, typename Read>
Answer<T> AnswerOf(Read&& read) {
  Answer<T> answer;
  try {
    answer.value = read();
  } catch (...) {
    answer.error = std::current_exception();
  }
  return answer;
}

struct BatchColumns {
  // Reads the source's fields once it stands on its first row (or at its
  // end); values in form, for the rows of plan when given (the shaped rows
  // read only its fields, and never whether they hold objects).
  BatchColumns(RecordsetSource& source, ValueForm form, const RowPlan* plan);

  ValueForm form;
  // The fields whose values a row's capture reads, in order.
  std::vector<std::int32_t> read;
  bool read_objects = true;
  // The source when it decodes its values through a visitor, else null.
  CursorSource* cursor = nullptr;
  // Per field, whether its text is read rather than its decoded value kept:
  // the outermost group's keys, which the reader compares to cut batches.
  std::vector<bool> text_only;
  // Whether a row's capture decodes every field it reads, in one call of
  // the cursor: none of them is a key read as text or of type adEmpty.
  bool decodes_rows = false;
  Answer<std::int32_t> count;
  std::vector<Answer<Text>> names;
  std::vector<Answer<std::int32_t>> types;
  // FieldIndex of each field's own name.
  std::vector<Answer<std::int32_t>> indexes;
};

class RowBatch {
 public:
  // How the run ended after its last row: the batch was full while the
  // source went on, the source was past its last record, or MoveNext (or
  // the Eof after it) raised. A batch that ends kFailed before its first row
  // holds the error of the first Eof.
  enum class End : std::uint8_t { kFull, kEof, kMoveNextFailed, kEofFailed };

  // The visitor call a decode made, or kText: the text reads' answers.
  enum class Call : std::uint8_t {
    kText,
    kNull,
    kInteger,
    kWrittenInteger,
    kSingle,
    kDouble,
    kWrittenDouble,
    kDecimal,
    kDecimalDigits,
    kExactDecimal,
    kCurrency,
    kBoolean,
    kDate,
    kIsoDate,
    kUtf8,
    kUtf16,
    kBytes,
    kStored,
  };
  struct Cell {
    // kText and kUtf16: the text in text_; kStored: the value's index in
    // stored_; any other call's text or bytes (a Decimal's bytes, then its
    // digits, for kDecimal and kDecimalDigits): in bytes_.
    std::size_t text_at = 0;
    std::size_t text_size = 0;
    union {
      XsdContent content{};  // kText
      std::int64_t integer;  // kInteger, kWrittenInteger, kCurrency, kBoolean
      double real;           // kSingle, kDouble, kDate, kIsoDate
    };
    Call call = Call::kText;
    bool object = false;
    bool null = false;        // kText
    std::uint8_t failed = 0;  // the Reads that raised; a decode's raise is kTextRead's
  };
  enum Read : std::uint8_t { kObjectRead = 1, kTextRead = 2, kNullRead = 4 };

  RowBatch() = default;
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // Empties the batch for rows of fields fields, keeping its memory.
  void Reset(std::size_t fields);

  // Captures the source's current row; false, with nothing of the row kept,
  // when a value that the source decodes is longer than longest units or
  // bytes (0: no limit), for the caller to write that row from the source.
  bool CaptureRow(RecordsetSource& source, const BatchColumns& columns, std::size_t longest = 0);
  // Moves the source on past the row just captured; returns whether the
  // source has another. Keeps what MoveNext or Eof raise as the batch's end.
  bool Advance(RecordsetSource& source);
  // Ends the batch as full, or, before its first row, by the first Eof's
  // answer.
  void EndFull() { end_ = End::kFull; }
  void EndBefore(const Answer<bool>& eof);

  // Moves the last row captured into next, an empty batch: a batch is cut
  // only where the rows on either side may be written apart.
  void MoveLastRowTo(RowBatch& next);

  std::size_t rows() const { return rows_; }
  // The text and bytes the batch holds.
  std::size_t text_size() const { return text_.size() + bytes_.size(); }
  End end() const { return end_; }
  const std::exception_ptr& end_error() const { return end_error_; }
  const Cell& At(std::size_t row, std::int32_t field) const {
    return cells_[row * fields_ + static_cast<std::size_t>(field)];
  }
  std::u16string_view TextOf(const Cell& cell) const {
    return text_.view().substr(cell.text_at, cell.text_size);
  }
  // Makes the decode's call of a cell that is not kText again, on visitor.
  void Replay(const Cell& cell, ValueVisitor& visitor) const;
  bool Bof(std::size_t row) const { return bofs_[row].Get(); }
  // Raises the error of the read of cell that raised.
  [[noreturn]] void RaiseFailed(std::size_t row, std::int32_t field, Read read) const;

 private:
  struct Failure {
    std::size_t cell;
    Read read;
    std::exception_ptr error;
  };
  class Recorder;
  // What the recorder raises for a value longer than longest_.
  struct LongValue {};

  // Captures the reads of one field of the row whose cells begin at first;
  // cursor, when not null, decodes its value.
  void CaptureField(RecordsetSource& source, const BatchColumns& columns, CursorSource* cursor,
                    std::size_t first, std::int32_t field);
  // Captures every field of columns.read by the cursor's decode, a field
  // whose decode raised or that held an object as CaptureField does.
  void DecodeRow(CursorSource& cursor, const BatchColumns& columns, std::size_t first);
  void KeepFailure(std::size_t cell, Read read);
  // Keeps a copy of value in stored_; returns its index.
  std::size_t KeepStored(const Value& value);
  std::string_view BytesOf(const Cell& cell) const {
    return std::string_view(bytes_).substr(cell.text_at, cell.text_size);
  }
  // Where the last row's text, bytes and stored values begin.
  struct Marks {
    std::size_t text = 0;
    std::size_t bytes = 0;
    std::size_t stored = 0;
  };

  std::size_t fields_ = 0;
  std::size_t rows_ = 0;
  std::vector<Cell> cells_;  // rows_ * fields_, row after row
  std::vector<Answer<bool>> bofs_;
  TextBuffer text_;
  std::string bytes_;
  // Values kept as the source stored them; the first stored_size_ are the
  // batch's, the rest kept for their memory.
  std::vector<Value> stored_;
  std::size_t stored_size_ = 0;
  Marks last_row_;
  std::size_t longest_ = 0;
  std::vector<Failure> failures_;  // in cell order
  // The fields of the row being decoded that held an object, kept for
  // their memory.
  std::vector<std::int32_t> objects_;
  End end_ = End::kFull;
  std::exception_ptr end_error_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_ROW_BATCH_H_
