// DispatchObject carries an automation object inside a Value, and CallMember
// reaches any automation object's members by name. Both turn the object's
// failures into XmlError with the number and description it gave.
#ifndef VORNET_COMPONENT_WINDOWS_DISPATCH_OBJECT_H_
#define VORNET_COMPONENT_WINDOWS_DISPATCH_OBJECT_H_

#include <oaidl.h>
#include <windows.h>

#include <initializer_list>
#include <optional>

#include "vornet/recordset/object.h"
#include "variant_value.h"

namespace vornet::windows {

class DispatchObject : public Object {
 public:
  // Holds a counted reference to object (null is allowed).
  explicit DispatchObject(IUnknown* object);
  ~DispatchObject() override;

  IUnknown* unknown() const { return object_; }

  // The object's DISPID_VALUE property; none when it has none, or when the
  // object is no IDispatch.
  std::optional<Value> DefaultValue() const override;

 private:
  IUnknown* object_;
};

// Invokes the member called name with flags (DISPATCH_METHOD,
// DISPATCH_PROPERTYGET, ...) and positional arguments in their natural
// order, and stores what it returns in result. Raises XmlError: 438 when the
// object has no such member, otherwise the number and description that the
// object reported.
void CallMember(IDispatch* object, const wchar_t* name, WORD flags,
                std::initializer_list<VARIANT> arguments, VARIANT& result);

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_DISPATCH_OBJECT_H_
