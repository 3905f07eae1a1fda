/*
 * Turns a member identifier, a flags word and two argument lists into one call on a clsVornet.
 * Invoke picks a row of kMembers, BindArguments builds a full set of converted values in parameter
 * order, and the function in the same row of kBindings unpacks them and wraps the result. Name
 * lookup reads the same table but stands apart: it yields the identifiers and positions that a
 * caller then passes to Invoke. No state is kept between calls, and a call that does not fit the
 * table is refused before the builder is touched.
 */
#include "component/dispatch.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "component/argument_conversion.h"
#include "component/dispatch_error.h"
#include "runtime/boolean.h"

namespace vornet::component {

namespace {

using Arguments = std::span<const Value>;
using Call = Value (*)(clsVornet&, Arguments);

// Invoke uses only call, which it finds by row index. The name and kind are there for the
// compile-time comparison with kMembers.
struct Binding {
  std::string_view name;
  MemberKind kind;
  Call call;
};

Value Result(Text text) { return Value::FromText(std::move(text)); }
Value Result(Boolean value) { return Value::FromAutomationBoolean(value); }

// One call per row of the member table, in its order; the arguments arrive
// converted to the parameters' types, every parameter present.
constexpr std::array<Binding, kMemberCount> kBindings = {{
    {"CurrentRecordset", MemberKind::kPropertySet,
     [](clsVornet& o, Arguments a) {
       o.CurrentRecordset(a[0].object());
       return Value();
     }},
    {"OutputDirectory", MemberKind::kPropertyLet,
     [](clsVornet& o, Arguments a) {
       o.OutputDirectory(a[0].text());
       return Value();
     }},
    {"OutputFile", MemberKind::kPropertyLet,
     [](clsVornet& o, Arguments a) {
       o.OutputFile(a[0].text());
       return Value();
     }},
    {"OutputFile", MemberKind::kPropertyGet,
     [](clsVornet& o, Arguments) { return Result(o.OutputFile()); }},
    {"OutputDirectory", MemberKind::kPropertyGet,
     [](clsVornet& o, Arguments) { return Result(o.OutputDirectory()); }},
    {"AddRow", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) { return Result(o.AddRow(a[0].text())); }},
    {"AddRecordset", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) {
       // IncrementRowTag declares no default, so when the caller leaves it out, LeftOutValue
       // supplies False here.
       const Boolean increment_row_tag = a[2].automation_boolean();
       return Result(o.AddRecordset(a[0].text(), a[1].text(), increment_row_tag));
     }},
    {"Clear", MemberKind::kMethod,
     [](clsVornet& o, Arguments) {
       o.Clear();
       return Value();
     }},
    {"TagStart", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) {
       o.TagStart(a[0].text());
       return Value();
     }},
    {"TagEnd", MemberKind::kMethod,
     [](clsVornet& o, Arguments) {
       o.TagEnd();
       return Value();
     }},
    {"CData", MemberKind::kPropertyLet,
     [](clsVornet& o, Arguments a) {
       o.CData(a[0].automation_boolean());
       return Value();
     }},
    {"AddField", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) {
       const Boolean all_values = a[1].automation_boolean();
       return Result(o.AddField(a[0].text(), all_values));
     }},
    {"AddDisconnectedField", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) { return Result(o.AddDisconnectedField(a[0].text(), a[1])); }},
    {"XML", MemberKind::kPropertyGet, [](clsVornet& o, Arguments) { return Result(o.XML()); }},
    {"PersistXML", MemberKind::kMethod,
     [](clsVornet& o, Arguments) { return Result(o.PersistXML()); }},
    {"AddAttribute", MemberKind::kMethod,
     [](clsVornet& o, Arguments a) {
       o.AddAttribute(a[0].text(), a[1].text());
       return Value();
     }},
    {"ClearAttributes", MemberKind::kMethod,
     [](clsVornet& o, Arguments) {
       o.ClearAttributes();
       return Value();
     }},
    {"CData", MemberKind::kPropertyGet, [](clsVornet& o, Arguments) { return Result(o.CData()); }},
}};

// Compares kind as well as name, because a name can occur twice: CData is row 10 as a let and row
// 17 as a get, counted from 0. Parameters are not compared, so a row's a[...] indexes must be kept
// in step with its parameter list by hand.
constexpr bool BindingsFollowTheTable() {
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    if (kBindings[i].name != kMembers[i].name || kBindings[i].kind != kMembers[i].kind) {
      return false;
    }
  }
  return true;
}
static_assert(BindingsFollowTheTable(), "kBindings must follow kMembers row by row");

