#include "vornet/exporter/row_shape.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "exporter/blank_text.h"
#include "exporter/writable_type.h"
#include "vornet/exporter/xml_names.h"

namespace vornet {
namespace {

Text Quote(std::u16string_view name) { return u"'" + Text(name) + u"'"; }

// Builds the elements of one level from its fields, in order.
class LevelBuilder {
 public:
  LevelBuilder(RowPlan& plan, const RowShape& shape, const std::vector<bool>& as_attribute,
               MarkupCharset charset)
      : plan_(plan), shape_(shape), as_attribute_(as_attribute), charset_(charset) {}

  // Adds the level's element named tag (in XML form) holding fields.
  void Level(const Text& tag, const std::vector<std::int32_t>& fields,
             std::vector<std::int32_t> keys) {
    PlannedLevel level;
    level.element = NewElement(tag);
    level.fields = fields;
    level.keys = std::move(keys);
    // The path elements open at this point, outermost first, with the step
    // that named each.
    std::vector<std::int32_t> open = {level.element};
    std::vector<Text> open_steps;
    for (const std::int32_t field : fields) {
      const Text& column = plan_.field_names[static_cast<std::size_t>(field)];
      std::vector<Text> steps = StepsOf(column);
      bool attribute = as_attribute_[static_cast<std::size_t>(field)];
      if (shape_.paths && !steps.back().empty() && steps.back()[0] == u'@') {
        attribute = true;
        steps.back().erase(0, 1);
      }
      const std::size_t parents = steps.size() - 1;
      std::size_t shared = 0;
      while (shared < parents && shared < open_steps.size() &&
             open_steps[shared] == steps[shared]) {
        ++shared;
      }
      // A prefix that comes back after another column opens a new element.
      open.resize(shared + 1);
      open_steps.resize(shared);
      for (std::size_t i = shared; i < parents; ++i) {
        const std::int32_t child = NewElement(EncodeXmlName(steps[i], charset_));
        plan_.elements[static_cast<std::size_t>(open.back())].content.push_back({{}, child});
        open.push_back(child);
        open_steps.push_back(steps[i]);
      }
      PlannedElement& target = plan_.elements[static_cast<std::size_t>(open.back())];
      const bool is_path = steps.size() > 1 || (shape_.paths && column[0] == u'@');
      if (attribute && is_path) CheckStep(column, steps.back(), XmlNameUse::kAttribute);
      if (attribute) {
        // The level's own element takes its attributes from any column, since
        // its start tag is written once the row is read; a path element's
        // start tag is written before the content that follows it.
        if (open.size() > 1 && !target.content.empty()) {
          throw ShapeError(u"column " + Quote(column) +
                           u" is an attribute of an element whose content has begun with an "
                           u"earlier column; put it before that element's other columns");
        }
        Text name = EncodeXmlName(steps.back(), charset_, XmlNameUse::kAttribute);
        for (const PlannedValue& other : target.attributes) {
          if (other.name == name) {
            throw ShapeError(u"columns " +
                             Quote(plan_.field_names[static_cast<std::size_t>(other.field)]) +
                             u" and " + Quote(column) + u" would both be the attribute " +
                             Quote(name) + u" of one element");
          }
        }
        target.attributes.push_back({field, std::move(name)});
      } else {
        Text name = EncodeXmlName(steps.back(), charset_);
        target.content.push_back({{field, std::move(name)}, -1});
      }
    }
    plan_.levels.push_back(std::move(level));
  }

 private:
  std::int32_t NewElement(const Text& name) {
    plan_.elements.push_back({name, {}, {}});
    return static_cast<std::int32_t>(plan_.elements.size() - 1);
  }

  // A step must be a name as it stands: a path is the document's own markup.
  // What the output charset lacks of it is written in the fallback form of
  // names, as in any other name.
  void CheckStep(const Text& column, const Text& step,
                 XmlNameUse use = XmlNameUse::kElement) const {
    if (step.empty()) {
      throw ShapeError(u"column " + Quote(column) + u" has an empty step in its path");
    }
    if (NeedsXmlNameEncoding(step, MarkupCharset::kUnicode, use) || step.find(u'@') != Text::npos) {
      throw ShapeError(u"column " + Quote(column) + u" has the step " + Quote(step) +
                       u", which is no XML name");
    }
  }

