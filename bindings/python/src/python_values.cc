/*
 * Turns Python objects into cells and picks the column type number that goes with them.
 * CellConverter::Convert settles None and exact str, int and float itself and hands every other
 * object to ConvertObject, which tests for wider types in a fixed order and falls back on the
 * object's str(). Text, raw bytes and the written form of decimals and dates are appended to one
 * shared buffer, and a cell keeps only their offset and length, so it can be read only together
 * with that buffer. ValueOfCell makes the way back, from a cell and its buffer to a Value, without
 * touching a Python object. The DataTypeOf functions work apart from the converter, on a cell
 * kind, a Python type or an OID.
 */
#include "python_values.h"

// datetime.h needs Python.h first; the C API's table of the datetime types.
#include <datetime.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "cell_reading.h"
#include "recordset/value_sinks.h"
#include "runtime/ole_date.h"

#if VORNET_PYTHON_HAVE_POSTGRES
#include "recordset/postgres_types.h"
#endif

namespace vornet::python {

namespace {

// Numpy's scalars and other wrappers of a Python value are read once
// through item(); deeper wrapping is read as str().
constexpr int kUnwrapDepth = 2;

// Pads with zeros to width, which is a minimum and not a limit: 7 at width 2 gives "07", and 250
// at width 6 gives "000250". The local array holds 15 characters, more than the clock, date and
// zone fields passed here need.
void AppendDigits(std::string& text, long value, int width) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*ld", width, value);
  text += digits;
}

// HH:MM:SS, and .ffffff when there are microseconds.
void AppendClock(std::string& text, int hour, int minute, int second, int micro) {
  AppendDigits(text, hour, 2);
  text += ':';
  AppendDigits(text, minute, 2);
  text += ':';
  AppendDigits(text, second, 2);
  if (micro != 0) {
    text += '.';
    AppendDigits(text, micro, 6);
  }
}

}  // namespace

// Null has no type of its own, so it shares the text type with kText. CellConverter gives a Python
// float as kDouble and never sets kSingle itself.
std::int32_t DataTypeOfKind(Cell::Kind kind) {
  switch (kind) {
    case Cell::Kind::kInteger:
      return adBigInt;
    case Cell::Kind::kDouble:
      return adDouble;
    case Cell::Kind::kSingle:
      return adSingle;
    case Cell::Kind::kDecimal:
      return adNumeric;
    case Cell::Kind::kBoolean:
      return adBoolean;
    case Cell::Kind::kDate:
      return adDBDate;
    case Cell::Kind::kTime:
      return adDBTime;
    case Cell::Kind::kTimestamp:
      return adDBTimeStamp;
    case Cell::Kind::kBytes:
      return adLongVarBinary;
    case Cell::Kind::kNull:
    case Cell::Kind::kText:
      break;
  }
  return adVarWChar;
}

// Built-in types are matched by identity, so a subclass of int or str is not recognised and yields
// 0, as does a type_code that is null or not a type object.
std::int32_t DataTypeOfPythonType(PyObject* type_code) {
  if (type_code == nullptr || !PyType_Check(type_code)) return 0;
  auto* type = reinterpret_cast<PyTypeObject*>(type_code);
  if (type == &PyBool_Type) return adBoolean;
  if (type == &PyLong_Type) return adBigInt;
  if (type == &PyFloat_Type) return adDouble;
  if (type == &PyUnicode_Type) return adVarWChar;
  if (type == &PyBytes_Type || type == &PyByteArray_Type || type == &PyMemoryView_Type) {
    return adLongVarBinary;
  }
  if (PyDateTimeAPI == nullptr) PyDateTime_IMPORT;
  if (PyDateTimeAPI != nullptr) {
    // datetime is a subclass of date, so it has to be tested first; the other way round each
    // timestamp column would be typed as a date.
    if (PyType_IsSubtype(type, PyDateTimeAPI->DateTimeType)) return adDBTimeStamp;
    if (PyType_IsSubtype(type, PyDateTimeAPI->DateType)) return adDBDate;
    if (PyType_IsSubtype(type, PyDateTimeAPI->TimeType)) return adDBTime;
  }
  // Decimal is recognised by its type name, which spares importing the decimal module in a
  // function that has no converter at hand.
  const char* name = type->tp_name;
  if (name != nullptr && std::string_view(name) == "decimal.Decimal") return adNumeric;
  return 0;
}

