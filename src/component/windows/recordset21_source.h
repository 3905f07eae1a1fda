// Recordset21Source is the builder's view of a recordset on Windows: any
// object that answers ADO's interface Recordset21, reached through that
// interface by member name (State, Open, EOF, BOF, MoveFirst, MoveNext,
// Fields; Count and Item of the fields; Name, Type and Value of a field).
// Each operation makes exactly the calls that it stands for, once: a read by
// position fetches Fields, then Item(position), then reads that field; a
// lookup by name fetches Fields, then Item(name), and keeps the field it gets
// so that the reads that follow go to that very field. The recordset's own
// errors pass through with their number and description.
#ifndef VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_
#define VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_

#include <oaidl.h>
#include <windows.h>

#include <memory>

#include "vornet/recordset/recordset_source.h"
#include "variant_value.h"

namespace vornet::windows {

class Recordset21Source : public RecordsetSource {
 public:
  // The field number that stands for the field the last lookup returned; the
  // interface gives a field no position of its own.
  static constexpr std::int32_t kLookedUpField = -1;

  // The source over object's Recordset21 interface, or null when it has none.
  static std::shared_ptr<Recordset21Source> Wrap(IUnknown* object);

  explicit Recordset21Source(IDispatch* recordset);  // takes the reference
  ~Recordset21Source() override;

  std::int32_t State() override;
  void Open() override;
  bool Eof() override;
  bool Bof() override;
  void MoveFirst() override;
  void MoveNext() override;
  std::int32_t FieldCount() override;
  // The recordset finds the field by name itself (without regard to case);
  // the result is kLookedUpField, which the field reads take for the field
  // that the lookup returned, until the next lookup or cursor move.
  std::int32_t FieldIndex(std::u16string_view name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  Value FieldValue(std::int32_t index) override;

 private:
  // Reads property of the field that index names: the field kept from the
  // last lookup, or Fields.Item(index).
  void ReadField(std::int32_t index, const wchar_t* property, VARIANT& result);
  // Gives up the field kept from the last lookup.
  void ForgetLookedUpField();

  IDispatch* recordset_;
  // The field object that the last FieldIndex got from Item(name); empty
  // before the first lookup, after a failed one and after the cursor moves.
  UniqueVariant looked_up_field_;
};

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_
