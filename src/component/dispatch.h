// Dispatch drives a clsVornet by member names and identifiers, the way
// automation clients drive the component through IDispatch: look the names
// up once, then invoke by identifier with positional and named arguments.
// Arguments and results are Values. A call that cannot be made raises
// DispatchError; once the builder runs, its own XmlErrors pass unchanged.
// Everything here follows the member table.
#ifndef VORNET_COMPONENT_DISPATCH_H_
#define VORNET_COMPONENT_DISPATCH_H_

#include <cstdint>
#include <span>
#include <vector>

#include "component/member_table.h"
#include "exporter/clsVornet.h"
#include "recordset/value.h"
#include "runtime/text.h"

namespace vornet::component {

// The invocation flags, with the bit values that automation uses, so that a
// caller's flags word passes through unchanged. Script clients often ask for
// kInvokeMethod | kInvokePropertyGet when they read; the member whose kind is
// among the flags answers, a method before a get before a let before a set.
enum InvokeFlags : std::uint16_t {
  kInvokeMethod = 1,
  kInvokePropertyGet = 2,
  kInvokePropertyPut = 4,
  kInvokePropertyPutRef = 8,
};

// What a name lookup gives for a name it does not find.
inline constexpr DispId kDispIdUnknown = -1;

// The identifier by which automation names the value of a property write.
inline constexpr DispId kDispIdPropertyPut = -3;

// An argument given by name: the parameter's identifier, which is its
// 0-based position (or kDispIdPropertyPut for a property's new value).
struct NamedArgument {
  DispId parameter;
  Value value;
};

// The argument that automation clients pass in the place of an optional
// parameter they leave out: the error value "Parameter not found". In any
// position, it counts as not given.
Value MissingArgument();

// names[0] is a member name and names[1...] are names of its parameters, all
// looked up without regard to ASCII case. The result holds one identifier per
// name: the member's dispatch identifier, then each parameter's position;
// kDispIdUnknown for a name not found (every parameter name, when the member
// name is not found).
std::vector<DispId> LookUpNames(std::span<const Text> names);

// LookUpNames, raising DispatchError kUnknownName for the first name that is
// not found.
std::vector<DispId> GetIDsOfNames(std::span<const Text> names);

// Calls the member with this identifier whose kind is among flags. The
// positional arguments stand in parameter order; a parameter may be given
// by position or by name, not both. A left-out optional parameter arrives
// as its declared default or as the empty value of its type. The arguments
// are only read. Returns the member's result, or the empty Value when it
// has none. Raises DispatchError kMemberNotFound (no such member),
// kBadParameterCount (too many arguments, one given twice, or a required
// one missing), kParameterNotFound (a named argument that is no parameter)
// or kTypeMismatch (an argument that does not convert to its parameter's
// type); and whatever the member raises.
Value Invoke(clsVornet& object, DispId member, std::uint16_t flags,
             std::span<const Value> arguments, std::span<const NamedArgument> named_arguments = {});

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_DISPATCH_H_