std::int32_t DataTypeOfPostgresOid(unsigned oid) {
#if VORNET_PYTHON_HAVE_POSTGRES
  return ColumnTypeOfOid(oid).data_type;
#else
  (void)oid;
  return 0;
#endif
}

CellConverter::CellConverter() {
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw pybind11::error_already_set();
  }
  // release() hands the reference over to decimal_type_, and the destructor gives it back, so the
  // GIL must be held there too.
  pybind11::object decimal = pybind11::module_::import("decimal").attr("Decimal");
  decimal_type_ = decimal.release().ptr();
}

CellConverter::~CellConverter() { Py_XDECREF(decimal_type_); }

// Sets kind and the fields that kind uses; the others keep what they held, so a reader of a reused
// cell must go by kind. When the result is false, nothing has been appended to buffer.
bool CellConverter::Convert(PyObject* value, Cell& cell, std::string& buffer) {
  // The commonest kinds first, by their exact types.
  if (value == Py_None) {
    cell.kind = Cell::Kind::kNull;
    return true;
  }
  if (PyUnicode_CheckExact(value)) return ConvertText(value, cell, buffer);
  if (PyLong_CheckExact(value)) {
    int overflow = 0;
    // Overflow is reported through the flag and not as an exception. 9223372036854775807 still
    // fits and stays an integer; one more sets the flag and goes to ConvertDecimal.
    const long long integer = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (overflow == 0) {
      // -1 is both a valid value and the error return, so only a set exception tells them apart.
      if (integer == -1 && PyErr_Occurred() != nullptr) return false;
      cell.kind = Cell::Kind::kInteger;
      cell.integer = integer;
      return true;
    }
    return ConvertDecimal(value, cell, buffer);
  }
  if (PyFloat_CheckExact(value)) {
    cell.kind = Cell::Kind::kDouble;
    cell.number = PyFloat_AS_DOUBLE(value);
    return true;
  }
  return ConvertObject(value, cell, buffer, 0);
}

