// Rows and whole recordsets.
#include <limits>

#include "exporter/blank_text.h"
#include "exporter/clsVornet.h"
#include "runtime/conversion.h"
#include "runtime/runtime_errors.h"

namespace vornet {

Boolean clsVornet::AddRow(const Text& RowName) {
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
  if (has_row_element) TagStart(row_name_);
  for (std::int32_t i = 0; i < field_count; ++i) {
    // Each field goes through the public AddField by its name, so a row meets
    // the same tests as a client's own calls; its result is not needed.
    row_field_name_.clear();
    m_oRS->AppendFieldName(i, row_field_name_);
    AddField(row_field_name_, False);
  }
  if (has_row_element) TagEnd();
  return True;
}

Boolean clsVornet::AddRecordset(const Text& StartTag, const Text& RowTag,
                                const Boolean& IncrementRowTag) {
  RecordsetReady();
  const std::shared_ptr<RecordsetSource> recordset = m_oRS;
  try {
    recordset->MoveFirst();
  } catch (const XmlError&) {
    // A forward-only recordset is exported from where it stands.
  }
  if (recordset->Eof()) return False;

  if (!StartTag.empty()) TagStart(StartTag);
  // The start element carries the pending attributes, the rows none.
  std::unique_ptr<AttributeSet> saved_attributes = CopyAttributes();
  m_oAttributes = std::make_unique<AttributeSet>();
  try {
    std::int32_t row_number = 0;
    Text row_name;
    while (!recordset->Eof()) {
      if (row_number == std::numeric_limits<std::int32_t>::max()) throw RuntimeError(kOverflow);
      ++row_number;
      row_name = RowTag;
      if (IncrementRowTag != False) AppendInteger(row_number, row_name);
      AddRow(row_name);
      recordset->MoveNext();
    }
  } catch (...) {
    // The client's pending attributes survive an export that stops half way;
    // the lines and open elements stay as they are.
    m_oAttributes = std::move(saved_attributes);
    throw;
  }
  m_oAttributes = std::move(saved_attributes);
  if (!StartTag.empty()) TagEnd();
  return True;
}

}  // namespace vornet
