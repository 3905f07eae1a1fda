// CopyTextRow splits one row of the server's COPY text format into its
// fields: values separated by tabs, the row ended by a line break, "\N" for
// NULL, and backslash escapes for what a value holds of the tab, the line
// break, the backslash and the other control characters. A value comes out
// as the type's own text, as a result row in text format carries it.
#ifndef VORNET_RECORDSET_POSTGRES_COPY_ROW_H_
#define VORNET_RECORDSET_POSTGRES_COPY_ROW_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vornet {

class CopyTextRow {
 public:
  // Splits row[0, size) into fields, undoing the escapes in place (a value
  // only shrinks), so the fields view row until the next Split. Returns
  // false, keeping no fields, unless the row holds exactly `fields` values.
  bool Split(char* row, std::size_t size, std::size_t fields);

  // Whether the field at a position below the count is NULL; its text
  // otherwise.
  bool IsNull(std::size_t index) const { return fields_[index].length < 0; }
  std::string_view Text(std::size_t index) const {
    return {fields_[index].data, static_cast<std::size_t>(fields_[index].length)};
  }

 private:
  struct Field {
    const char* data;
    std::ptrdiff_t length;  // -1 for NULL
  };
  std::vector<Field> fields_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_COPY_ROW_H_
