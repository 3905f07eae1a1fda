/*
 * Writes records as nested elements straight into the builder's body, keeping group elements open
 * across records while their keys stay the same. For each record ReadRow fills the cells of the
 * planned fields, then WriteRow compares them with keys_, closes and opens groups, and has
 * OpenElement write attributes, values and nested elements. open_ counts the open groups; entries
 * of keys_ at or beyond it are stale. The builder's TagStart and TagEnd serve the root alone, so
 * an element left open here has to be ended by EndTag.
 */
#include "exporter/shaped_rows.h"

#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include "exporter/attribute_set.h"
#include "exporter/field_line.h"
#include "exporter/markup_escape.h"
#include "vornet/recordset/data_type.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

constexpr std::u16string_view kXsiDeclaration =
    u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

}  // namespace

bool SameKeyValue(const XsdContent& content, std::u16string_view text, const XsdContent& other,
                  std::u16string_view other_text) {
  if (content.kind != other.kind) return false;
  // Text is compared only for real values, so two NULLs match whatever their buffers hold. Two
  // values with the text "1" still differ when one has an integer type and the other a string
  // type.
  if (content.kind != XsdContent::Kind::kValue) return true;
  return content.type == other.type && text == other_text;
}

ShapedRows::ShapedRows(clsVornet& builder, const RowPlan& plan)
    : builder_(builder), plan_(plan), cells_(plan.field_names.size()) {
  keys_.resize(plan.group_count());
  for (std::size_t g = 0; g < keys_.size(); ++g) keys_[g].resize(plan.levels[g].keys.size());
}

void ShapedRows::AddRecordset(std::u16string_view StartTag) {
  builder_.RecordsetReady();
  const std::shared_ptr<RecordsetSource> recordset = builder_.m_oRS;
  try {
    recordset->MoveFirst();
  } catch (const XmlError&) {
    // A forward-only recordset is exported from where it stands.
  }
  builder_.rows_written_ = builder_.rows_before_;
  charset_ = builder_.DocumentCharset();
  builder_.TagStart(StartTag);
  if (recordset->Eof()) return builder_.TagEnd();

  // The start element carries the pending attributes, the rows none.
  std::unique_ptr<AttributeSet> saved_attributes = builder_.CopyAttributes();
  builder_.m_oAttributes = std::make_unique<AttributeSet>();
  try {
    // The limit is tested before the increment: with the narrow counter, row number 2147483647 is
    // still written and a further record raises kOverflow instead of wrapping.
    const std::int64_t last_row_number = builder_.wide_row_counter_
                                             ? std::numeric_limits<std::int64_t>::max()
                                             : std::numeric_limits<std::int32_t>::max();
    std::int64_t row_number = builder_.rows_before_;
    open_ = 0;
    while (!recordset->Eof()) {
      if (row_number == last_row_number) throw RuntimeError(kOverflow);
      builder_.current_row_ = ++row_number;
      builder_.rows_written_ = row_number;
      ReadRow();
      WriteRow();
      builder_.current_row_ = 0;
      builder_.StreamIfFull();
      // The move comes before the callback, so the callback finds the recordset already on the
      // next record or at its end, and is not called when the move raises.
      recordset->MoveNext();
      if (builder_.row_callback_) builder_.row_callback_(row_number);
    }
    // The last groups have no following row to close them. open_ is a count, so it is lowered
    // first and then indexes the innermost open level.
    while (open_ > 0) {
      --open_;
      EndTag(plan_.elements[static_cast<std::size_t>(plan_.levels[open_].element)].name);
    }
  } catch (...) {
    builder_.m_oAttributes = std::move(saved_attributes);
    throw;
  }
  builder_.m_oAttributes = std::move(saved_attributes);
  builder_.TagEnd();
}

