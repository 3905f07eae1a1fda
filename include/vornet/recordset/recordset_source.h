// RecordsetSource is everything the builder asks of a recordset: its open
// state, a cursor over records and, on the current record, fields by 0-based
// position. Every operation raises XmlError on failure, with the number and
// description that the source gives. The builder holds a source through a
// counted reference and never closes it. An operation added here is
// forwarded by RecordsetWrapper too, or wrapped sources lose their own form.
//
// Re-entry: while one of these operations runs, the source may call the
// builder that reads it with TagStart, TagEnd, AddAttribute,
// ClearAttributes, AddDisconnectedField or Clear. What such a call appends
// lands before the line of the field being read, whose text the builder
// gathers first and writes only after its last read. The source must not
// export through that builder (AddField, AddRow, AddRecordset) or bind it to
// another recordset from within a read.
#ifndef VORNET_RECORDSET_RECORDSET_SOURCE_H_
#define VORNET_RECORDSET_RECORDSET_SOURCE_H_

#include <cstdint>
#include <string_view>

#include "vornet/recordset/object.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

inline constexpr std::int32_t adStateClosed = 0;
inline constexpr std::int32_t adStateOpen = 1;

class VORNET_API RecordsetSource : public Object {
 public:
  // State bits: 0 closed, 1 open; further bits may be set, with or without 1.
  virtual std::int32_t State() = 0;

  // Opens from the recordset's own source and connection, or raises.
  virtual void Open() = 0;

  // Past the last record / before the first.
  virtual bool Eof() = 0;
  virtual bool Bof() = 0;

  // Goes to the first record; a recordset that only moves forward may raise.
  virtual void MoveFirst() = 0;

  // One record on; past the last one Eof() is true.
  virtual void MoveNext() = 0;

  // The number of fields of the current record.
  virtual std::int32_t FieldCount() = 0;

  // The field that the source's lookup by name finds, as a number that the
  // field reads below take: its position, or, for a source whose fields
  // have no position it can tell, a negative number of the source's own that
  // stands for the field found until the next lookup or cursor move. Raises
  // when no field has that name.
  virtual std::int32_t FieldIndex(std::u16string_view name) = 0;

  // The name, data type number (DataTypeEnum) and value of the field at a
  // position. FieldValue raises when there is no current record.
  virtual Text FieldName(std::int32_t index) = 0;
  virtual std::int32_t FieldType(std::int32_t index) = 0;
  virtual Value FieldValue(std::int32_t index) = 0;

  // Cheaper forms of the two reads above for the hot path of an export, which
  // take no copy of a value or a name. Each is one read of the value or the
  // name, raising what that read raises. A source overrides them when it can
  // do better than the defaults, which go through FieldValue and FieldName.
  // The defaults live out of line: inlined, they would make every caller set
  // up room for a Value on the hot path, whichever source it reads.

  // Whether the field's value holds an object reference.
  virtual bool FieldHoldsObject(std::int32_t index);

  // Appends the text of the field's value (nothing for Null) by the standard
  // conversion; raises what the read or the conversion raises, leaving out as
  // it was.
  virtual void AppendFieldText(std::int32_t index, TextBuffer& out);

  // AppendFieldText in the XML Schema value form (AppendXsdText of value.h),
  // field_type being the field's data type as FieldType read it; returns
  // what was written, Null included.
  virtual XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                        TextBuffer& out);

  // Appends the field's name, for the element line and for a lookup by that
  // name alike.
  virtual void AppendFieldName(std::int32_t index, TextBuffer& out);

  // Operations the builder never calls, for the program that runs an export.

  // Whether the engine types the field as XML (PostgreSQL's xml), which its
  // data type, text for every other caller, does not say; false by default.
  virtual bool FieldHoldsXml(std::int32_t index);

  // Asks the engine to stop the statement that runs, if any; the read under
  // way then raises an error of category kInterrupted. Never throws, and may
  // be called from another thread while the recordset is in use; a source
  // says in its header whether it is also safe inside a signal handler. The
  // default does nothing, for sources with nothing to stop.
  virtual void Cancel() noexcept;

  // Whether the open connection's login has the engine's superuser rights
  // (PostgreSQL rolsuper, MariaDB SUPER), for which the engine's read-only
  // guards do not cover everything; false where that does not apply.
  virtual bool ConnectedAsSuperuser();
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_RECORDSET_SOURCE_H_
