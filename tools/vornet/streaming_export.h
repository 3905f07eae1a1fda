// StreamExport writes a whole recordset as the document that AddRecordset
// followed by PersistXML would write, byte for byte, but hands the text on
// every few thousand records instead of holding all of it, so memory stays
// bounded whatever the size of the result. It drives only the builder's
// public calls, the same ones that AddRecordset makes.
#ifndef VORNET_TOOLS_VORNET_STREAMING_EXPORT_H_
#define VORNET_TOOLS_VORNET_STREAMING_EXPORT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "progress_line.h"
#include "vornet.h"

namespace vornet::tool {

// The arguments of AddRecordset, the CDATA switch and the attributes added
// before the export, in order.
struct ExportShape {
  Text start_tag;
  Text row_tag;
  bool number_rows = false;
  bool cdata = false;
  std::vector<std::pair<Text, Text>> attributes;
  MarkupSettings markup;
};

// Receives the document in order: the declaration line first, then pieces
// of whole lines.
using TextWriter = std::function<void(const char16_t* text, std::size_t length)>;

// Exports every record from the first and returns how many were written;
// replaced, when given, receives the builder's InvalidCharacters report.
// Raises what the builder raises (ERR_NOT_OPEN for a recordset that cannot
// be opened, a recordset's own errors) and what write raises; the text
// handed on by then stays written.
std::int64_t StreamExport(const std::shared_ptr<RecordsetSource>& recordset,
                          const ExportShape& shape, const TextWriter& write,
                          ProgressLine& progress, InvalidCharacterReport* replaced = nullptr);

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_STREAMING_EXPORT_H_
