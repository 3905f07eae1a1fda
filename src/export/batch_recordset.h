// BatchRecordset replays one RowBatch as a forward-only recordset that
// stands on the batch's first row: each read answers what the source's read
// answered when the batch was captured, its error included, so that a
// builder exporting it writes what it would have written for those rows of
// the source. The batch ends where it was cut; its end is the source's own
// end (or the error that ended it) only for the last batch.
#ifndef VORNET_EXPORT_BATCH_RECORDSET_H_
#define VORNET_EXPORT_BATCH_RECORDSET_H_

#include <cstddef>
#include <cstdint>
#include <exception>

#include "export/row_batch.h"
#include "vornet/recordset/recordset_source.h"

namespace vornet {

class BatchRecordset final : public RecordsetSource {
 public:
  // batch and columns must outlive the recordset. With limit below the
  // batch's rows, the recordset holds the first limit rows and its MoveNext
  // past the last of them raises cut.
  BatchRecordset(const RowBatch& batch, const BatchColumns& columns);
  BatchRecordset(const RowBatch& batch, const BatchColumns& columns, std::size_t limit,
                 std::exception_ptr cut);

  // The rows written whole before a read raised: those before the current
  // one, or all of them once the batch's own end raised.
  std::size_t complete() const { return complete_; }

  std::int32_t State() override { return adStateOpen; }
  void Open() override {}
  bool Eof() override;
  bool Bof() override;
  // The batch is read from where it stands.
  void MoveFirst() override {}
  void MoveNext() override;
  std::int32_t FieldCount() override { return columns_.count.Get(); }
  // The field whose name the batch's columns hold: the source's own answer
  // for it, or its position where the source answered a number of its own.
  std::int32_t FieldIndex(std::u16string_view name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  // A decoded value as the source's own read builds it; a value captured as
  // text is Null or not as the source said, and else its text, the only
  // thing an export asks of it.
  Value FieldValue(std::int32_t index) override;
  bool FieldHoldsObject(std::int32_t index) override;
  // A decoded value is written as the source's own reads write it, here,
  // through the same visitors; a value captured as text is that text, in
  // the value form the batch was captured in.
  void AppendFieldText(std::int32_t index, TextBuffer& out) override;
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override;
  void AppendFieldName(std::int32_t index, TextBuffer& out) override;

 private:
  // The current row's cell of the field, raising what its read raised.
  const RowBatch::Cell& CellOf(std::int32_t index, RowBatch::Read read);
  void RequireField(std::int32_t index) const;

  const RowBatch& batch_;
  const BatchColumns& columns_;
  std::size_t rows_;
  std::exception_ptr cut_;
  std::size_t row_ = 0;
  std::size_t complete_ = 0;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_BATCH_RECORDSET_H_
