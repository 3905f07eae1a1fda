// CursorRecordset is a RecordsetSource over a DB-API 2.0 cursor that has
// executed a query: forward only, its rows fetched with fetchmany in batches
// and converted once per batch (python_values.h), its field names and types
// from cursor.description (a driver's Python type, else the kind of the
// column's first value that is not None in the first batch). The export
// reads it without the GIL; the recordset takes the GIL for each fetch only.
//
// A Python exception that a fetch raises is kept in the PendingPythonError
// given, and the read raises an XmlError of category kSource for it.
#ifndef VORNET_BINDINGS_PYTHON_CURSOR_RECORDSET_H_
#define VORNET_BINDINGS_PYTHON_CURSOR_RECORDSET_H_

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "python_error.h"
#include "python_values.h"
#include "recordset/field_names.h"
#include "recordset/recordset_source.h"

namespace vornet::python {

class CursorRecordset final : public RecordsetSource {
 public:
  // The GIL held. batch_size rows are asked of each fetchmany.
  CursorRecordset(pybind11::object cursor, std::shared_ptr<PendingPythonError> pending,
                  std::int32_t batch_size);
  // Takes the GIL to let the cursor go.
  ~CursorRecordset() override;

  std::int32_t State() override { return open_ ? adStateOpen : adStateClosed; }
  void Open() override;
  bool Eof() override;
  bool Bof() override;
  // Forward only: raises 3219 "Operation is not allowed" once a row was
  // passed.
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
  void RequireOpen() const;
  const Cell& CurrentCell(std::int32_t index) const;
  // Reads the next batch, the GIL taken here; raises for a Python exception.
  void Fetch();
  // Both with the GIL held; false with the Python exception set.
  bool ReadDescription();
  bool ConvertBatch(PyObject* rows);

  pybind11::object cursor_;
  std::shared_ptr<PendingPythonError> pending_;
  std::int32_t batch_size_;
  std::unique_ptr<CellConverter> converter_;
  bool open_ = false;
  bool at_start_ = false;
  bool exhausted_ = false;
  FieldNames names_;
  std::vector<std::int32_t> types_;
  std::vector<bool> typed_;  // whether a column's type is settled
  // The batch: row_count_ rows of FieldCount cells each, row-major.
  std::vector<Cell> cells_;
  std::string buffer_;
  std::size_t row_count_ = 0;
  std::size_t row_ = 0;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_CURSOR_RECORDSET_H_
