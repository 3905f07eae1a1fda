// CursorRecordset is a cursor source (CursorSource) over a DB-API 2.0 cursor that has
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
#include "vornet/recordset/cursor_source.h"

namespace vornet::python {

class CursorRecordset final : public CursorSource {
 public:
  // The GIL held. batch_size rows are asked of each fetchmany.
  CursorRecordset(pybind11::object cursor, std::shared_ptr<PendingPythonError> pending,
                  std::int32_t batch_size);
  // Takes the GIL to let the cursor go.
  ~CursorRecordset() override;

  // Forward only: MoveFirst raises 3219 "Operation is not allowed" once a
  // row was passed.

 private:
  Row Start() override;
  Row Next() override;
  void Decode(std::int32_t index, ValueVisitor& visitor) override;

  // Where row_ stands in the batch: on a row, or past the last.
  Row CurrentRow() const { return row_ < row_count_ ? Row::kOn : Row::kPastLast; }
  // Reads the next batch, the GIL taken here; raises for a Python exception.
  void Fetch();
  // Both with the GIL held; false with the Python exception set.
  bool ReadDescription();
  bool ConvertBatch(PyObject* rows);

  pybind11::object cursor_;
  std::shared_ptr<PendingPythonError> pending_;
  std::int32_t batch_size_;
  std::unique_ptr<CellConverter> converter_;
  bool exhausted_ = false;
  std::vector<Text> names_;  // from the description, until the first batch settles the types
  std::vector<std::int32_t> types_;
  std::vector<bool> typed_;  // whether a column's type is settled
  // The batch: row_count_ rows of one cell per column each, row-major.
  std::vector<Cell> cells_;
  std::string buffer_;
  std::size_t row_count_ = 0;
  std::size_t row_ = 0;
};

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_CURSOR_RECORDSET_H_
