/*
 * Derives the object test and both text forms from FieldValue, and the appended name from
 * FieldName, so these calls build a whole Value or name first.
 */
#include "vornet/recordset/recordset_source.h"

namespace vornet {

bool RecordsetSource::FieldHoldsObject(std::int32_t index) { return FieldValue(index).IsObject(); }

bool RecordsetSource::FieldHoldsXml(std::int32_t) { return false; }

void RecordsetSource::AppendFieldText(std::int32_t index, TextBuffer& out) {
  const Value value = FieldValue(index);
  // A null field appends nothing, so in the output it looks like an empty string.
  if (!value.IsNull()) AppendText(value, out);
}

XsdContent RecordsetSource::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                               TextBuffer& out) {
  return AppendXsdText(FieldValue(index), field_type, out);
}

void RecordsetSource::AppendFieldName(std::int32_t index, TextBuffer& out) {
  out.Append(FieldName(index));
}

void RecordsetSource::Cancel() noexcept {}

bool RecordsetSource::ConnectedAsSuperuser() { return false; }

}  // namespace vornet
