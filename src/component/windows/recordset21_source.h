// Recordset21Source is the builder's view of a recordset on Windows: any
// object that answers ADO's interface Recordset21, reached through that
// interface by member name (State, Open, EOF, BOF, MoveFirst, MoveNext,
// Fields; Count and Item of the fields; Name, Type and Value of a field).
// The fields are fetched afresh for every operation. The recordset's own
// errors pass through with their number and description.
#ifndef VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_
#define VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_

#include <oaidl.h>
#include <windows.h>

#include <memory>

#include "recordset/recordset_source.h"

namespace vornet::windows {

class Recordset21Source : public RecordsetSource {
 public:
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
  // ADO finds a field by name itself (without regard to case); its position
  // is that of the first field with the same name as the one found.
  std::int32_t FieldIndex(const Text& name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  Value FieldValue(std::int32_t index) override;

 private:
  IDispatch* recordset_;
};

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_RECORDSET21_SOURCE_H_
