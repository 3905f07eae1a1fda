// Placeholder: the standard conversion is being written.
#include "runtime/conversion.h"

#include <string>

namespace vornet {
namespace {
void AppendAscii(const std::string& s, Text& out) { out.append(s.begin(), s.end()); }
}  // namespace

void AppendInteger(std::int64_t value, Text& out) { AppendAscii(std::to_string(value), out); }
void AppendDouble(double value, Text& out) { AppendAscii(std::to_string(value), out); }
void AppendSingle(float value, Text& out) { AppendAscii(std::to_string(value), out); }
void AppendCurrency(std::int64_t v, Text& out) { AppendAscii(std::to_string(v), out); }
void AppendDate(double v, Text& out) { AppendAscii(std::to_string(v), out); }
void AppendDecimal(const Decimal& v, Text& out) { AppendAscii(std::to_string(v.low), out); }
void AppendBoolean(bool v, Text& out) { AppendAscii(v ? "True" : "False", out); }
void AppendBase64(const std::uint8_t*, std::size_t, Text&) {}

}  // namespace vornet
