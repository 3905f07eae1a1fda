/*
 * Wraps a foreign automation object and calls into such objects. DispatchObject keeps one
 * reference from construction to destruction and reads the default property on request. CallMember
 * looks a name up, invokes it and throws what ErrorFromCall makes of a failure.
 */
#include "dispatch_object.h"

#include <oleauto.h>

#include <algorithm>
#include <string>
#include <vector>

#include "error_info.h"
#include "vornet/runtime/xml_error.h"

namespace vornet::windows {
namespace {

// The error that an object's failed call stands for. A status without an
// exception record is what the platform calls an "Automation error".
XmlError ErrorFromCall(HRESULT status, EXCEPINFO& info) {
  if (status == DISP_E_EXCEPTION) {
    // An object may postpone filling in the record, so this must run before any field is read.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    // An object reports its error in either wCode or scode, so a zero wCode means that scode holds
    // it.
    const std::int32_t number = info.wCode != 0 ? info.wCode : NumberFromStatus(info.scode);
    XmlError error(number, info.bstrDescription != nullptr && SysStringLen(info.bstrDescription) > 0
                               ? TextFromBstr(info.bstrDescription)
                               : Text(u"Automation error"));
    // The caller of Invoke owns these strings. They are freed only after the description has been
    // read; SysFreeString accepts null.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    return error;
  }
  return XmlError(NumberFromStatus(status), u"Automation error");
}

}  // namespace

DispatchObject::DispatchObject(IUnknown* object) : object_(object) {
  if (object_ != nullptr) object_->AddRef();
}

DispatchObject::~DispatchObject() {
  if (object_ != nullptr) object_->Release();
}

std::optional<Value> DispatchObject::DefaultValue() const {
  IDispatch* dispatch = nullptr;
  if (object_ == nullptr ||
      FAILED(object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
    return std::nullopt;
  }
  UniqueVariant result;
  DISPPARAMS no_arguments = {nullptr, nullptr, 0, 0};
  // No exception record is requested, since a failure here just means that there is no default
  // value.
  const HRESULT status =
      dispatch->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                       &no_arguments, &result.value, nullptr, nullptr);
  dispatch->Release();
  if (FAILED(status)) return std::nullopt;
  return ValueFromVariant(result.value);
}

void CallMember(IDispatch* object, const wchar_t* name, WORD flags,
                std::initializer_list<VARIANT> arguments, VARIANT& result) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  // Any failure of the lookup ends up as 438, whatever status the object gave.
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    throw XmlError(438, u"Object doesn't support this property or method");
  }
  // Dispatch takes the arguments last to first.
  std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
  // Arguments {a, b} are sent as {b, a}. The copies are shallow, so the caller still owns the
  // contents and nothing is cleared here.
  std::reverse(reversed.begin(), reversed.end());
  DISPPARAMS parameters = {reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // Zeroed so that ErrorFromCall finds null pointers in fields the object leaves alone.
  EXCEPINFO info{};
  UINT argument_error = 0;
  const HRESULT status = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                        &result, &info, &argument_error);
  if (FAILED(status)) throw ErrorFromCall(status, info);
}

}  // namespace vornet::windows