void ShapedRows::ReadRow() {
  RecordsetSource& recordset = *builder_.m_oRS;
  const bool xsd = builder_.value_form_ == ValueForm::kXsd;
  record_ = xsd && builder_.record_columns_;
  if (record_ && builder_.column_records_.size() < cells_.size()) [[unlikely]] {
    builder_.column_records_.resize(cells_.size());
  }
  for (const std::int32_t field : plan_.fields) {
    Cell& cell = cells_[static_cast<std::size_t>(field)];
    cell.text.clear();
    const std::int32_t type = recordset.FieldType(field);
    // A field of type adEmpty has empty content; its value is not read.
    if (type == adEmpty) {
      cell.content = XsdContent::Empty();
    } else if (xsd) {
      cell.content = recordset.AppendFieldXsdText(field, type, cell.text);
    } else {
      recordset.AppendFieldText(field, cell.text);
      // Only an empty text can be a NULL; the classic form reads the value
      // again to tell.
      const bool null = cell.text.empty() && recordset.FieldValue(field).IsNull();
      cell.content = null ? XsdContent::Null() : XsdContent::Of(XsdType::kString);
    }
    // Empty content is not NULL: an adEmpty field still gets its element or attribute, and it
    // keeps its level from counting as all NULL.
    cell.null = cell.content.kind == XsdContent::Kind::kNull;
  }
}

// Compares with the values the group was opened with. A level without key columns gives true, so
// it closes only when a group outside it does.
bool ShapedRows::KeysEqual(std::size_t level) const {
  const std::vector<std::int32_t>& fields = plan_.levels[level].keys;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Cell& cell = cells_[static_cast<std::size_t>(fields[i])];
    const Key& key = keys_[level][i];
    if (!SameKeyValue(cell.content, cell.text.view(), key.content, key.text.view())) return false;
  }
  return true;
}

bool ShapedRows::NullFrom(std::size_t level) const {
  for (std::size_t l = level; l < plan_.levels.size(); ++l) {
    for (const std::int32_t field : plan_.levels[l].fields) {
      if (!cells_[static_cast<std::size_t>(field)].null) return false;
    }
  }
  return true;
}

void ShapedRows::WriteRow() {
  const std::size_t groups = plan_.group_count();
  // Keys are compared from the outermost group inwards and the first difference ends the search.
  // After (A, 1), a row (A, 2) gives 1 and closes only the inner group, while (B, 1) gives 0 and
  // closes both, although the inner key is equal.
  std::size_t same = 0;
  while (same < open_ && KeysEqual(same)) ++same;
  while (open_ > same) {
    --open_;
    EndTag(plan_.elements[static_cast<std::size_t>(plan_.levels[open_].element)].name);
  }
  // The levels from `written` on are left out of this row: with
  // skip_null_rows, those whose fields, and the fields of every level
  // inside them, are all NULL. The outermost group is always written.
  std::size_t written = groups + 1;
  if (plan_.skip_null_rows) {
    // Without groups, level 0 is the row element itself and may be left out. The first level found
    // is the outermost one to leave out, as NullFrom covers everything inside it.
    for (std::size_t level = groups == 0 ? 0 : 1; level <= groups; ++level) {
      if (NullFrom(level)) {
        written = level;
        break;
      }
    }
  }
  // Opening resumes at the first closed level and stops at written. With two groups, none open,
  // and written at 1, the outer group opens and the inner one waits for a later row that has
  // values for it.
  for (; open_ < groups && open_ < written; ++open_) {
    OpenElement(plan_.levels[open_].element, true);
    const std::vector<std::int32_t>& fields = plan_.levels[open_].keys;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Cell& cell = cells_[static_cast<std::size_t>(fields[i])];
      // The key needs its own copy, since the next ReadRow overwrites the cell.
      Key& key = keys_[open_][i];
      key.content = cell.content;
      key.text.clear();
      key.text.Append(cell.text.view());
    }
  }
  if (written > groups) OpenElement(plan_.levels[groups].element, false);
}

