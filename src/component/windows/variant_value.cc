/*
 * Converts in both directions by switching on the type tag: ValueFromVariant on the VARIANT's,
 * VariantFromValue on the Value's kind. Strings and byte arrays are copied through the four
 * helpers, so neither side points into the other's memory, while objects travel as counted
 * references inside a DispatchObject. A round trip may change the tag: a VT_I2 comes back as
 * VT_I4, and a VT_DISPATCH as VT_UNKNOWN. What has no counterpart raises an error instead of being
 * approximated.
 */
#include "variant_value.h"

#include <oleauto.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "dispatch_object.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet::windows {
namespace {

// Takes one-dimensional arrays only and does not look at the element type; the caller has already
// matched VT_UI1.
std::vector<std::uint8_t> BytesFromArray(SAFEARRAY* array) {
  LONG lower = 0;
  LONG upper = -1;
  if (array == nullptr || SafeArrayGetDim(array) != 1 ||
      FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    throw RuntimeError(kTypeMismatch);
  }
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) throw RuntimeError(kTypeMismatch);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Both bounds are inclusive, hence the one: bounds 0 and 4 give 5 bytes, and an empty array with
  // bounds 0 and -1 gives none. The lower bound need not be 0, since data points at the first
  // element whatever its index.
  std::vector<std::uint8_t> out(bytes, bytes + (upper - lower + 1));
  SafeArrayUnaccessData(array);
  return out;
}

// The result is a new array with lower bound 0, and it belongs to the caller.
SAFEARRAY* ArrayFromBytes(const std::vector<std::uint8_t>& bytes) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (array == nullptr) throw RuntimeError(kTypeMismatch);
  void* data = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
    SafeArrayUnaccessData(array);
  }
  return array;
}

}  // namespace

Text TextFromBstr(BSTR text) {
  if (text == nullptr) return Text();
  // The length comes from the BSTR's own prefix, not from a terminator, so zero characters inside
  // the text are kept.
  return Text(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// The caller owns the result and frees it, usually by placing it in a VARIANT that is cleared. The
// cast holds because OLECHAR is a 16-bit unit on Windows, as char16_t is.
BSTR BstrFromText(const Text& text) {
  BSTR out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                               static_cast<UINT>(text.size()));
  if (out == nullptr) throw std::bad_alloc();
  return out;
}

Value ValueFromVariant(const VARIANT& variant) {
  UniqueVariant direct;
  const VARIANT* source = &variant;
  if ((V_VT(&variant) & VT_BYREF) != 0) {
    // VariantCopyInd follows the reference and makes a copy of its own in direct, which lives to
    // the end of the function and clears itself. The const_cast only meets the call's signature;
    // the source is not changed.
    if (FAILED(VariantCopyInd(&direct.value, const_cast<VARIANT*>(&variant))))
      throw RuntimeError(kTypeMismatch);
    source = &direct.value;
  }
  // The whole tag is compared, so VT_ARRAY | VT_UI1 matches its case while an array of VT_I4 falls
  // to the default.
  switch (V_VT(source)) {
    case VT_EMPTY:
      return Value();
    case VT_NULL:
      return Value::Null();
    case VT_I1:
      return Value::FromInteger(V_I1(source));
    case VT_UI1:
      return Value::FromInteger(V_UI1(source));
    case VT_I2:
      return Value::FromInteger(V_I2(source));
    case VT_UI2:
      return Value::FromInteger(V_UI2(source));
    case VT_I4:
      return Value::FromInteger(V_I4(source));
    case VT_UI4:
      return Value::FromInteger(V_UI4(source));
    case VT_INT:
      return Value::FromInteger(V_INT(source));
    case VT_UINT:
      return Value::FromInteger(V_UINT(source));
    case VT_I8:
      return Value::FromInteger(V_I8(source));
    case VT_UI8:
      // The test comes before the cast, which would turn larger numbers negative:
      // 9223372036854775807 passes, and 9223372036854775808 raises the overflow.
      if (V_UI8(source) > static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max())) {
        throw RuntimeError(kOverflow);
      }
      return Value::FromInteger(static_cast<std::int64_t>(V_UI8(source)));
    case VT_R4:
      return Value::FromSingle(V_R4(source));
    case VT_R8:
      return Value::FromDouble(V_R8(source));
    case VT_CY:
      // Currency stays the scaled integer that automation uses, in ten-thousandths: 12.5 travels
      // as 125000, with no rounding through a double.
      return Value::FromCurrency(V_CY(source).int64);
    case VT_DATE:
      return Value::FromDate(V_DATE(source));
    case VT_BOOL:
      return Value::FromAutomationBoolean(V_BOOL(source));
    case VT_BSTR:
      return Value::FromText(TextFromBstr(V_BSTR(source)));
    case VT_ERROR:
      return Value::FromError(V_ERROR(source));
    case VT_DECIMAL: {
      const DECIMAL& decimal = V_DECIMAL(source);
      return Value::FromDecimal(
          Decimal{decimal.Hi32, decimal.Lo64, decimal.scale, (decimal.sign & DECIMAL_NEG) != 0});
    }
    case VT_DISPATCH:
      return Value::FromObject(std::make_shared<DispatchObject>(V_DISPATCH(source)));
    case VT_UNKNOWN:
      return Value::FromObject(std::make_shared<DispatchObject>(V_UNKNOWN(source)));
    case VT_ARRAY | VT_UI1:
      return Value::FromBytes(BytesFromArray(V_ARRAY(source)));
    default:
      throw RuntimeError(kTypeMismatch);
  }
}

