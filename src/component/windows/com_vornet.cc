#include "com_vornet.h"

#include <oleauto.h>

#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "component/member_table.h"
#include "dispatch_object.h"
#include "error_info.h"
#include "identifiers_win.h"
#include "module.h"
#include "recordset21_source.h"
#include "variant_value.h"

namespace vornet::windows {
namespace {

// A required by-reference argument; only a caller of the vtable can leave
// it null.
template <typename T>
const T& Required(const T* argument) {
  if (argument == nullptr) throw XmlError(E_POINTER, u"Invalid pointer");
  return *argument;
}

// A left-out optional Boolean is False, the empty value of its type.
Boolean OptionalBoolean(const VARIANT_BOOL* argument) {
  return argument != nullptr ? *argument : False;
}

// The library names no parameter of a property procedure, but dispatch by
// name still knows them (oRS, NewValue); they stand for the assigned value,
// which dispatch passes as DISPID_PROPERTYPUT.
bool IsPropertyParameterName(DISPID member, const wchar_t* name) {
  const std::u16string_view wanted(reinterpret_cast<const char16_t*>(name));
  for (const component::Member& row : component::kMembers) {
    if (row.dispid != member || row.kind == component::MemberKind::kMethod ||
        row.parameters.empty()) {
      continue;
    }
    if (component::NamesMatch(row.parameters.front().name, wanted)) return true;
  }
  return false;
}

ITypeInfo* LoadInterfaceTypeInfo() {
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library))) return nullptr;
  ITypeInfo* info = nullptr;
  library->GetTypeInfoOfGuid(InterfaceId(), &info);
  library->Release();
  return info;
}

}  // namespace

HRESULT ComVornet::Create(REFIID iid, void** object) {
  ITypeInfo* type_info = nullptr;
  ComVornet* created = nullptr;
  try {
    type_info = LoadInterfaceTypeInfo();
    if (type_info == nullptr) return TYPE_E_CANTLOADLIBRARY;
    created = new ComVornet(type_info);
  } catch (...) {
    if (type_info != nullptr) type_info->Release();
    return E_OUTOFMEMORY;
  }
  const HRESULT status = created->QueryInterface(iid, object);
  created->Release();
  return status;
}

ComVornet::ComVornet(ITypeInfo* type_info) : type_info_(type_info) { AddModuleReference(); }

ComVornet::~ComVornet() {
  type_info_->Release();
  ReleaseModuleReference();
}

HRESULT ComVornet::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == InterfaceId() ||
      iid == EarlierInterfaceId()) {
    *object = static_cast<_clsVornet*>(this);
  } else if (iid == IID_ISupportErrorInfo) {
    *object = static_cast<ISupportErrorInfo*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG ComVornet::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG ComVornet::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT ComVornet::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT ComVornet::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  type_info_->AddRef();
  *info = type_info_;
  return S_OK;
}

HRESULT ComVornet::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  HRESULT status = DispGetIDsOfNames(type_info_, names, 1, ids);
  if (FAILED(status)) {
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return status;
  }
  // Each parameter name on its own, so one unknown name leaves the others
  // answered, as the interface asks of GetIDsOfNames.
  for (UINT i = 1; i < count; ++i) {
    LPOLESTR pair[] = {names[0], names[i]};
    DISPID pair_ids[2];
    if (SUCCEEDED(DispGetIDsOfNames(type_info_, pair, 2, pair_ids))) {
      ids[i] = pair_ids[1];
    } else if (IsPropertyParameterName(ids[0], names[i])) {
      ids[i] = DISPID_PROPERTYPUT;
    } else {
      ids[i] = DISPID_UNKNOWN;
      status = DISP_E_UNKNOWNNAME;
    }
  }
  return status;
}

HRESULT ComVornet::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters,
                          VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (parameters == nullptr) return E_INVALIDARG;
  // Arguments are passed as read-only copies with every reference followed:
  // a script passes its variables by reference, and the type library's
  // parameter types then apply to the values they hold.
  std::vector<VARIANT> arguments;
  try {
    arguments.resize(parameters->cArgs);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  for (VARIANT& argument : arguments) VariantInit(&argument);
  HRESULT status = S_OK;
  for (UINT i = 0; i < parameters->cArgs && SUCCEEDED(status); ++i) {
    status = VariantCopyInd(&arguments[i], &parameters->rgvarg[i]);
    if (FAILED(status) && argument_error != nullptr) *argument_error = i;
  }
  if (SUCCEEDED(status)) {
    DISPPARAMS copies = {arguments.data(), parameters->rgdispidNamedArgs, parameters->cArgs,
                         parameters->cNamedArgs};
    SetErrorInfo(0, nullptr);
    status = DispInvoke(static_cast<_clsVornet*>(this), type_info_, id, flags, &copies, result,
                        exception, argument_error);
  }
  for (VARIANT& argument : arguments) VariantClear(&argument);
  // Where the dispatch machinery hands back a method's own failure as it is,
  // the exception record still gets the reported number and description. The
  // error object was cleared before the call, so one that is there now is the
  // method's.
  IErrorInfo* info = nullptr;
  if (FAILED(status) && status != DISP_E_EXCEPTION && exception != nullptr &&
      GetErrorInfo(0, &info) == S_OK) {
    *exception = EXCEPINFO{};
    exception->scode = status;
    info->GetDescription(&exception->bstrDescription);
    info->Release();
    status = DISP_E_EXCEPTION;
  }
  return status;
}

