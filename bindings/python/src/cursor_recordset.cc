/*
 * Serves the rows of a Python DB cursor to a native reader, one fetchmany() batch at a time. Start
 * reads the column description, loads the first batch and publishes the columns; Next steps
 * through the batch and fetches another at its end; Decode hands one value of the current row to a
 * visitor. A batch is converted whole into cells_ and buffer_, so stepping and decoding within it
 * need neither Python objects nor the GIL. ReadDescription and ConvertBatch run under their
 * caller's GIL and report failure by returning false with a Python error set, which Start and
 * Fetch throw as a C++ error through pending_.
 */
#include "cursor_recordset.h"

#include <utility>

#include "cell_reading.h"

namespace vornet::python {

namespace py = pybind11;

CursorRecordset::CursorRecordset(py::object cursor, std::shared_ptr<PendingPythonError> pending,
                                 std::int32_t batch_size)
    : cursor_(std::move(cursor)),
      pending_(std::move(pending)),
      batch_size_(batch_size),
      converter_(std::make_unique<CellConverter>()) {}

// Members are destroyed after this body, when the GIL is already released, so whatever may hold
// Python references is emptied here while it is still held.
CursorRecordset::~CursorRecordset() {
  const py::gil_scoped_acquire gil;
  converter_.reset();
  cursor_ = py::object();
}

bool CursorRecordset::ReadDescription() {
  PyObject* description = PyObject_GetAttrString(cursor_.ptr(), "description");
  if (description == nullptr) return false;
  if (description == Py_None) {
    Py_DECREF(description);
    PyErr_SetString(PyExc_ValueError, "the cursor has no result: execute a query first");
    return false;
  }
  PyObject* columns = PySequence_Fast(description, "cursor.description is no sequence");
  Py_DECREF(description);
  if (columns == nullptr) return false;
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(columns);
  // psycopg2 describes a column by its type's OID.
  PyObject* module =
      PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(cursor_.ptr())), "__module__");
  const char* module_name =
      module != nullptr && PyUnicode_Check(module) ? PyUnicode_AsUTF8(module) : nullptr;
  // Decided before module is released, because module_name points into that string's own storage.
  // A failed lookup only leaves this false, and its error is cleared below.
  const bool postgres =
      module_name != nullptr && std::string_view(module_name).starts_with("psycopg2");
  Py_XDECREF(module);
  PyErr_Clear();
  std::vector<Text>& names = names_;
  names.clear();
  names.reserve(static_cast<std::size_t>(count));
  types_.assign(static_cast<std::size_t>(count), adVarWChar);
  typed_.assign(static_cast<std::size_t>(count), false);
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* column = PySequence_Fast_GET_ITEM(columns, i);
    PyObject* name = PySequence_GetItem(column, 0);
    if (name == nullptr) {
      Py_DECREF(columns);
      return false;
    }
    // Both branches yield a new reference, so the one Py_DECREF of shown below is right for
    // either.
    PyObject* shown = PyUnicode_Check(name) ? (Py_INCREF(name), name) : PyObject_Str(name);
    Py_DECREF(name);
    const char* utf8 = shown != nullptr ? PyUnicode_AsUTF8(shown) : nullptr;
    if (utf8 == nullptr) {
      Py_XDECREF(shown);
      Py_DECREF(columns);
      return false;
    }
    names.push_back(FromUtf8(utf8));
    Py_DECREF(shown);
    PyObject* type_code = PySequence_Size(column) > 1 ? PySequence_GetItem(column, 1) : nullptr;
    // A column without a readable type code is no failure: it stays untyped text until a value
    // settles it.
    PyErr_Clear();
    std::int32_t type = DataTypeOfPythonType(type_code);
    // Integer type codes are looked up as OIDs for psycopg2 alone, since another driver's integers
    // may mean something else.
    if (type == 0 && postgres && type_code != nullptr && PyLong_Check(type_code)) {
      type = DataTypeOfPostgresOid(static_cast<unsigned>(PyLong_AsUnsignedLong(type_code)));
      PyErr_Clear();
    }
    Py_XDECREF(type_code);
    if (type != 0) {
      types_[static_cast<std::size_t>(i)] = type;
      typed_[static_cast<std::size_t>(i)] = true;
    }
  }
  Py_DECREF(columns);
  return true;
}

