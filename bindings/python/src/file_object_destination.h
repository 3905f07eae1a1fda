// A destination over a Python binary file object: the document's bytes, after
// compression, go to its write() as bytes objects, the GIL taken for each
// call (the export's writer thread makes them). write() may take fewer bytes
// than offered and say so, as a raw file's does; the rest is offered again.
// A Python exception that write() raises is kept in the PendingPythonError
// given, and the export stops with an error of category kIo. What was
// written before a failure stays written; flush() is called when the
// document is complete, when the object has one.
#ifndef VORNET_BINDINGS_PYTHON_FILE_OBJECT_DESTINATION_H_
#define VORNET_BINDINGS_PYTHON_FILE_OBJECT_DESTINATION_H_

#include <pybind11/pybind11.h>

#include <memory>

#include "vornet/export/destination.h"
#include "python_error.h"

namespace vornet::python {

class FileObjectDestination final : public SinkDestination {
 public:
  // The GIL held.
  FileObjectDestination(pybind11::object file, std::shared_ptr<PendingPythonError> pending);
  // The GIL held.
  ~FileObjectDestination() override;

 private:
  void Take(const char* data, std::size_t size) override;
  void Complete() override;
  void Drop() noexcept override {}

  pybind11::object write_;
  pybind11::object file_;
  std::shared_ptr<PendingPythonError> pending_;
};

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_FILE_OBJECT_DESTINATION_H_
