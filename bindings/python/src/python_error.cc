#include "python_error.h"

namespace vornet::python {

namespace {

// The exception's text for the XmlError that stands for it; never seen by a
// Python caller, but kept meaningful for a C++ frame that logs it.
std::string Describe(PyObject* type, PyObject* value) {
  PyObject* shown = PyObject_Str(value != nullptr ? value : type);
  std::string text = "a Python exception was raised";
  if (shown != nullptr) {
    const char* utf8 = PyUnicode_AsUTF8(shown);
    if (utf8 != nullptr) text = utf8;
    Py_DECREF(shown);
  }
  PyErr_Clear();
  return text;
}

}  // namespace

PendingPythonError::~PendingPythonError() {
  Py_XDECREF(type_);
  Py_XDECREF(value_);
  Py_XDECREF(traceback_);
}

XmlError PendingPythonError::Take(ErrorCategory category) {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  const std::string description = Describe(type, value);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (type_ == nullptr) {
      type_ = type;
      value_ = value;
      traceback_ = traceback;
      type = value = traceback = nullptr;
    }
  }
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  // 440 is the automation error of an object that raised; category tells
  // the export's own path what kind of stop this is.
  return XmlError(440, FromUtf8(description), category);
}

bool PendingPythonError::Holds() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return type_ != nullptr;
}

bool PendingPythonError::Restore() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (type_ == nullptr) return false;
  PyErr_Restore(type_, value_, traceback_);
  type_ = value_ = traceback_ = nullptr;
  return true;
}

}  // namespace vornet::python