// depth counts the item() calls already made on the way to this value.
bool CellConverter::ConvertObject(PyObject* value, Cell& cell, std::string& buffer, int depth) {
  if (value == Py_None) {
    cell.kind = Cell::Kind::kNull;
    return true;
  }
  // bool is a subclass of int, so this test must precede PyLong_Check, or True would be read as
  // the integer 1.
  if (PyBool_Check(value)) {
    cell.kind = Cell::Kind::kBoolean;
    cell.boolean = value == Py_True;
    return true;
  }
  if (PyLong_Check(value) || PyFloat_Check(value) || PyUnicode_CheckExact(value)) {
    if (PyLong_Check(value) && !PyLong_CheckExact(value)) {
      // An int subclass (an IntEnum, say) reads as its number.
      PyObject* number = PyNumber_Long(value);
      // PyNumber_Long returns an exact int, so the call back into Convert takes its int branch and
      // cannot loop.
      if (number == nullptr) return false;
      const bool done = Convert(number, cell, buffer);
      Py_DECREF(number);
      return done;
    }
    if (PyFloat_Check(value)) {
      cell.kind = Cell::Kind::kDouble;
      cell.number = PyFloat_AsDouble(value);
      return true;
    }
    return Convert(value, cell, buffer);
  }
  if (PyUnicode_Check(value)) return ConvertText(value, cell, buffer);
  if (PyBytes_Check(value) || PyByteArray_Check(value) || PyMemoryView_Check(value)) {
    Py_buffer view;
    // Asks for one contiguous block, since the bytes are copied in a single append. A memoryview
    // with a step, such as [::2], cannot supply it, and the call fails with its exception set.
    if (PyObject_GetBuffer(value, &view, PyBUF_CONTIG_RO) != 0) return false;
    cell.kind = Cell::Kind::kBytes;
    cell.offset = static_cast<std::uint32_t>(buffer.size());
    cell.length = static_cast<std::uint32_t>(view.len);
    buffer.append(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
    PyBuffer_Release(&view);
    return true;
  }
  if (PyDate_Check(value) || PyTime_Check(value)) return ConvertDateTime(value, cell, buffer);
  const int is_decimal = PyObject_IsInstance(value, decimal_type_);
  if (is_decimal < 0) return false;
  if (is_decimal == 1) return ConvertDecimal(value, cell, buffer);
  // Both attributes are required, so an unrelated object with just an item method is not called.
  // An array of several elements passes the test, but its item() raises and the conversion fails.
  // At depth 2 the object is read as str() instead.
  if (depth < kUnwrapDepth && PyObject_HasAttrString(value, "item") &&
      PyObject_HasAttrString(value, "dtype")) {
    PyObject* item = PyObject_CallMethod(value, "item", nullptr);
    if (item == nullptr) return false;
    const bool done = ConvertObject(item, cell, buffer, depth + 1);
    Py_DECREF(item);
    return done;
  }
  // uuid.UUID and everything else: the object's text.
  return ConvertStr(value, cell, buffer);
}

bool CellConverter::ConvertText(PyObject* text, Cell& cell, std::string& buffer) {
  Py_ssize_t length = 0;
  const char* utf8 = PyUnicode_AsUTF8AndSize(text, &length);
  if (utf8 == nullptr) {
    // A lone surrogate has no UTF-8 form: it becomes U+FFFD, as ill-formed
    // UTF-8 from a database does when a source decodes it.
    PyErr_Clear();
    // surrogatepass writes a lone surrogate as three bytes beginning with ED, where the strict
    // encoder raises.
    PyObject* encoded = PyUnicode_AsEncodedString(text, "utf-8", "surrogatepass");
    if (encoded == nullptr) return false;
    const std::string_view bytes(PyBytes_AS_STRING(encoded),
                                 static_cast<std::size_t>(PyBytes_GET_SIZE(encoded)));
    cell.kind = Cell::Kind::kText;
    cell.offset = static_cast<std::uint32_t>(buffer.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      // ED also begins valid characters, so the second byte decides: A0 to BF marks a surrogate,
      // 80 to 9F does not. U+D800 arrives as ED A0 80 and is replaced whole; ED 9F BF is U+D7FF
      // and is copied unchanged.
      if (byte == 0xED && i + 2 < bytes.size() &&
          (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xA0) {
        buffer += "\xEF\xBF\xBD";
        i += 2;
      } else {
        buffer += bytes[i];
      }
    }
    cell.length = static_cast<std::uint32_t>(buffer.size() - cell.offset);
    Py_DECREF(encoded);
    return true;
  }
  cell.kind = Cell::Kind::kText;
  cell.offset = static_cast<std::uint32_t>(buffer.size());
  cell.length = static_cast<std::uint32_t>(length);
  buffer.append(utf8, static_cast<std::size_t>(length));
  return true;
}

bool CellConverter::ConvertStr(PyObject* value, Cell& cell, std::string& buffer) {
  PyObject* text = PyObject_Str(value);
  if (text == nullptr) return false;
  const bool done = ConvertText(text, cell, buffer);
  Py_DECREF(text);
  return done;
}

// Takes Decimal objects and also ints too large for 64 bits. Such an int is no Decimal instance,
// so it skips the "f" step and keeps its default text, which is already plain digits.
bool CellConverter::ConvertDecimal(PyObject* value, Cell& cell, std::string& buffer) {
  // Plain notation (format "f"), the form databases write decimals in; NaN
  // and the infinities keep their text, as a server's numeric does.
  PyObject* text = PyObject_Format(value, nullptr);
  if (text == nullptr) return false;
  PyObject* plain = nullptr;
  if (PyObject_IsInstance(value, decimal_type_) == 1) {
    PyObject* finite = PyObject_CallMethod(value, "is_finite", nullptr);
    if (finite == nullptr) {
      Py_DECREF(text);
      return false;
    }
    if (finite == Py_True) {
      PyObject* form = PyUnicode_FromString("f");
      // Decimal("1E+3") has the default text "1E+3"; with "f" it becomes "1000".
      plain = form != nullptr ? PyObject_Format(value, form) : nullptr;
      Py_XDECREF(form);
      if (plain == nullptr) {
        Py_DECREF(finite);
        Py_DECREF(text);
        return false;
      }
    }
    Py_DECREF(finite);
  }
  PyObject* shown = plain != nullptr ? plain : text;
  // utf8 points into shown, so plain and text are released only after the buffer has its copy.
  const char* utf8 = PyUnicode_AsUTF8(shown);
  bool done = utf8 != nullptr;
  if (done) {
    if (ParseDecimal(utf8, cell.decimal)) {
      cell.kind = Cell::Kind::kDecimal;
      // The digits as written, with their scale, which the text forms keep
      // as the database sources keep a server's.
      cell.offset = static_cast<std::uint32_t>(buffer.size());
      buffer += utf8;
      cell.length = static_cast<std::uint32_t>(buffer.size() - cell.offset);
    } else {
      // Text that ParseDecimal refuses is not an error: the cell becomes a text cell with the same
      // characters.
      done = ConvertText(shown, cell, buffer);
    }
  }
  Py_XDECREF(plain);
  Py_DECREF(text);
  return done;
}

// A naive value has utcoffset() None and gets no suffix.
bool CellConverter::AppendZone(PyObject* value, std::string& text) {
  PyObject* offset = PyObject_CallMethod(value, "utcoffset", nullptr);
  if (offset == nullptr) return false;
  if (offset != Py_None && PyDelta_Check(offset)) {
    // A timedelta below zero is stored as negative days plus positive seconds, so both are summed
    // before the sign is read. For -05:30 that is -1 day and 66600 s, giving -19800, which is
    // written as "-05:30".
    long seconds = static_cast<long>(PyDateTime_DELTA_GET_DAYS(offset)) * 86400 +
                   PyDateTime_DELTA_GET_SECONDS(offset);
    text += seconds < 0 ? '-' : '+';
    seconds = std::labs(seconds);
    AppendDigits(text, seconds / 3600, 2);
    text += ':';
    AppendDigits(text, seconds / 60 % 60, 2);
    if (seconds % 60 != 0) {
      text += ':';
      AppendDigits(text, seconds % 60, 2);
    }
  }
  Py_DECREF(offset);
  return true;
}

bool CellConverter::ConvertDateTime(PyObject* value, Cell& cell, std::string& buffer) {
  // The ISO text a server writes, which the XML Schema form keeps whole, and
  // the nearest OLE date for the Value and the classic form.
  std::string text;
  double ole = 0;
  bool in_range = false;
  if (PyTime_Check(value)) {
    const int hour = PyDateTime_TIME_GET_HOUR(value);
    const int minute = PyDateTime_TIME_GET_MINUTE(value);
    const int second = PyDateTime_TIME_GET_SECOND(value);
    const int micro = PyDateTime_TIME_GET_MICROSECOND(value);
    AppendClock(text, hour, minute, second, micro);
    // The text is built in a local string, so a utcoffset() that raises leaves both cell and
    // buffer as they were.
    if (!AppendZone(value, text)) return false;
    in_range = OleTimeOf(hour, minute, second + micro / 1e6, ole);
    cell.kind = Cell::Kind::kTime;
  } else {
    const int year = PyDateTime_GET_YEAR(value);
    const int month = PyDateTime_GET_MONTH(value);
    const int day = PyDateTime_GET_DAY(value);
    AppendDigits(text, year, 4);
    text += '-';
    AppendDigits(text, month, 2);
    text += '-';
    AppendDigits(text, day, 2);
    // PyDate_Check let datetime objects through as well; this separates them from plain dates,
    // which count as midnight.
    if (PyDateTime_Check(value)) {
      const int hour = PyDateTime_DATE_GET_HOUR(value);
      const int minute = PyDateTime_DATE_GET_MINUTE(value);
      const int second = PyDateTime_DATE_GET_SECOND(value);
      const int micro = PyDateTime_DATE_GET_MICROSECOND(value);
      text += ' ';
      AppendClock(text, hour, minute, second, micro);
      if (!AppendZone(value, text)) return false;
      // The OLE date is made from the wall time alone; the zone survives only in the text. 9 s and
      // 250 microseconds are passed as 9.00025.
      in_range = OleDateOf(year, month, day, hour, minute, second + micro / 1e6, ole);
      cell.kind = Cell::Kind::kTimestamp;
    } else {
      in_range = OleDateOf(year, month, day, 0, 0, 0, ole);
      cell.kind = Cell::Kind::kDate;
    }
  }
  // Without an OLE date the cell falls back to text, using the same span: the year 50 reads as
  // text such as "0050-01-31".
  if (!in_range) cell.kind = Cell::Kind::kText;
  cell.number = ole;
  cell.offset = static_cast<std::uint32_t>(buffer.size());
  cell.length = static_cast<std::uint32_t>(text.size());
  buffer += text;
  return true;
}

// buffer must be the one the cell was converted into, since offset counts from its start.
Value ValueOfCell(const Cell& cell, std::string_view buffer) {
  if (cell.kind == Cell::Kind::kNull) return Value::Null();
  ValueBuilder sink;
  ReadCell(cell, buffer, sink);
  return sink.Take();
}

}  // namespace vornet::python
