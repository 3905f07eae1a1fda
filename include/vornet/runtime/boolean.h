// The 16-bit automation Boolean. True is -1 and False is 0; a value that a
// client passes is stored unchanged, so other non-zero values can occur.
// Tests "== True" are exact; tests for truth accept any non-zero value.
#ifndef VORNET_RUNTIME_BOOLEAN_H_
#define VORNET_RUNTIME_BOOLEAN_H_

#include <concepts>
#include <cstdint>

namespace vornet {

using Boolean = std::int16_t;

inline constexpr Boolean True = -1;
inline constexpr Boolean False = 0;

// A Boolean parameter of the builder. It takes an automation Boolean as
// given (any 16-bit value, stored unchanged), or a C++ bool, where true
// means True (-1): converted as an integer, true would be 1, which the exact
// tests for True do not accept.
class BooleanArgument {
 public:
  constexpr BooleanArgument(Boolean value) : value_(value) {}  // NOLINT: implicit by design
  template <std::same_as<bool> B>
  constexpr BooleanArgument(B value) : value_(value ? True : False) {}  // NOLINT

  constexpr operator Boolean() const { return value_; }  // NOLINT

 private:
  Boolean value_;
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_BOOLEAN_H_
