// Rows and whole recordsets.
#include <limits>

#include "exporter/attribute_set.h"
#include "exporter/blank_text.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {

Boolean clsVornet::AddRow(TextArgument RowName) { return AddNamedRow(RowName); }

Boolean clsVornet::AddNamedRow(std::u16string_view RowName) {
  RecordsetReady();
  // Both are read, in this order, whatever the first one says.
  const bool eof = m_oRS->Eof();
  const bool bof = m_oRS->Bof();
  if (eof || bof) return False;

  const std::int32_t field_count = m_oRS->FieldCount();
  AssignTrimmedBlanks(RowName, row_name_);
  // The one trimmed name decides both whether the row element is opened and
  // whether it is closed.
  const bool has_row_element = !row_name_.empty();
  current_row_ = ++rows_written_;
  if (has_row_element) TagStart(row_name_);
  for (std::int32_t i = 0; i < field_count; ++i) {
    // Each field goes through AddField's own body by its name, so a row meets
    // the same tests as a client's own calls; its result is not needed. The
    // markup mode takes it by its position instead, and so reads its name
    // only for the line.
    if (markup_.well_formed) [[unlikely]] {
      AddFieldAt(i);
    } else {
      row_field_name_.clear();
      m_oRS->AppendFieldName(i, row_field_name_);
      AddNamedField(row_field_name_.view(), False);
    }
  }
  if (has_row_element) TagEnd();
  current_row_ = 0;
  StreamIfFull();
  return True;
}

Boolean clsVornet::AddRecordset(TextArgument StartTag, TextArgument RowTag,
                                BooleanArgument IncrementRowTag) {
  RecordsetReady();
  const std::shared_ptr<RecordsetSource> recordset = m_oRS;
  try {
    recordset->MoveFirst();
  } catch (const XmlError&) {
    // A forward-only recordset is exported from where it stands.
  }
  rows_written_ = rows_before_;
  if (recordset->Eof()) {
    // A well-formed document needs its root even when there are no rows.
    if (markup_.well_formed && !StartTag.view().empty()) {
      TagStart(StartTag.view());
      TagEnd();
    }
    return False;
  }

  if (!StartTag.view().empty()) TagStart(StartTag.view());
  // The start element carries the pending attributes, the rows none.
  std::unique_ptr<AttributeSet> saved_attributes = CopyAttributes();
  m_oAttributes = std::make_unique<AttributeSet>();
  try {
    const std::int64_t last_row_number = wide_row_counter_
                                             ? std::numeric_limits<std::int64_t>::max()
                                             : std::numeric_limits<std::int32_t>::max();
    std::int64_t row_number = rows_before_;
    Text row_name;
    while (!recordset->Eof()) {
      if (row_number == last_row_number) throw RuntimeError(kOverflow);
      ++row_number;
      row_name = RowTag.view();
      if (IncrementRowTag != False) AppendInteger(row_number, row_name);
      AddNamedRow(row_name);
      recordset->MoveNext();
      if (row_callback_) row_callback_(row_number);
    }
  } catch (...) {
    // The client's pending attributes survive an export that stops half way;
    // the lines and open elements stay as they are.
    m_oAttributes = std::move(saved_attributes);
    throw;
  }
  m_oAttributes = std::move(saved_attributes);
  if (!StartTag.view().empty()) TagEnd();
  return True;
}

}  // namespace vornet
