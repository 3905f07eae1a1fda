// A Python exception raised in a call that C++ frames of the library lie
// under (a cursor's fetchmany, a file object's write, a signal's handler):
// caught where it was raised, replaced by an XmlError that stops the export
// on its own path, and raised again, unchanged, once the export has given
// control back to the module.
#ifndef VORNET_BINDINGS_PYTHON_PYTHON_ERROR_H_
#define VORNET_BINDINGS_PYTHON_PYTHON_ERROR_H_

#include <Python.h>

#include <mutex>
#include <string>

#include "vornet/runtime/xml_error.h"

namespace vornet::python {

class PendingPythonError {
 public:
  PendingPythonError() = default;
  PendingPythonError(const PendingPythonError&) = delete;
  PendingPythonError& operator=(const PendingPythonError&) = delete;
  // The GIL must be held when one that holds an exception goes.
  ~PendingPythonError();

  // Takes the Python exception that is set (the GIL held) and returns the
  // XmlError of category that stands for it on the C++ side. The first one
  // taken is the one kept: what a stopped export raises afterwards is its
  // consequence.
  XmlError Take(ErrorCategory category);

  // Whether an exception was taken; any thread.
  bool Holds() const;

  // Sets the exception taken as the raised one, the GIL held; false when
  // none was taken.
  bool Restore();

 private:
  mutable std::mutex mutex_;
  PyObject* type_ = nullptr;
  PyObject* value_ = nullptr;
  PyObject* traceback_ = nullptr;
};

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_PYTHON_ERROR_H_
