// Python values as the library's sources read theirs. A batch of rows is
// converted once, the GIL held, into cells: numbers in place, text and bytes
// as UTF-8 and raw bytes in one buffer of the batch. The fields are then
// read without the GIL and without a Python object, through the value sinks
// of the native sources (value_sinks.h), so that a value reads as the same
// Value, text and XML Schema form as the same data read by a native source:
//   None                      Null
//   bool                      Boolean                adBoolean
//   int                       Integer; Decimal or    adBigInt
//                             text past 64 bits
//   float                     Double                 adDouble
//   decimal.Decimal           Decimal (its text      adNumeric
//                             when it has no Decimal)
//   str, uuid.UUID            text                   adVarWChar
//   bytes, bytearray,         bytes                  adLongVarBinary
//   memoryview
//   datetime.date             date                   adDBDate
//   datetime.time             time                   adDBTime
//   datetime.datetime         timestamp, its wall    adDBTimeStamp
//                             time; the zone kept in the XML Schema form
// A date outside the years 100 to 9999 keeps its ISO text, as a server's
// does. Numpy's scalars read as the Python value of their item(); any other
// object as its str().
#ifndef VORNET_BINDINGS_PYTHON_PYTHON_VALUES_H_
#define VORNET_BINDINGS_PYTHON_PYTHON_VALUES_H_

#include <Python.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "vornet/recordset/data_type.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/decimal.h"

namespace vornet::python {

struct Cell {
  enum class Kind : std::uint8_t {
    kNull,
    kInteger,
    kDouble,
    kSingle,  // a float of a column that the driver says is 32-bit
    kDecimal,
    kBoolean,
    kDate,       // number: the OLE date; the ISO text in the buffer
    kTime,       // as kDate
    kTimestamp,  // as kDate
    kText,       // UTF-8 in the buffer
    kBytes,      // in the buffer
  };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::uint32_t offset = 0;  // of the text or bytes in the batch's buffer
  std::uint32_t length = 0;
  std::int64_t integer = 0;
  double number = 0;
  Decimal decimal;
};

// The data type number of a field whose values are of kind.
std::int32_t DataTypeOfKind(Cell::Kind kind);

// The data type number for a column whose driver describes it with a Python
// type (pyodbc, the DataFrame adapter), or 0 when type_code is none of them.
std::int32_t DataTypeOfPythonType(PyObject* type_code);

// The data type number for a column that psycopg2 describes with its type's
// OID, as the PostgreSQL source reads a column of that type; 0 when this
// build has no PostgreSQL source.
std::int32_t DataTypeOfPostgresOid(unsigned oid);

class CellConverter {
 public:
  // Imports the modules whose types are recognised; the GIL held. Raises
  // pybind11's error_already_set when one cannot be imported.
  CellConverter();
  ~CellConverter();
  CellConverter(const CellConverter&) = delete;
  CellConverter& operator=(const CellConverter&) = delete;

  // Converts value into cell, appending its text or bytes to buffer; the
  // GIL held. False with the Python exception set when value cannot be read
  // (its str() raised, say).
  bool Convert(PyObject* value, Cell& cell, std::string& buffer);

 private:
  bool ConvertObject(PyObject* value, Cell& cell, std::string& buffer, int depth);
  bool ConvertText(PyObject* text, Cell& cell, std::string& buffer);
  bool ConvertStr(PyObject* value, Cell& cell, std::string& buffer);
  bool ConvertDecimal(PyObject* value, Cell& cell, std::string& buffer);
  bool ConvertDateTime(PyObject* value, Cell& cell, std::string& buffer);
  // The zone suffix (+HH:MM) of an aware datetime or time, appended to text.
  bool AppendZone(PyObject* value, std::string& text);

  PyObject* decimal_type_ = nullptr;
};

// The Value of a cell, as a native source's FieldValue gives it.
Value ValueOfCell(const Cell& cell, std::string_view buffer);

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_PYTHON_VALUES_H_
