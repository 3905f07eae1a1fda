// vornet._vornet: the compiled part of the Python package vornet. It reads
// Python arguments into the export API's values and calls it; the export's
// work, its document, its errors and its file handling are the library's.
// The package (vornet/__init__.py) adds the DataFrame's cursor and the
// docstrings of the public names.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cursor_recordset.h"
#include "export/assemble.h"
#include "vornet/export/export_api.h"
#include "export/partition.h"
#include "export_arguments.h"
#include "vornet/exporter/clsVornet.h"
#include "file_object_destination.h"
#include "interrupt_watch.h"
#include "python_error.h"
#include "python_values.h"

namespace vornet::python {
namespace {

namespace py = pybind11;

// Both are set once, when the module is initialised, and read by RaiseError. Each keeps the
// reference its creation returned for as long as the process runs.
PyObject* error_class = nullptr;        // vornet.Error
PyObject* usage_error_class = nullptr;  // vornet.UsageError: vornet.Error and ValueError

// Sets vornet.Error for error as the raised exception; vornet.UsageError for
// the library's refusal of an argument (UsageError), which is a ValueError
// too, as the module's own refusals of its arguments are.
[[noreturn]] void RaiseError(const XmlError& error) {
  // Number and category must both match: an error that has the number but another category is
  // raised as plain vornet.Error.
  const bool usage = error.Number() == UsageError::kUsageErrorNumber &&
                     error.Category() == ErrorCategory::kUsage;
  // The class is called with the message, so str() of the exception shows it; the details are then
  // set as attributes on that instance. The GIL must be held, here and in RaiseFailure.
  const py::object instance =
      py::reinterpret_borrow<py::object>(usage ? usage_error_class : error_class)(error.what());
  instance.attr("number") = error.Number();
  instance.attr("description") = ToUtf8(error.Description());
  instance.attr("category") = ErrorCategoryName(error.Category());
  instance.attr("native_code") = error.NativeCode();
  // The instance is set as Python's current exception first, because error_already_set picks up
  // whatever is current when it is constructed.
  PyErr_SetObject(usage ? usage_error_class : error_class, instance.ptr());
  throw py::error_already_set();
}

// Raises what stopped an export or a builder's call: the Python exception
// behind it when there was one, unchanged, else the library's error.
[[noreturn]] void RaiseFailure(PendingPythonError& pending, const XmlError& error) {
  // Asked first: when a callback into Python failed, the XmlError only reports that something did,
  // and the kept exception is the cause the caller should see.
  if (pending.Restore()) throw py::error_already_set();
  // A cancel that Ctrl-C asked for: the signal's own handler raises.
  if (error.Category() == ErrorCategory::kInterrupted && PyErr_CheckSignals() != 0) {
    throw py::error_already_set();
  }
  RaiseError(error);
}

// What Python sees as ExportResult. The two optional members read as None when nothing was
// replaced, through the conversions of pybind11/stl.h.
struct Result {
  std::int64_t rows = 0;
  std::uint64_t bytes = 0;
  std::int64_t replaced = 0;
  std::optional<std::string> first_replaced;     // "U+0001"
  std::optional<std::string> first_replaced_at;  // 'row 2, column "note"'
};

// Copies the counts and turns the place of the first replacement into text. With a count of 0 the
// last two members stay empty, so first_character and first_place are not read then.
Result ResultOf(const ExportResult& exported) {
  Result result{exported.rows, exported.bytes, exported.replaced.count, {}, {}};
  if (exported.replaced.count > 0) {
    char shown[16];
    // At least four hex digits: 0x1 gives "U+0001" and 0xFFFF gives "U+FFFF". Even eight digits
    // need only 11 bytes with the prefix and the NUL, so 16 are enough.
    std::snprintf(shown, sizeof shown, "U+%04X",
                  static_cast<unsigned>(exported.replaced.first_character));
    result.first_replaced = shown;
    result.first_replaced_at = ToUtf8(DescribePlace(exported.replaced.first_place));
  }
  return result;
}

// The destination for output: a path (FileDestination, as the tool's
// --output) or a binary file object.
std::unique_ptr<Destination> DestinationOf(py::handle output,
                                           const std::shared_ptr<PendingPythonError>& pending) {
  // The path test comes first, so a str or PathLike is never asked for write().
  if (IsPath(output)) return std::make_unique<FileDestination>(PathArgument(output, "output"));
  if (!py::hasattr(output, "write")) {
    throw py::type_error("output must be a path or a binary file object with write(), not " +
                         std::string(py::str(py::type::handle_of(output).attr("__name__"))));
  }
  // A text file has a write() too, but it takes str and would refuse the bytes at the first write,
  // when the query may already have run. Testing the type here reports it before that.
  if (py::isinstance(output, py::module_::import("io").attr("TextIOBase"))) {
    throw py::type_error("output is a text file; open it in binary mode ('wb')");
  }
  // output is a borrowed handle; reinterpret_borrow adds a reference, so the destination keeps the
  // file object alive by itself.
  return std::make_unique<FileObjectDestination>(py::reinterpret_borrow<py::object>(output),
                                                 pending);
}

// A schema written over the document it describes would leave neither.
void CheckSchemaBesideOutput(const std::optional<std::string>& schema, py::handle output) {
  // The two are compared as the bytes PathArgument returns, so 'a.xml' and b'a.xml' are equal.
  // Nothing is looked up on disk, and a file object is not compared at all.
  if (schema.has_value() && IsPath(output) && PathArgument(output, "output") == *schema) {
    throw py::value_error("schema and output name the same file");
  }
}

// The keyword options read and checked, with what the library refuses in
// them refused before anything opens.
ExportArguments CheckedArguments(const py::kwargs& kwargs, bool for_cursor, py::handle output) {
  // The try covers reading as well as checking, because an encoding can be refused with a
  // UsageError while the keywords are read. Errors of Python type, such as a wrong type, pass
  // through untouched.
  try {
    ExportArguments arguments = ReadExportArguments(kwargs, for_cursor);
    CheckExportOptions(arguments.options);
    // Checked only when a partition column was given, since only then is there a split to check.
    if (arguments.partition.has_value()) {
      CheckPartitionOptions(arguments.options, *arguments.partition);
    }
    CheckSchemaBesideOutput(arguments.options.schema, output);
    return arguments;
  } catch (const UsageError& error) {
    RaiseError(error);
  }
}

// Runs export without the GIL, cancelled by Ctrl-C, then raises what stopped
// it.
template <typename Run>
Result RunExport(Cancellation& cancellation, const std::shared_ptr<PendingPythonError>& pending,
                 Run run) {
  // The failure is carried out of the block, not raised in the handler: there the GIL is not held,
  // and raising a Python exception needs it.
  std::optional<XmlError> failure;
  ExportResult exported;
  {
    // The order of these two matters. Locals are destroyed in reverse, so the GIL is taken back
    // before the watch ends, and the watch's destructor needs it to restore the wakeup descriptor.
    const InterruptWatch watch(cancellation);
    const py::gil_scoped_release release;
    try {
      exported = run();
    } catch (const XmlError& error) {
      failure.emplace(error);
    }
  }
  // By now the GIL is held again and the watch is gone, so RaiseFailure can let Python run its own
  // signal handler.
  if (failure.has_value()) RaiseFailure(*pending, *failure);
  return ResultOf(exported);
}

// Goes from the cheapest refusal to the costliest: the options, the source and the query are
// checked before the session is made, and the destination is made after it. One of three exports
// then runs: a single fragment, a split query, or the plain query.
Result ExportSource(py::handle source, py::handle query, py::handle output,
                    const py::kwargs& kwargs) {
  ExportArguments arguments = CheckedArguments(kwargs, false, output);
  const std::string location = PathArgument(source, "source");
  if (!py::isinstance<py::str>(query)) {
    throw py::type_error("query must be str, not " +
                         std::string(py::str(py::type::handle_of(query).attr("__name__"))));
  }
  // Copied to C++ text while the GIL is held, as the export runs without it and cannot read the
  // Python str.
  const std::string text = query.cast<std::string>();
  // Held in an optional so that the try can cover its construction alone while the session lives
  // on to the end of the function.
  std::optional<Session> session;
  try {
    session.emplace(location, arguments.source);
  } catch (const UsageError& error) {
    RaiseError(error);
  }
  auto pending = std::make_shared<PendingPythonError>();
  // part implies partition: ReadExportArguments raises for a part without a partition column, so
  // the dereference of arguments.partition below is valid.
  if (arguments.part.has_value()) {
    // The fragment's sidecar is a file beside it, so the fragment is one too.
    if (!IsPath(output)) {
      throw py::type_error("partition writes a fragment and its sidecar beside it: output must "
                           "be a path");
    }
    const std::string fragment = PathArgument(output, "output");
    return RunExport(session->cancellation(), pending, [&] {
      return ExportFragment(*session, text, fragment, arguments.options, *arguments.partition,
                            *arguments.part);
    });
  }
  // Declared outside the lambda, so it is destroyed after RunExport has taken the GIL back. A
  // FileObjectDestination needs that, because it drops references to Python objects.
  std::unique_ptr<Destination> destination = DestinationOf(output, pending);
  // The body runs without the GIL, so it uses only values that were already turned into C++ ones.
  // It cancels through the session's own Cancellation.
  return RunExport(session->cancellation(), pending, [&] {
    if (arguments.partition.has_value()) {
      return ExportPartitioned(*session, text, *destination, arguments.options,
                               *arguments.partition);
    }
    return session->Export(text, *destination, arguments.options);
  });
}

// Joins fragments into one document through the same path as an export: paths are read with the
// GIL held, then the work runs in RunExport, and the result has the same form.
Result Assemble(py::handle fragments, py::handle output, py::handle schema) {
  // A single path given by mistake is caught here: a str is a sequence as well, and 'a.xml' would
  // be read as the five fragments 'a', '.', 'x', 'm' and 'l'.
  if (IsPath(fragments) || !py::isinstance<py::sequence>(fragments)) {
    throw py::type_error("fragments must be a sequence of paths, not " +
                         std::string(py::str(py::type::handle_of(fragments).attr("__name__"))));
  }
  std::vector<std::string> paths;
  for (const py::handle fragment : fragments.cast<py::sequence>()) {
    paths.push_back(PathArgument(fragment, "a fragment"));
  }
  std::optional<std::string> schema_path;
  if (!schema.is_none()) schema_path = PathArgument(schema, "schema");
  CheckSchemaBesideOutput(schema_path, output);
  auto pending = std::make_shared<PendingPythonError>();
  std::unique_ptr<Destination> destination = DestinationOf(output, pending);
  // There is no session to supply one, so it is made here. The same object goes to the watch,
  // which cancels it, and to the assembly, which is given it to stop by.
  Cancellation cancellation;
  return RunExport(cancellation, pending, [&] {
    return AssembleFragments(paths, *destination, schema_path, &cancellation);
  });
}

// The counterpart of ExportSource for a query that has already run. The true passed on makes the
// options that shape or time a query raise, and no session is opened.
Result ExportCursor(py::handle cursor, py::handle output, const py::kwargs& kwargs) {
  ExportArguments arguments = CheckedArguments(kwargs, true, output);
  if (!py::hasattr(cursor, "fetchmany") || !py::hasattr(cursor, "description")) {
    throw py::type_error("source must be a SOURCE text, a DB-API cursor or a DataFrame, not " +
                         std::string(py::str(py::type::handle_of(cursor).attr("__name__"))));
  }
  // DB-API leaves description as None before a query is executed and after a statement that
  // returns no rows.
  if (cursor.attr("description").is_none()) {
    throw py::value_error("the cursor has no result: execute a query first");
  }
  // The destination and the recordset share this one, so whichever of fetchmany and write()
  // raises, RunExport finds the exception in the same place.
  auto pending = std::make_shared<PendingPythonError>();
  std::unique_ptr<Destination> destination = DestinationOf(output, pending);
  auto recordset = std::make_shared<CursorRecordset>(py::reinterpret_borrow<py::object>(cursor),
                                                     pending, arguments.batch_size);
  Cancellation cancellation;
  return RunExport(cancellation, pending, [&] {
    return Export(recordset, *destination, arguments.options, &cancellation);
  });
}

// The builder for Python: clsVornet with its members, bound to cursors.
class Builder {
 public:
  // Made once and handed to each recordset that is bound, so an exception from a fetch during a
  // builder's call turns up in Call.
  Builder() : pending_(std::make_shared<PendingPythonError>()) {}