HRESULT ComVornet::InterfaceSupportsErrorInfo(REFIID iid) {
  return iid == InterfaceId() || iid == EarlierInterfaceId() ? S_OK : S_FALSE;
}

HRESULT ComVornet::putref_CurrentRecordset(IDispatch** oRS) {
  return Guarded([&] {
    IDispatch* object = oRS != nullptr ? *oRS : nullptr;
    // Anything that is no recordset still goes to the builder, which
    // refuses it with its own error.
    std::shared_ptr<Object> bound = Recordset21Source::Wrap(object);
    if (bound == nullptr && object != nullptr) bound = std::make_shared<DispatchObject>(object);
    builder_.CurrentRecordset(bound);
  });
}

HRESULT ComVornet::put_OutputDirectory(BSTR NewValue) {
  return Guarded([&] { builder_.OutputDirectory(TextFromBstr(NewValue)); });
}

HRESULT ComVornet::put_OutputFile(BSTR NewValue) {
  return Guarded([&] { builder_.OutputFile(TextFromBstr(NewValue)); });
}

HRESULT ComVornet::get_OutputFile(BSTR* result) {
  return GuardedResult(result, [&] { return BstrFromText(builder_.OutputFile()); });
}

HRESULT ComVornet::get_OutputDirectory(BSTR* result) {
  return GuardedResult(result, [&] { return BstrFromText(builder_.OutputDirectory()); });
}

HRESULT ComVornet::AddRow(BSTR RowName, VARIANT_BOOL* result) {
  return GuardedResult(result, [&] { return builder_.AddRow(TextFromBstr(RowName)); });
}

HRESULT ComVornet::AddRecordset(BSTR StartTag, BSTR RowTag, VARIANT_BOOL* IncrementRowTag,
                                VARIANT_BOOL* result) {
  return GuardedResult(result, [&] {
    return builder_.AddRecordset(TextFromBstr(StartTag), TextFromBstr(RowTag),
                                 OptionalBoolean(IncrementRowTag));
  });
}

HRESULT ComVornet::Clear() {
  return Guarded([&] { builder_.Clear(); });
}

HRESULT ComVornet::TagStart(BSTR* TagName) {
  return Guarded([&] { builder_.TagStart(TextFromBstr(Required(TagName))); });
}

HRESULT ComVornet::TagEnd() {
  return Guarded([&] { builder_.TagEnd(); });
}

HRESULT ComVornet::put_CData(VARIANT_BOOL NewValue) {
  return Guarded([&] { builder_.CData(NewValue); });
}

HRESULT ComVornet::AddField(BSTR* FieldName, VARIANT_BOOL* AllValues, VARIANT_BOOL* result) {
  return GuardedResult(result, [&] {
    return builder_.AddField(TextFromBstr(Required(FieldName)), OptionalBoolean(AllValues));
  });
}

HRESULT ComVornet::AddDisconnectedField(BSTR* FieldName, VARIANT* value, VARIANT_BOOL* result) {
  return GuardedResult(result, [&] {
    const Text name = TextFromBstr(Required(FieldName));
    // A variant that no Value can carry (an array of variants, say) has no
    // text either, which is what the builder refuses such a value for.
    vornet::Value carried;
    try {
      carried = ValueFromVariant(Required(value));
    } catch (const XmlError& error) {
      if (error.Number() == E_POINTER) throw;
      throw MakeXmlError(ERR_INVALID_VALUE);
    }
    return builder_.AddDisconnectedField(name, carried);
  });
}

HRESULT ComVornet::get_XML(BSTR* result) {
  return GuardedResult(result, [&] { return BstrFromText(builder_.XML()); });
}

HRESULT ComVornet::PersistXML(VARIANT_BOOL* result) {
  return GuardedResult(result, [&] { return builder_.PersistXML(); });
}

HRESULT ComVornet::AddAttribute(BSTR* AttName, BSTR* AttValue) {
  return Guarded([&] {
    builder_.AddAttribute(TextFromBstr(Required(AttName)), TextFromBstr(Required(AttValue)));
  });
}

HRESULT ComVornet::ClearAttributes() {
  return Guarded([&] { builder_.ClearAttributes(); });
}

HRESULT ComVornet::get_CData(VARIANT_BOOL* result) {
  return GuardedResult(result, [&] { return builder_.CData(); });
}

}  // namespace vornet::windows