// The most parameters any member takes, so an invocation needs no allocation.
constexpr std::size_t kMaxParameters = [] {
  // With the present table this comes to 3, from AddRecordset.
  std::size_t most = 0;
  for (const Member& member : kMembers) {
    most = member.parameters.size() > most ? member.parameters.size() : most;
  }
  return most;
}();

constexpr std::uint16_t FlagOf(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod:
      return kInvokeMethod;
    case MemberKind::kPropertyGet:
      return kInvokePropertyGet;
    case MemberKind::kPropertyLet:
      return kInvokePropertyPut;
    case MemberKind::kPropertySet:
      return kInvokePropertyPutRef;
  }
  // Zero shares no bit with a flags word, so a value outside the enumeration would never be
  // selected.
  return 0;
}

// Tries the kinds in order of preference and returns the first that both exists for the identifier
// and is asked for. For OutputFile, 0x68030003, flags 3 (method or get) find no method and so
// choose the get, while flags 4 choose the let. The reference points into kMembers itself, which
// Invoke needs to work out the row.
const Member& SelectMember(DispId dispid, std::uint16_t flags) {
  constexpr MemberKind kPreference[] = {MemberKind::kMethod, MemberKind::kPropertyGet,
                                        MemberKind::kPropertyLet, MemberKind::kPropertySet};
  bool known = false;
  for (MemberKind kind : kPreference) {
    const Member* member = FindMember(dispid, kind);
    // Remembers that the identifier exists under some kind, so that the message can tell a wrong
    // kind from an unknown identifier. The status is the same for both.
    known = known || member != nullptr;
    if (member != nullptr && (flags & FlagOf(kind)) != 0) return *member;
  }
  std::string detail = FormatDispId(dispid);
  detail += known ? " has no member of the kind asked for" : " is no member";
  throw DispatchError(kMemberNotFound, detail);
}

std::string Describe(const Member& member) {
  return std::string(member.name) + " (" + std::string(KindName(member.kind)) + ")";
}

// Only this one error value means "not given". Other error values are real arguments and go on to
// CoerceArgument.
bool IsMissing(const Value& argument) {
  return argument.kind() == Value::Kind::kError && argument.error() == kParameterNotFound;
}

// The value that a left-out optional parameter takes.
Value LeftOutValue(const Parameter& parameter) {
  // The optional parameters in the table are either Boolean or text, so whatever passes this test
  // is text and takes the empty text.
  if (parameter.type == AutomationType::kBoolean) {
    return Value::FromAutomationBoolean(parameter.default_value.value_or(False));
  }
  return Value::FromText(Text());
}

