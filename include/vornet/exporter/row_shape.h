// The shape of an export's rows beyond one element per column: columns
// written as attributes, column names read as paths ("address/city" a city
// element inside an address element, "@id" an attribute), and consecutive
// rows nested in group elements by their key columns. RowShape is what a
// caller asks for, by column names; PlanRows resolves it once against a
// recordset's fields into a RowPlan, which the builder writes row by row
// (shaped_rows.h) and the schema describes (xml_schema.h).
#ifndef VORNET_EXPORTER_ROW_SHAPE_H_
#define VORNET_EXPORTER_ROW_SHAPE_H_

#include <cstdint>
#include <vector>

#include "vornet/exporter/markup_charset.h"
#include "vornet/recordset/recordset_source.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {

// One level of nesting: the element that holds the rows (or the next level)
// whose key columns are equal, and those key columns, in the order written.
struct GroupLevel {
  Text tag;
  std::vector<Text> keys;

  friend bool operator==(const GroupLevel&, const GroupLevel&) = default;
};

struct RowShape {
  // Columns written as attributes of their element; "*" names every column.
  std::vector<Text> attributes;
  // Column names read as paths of steps separated by "/".
  bool paths = false;
  // The groups, outermost first; none: the rows stand in the root.
  std::vector<GroupLevel> groups;
  // A row whose columns below the outermost group are all NULL writes no
  // element at the levels from there on (a LEFT JOIN's row without a match).
  bool skip_null_rows = false;

  // Whether the rows take the flat default: one element per column.
  bool Flat() const { return attributes.empty() && !paths && groups.empty(); }

  friend bool operator==(const RowShape&, const RowShape&) = default;
};

// A shape that the result cannot take, naming the column or the option:
// number 5, category kUsage.
class ShapeError : public XmlError {
 public:
  explicit ShapeError(const Text& description) : XmlError(5, description, ErrorCategory::kUsage) {}
};

// An attribute or field element of a planned element: the field it writes
// and its name in XML form.
struct PlannedValue {
  std::int32_t field = -1;
  Text name;
};

// An element of the plan: a level's element (group or row) or a path element.
struct PlannedElement {
  Text name;  // in XML form
  std::vector<PlannedValue> attributes;
  // The content in order: a field element (field >= 0) or, with field < 0,
  // the path element elements[child].
  struct Item {
    PlannedValue value;
    std::int32_t child = -1;
  };
  std::vector<Item> content;
};

struct PlannedLevel {
  std::int32_t element = 0;          // index in RowPlan::elements
  std::vector<std::int32_t> keys;    // compared from row to row (groups only)
  std::vector<std::int32_t> fields;  // every field the level writes
};

struct RowPlan {
  std::vector<PlannedElement> elements;
  // The groups outermost first, then the row level.
  std::vector<PlannedLevel> levels;
  // Every field that is read on each row, in field order.
  std::vector<std::int32_t> fields;
  // The names of the fields as the recordset reports them, by position.
  std::vector<Text> field_names;
  bool skip_null_rows = false;

  std::size_t group_count() const { return levels.size() - 1; }
};

// The plan of shape over the recordset's fields, with row_tag the row
// element's name (its blanks trimmed and spaces removed, as AddRow does) and
// names in their XML form for charset. Fields of an object, fixed binary or
// user-defined type are left out, as the flat rows leave them out. Raises
// ShapeError for a column named that the result does not have (or has
// twice), a key named twice, a blank row or group tag, and, with paths, an
// empty step, a step that is no XML name, or an attribute after its
// element's content began; and for two attributes of one name on one element.
RowPlan PlanRows(const RowShape& shape, const Text& row_tag, RecordsetSource& recordset,
                 MarkupCharset charset);

}  // namespace vornet

#endif  // VORNET_EXPORTER_ROW_SHAPE_H_