// Nothing in out is cleared first, so an old string or object there would leak. Where making the
// content can throw, the type is set last, so that a failure leaves out empty and harmless to
// clear.
void VariantFromValue(const Value& value, VARIANT& out) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      V_VT(&out) = VT_EMPTY;
      return;
    case Value::Kind::kNull:
      V_VT(&out) = VT_NULL;
      return;
    case Value::Kind::kInteger:
      // Picks the narrower type where the number fits: 2147483647 goes out as VT_I4, 2147483648 as
      // VT_I8.
      if (value.integer() >= std::numeric_limits<LONG>::min() &&
          value.integer() <= std::numeric_limits<LONG>::max()) {
        V_VT(&out) = VT_I4;
        V_I4(&out) = static_cast<LONG>(value.integer());
      } else {
        V_VT(&out) = VT_I8;
        V_I8(&out) = value.integer();
      }
      return;
    case Value::Kind::kDouble:
      V_VT(&out) = VT_R8;
      V_R8(&out) = value.floating();
      return;
    case Value::Kind::kSingle:
      V_VT(&out) = VT_R4;
      V_R4(&out) = value.single();
      return;
    case Value::Kind::kCurrency:
      V_VT(&out) = VT_CY;
      V_CY(&out).int64 = value.currency();
      return;
    case Value::Kind::kDate:
      V_VT(&out) = VT_DATE;
      V_DATE(&out) = value.date();
      return;
    case Value::Kind::kBoolean:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = value.automation_boolean();
      return;
    case Value::Kind::kText:
      V_BSTR(&out) = BstrFromText(value.text());
      V_VT(&out) = VT_BSTR;
      return;
    case Value::Kind::kBytes:
      V_ARRAY(&out) = ArrayFromBytes(value.bytes());
      V_VT(&out) = VT_ARRAY | VT_UI1;
      return;
    case Value::Kind::kError:
      V_VT(&out) = VT_ERROR;
      V_ERROR(&out) = value.error();
      return;
    case Value::Kind::kDecimal: {
      const Decimal& decimal = value.decimal();
      // A DECIMAL lies over the whole VARIANT, its reserved first word sharing the place of the
      // type, so the type is written after the parts.
      DECIMAL& target = V_DECIMAL(&out);
      target.Hi32 = decimal.high;
      target.Lo64 = decimal.low;
      target.scale = decimal.scale;
      target.sign = decimal.negative ? DECIMAL_NEG : 0;
      V_VT(&out) = VT_DECIMAL;
      return;
    }
    case Value::Kind::kObject: {
      // Only a DispatchObject has a COM pointer to give; an object of another class fails the
      // cast.
      const auto* object = dynamic_cast<const DispatchObject*>(value.object().get());
      if (object == nullptr) throw RuntimeError(kTypeMismatch);
      V_UNKNOWN(&out) = object->unknown();
      // The pointer is borrowed from the DispatchObject, and clearing out will release it, so out
      // needs a reference of its own. A null pointer goes out as a null VT_UNKNOWN.
      if (object->unknown() != nullptr) object->unknown()->AddRef();
      V_VT(&out) = VT_UNKNOWN;
      return;
    }
  }
  throw RuntimeError(kTypeMismatch);
}

}  // namespace vornet::windows