// One value per parameter of the member, of the parameter's type: the
// argument given by position or by name, converted, or the left-out value.
std::array<Value, kMaxParameters> BindArguments(const Member& member,
                                                std::span<const Value> arguments,
                                                std::span<const NamedArgument> named_arguments) {
  const std::span<const Parameter> parameters = member.parameters;
  // This must come first, because the loop below indexes sources by argument position without a
  // further check. Missing markers count too: AddRow takes one parameter, so two arguments are
  // refused even if the second is a marker.
  if (arguments.size() + named_arguments.size() > parameters.size()) {
    throw DispatchError(kBadParameterCount, Describe(member) + " takes " +
                                                std::to_string(parameters.size()) + " arguments");
  }

  // Where each parameter's argument comes from, and its index in automation's
  // argument array (named first, then positional from the last).
  struct Source {
    const Value* value = nullptr;
    std::uint32_t index = 0;
  };
  // A null value means that nothing was given. The pointers refer to the caller's arguments, so
  // nothing is converted until every argument has found its parameter.
  std::array<Source, kMaxParameters> sources{};
  const auto count = static_cast<std::uint32_t>(arguments.size() + named_arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (IsMissing(arguments[i])) continue;
    // With two positional arguments and one named, count is 3: the positional ones get the indexes
    // 2 and 1, and the named one gets 0.
    sources[i] = {&arguments[i], count - 1 - static_cast<std::uint32_t>(i)};
  }
  const bool is_write =
      member.kind == MemberKind::kPropertyLet || member.kind == MemberKind::kPropertySet;
  for (std::size_t i = 0; i < named_arguments.size(); ++i) {
    DispId position = named_arguments[i].parameter;
    // A let or set has a single parameter, the new value, at position 0. For a method or a get the
    // identifier stays negative and is refused just below.
    if (is_write && position == kDispIdPropertyPut) position = 0;
    if (position < 0 || static_cast<std::size_t>(position) >= parameters.size()) {
      throw DispatchError(kParameterNotFound,
                          Describe(member) + " has no parameter " + std::to_string(position),
                          static_cast<std::uint32_t>(i));
    }
    const auto p = static_cast<std::size_t>(position);
    const bool given_by_position = p < arguments.size() && !IsMissing(arguments[p]);
    // The second test also catches a parameter that is named twice.
    if (given_by_position || sources[p].value != nullptr) {
      throw DispatchError(kBadParameterCount, std::string(parameters[p].name) + " of " +
                                                  Describe(member) + " is given twice");
    }
    // Comes after the duplicate test, so a marker for a parameter that already has a value still
    // raises. A marker for an open parameter leaves it open, and a later named argument may fill
    // it.
    if (IsMissing(named_arguments[i].value)) continue;
    sources[p] = {&named_arguments[i].value, static_cast<std::uint32_t>(i)};
  }

  std::array<Value, kMaxParameters> values;
  // Fills only the member's own parameters, in order, so the first one that fails is the one
  // reported. Any entries beyond them stay default Values.
  for (std::size_t p = 0; p < parameters.size(); ++p) {
    const Parameter& parameter = parameters[p];
    if (sources[p].value == nullptr) {
      // A required parameter given only as a missing marker ends here as well, since the marker
      // left no source.
      if (!parameter.optional) {
        throw DispatchError(kBadParameterCount,
                            Describe(member) + " needs " + std::string(parameter.name));
      }
      values[p] = LeftOutValue(parameter);
      continue;
    }
    std::optional<Value> value = CoerceArgument(*sources[p].value, parameter.type);
    if (!value.has_value()) {
      throw DispatchError(kTypeMismatch, std::string(parameter.name) + " of " + Describe(member),
                          sources[p].index);
    }
    values[p] = std::move(*value);
  }
  return values;
}

}  // namespace

Value MissingArgument() { return Value::FromError(kParameterNotFound); }

// An empty list gives an empty result. Looking up "outputfile" and "newvalue" stops at the let row
// of OutputFile for the identifier 0x68030003, then scans the rows that share it and finds
// NewValue at position 0.
std::vector<DispId> LookUpNames(std::span<const Text> names) {
  std::vector<DispId> ids(names.size(), kDispIdUnknown);
  if (names.empty()) return ids;
  const Member* named = nullptr;
  for (const Member& member : kMembers) {
    if (NamesMatch(member.name, names[0])) {
      named = &member;
      break;
    }
  }
  if (named == nullptr) return ids;
  ids[0] = named->dispid;
  // The procedures of one property share the name and the identifier; the
  // parameter names come from whichever of them declares parameters.
  for (const Member& member : kMembers) {
    if (member.dispid != named->dispid) continue;
    for (std::size_t i = 1; i < names.size(); ++i) {
      for (std::size_t p = 0; p < member.parameters.size(); ++p) {
        if (NamesMatch(member.parameters[p].name, names[i])) ids[i] = static_cast<DispId>(p);
      }
    }
  }
  return ids;
}

// An unknown member name leaves ids[0] unknown, so the error names the member even when parameter
// names were asked for with it.
std::vector<DispId> GetIDsOfNames(std::span<const Text> names) {
  std::vector<DispId> ids = LookUpNames(names);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == kDispIdUnknown) throw DispatchError(kUnknownName, ToUtf8(names[i]));
  }
  return ids;
}

Value Invoke(clsVornet& object, DispId member_id, std::uint16_t flags,
             std::span<const Value> arguments, std::span<const NamedArgument> named_arguments) {
  const Member& member = SelectMember(member_id, flags);
  const std::array<Value, kMaxParameters> values =
      BindArguments(member, arguments, named_arguments);
  // The subtraction holds only because member refers to an element of kMembers; a copy would have
  // no row. The static_assert on the row order makes the same index right for kBindings.
  const auto row = static_cast<std::size_t>(&member - kMembers.data());
  // The span is cut to the declared parameters and points into values, which lives until the call
  // returns.
  return kBindings[row].call(object,
                             std::span<const Value>(values.data(), member.parameters.size()));
}

}  // namespace vornet::component