  // Calls body on the builder, raising what it raises as RaiseFailure does.
  template <typename Body>
  auto Call(Body body) {
    try {
      // The result is kept while pending_ is asked: a member may return normally although a fetch
      // behind it left a Python exception, and that exception must win over the value.
      auto result = body(builder_);
      if (pending_->Restore()) throw py::error_already_set();
      return result;
    } catch (const XmlError& error) {
      RaiseFailure(*pending_, error);
    }
  }
  template <typename Body>
  void Do(Body body) {
    // Call stores what body returns, which a void member cannot supply, so a 0 is returned and
    // dropped here.
    Call([&body](clsVornet& builder) {
      body(builder);
      return 0;
    });
  }

  void Bind(py::handle cursor) {
    if (cursor.is_none()) {
      recordset_.reset();
      return;
    }
    if (!py::hasattr(cursor, "fetchmany") || !py::hasattr(cursor, "description")) {
      throw py::type_error("CurrentRecordset takes a DB-API cursor that has executed a query");
    }
    // The batch is fixed at 1000 rows, the same as the default of batch_size for an export.
    auto recordset = std::make_shared<CursorRecordset>(py::reinterpret_borrow<py::object>(cursor),
                                                       pending_, 1000);
    Do([&recordset](clsVornet& builder) { builder.CurrentRecordset(recordset); });
    // Stored only after the builder has taken the recordset: if that call raises, the earlier
    // recordset_ and cursor_ stay as they were.
    recordset_ = std::move(recordset);
    cursor_ = py::reinterpret_borrow<py::object>(cursor);
  }