bool CursorRecordset::ConvertBatch(PyObject* rows) {
  PyObject* sequence = PySequence_Fast(rows, "fetchmany() returned no sequence of rows");
  if (sequence == nullptr) return false;
  const std::size_t fields = types_.size();
  const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
  // Cells lie row after row: with 5 columns, field 3 of row 2 is cell 2 * 5 + 3 = 13. Text is kept
  // as offset and length, so buffer_ may grow while the batch is converted.
  cells_.resize(static_cast<std::size_t>(count) * fields);
  buffer_.clear();
  for (Py_ssize_t r = 0; r < count; ++r) {
    PyObject* row = PySequence_Fast(PySequence_Fast_GET_ITEM(sequence, r), "a row is no sequence");
    if (row == nullptr) {
      Py_DECREF(sequence);
      return false;
    }
    if (static_cast<std::size_t>(PySequence_Fast_GET_SIZE(row)) != fields) {
      PyErr_Format(PyExc_ValueError, "a row holds %zd values and cursor.description %zu columns",
                   PySequence_Fast_GET_SIZE(row), fields);
      Py_DECREF(row);
      Py_DECREF(sequence);
      return false;
    }
    Cell* cells = cells_.data() + static_cast<std::size_t>(r) * fields;
    for (std::size_t f = 0; f < fields; ++f) {
      if (!converter_->Convert(PySequence_Fast_GET_ITEM(row, static_cast<Py_ssize_t>(f)), cells[f],
                               buffer_)) {
        Py_DECREF(row);
        Py_DECREF(sequence);
        return false;
      }
      if (cells[f].kind == Cell::Kind::kDouble && types_[f] == adSingle) {
        cells[f].kind = Cell::Kind::kSingle;
      }
      // A column the driver did not type takes the kind of its first value.
      if (!typed_[f] && cells[f].kind != Cell::Kind::kNull) {
        types_[f] = DataTypeOfKind(cells[f].kind);
        typed_[f] = true;
      }
    }
    Py_DECREF(row);
  }
  Py_DECREF(sequence);
  row_count_ = static_cast<std::size_t>(count);
  row_ = 0;
  // Only an empty batch ends the result, not a short one: 2500 rows at a batch size of 1000 can
  // take four calls, the last returning nothing.
  exhausted_ = count == 0;
  return true;
}

void CursorRecordset::Fetch() {
  const py::gil_scoped_acquire gil;
  PyObject* rows = PyObject_CallMethod(cursor_.ptr(), "fetchmany", "i", batch_size_);
  const bool done = rows != nullptr && ConvertBatch(rows);
  Py_XDECREF(rows);
  if (!done) {
    // A failure midway leaves cells_ partly overwritten, so the batch is counted as empty before
    // the throw.
    row_count_ = 0;
    exhausted_ = true;
    throw pending_->Take(ErrorCategory::kSource);
  }
}

CursorSource::Row CursorRecordset::Start() {
  {
    const py::gil_scoped_acquire gil;
    if (!ReadDescription()) throw pending_->Take(ErrorCategory::kSource);
  }
  Fetch();
  // Types are settled by the first batch; a column that held only None
  // there stays text.
  typed_.assign(typed_.size(), true);
  // names_ is given away, but types_ is kept: its size is the row stride that ConvertBatch and
  // Decode still use.
  SetColumns(std::move(names_), types_);
  return CurrentRow();
}

CursorSource::Row CursorRecordset::Next() {
  if (++row_ == row_count_ && !exhausted_) Fetch();
  return CurrentRow();
}

void CursorRecordset::Decode(std::int32_t index, ValueVisitor& visitor) {
  const Cell& cell = cells_[row_ * types_.size() + static_cast<std::size_t>(index)];
  if (cell.kind == Cell::Kind::kNull) return visitor.Null();
  ReadCell(cell, buffer_, visitor);
}

}  // namespace vornet::python
