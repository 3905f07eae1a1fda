/*
 * Passes a document's bytes to a Python file object's write() and, at the end, calls its flush().
 * Both calls take the GIL themselves, and a failure leaves through the shared PendingPythonError.
 */
#include "file_object_destination.h"

#include <utility>

namespace vornet::python {

namespace py = pybind11;

// write_ is declared before file_, so it is initialised first and reads file before the move
// empties it.
FileObjectDestination::FileObjectDestination(py::object file,
                                             std::shared_ptr<PendingPythonError> pending)
    : write_(file.attr("write")), file_(std::move(file)), pending_(std::move(pending)) {}

FileObjectDestination::~FileObjectDestination() = default;

void FileObjectDestination::Take(const char* data, std::size_t size) {
  const py::gil_scoped_acquire gil;
  // Each turn offers what is left: of 10 bytes with 4 taken, the next call gets the last 6.
  while (size > 0) {
    PyObject* chunk = PyBytes_FromStringAndSize(data, static_cast<Py_ssize_t>(size));
    PyObject* written = chunk != nullptr ? PyObject_CallOneArg(write_.ptr(), chunk) : nullptr;
    Py_XDECREF(chunk);
    if (written == nullptr) throw pending_->Take(ErrorCategory::kIo);
    // A result that is not an int, such as None, counts as all bytes taken.
    std::size_t taken = size;
    if (PyLong_Check(written)) {
      const Py_ssize_t count = PyLong_AsSsize_t(written);
      if (count < 0 || static_cast<std::size_t>(count) > size) {
        Py_DECREF(written);
        PyErr_Format(PyExc_OSError, "write() returned %zd for %zu bytes", count, size);
        throw pending_->Take(ErrorCategory::kIo);
      }
      taken = static_cast<std::size_t>(count);
    }
    Py_DECREF(written);
    // Zero progress would repeat the same offer forever.
    if (taken == 0) {
      PyErr_SetString(PyExc_OSError, "write() took none of the bytes offered");
      throw pending_->Take(ErrorCategory::kIo);
    }
    data += taken;
    size -= taken;
  }
}

void FileObjectDestination::Complete() {
  const py::gil_scoped_acquire gil;
  if (PyObject_HasAttrString(file_.ptr(), "flush") == 0) return;
  PyObject* flushed = PyObject_CallMethod(file_.ptr(), "flush", nullptr);
  if (flushed == nullptr) throw pending_->Take(ErrorCategory::kIo);
  Py_DECREF(flushed);
}

}  // namespace vornet::python
