// The rows of the server's COPY text format: values separated by tabs, the
// row ended by a line break, "\N" for NULL, and backslash escapes for what a
// value holds of the tab, the line break, the backslash and the other
// control characters. A value comes out as the type's own text, as a result
// row in text format carries it.
#ifndef VORNET_RECORDSET_POSTGRES_COPY_ROW_H_
#define VORNET_RECORDSET_POSTGRES_COPY_ROW_H_

#include <cstddef>
#include <string_view>
#include <vector>

#include "vornet/vornet_export.h"

namespace vornet {

// A field of a split row: where its text starts, counted from the start of
// the buffer that holds the row, and how long it is; -1 for NULL.
struct CopyField {
  std::size_t offset;
  std::ptrdiff_t length;

  bool IsNull() const { return length < 0; }
  std::string_view TextIn(const char* buffer) const {
    return {buffer + offset, static_cast<std::size_t>(length)};
  }
};

// Splits row[0, size), which lies in buffer, into `count` fields appended
// to fields, undoing the escapes in place (a value only shrinks). Returns
// false, appending nothing, unless the row holds exactly `count` values.
VORNET_API bool SplitCopyTextRow(char* row, std::size_t size, std::size_t count, const char* buffer,
                                 std::vector<CopyField>& fields);

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_COPY_ROW_H_
