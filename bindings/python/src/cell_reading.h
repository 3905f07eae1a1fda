// Reading a cell through the value sinks of the native sources. Kept out of
// python_values.h: value_sinks.h names a TextSink of its own, which the
// builder's headers name too.
#ifndef VORNET_BINDINGS_PYTHON_CELL_READING_H_
#define VORNET_BINDINGS_PYTHON_CELL_READING_H_

#include <string_view>

#include "python_values.h"
#include "recordset/value_sinks.h"

namespace vornet::python {

// Reads a cell that is not Null into sink, as a native source's decoder
// does; returns what the sink returns.
template <typename Sink>
auto ReadCell(const Cell& cell, std::string_view buffer, Sink& sink) {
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
      sink.bytes().assign(text.begin(), text.end());
      return sink.Bytes();
    case Cell::Kind::kNull:
    case Cell::Kind::kText:
      break;
  }
  return sink.Utf8(text);
}

}  // namespace vornet::python

#endif  // VORNET_BINDINGS_PYTHON_CELL_READING_H_
