// ShapedRows writes a bound recordset's rows in the shape of a RowPlan
// (row_shape.h), through the builder it is given, in the markup mode: the
// fields of each level's and each path's element as attributes and field
// elements, and the group elements opened and closed as the key columns of
// consecutive rows change. Nothing is sorted and no row is held: one row's
// values at a time, in buffers that the next row reuses.
#ifndef VORNET_EXPORTER_SHAPED_ROWS_H_
#define VORNET_EXPORTER_SHAPED_ROWS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "vornet/exporter/clsVornet.h"
#include "exporter/markup_escape.h"
#include "vornet/exporter/row_shape.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"

namespace vornet {

// Whether a key column's value in one row is the same as in another, so that
// the row stays in the group: the same kind and the same value as the source
// gave it (its xsd type and text); NULL equals NULL. The classic form's
// values are of kind kNull or kValue with type kString.
bool SameKeyValue(const XsdContent& content, std::u16string_view text, const XsdContent& other,
                  std::u16string_view other_text);

class ShapedRows {
 public:
  // The builder must be bound to the recordset that plan was made for, in
  // the markup mode, and outlive this object.
  ShapedRows(clsVornet& builder, const RowPlan& plan);
  ShapedRows(const ShapedRows&) = delete;
  ShapedRows& operator=(const ShapedRows&) = delete;

  // AddRecordset(StartTag, ...) in the plan's shape: every record from the
  // first, inside a StartTag element that carries the pending attributes,
  // the root alone when there is no record. Calls the builder's row callback
  // after each record read, written or left out; records what each field
  // wrote (clsVornet::ColumnRecords) when the builder records. Raises what
  // the builder and the recordset raise.
  void AddRecordset(std::u16string_view StartTag);

 private:
  // One field's value on the current row.
  struct Cell {
    TextBuffer text;
    bool null = false;
    XsdContent content;
  };
  // A key of an open group: the value it was opened with.
  struct Key {
    TextBuffer text;
    XsdContent content;
  };

  void ReadRow();
  void WriteRow();
  bool KeysEqual(std::size_t level) const;
  // Whether every field of the levels from level on is NULL.
  bool NullFrom(std::size_t level) const;
  void OpenElement(std::int32_t element, bool keep_open);
  void WriteValue(const PlannedValue& value);
  void AppendText(const PlannedValue& value, MarkupContext context, TextBuffer& out);
  void EndTag(std::u16string_view name);
  // An element's name with the document's element prefix, when it has one;
  // attributes stay in no namespace and take none.
  void AppendElementName(std::u16string_view name, TextBuffer& line) const;
  // The field's cell, recorded as written (the schema describes what was
  // written, not the rows left out).
  const Cell& Written(std::int32_t field);

  clsVornet& builder_;
  const RowPlan& plan_;
  std::vector<Cell> cells_;             // by field position
  std::vector<std::vector<Key>> keys_;  // by group level, of the open groups
  std::size_t open_ = 0;                // group levels open
  MarkupCharset charset_ = MarkupCharset::kUnicode;
  bool record_ = false;  // whether the builder keeps ColumnRecords
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_SHAPED_ROWS_H_
