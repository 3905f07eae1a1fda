// Binding a recordset and writing its fields.
#include <utility>

#include "vornet/exporter/clsVornet.h"
#include "exporter/field_line.h"
#include "exporter/writable_type.h"
#include "vornet/recordset/data_type.h"

namespace vornet {

void clsVornet::CurrentRecordset(const std::shared_ptr<Object>& oRS) {
  std::shared_ptr<RecordsetSource> recordset = std::dynamic_pointer_cast<RecordsetSource>(oRS);
  if (recordset == nullptr) throw MakeXmlError(ERR_INVALID_OBJ);
  m_oRS = std::move(recordset);
  column_records_.clear();

  // Only a State of exactly 1 counts as open here, and the Open attempt is
  // judged by the State read after it; a failing read or Open is absorbed.
  const auto is_open = [this] {
    try {
      return m_oRS->State() == adStateOpen;
    } catch (const XmlError&) {
      return false;
    }
  };
  if (!is_open()) {
    try {
      m_oRS->Open();
    } catch (const XmlError&) {
      // Judged by the State below.
    }
  }
  if (!is_open()) throw MakeXmlError(ERR_NOT_OPEN);
}

bool clsVornet::RecordsetReady() {
  if (m_oRS == nullptr) throw MakeXmlError(ERR_NO_RECORDSET);
  // Any non-zero State counts as ready; a failing read passes to the caller.
  if (m_oRS->State() != adStateClosed) return true;
  try {
    m_oRS->Open();
  } catch (const XmlError&) {
    throw MakeXmlError(ERR_NOT_OPEN);
  }
  return true;
}

inline bool clsVornet::IsWritableField(std::int32_t field) {
  return !m_oRS->FieldHoldsObject(field) && IsWritableType(m_oRS->FieldType(field));
}

inline ColumnRecord& clsVornet::RecordOf(std::int32_t field) {
  const auto position = static_cast<std::size_t>(field);
  if (position >= column_records_.size()) [[unlikely]] {
    column_records_.resize(position + 1);
  }
  return column_records_[position];
}

inline void clsVornet::FieldToXML(std::int32_t field) { FieldToXML(field, m_oRS->FieldType(field)); }

inline void clsVornet::FieldToXML(std::int32_t field, std::int32_t type) {
  // Type, value and name are read in that order, into buffers that the
  // object keeps, so a field costs no allocation once they have grown.
  field_text_.clear();
  reading_field_ = field;
  long_line_begun_ = false;
  // A field of type adEmpty has empty content; its value is not read.
  XsdContent content = XsdContent::Empty();
  if (value_form_ == ValueForm::kXsd) {
    if (type != adEmpty) content = m_oRS->AppendFieldXsdText(field, type, field_text_);
    if (record_columns_) RecordOf(field).Add(content);
  } else if (type != adEmpty) {
    m_oRS->AppendFieldText(field, field_text_);
  }
  if (long_line_begun_) [[unlikely]] return FinishLongFieldLine();
  field_name_.clear();
  m_oRS->AppendFieldName(field, field_name_);
  // Only an empty text can be a NULL; the classic form reads the value again
  // to tell, the xsd form said so when it wrote nothing.
  const bool markup_null = markup_.well_formed && field_text_.empty() &&
                           markup_.null_markup != NullMarkup::kEmptyElement && type != adEmpty &&
                           (value_form_ == ValueForm::kXsd ? content.kind == XsdContent::Kind::kNull
                                                           : m_oRS->FieldValue(field).IsNull());
  // The recordset has been read for the last time, so the body's end is
  // taken only now: a source that appends to this builder while it is read
  // may have moved it. The end tag repeats the name from the line.
  TextBuffer& line = m_sXML.Tail();
  const std::size_t line_start = line.size();
  line.Append(u'<');
  line.Append(field_name_.view());
  if (markup_.well_formed) [[unlikely]] {
    if (IsXmlField(field)) [[unlikely]] {
      return CompleteEmbeddedXmlLine(line_start, field_text_.view(), markup_null, line);
    }
    return CompleteMarkupFieldLine(line_start, field_text_.view(), markup_null,
                                   MarkupPlace::Kind::kField, line);
  }
  FinishFieldLine(line_start + 1, field_text_.view(), m_bCData == True, line);
}

Boolean clsVornet::AddField(TextArgument FieldName, BooleanArgument AllValues) {
  const Boolean written = AddNamedField(FieldName, AllValues);
  StreamIfFull();
  return written;
}

Boolean clsVornet::AddNamedField(std::u16string_view FieldName, Boolean AllValues) {
  RecordsetReady();
  if (AllValues != True) return AddSingleField(FieldName);

  try {
    m_oRS->MoveFirst();
  } catch (const XmlError&) {
    // A recordset that cannot go back is walked from where it stands.
  }
  while (!m_oRS->Eof()) {
    AddNamedField(FieldName, False);
    m_oRS->MoveNext();
    StreamIfFull();
  }
  return True;
}

namespace {

// Runs write, which writes one field or returns false when the field cannot
// be written, and absorbs every failure of that field: a missing name, no
// current record, a value that cannot be read or turned into text. Two
// failures are the caller's to see, not the field's: the markup mode's
// refusals and the failure of an attached sink (sink_failed, which is
// cleared first, since a failure of an earlier call is not this field's).
// FieldToXML leaves the body as it was when it raises.
template <typename Write>
bool WriteAbsorbingFieldFailure(bool& sink_failed, Write&& write) {
  sink_failed = false;
  try {
    return write();
  } catch (const MarkupError&) {
    throw;
  } catch (const XmlError&) {
    if (std::exchange(sink_failed, false)) throw;
  }
  return false;
}

}  // namespace

Boolean clsVornet::AddSingleField(std::u16string_view FieldName) {
  std::int32_t field = -1;
  const bool written = WriteAbsorbingFieldFailure(sink_failed_, [&] {
    field = m_oRS->FieldIndex(FieldName);
    if (!IsWritableField(field)) return false;
    FieldToXML(field);
    return true;
  });
  if (written) return True;
  if (field >= 0) RecordMissing(field);
  return False;
}

void clsVornet::AddFieldAt(std::int32_t field) {
  // AddField's steps, with the field taken by its position: two fields of
  // the same name each carry their own value. The type is read once, for
  // the test and the line.
  RecordsetReady();
  const bool written = WriteAbsorbingFieldFailure(sink_failed_, [&] {
    if (m_oRS->FieldHoldsObject(field)) return false;
    const std::int32_t type = m_oRS->FieldType(field);
    if (!IsWritableType(type)) return false;
    FieldToXML(field, type);
    return true;
  });
  if (!written) RecordMissing(field);
}

void clsVornet::RecordMissing(std::int32_t field) {
  if (value_form_ == ValueForm::kXsd) RecordOf(field).AddMissing();
}

}  // namespace vornet