  // Returns the object that was bound, not a wrapper, so Python gets back the very cursor it
  // assigned; None before the first one.
  py::object Cursor() const { return cursor_; }

  // Converts one Python value with the class that CursorRecordset uses for its cells, so a value
  // given by hand and one read from a cursor are treated alike.
  Value ValueOf(py::handle value) {
    Cell cell;
    std::string buffer;
    // Made on first use and kept, so a builder that is never given a loose value does not create
    // it.
    if (!converter_) converter_ = std::make_unique<CellConverter>();
    // False means that Convert has set a Python exception, which is raised directly; it does not
    // pass through pending_.
    if (!converter_->Convert(value.ptr(), cell, buffer)) throw py::error_already_set();
    return ValueOfCell(cell, buffer);
  }

 private:
  clsVornet builder_;
  std::shared_ptr<PendingPythonError> pending_;
  std::shared_ptr<CursorRecordset> recordset_;
  py::object cursor_ = py::none();
  std::unique_ptr<CellConverter> converter_;
};

// Compares with False, not True, so whatever non-zero value stands for true is accepted.
bool IsTrue(Boolean value) { return value != False; }

// A text property of the builder, read and set through its two members.
template <Text (clsVornet::*Read)() const, void (clsVornet::*Write)(TextArgument)>
struct TextProperty {
  // The getter and the setter share a name in clsVornet; the types of the template's parameters
  // pick the right overload. Both go through Call, so their errors reach Python in the same way as
  // those of the other members.
  static std::string Get(Builder& self) {
    return self.Call([](clsVornet& builder) { return ToUtf8((builder.*Read)()); });
  }
  static void Set(Builder& self, const std::string& value) {
    self.Do([&value](clsVornet& builder) { (builder.*Write)(value); });
  }
};

}  // namespace
}  // namespace vornet::python

