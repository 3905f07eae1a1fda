// The one place where automation data and the library's data meet: BSTR and
// Text, VARIANT and Value. A by-reference VARIANT is read through its
// reference, so a variable that a script passes counts as its value.
#ifndef VORNET_COMPONENT_WINDOWS_VARIANT_VALUE_H_
#define VORNET_COMPONENT_WINDOWS_VARIANT_VALUE_H_

#include <oaidl.h>
#include <windows.h>

#include "vornet/recordset/value.h"
#include "vornet/runtime/text.h"

namespace vornet::windows {

// A VARIANT that clears itself.
struct UniqueVariant {
  UniqueVariant() { VariantInit(&value); }
  ~UniqueVariant() { VariantClear(&value); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  VARIANT value;
};

// A null BSTR is the empty text, as automation treats it.
Text TextFromBstr(BSTR text);

// A new BSTR; raises runtime error 7 "Out of memory" when none is left.
BSTR BstrFromText(const Text& text);

// The Value that a VARIANT carries. Objects become references that keep the
// object alive and whose default value is its DISPID_VALUE property. A type
// that Value cannot carry (arrays other than bytes, pointers, records)
// raises 13 "Type mismatch", an unsigned 64-bit number past the signed
// range 6 "Overflow".
Value ValueFromVariant(const VARIANT& variant);

// The VARIANT for a Value, written into out, which must be empty. An object
// that did not come from a VARIANT raises 13 "Type mismatch".
void VariantFromValue(const Value& value, VARIANT& out);

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_VARIANT_VALUE_H_
