/*
 * Turns each recordset operation into late-bound calls through CallMember on one held IDispatch,
 * then converts the VARIANT that comes back into the type the interface promises. Each result sits
 * in a UniqueVariant, so it is released even when a conversion throws. The one state besides the
 * recordset is the field that FieldIndex keeps. FieldName, FieldType and FieldValue reach it
 * through ReadField when given kLookedUpField, and Open, MoveFirst, MoveNext or another lookup
 * empties it, so a caller reads such a field before moving on.
 */
#include "recordset21_source.h"

#include <oleauto.h>

#include "dispatch_object.h"
#include "identifiers_win.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/runtime/runtime_errors.h"
#include "variant_value.h"

namespace vornet::windows {
namespace {

// Both flags go together because a caller by name cannot tell a property from a method; the object
// may answer as either.
constexpr WORD kGet = DISPATCH_PROPERTYGET | DISPATCH_METHOD;

VARIANT Int32Argument(std::int32_t value) {
  VARIANT argument;
  V_VT(&argument) = VT_I4;
  V_I4(&argument) = value;
  return argument;
}

// Automation's form of an omitted optional argument: an error VARIANT with this code. It owns
// nothing, so nobody has to clear it.
VARIANT MissingArgument() {
  VARIANT argument;
  V_VT(&argument) = VT_ERROR;
  V_ERROR(&argument) = DISP_E_PARAMNOTFOUND;
  return argument;
}

// A result as the number or flag that the interface promises; anything that
// does not convert raises 13 "Type mismatch".
std::int32_t AsInt32(VARIANT& result) {
  if (FAILED(VariantChangeType(&result, &result, 0, VT_I4))) throw RuntimeError(kTypeMismatch);
  return V_I4(&result);
}

bool AsBool(VARIANT& result) {
  if (FAILED(VariantChangeType(&result, &result, 0, VT_BOOL))) throw RuntimeError(kTypeMismatch);
  return V_BOOL(&result) != VARIANT_FALSE;
}

Text AsText(VARIANT& result) {
  if (FAILED(VariantChangeType(&result, &result, 0, VT_BSTR))) throw RuntimeError(kTypeMismatch);
  return TextFromBstr(V_BSTR(&result));
}

// The pointer is borrowed from result, without an extra reference, so it is good only while that
// VARIANT lives.
IDispatch* AsDispatch(VARIANT& result) {
  if (V_VT(&result) != VT_DISPATCH || V_DISPATCH(&result) == nullptr) {
    throw XmlError(91, u"Object variable or With block variable not set");
  }
  return V_DISPATCH(&result);
}

// Fields.Item(key) of the recordset into field, which must be empty; the
// collection lives only for this call. Raises 91 when Item gives no object.
void FetchField(IDispatch* recordset, const VARIANT& key, VARIANT& field) {
  UniqueVariant fields;
  CallMember(recordset, L"Fields", kGet, {}, fields.value);
  CallMember(AsDispatch(fields.value), L"Item", kGet, {key}, field);
  // The pointer is not needed here; the call is the check that lets ReadField use V_DISPATCH of
  // the field directly.
  AsDispatch(field);
}

}  // namespace

std::shared_ptr<Recordset21Source> Recordset21Source::Wrap(IUnknown* object) {
  IDispatch* recordset = nullptr;
  // A successful QueryInterface hands over one reference, which the new source takes and its
  // destructor releases.
  if (object == nullptr ||
      FAILED(object->QueryInterface(kRecordset21Id, reinterpret_cast<void**>(&recordset))) ||
      recordset == nullptr) {
    return nullptr;
  }
  return std::make_shared<Recordset21Source>(recordset);
}

Recordset21Source::Recordset21Source(IDispatch* recordset) : recordset_(recordset) {}

Recordset21Source::~Recordset21Source() { recordset_->Release(); }

void Recordset21Source::ForgetLookedUpField() { VariantClear(&looked_up_field_.value); }

void Recordset21Source::ReadField(std::int32_t index, const wchar_t* property, VARIANT& result) {
  if (index == kLookedUpField) {
    // Only a lookup hands out this number, and a move takes the field back.
    if (V_VT(&looked_up_field_.value) != VT_DISPATCH) throw ItemNotFoundError();
    CallMember(V_DISPATCH(&looked_up_field_.value), property, kGet, {}, result);
    return;
  }
  UniqueVariant field;
  FetchField(recordset_, Int32Argument(index), field.value);
  CallMember(V_DISPATCH(&field.value), property, kGet, {}, result);
}

std::int32_t Recordset21Source::State() {
  UniqueVariant result;
  CallMember(recordset_, L"State", kGet, {}, result.value);
  return AsInt32(result.value);
}

void Recordset21Source::Open() {
  ForgetLookedUpField();
  UniqueVariant result;
  // The first two arguments, ADO's source and connection, go as omitted, so the recordset opens
  // with those already set on it.
  CallMember(recordset_, L"Open", DISPATCH_METHOD,
             {MissingArgument(), MissingArgument(), Int32Argument(-1), Int32Argument(-1),
              Int32Argument(-1)},
             result.value);
}

bool Recordset21Source::Eof() {
  UniqueVariant result;
  CallMember(recordset_, L"EOF", kGet, {}, result.value);
  return AsBool(result.value);
}

bool Recordset21Source::Bof() {
  UniqueVariant result;
  CallMember(recordset_, L"BOF", kGet, {}, result.value);
  return AsBool(result.value);
}

void Recordset21Source::MoveFirst() {
  ForgetLookedUpField();
  UniqueVariant result;
  CallMember(recordset_, L"MoveFirst", DISPATCH_METHOD, {}, result.value);
}

// The kept field is given up before the call, so it is gone even when the move fails.
void Recordset21Source::MoveNext() {
  ForgetLookedUpField();
  UniqueVariant result;
  CallMember(recordset_, L"MoveNext", DISPATCH_METHOD, {}, result.value);
}

std::int32_t Recordset21Source::FieldCount() {
  UniqueVariant fields;
  CallMember(recordset_, L"Fields", kGet, {}, fields.value);
  UniqueVariant result;
  CallMember(AsDispatch(fields.value), L"Count", kGet, {}, result.value);
  return AsInt32(result.value);
}

std::int32_t Recordset21Source::FieldIndex(std::u16string_view name) {
  // Emptying first means that a failed lookup leaves no field behind, and a read with
  // kLookedUpField then raises ItemNotFoundError.
  ForgetLookedUpField();
  UniqueVariant key;
  // The string is stored before the type: if the allocation throws, key is still VT_EMPTY and its
  // destructor frees nothing.
  V_BSTR(&key.value) = BstrFromText(Text(name));
  V_VT(&key.value) = VT_BSTR;
  // Whatever field the recordset answers the name with is the one read,
  // even where another field of the same name stands before it.
  UniqueVariant field;
  FetchField(recordset_, key.value, field.value);
  // The plain copy moves the reference. VariantInit then empties field without releasing it;
  // without that step the destructor would release an object that looked_up_field_ still holds.
  looked_up_field_.value = field.value;
  VariantInit(&field.value);
  return kLookedUpField;
}

Text Recordset21Source::FieldName(std::int32_t index) {
  UniqueVariant result;
  ReadField(index, L"Name", result.value);
  return AsText(result.value);
}

std::int32_t Recordset21Source::FieldType(std::int32_t index) {
  UniqueVariant result;
  ReadField(index, L"Type", result.value);
  return AsInt32(result.value);
}

Value Recordset21Source::FieldValue(std::int32_t index) {
  UniqueVariant result;
  ReadField(index, L"Value", result.value);
  return ValueFromVariant(result.value);
}

}  // namespace vornet::windows