// Runs once, at the first import. The exception classes come first, and vornet.Error before
// vornet.UsageError, which takes it as a base.
PYBIND11_MODULE(_vornet, module) {
  using namespace vornet;          // NOLINT(google-build-using-namespace)
  using namespace vornet::python;  // NOLINT(google-build-using-namespace)
  namespace py = pybind11;
  module.doc() = "The compiled part of vornet; use the package vornet.";
  error_class = PyErr_NewExceptionWithDoc(
      "vornet.Error",
      "An error of the library: number, description, category (usage, source, connection, io, "
      "markup, interrupted) and native_code (the engine's own code, or '').",
      PyExc_Exception, nullptr);
  module.add_object("Error", py::handle(error_class));
  // With both as bases, one exception can be caught as vornet.Error or as ValueError, whichever
  // the caller already handles.
  const py::tuple usage_bases =
      py::make_tuple(py::handle(error_class), py::handle(PyExc_ValueError));
  usage_error_class = PyErr_NewExceptionWithDoc(
      "vornet.UsageError",
      "An option or argument that the library refuses (number 5, category 'usage'), such as\n"
      "options that do not go together or a fragment missing from its split; a ValueError too.",
      usage_bases.ptr(), nullptr);
  module.add_object("UsageError", py::handle(usage_error_class));

  py::class_<Result>(module, "ExportResult", "What an export wrote.")
      .def_readonly("rows", &Result::rows, "The rows written.")
      .def_readonly("bytes", &Result::bytes, "The document's size in bytes, before compression.")
      .def_readonly("replaced", &Result::replaced,
                    "How many characters XML cannot carry were replaced by U+FFFD.")
      .def_readonly("first_replaced", &Result::first_replaced,
                    "The first character replaced, as 'U+0001', or None.")
      .def_readonly("first_replaced_at", &Result::first_replaced_at,
                    "Where the first replaced character was, as 'row 2, column \"note\"', or "
                    "None.")
      .def("__repr__", [](const Result& result) {
        // Shows the three counts only, for example ExportResult(rows=2, bytes=120, replaced=0);
        // the place of a replacement has to be read from its own attributes.
        return "ExportResult(rows=" + std::to_string(result.rows) +
               ", bytes=" + std::to_string(result.bytes) +
               ", replaced=" + std::to_string(result.replaced) + ")";
      });

  // The trailing py::kwargs of the function collects the keywords beyond these three, so unknown
  // ones are refused by ReadExportArguments and not by pybind11.
  module.def("export_source", &ExportSource, py::arg("source"), py::arg("query"), py::arg("output"),
             "export_source(source, query, output, **options): vornet.export from a SOURCE text.");
  module.def("export_cursor", &ExportCursor, py::arg("cursor"), py::arg("output"),
             "export_cursor(cursor, output, **options): vornet.export from a DB-API cursor.");
  module.def("assemble", &Assemble, py::arg("fragments"), py::arg("output"),
             py::arg("schema") = py::none(),
             "assemble(fragments, output, schema=None): vornet.assemble.");

  using Directory = TextProperty<&clsVornet::OutputDirectory, &clsVornet::OutputDirectory>;
  using File = TextProperty<&clsVornet::OutputFile, &clsVornet::OutputFile>;
  py::class_<Builder>(module, "Vornet",
                      "The document builder: a document in memory, grown by its members from a\n"
                      "cursor (CurrentRecordset) and from values given, then taken as text (XML)\n"
                      "or written to OutputDirectory/OutputFile (PersistXML). It writes names\n"
                      "and values as they are; vornet.export writes well-formed documents.")
      .def(py::init<>(), "An empty document.")
      .def_property(
          "CurrentRecordset", &Builder::Cursor,
          [](Builder& self, py::handle cursor) { self.Bind(cursor); },
          "The cursor the rows come from: a DB-API cursor that has executed a query, read\n"
          "forward only; None unbinds it.")
      .def_property("OutputDirectory", Directory::Get, Directory::Set,
                    "The folder PersistXML writes to, stored as given.")
      .def_property("OutputFile", File::Get, File::Set,
                    "The file name PersistXML writes; reads as the path joined with the folder.")
      .def_property(
          "CData",
          [](Builder& self) { return self.Call([](clsVornet& b) { return IsTrue(b.CData()); }); },
          [](Builder& self, bool value) { self.Do([value](clsVornet& b) { b.CData(value); }); },
          "Whether values are written in CDATA sections.")
      .def_property_readonly(
          "XML",
          [](Builder& self) { return self.Call([](clsVornet& b) { return ToUtf8(b.XML()); }); },
          "The document so far: the declaration line and the body.")
      .def(
          "AddRow",
          [](Builder& self, const std::string& row_name) {
            // The lambda may capture by reference because Call runs it before returning. The
            // library's Boolean becomes a C++ bool, so Python gets True or False and not a number.
            return self.Call([&](clsVornet& b) { return IsTrue(b.AddRow(row_name)); });
          },
          py::arg("RowName") = "",
          "Writes the current row as an element RowName (none when empty) of its fields;\n"
          "False at the end of the rows.")
      .def(
          "AddRecordset",
          [](Builder& self, const std::string& start_tag, const std::string& row_tag,
             bool increment) {
            return self.Call([&](clsVornet& b) {
              return IsTrue(b.AddRecordset(start_tag, row_tag, increment));
            });
          },
          py::arg("StartTag") = "", py::arg("RowTag") = "", py::arg("IncrementRowTag") = false,
          "Writes every row inside StartTag (none when empty), each as RowTag, numbered\n"
          "(Row1, Row2, ...) when IncrementRowTag; False when there is no row.")
      .def(
          "AddField",
          [](Builder& self, const std::string& name, bool all_values) {
            return self.Call([&](clsVornet& b) { return IsTrue(b.AddField(name, all_values)); });
          },
          py::arg("FieldName"), py::arg("AllValues") = false,
          "Writes the named field of the current row, or of every row with AllValues;\n"
          "False when the field cannot be written.")
      .def(
          "AddDisconnectedField",
          [](Builder& self, const std::string& name, py::handle value) {
            // Converted before Call, so a value that cannot be read raises its Python exception
            // before the builder is touched.
            const Value converted = self.ValueOf(value);
            return self.Call(
                [&](clsVornet& b) { return IsTrue(b.AddDisconnectedField(name, converted)); });
          },
          py::arg("FieldName"), py::arg("Value"),
          "Writes a field from a name and a Python value (read as a cursor's values are).")
      .def(
          "TagStart",
          [](Builder& self, const std::string& name) {
            self.Do([&](clsVornet& b) { b.TagStart(name); });
          },
          py::arg("TagName"), "Opens an element with the pending attributes; TagEnd closes it.")
      .def(
          "TagEnd", [](Builder& self) { self.Do([](clsVornet& b) { b.TagEnd(); }); },
          "Closes the innermost open element; nothing when none is open.")
      .def(
          "AddAttribute",
          [](Builder& self, const std::string& name, const std::string& value) {
            self.Do([&](clsVornet& b) { b.AddAttribute(name, value); });
          },
          py::arg("AttName"), py::arg("AttValue"),
          "Adds an attribute for the start tags that follow; a name given again keeps its\n"
          "first value.")
      .def(
          "ClearAttributes",
          [](Builder& self) { self.Do([](clsVornet& b) { b.ClearAttributes(); }); },
          "Drops the pending attributes.")
      .def(
          "Clear", [](Builder& self) { self.Do([](clsVornet& b) { b.Clear(); }); },
          "Empties the body; open elements, attributes and settings stay.")
      .def(
          "PersistXML",
          [](Builder& self) {
            // A write that fails with an XmlError is raised by Call, while False is the member's
            // own answer.
            return self.Call([](clsVornet& b) { return IsTrue(b.PersistXML()); });
          },
          "Closes the open elements and writes the document to OutputFile, replacing it.");
}