  // The column's name as steps: the whole name unless it is a path.
  std::vector<Text> StepsOf(const Text& column) const {
    if (!shape_.paths || (column.find(u'/') == Text::npos && column[0] != u'@')) {
      return {column};
    }
    std::vector<Text> steps;
    std::size_t from = 0;
    while (true) {
      const std::size_t slash = column.find(u'/', from);
      steps.emplace_back(column, from, slash == Text::npos ? Text::npos : slash - from);
      if (slash == Text::npos) break;
      from = slash + 1;
    }
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) CheckStep(column, steps[i]);
    // The last step's "@" is taken off, and the step checked, by the caller.
    if (steps.back().empty() || steps.back()[0] != u'@') CheckStep(column, steps.back());
    return steps;
  }

  RowPlan& plan_;
  const RowShape& shape_;
  const std::vector<bool>& as_attribute_;
  MarkupCharset charset_;
};

// The element name of a tag as TagStart writes it in the markup mode.
Text TagOf(const Text& tag, std::u16string_view what, MarkupCharset charset) {
  const Text trimmed = RemoveSpaces(TrimBlanks(tag));
  if (trimmed.empty()) throw ShapeError(Text(what) + u" needs a name that is not blank");
  return EncodeXmlName(trimmed, charset);
}

}  // namespace

RowPlan PlanRows(const RowShape& shape, const Text& row_tag, RecordsetSource& recordset,
                 MarkupCharset charset) {
  RowPlan plan;
  plan.skip_null_rows = shape.skip_null_rows;
  const std::int32_t count = recordset.FieldCount();
  std::vector<bool> writable;
  for (std::int32_t i = 0; i < count; ++i) {
    plan.field_names.push_back(recordset.FieldName(i));
    writable.push_back(IsWritableType(recordset.FieldType(i)));
    if (plan.field_names.back().empty()) {
      throw ShapeError(u"a column with an empty name has no XML form");
    }
  }
  const auto find = [&](const Text& name, std::u16string_view option) {
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < count; ++i) {
      if (plan.field_names[static_cast<std::size_t>(i)] != name) continue;
      if (found >= 0) {
        throw ShapeError(Text(option) + u" names column " + Quote(name) +
                         u", which the result has twice; give one of them an alias");
      }
      found = i;
    }
    if (found < 0) {
      throw ShapeError(Text(option) + u" names column " + Quote(name) +
                       u", which the result does not have");
    }
    if (!writable[static_cast<std::size_t>(found)]) {
      throw ShapeError(Text(option) + u" names column " + Quote(name) +
                       u", whose type is not written to the document");
    }
    return found;
  };

  std::vector<bool> as_attribute(static_cast<std::size_t>(count), false);
  for (const Text& name : shape.attributes) {
    if (name == u"*") {
      std::fill(as_attribute.begin(), as_attribute.end(), true);
    } else {
      as_attribute[static_cast<std::size_t>(find(name, u"--attributes"))] = true;
    }
  }

  std::vector<std::int32_t> level_of(static_cast<std::size_t>(count), -1);
  std::vector<std::vector<std::int32_t>> group_keys;
  for (std::size_t g = 0; g < shape.groups.size(); ++g) {
    if (shape.groups[g].keys.empty()) {
      throw ShapeError(u"--group " + Quote(shape.groups[g].tag) + u" names no key column");
    }
    std::vector<std::int32_t> keys;
    for (const Text& name : shape.groups[g].keys) {
      const std::int32_t field = find(name, u"--group");
      if (level_of[static_cast<std::size_t>(field)] >= 0) {
        throw ShapeError(u"--group names column " + Quote(name) + u" as a key twice");
      }
      level_of[static_cast<std::size_t>(field)] = static_cast<std::int32_t>(g);
      keys.push_back(field);
    }
    group_keys.push_back(std::move(keys));
  }

  LevelBuilder builder(plan, shape, as_attribute, charset);
  for (std::size_t g = 0; g < shape.groups.size(); ++g) {
    builder.Level(TagOf(shape.groups[g].tag, u"--group", charset), group_keys[g], group_keys[g]);
  }
  std::vector<std::int32_t> inner;
  for (std::int32_t i = 0; i < count; ++i) {
    if (writable[static_cast<std::size_t>(i)] && level_of[static_cast<std::size_t>(i)] < 0) {
      inner.push_back(i);
    }
  }
  builder.Level(TagOf(row_tag, u"the row element of a shaped export (--row-tag)", charset), inner,
                {});
  for (std::int32_t i = 0; i < count; ++i) {
    if (writable[static_cast<std::size_t>(i)]) plan.fields.push_back(i);
  }
  return plan;
}

}  // namespace vornet
