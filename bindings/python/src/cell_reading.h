// Decoding a cell into a value visitor (value_visitor.h), as a native
// source decodes its values, so that a cell reads as the same value, text
// and xsd text that the native sources give.
#ifndef VORNET_BINDINGS_PYTHON_CELL_READING_H_
#define VORNET_BINDINGS_PYTHON_CELL_READING_H_

#include <cstdint>
#include <string_view>

#include "python_values.h"
#include "vornet/recordset/value_visitor.h"

namespace vornet::python {

// Decodes a cell that is not Null in one call of the visitor, as a native
// source's decoder does.
inline void ReadCell(const Cell& cell, std::string_view buffer, ValueVisitor& sink) {
  const std::string_view text = buffer.substr(cell.offset, cell.length);
  switch (cell.kind) {
    case Cell::Kind::kInteger:
      return sink.Integer(cell.integer);
    case Cell::Kind::kDouble:
      return sink.Double(cell.number);
    case Cell::Kind::kSingle:
      return sink.Single(static_cast<float>(cell.number));
    case Cell::Kind::kDecimal:
      return sink.ExactDecimal(text);
    case Cell::Kind::kBoolean:
      return sink.Boolean(cell.boolean);
    case Cell::Kind::kDate:
    case Cell::Kind::kTime:
    case Cell::Kind::kTimestamp:
      return sink.Date(cell.number, text);
    case Cell::Kind::kBytes:
      return sink.Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    case Cell::Kind::kNull:
    case Cell::Kind::kText:
      break;
  }
  return sink.Utf8(text);
}

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_CELL_READING_H_
