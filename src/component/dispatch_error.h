// DispatchError is the XmlError that dispatch raises when a call cannot reach
// the builder at all: an unknown name, no member of that identifier and kind,
// the wrong number of arguments, an unknown named argument, or an argument of
// the wrong type.
//
// Its numbers are the automation status codes (HRESULTs) for those failures,
// not the runtime error numbers that clients finally show (438, 450, 448,
// 13). The status code is what IDispatch itself reports, so the Windows
// module returns it as it stands, and the client's runtime maps it as it
// maps any component's. It also keeps these failures apart from the
// builder's own errors: the builder raises 13 "Type mismatch" for a value it
// cannot convert, which must still travel as an error raised by the call.
#ifndef VORNET_COMPONENT_DISPATCH_ERROR_H_
#define VORNET_COMPONENT_DISPATCH_ERROR_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/text.h"
#include "runtime/xml_error.h"

namespace vornet::component {

// The status codes, as the signed 32-bit numbers that XmlError carries.
inline constexpr std::int32_t kMemberNotFound = static_cast<std::int32_t>(0x80020003u);
inline constexpr std::int32_t kParameterNotFound = static_cast<std::int32_t>(0x80020004u);
inline constexpr std::int32_t kTypeMismatch = static_cast<std::int32_t>(0x80020005u);
inline constexpr std::int32_t kUnknownName = static_cast<std::int32_t>(0x80020006u);
inline constexpr std::int32_t kBadParameterCount = static_cast<std::int32_t>(0x8002000Eu);

class DispatchError : public XmlError {
 public:
  // The description is the standard text of the status followed by detail,
  // for instance "Unknown name: AddRecordsets".
  DispatchError(std::int32_t number, std::string_view detail,
                std::optional<std::uint32_t> argument = std::nullopt);

  // For kTypeMismatch and kParameterNotFound, the offending argument,
  // counted as automation counts its argument array: the named arguments
  // first, in their order, then the positional ones from the last to the
  // first. This is the index that IDispatch::Invoke reports to its caller.
  std::optional<std::uint32_t> argument() const { return argument_; }

 private:
  std::optional<std::uint32_t> argument_;
};

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_DISPATCH_ERROR_H_