void ShapedRows::OpenElement(std::int32_t index, bool keep_open) {
  const PlannedElement& element = plan_.elements[static_cast<std::size_t>(index)];
  TextBuffer& line = builder_.m_sXML.Tail();
  line.Append(u'<');
  AppendElementName(element.name, line);
  for (const PlannedValue& attribute : element.attributes) {
    const Cell& cell = Written(attribute.field);
    // A NULL leaves the attribute out.
    if (cell.null) continue;
    line.Append(u' ');
    line.Append(attribute.name);
    line.AppendLiteral(u"='");
    AppendText(attribute, MarkupContext::kAttribute, line);
    line.Append(u'\'');
  }
  // A group gets a separate start and end tag even when its own element has no content, because
  // rows are still to go inside it.
  if (element.content.empty() && !keep_open) {
    line.AppendLiteral(u"/>\r\n");
    return;
  }
  line.AppendLiteral(u">\r\n");
  for (const PlannedElement::Item& item : element.content) {
    if (item.child >= 0) {
      OpenElement(item.child, false);
    } else {
      WriteValue(item.value);
    }
  }
  if (!keep_open) EndTag(element.name);
}

void ShapedRows::WriteValue(const PlannedValue& value) {
  const Cell& cell = Written(value.field);
  const NullMarkup nulls = builder_.markup_.null_markup;
  // Written has run by now, so an omitted NULL is still recorded. A NULL under a mode other than
  // kOmit and kNil goes on below like an ordinary value.
  if (cell.null && nulls == NullMarkup::kOmit) return;
  TextBuffer& line = builder_.m_sXML.Tail();
  line.Append(u'<');
  AppendElementName(value.name, line);
  if (cell.null && nulls == NullMarkup::kNil) {
    line.AppendLiteral(u" xsi:nil=\"true\"");
    if (!builder_.XsiInScope()) line.Append(kXsiDeclaration);
    line.AppendLiteral(u"/>\r\n");
    return;
  }
  line.Append(u'>');
  // An XML field's markup is written as checked, never wrapped in CDATA;
  // an empty value has no markup to check.
  std::optional<std::u16string_view> markup;
  if (builder_.IsXmlField(value.field) && !cell.text.empty()) [[unlikely]] {
    markup = builder_.EmbeddedMarkup(cell.text.view(),
                                     plan_.field_names[static_cast<std::size_t>(value.field)]);
  }
  if (markup) {
    line.Append(*markup);
  } else {
    AppendText(value, builder_.m_bCData == True ? MarkupContext::kCData : MarkupContext::kContent,
               line);
  }
  line.AppendLiteral(u"</");
  AppendElementName(value.name, line);
  line.AppendLiteral(u">\r\n");
}

void ShapedRows::AppendText(const PlannedValue& value, MarkupContext context, TextBuffer& out) {
  const std::u16string_view text = cells_[static_cast<std::size_t>(value.field)].text.view();
  // plain is the length of the leading part that needs no work; it is handed to AppendMarkup so
  // that this part is not searched again. CDATA takes the longer way even when all of the text is
  // plain.
  const std::size_t plain = FindMarkupWork(text, context, charset_);
  if (plain == text.size() && context != MarkupContext::kCData) [[likely]] {
    return out.Append(text);
  }
  Replacements replacements;
  AppendMarkup(text, context, charset_, out, replacements, plain);
  builder_.Account(replacements,
                   context == MarkupContext::kAttribute ? MarkupPlace::Kind::kAttribute
                                                        : MarkupPlace::Kind::kField,
                   plan_.field_names[static_cast<std::size_t>(value.field)]);
}

// Called once for each place a value is written, so a group's fields are recorded when the group
// opens and not for every row in it. AppendText reads the cell directly, which avoids a second
// record.
const ShapedRows::Cell& ShapedRows::Written(std::int32_t field) {
  const Cell& cell = cells_[static_cast<std::size_t>(field)];
  if (record_) builder_.column_records_[static_cast<std::size_t>(field)].Add(cell.content);
  return cell;
}

void ShapedRows::AppendElementName(std::u16string_view name, TextBuffer& line) const {
  line.Append(builder_.element_prefix_);
  line.Append(name);
}

void ShapedRows::EndTag(std::u16string_view name) {
  TextBuffer& line = builder_.m_sXML.Tail();
  line.AppendLiteral(u"</");
  AppendElementName(name, line);
  line.AppendLiteral(u">\r\n");
}

}  // namespace vornet
