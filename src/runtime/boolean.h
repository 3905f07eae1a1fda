// The 16-bit automation Boolean. True is -1 and False is 0; a value that a
// client passes is stored unchanged, so other non-zero values can occur.
// Tests "== True" are exact; tests for truth accept any non-zero value.
#ifndef VORNET_RUNTIME_BOOLEAN_H_
#define VORNET_RUNTIME_BOOLEAN_H_

#include <cstdint>

namespace vornet {

using Boolean = std::int16_t;

inline constexpr Boolean True = -1;
inline constexpr Boolean False = 0;

}  // namespace vornet

#endif  // VORNET_RUNTIME_BOOLEAN_H_
