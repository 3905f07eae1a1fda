/*
 * Recognises plain numbers in one left-to-right scan, keeping no state between calls.
 * ReadPlainInteger computes the value, while DecimalAsWritten only finds where to cut the text.
 * The view it returns points into the caller's text, except for the literal "0", and must not
 * outlive that text.
 */
#include "runtime/number_text.h"

#include <cstddef>

namespace vornet {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadPlainInteger(std::string_view text, std::int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t at = negative ? 1 : 0;
  const std::size_t digits = text.size() - at;
  // 18 digits stay below 10^18, so magnitude cannot overflow; the test for no digits comes first
  // to keep text[at] in range.
  if (digits == 0 || digits > 18 || (text[at] == '0' && digits != 1) || text == "-0") return false;
  std::int64_t magnitude = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string_view DecimalAsWritten(std::string_view text) {
  const std::size_t whole_at = !text.empty() && text[0] == '-' ? 1 : 0;
  std::size_t at = whole_at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  const std::size_t whole_end = at;
  const std::size_t whole_digits = whole_end - whole_at;
  if (whole_digits == 0 || (text[whole_at] == '0' && whole_digits != 1)) return {};
  std::size_t end = whole_end;  // just after the last digit that stays
  if (at < text.size()) {
    if (text[at] != '.') return {};
    const std::size_t fraction_at = ++at;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
      // For "14.2300" end stops at 5, after the 3; for "14.00" it stays at whole_end, which drops
      // the point too.
      if (text[at] != '0') end = at + 1;
    }
    if (at != text.size() || at == fraction_at) return {};
  }
  const std::size_t fraction_digits = end == whole_end ? 0 : end - whole_end - 1;
  // Counted after trimming, so trailing zeros do not use up the 28.
  if (whole_digits + fraction_digits > 28) return {};
  if (fraction_digits == 0 && text[whole_at] == '0') return "0";  // zero, of either sign
  return text.substr(0, end);
}

bool IsPlainDecimal(std::string_view text) {
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t whole_at = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == whole_at) return false;
  if (at == text.size()) return true;
  // The increment steps past the point, so "5." fails here.
  if (text[at] != '.' || ++at == text.size()) return false;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at == text.size();
}

}  // namespace vornet
