// How dispatch turns an argument into the type of its parameter, following
// the automation rules for arguments: a text parameter takes anything that
// has a text form, a Boolean parameter takes numbers, dates and the texts
// "True", "False" and numbers, and a Boolean argument passes with its 16 bits
// unchanged. Values are read in US English, as the builder writes them.
#ifndef VORNET_COMPONENT_ARGUMENT_CONVERSION_H_
#define VORNET_COMPONENT_ARGUMENT_CONVERSION_H_

#include <optional>

#include "component/member_table.h"
#include "recordset/value.h"

namespace vornet::component {

// The argument as a value of the parameter's type: a text value, a Boolean
// value, an object value (possibly holding no object, the client's Nothing)
// or, for a Value parameter, the argument itself. Nothing when automation
// would refuse the argument with "Type mismatch": Null, an error value or an
// object without a text form for text; these and bytes for Boolean, a text
// that is neither a Boolean nor a number for Boolean, and anything but an
// object for an object parameter.
std::optional<Value> CoerceArgument(const Value& argument, AutomationType type);

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_ARGUMENT_CONVERSION_H_
