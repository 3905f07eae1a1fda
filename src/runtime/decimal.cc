/*
 * Gathers the whole and fraction digits into one integer mantissa and keeps the count of fraction
 * digits as the scale, so "-12.50" gives 125, scale 1, negative. out is written only on success.
 */
#include "vornet/runtime/decimal.h"

namespace vornet {

bool ParseDecimal(std::string_view text, Decimal& out) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Tested before the zeros are trimmed, so ".0" passes as zero while "", "-" and "." fail.
  if (whole.empty() && fraction.empty()) return false;
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (fraction.size() > 28) return false;

  // The 96-bit mantissa in three 32-bit limbs, least significant first;
  // a carry out of the top one means the value does not fit.
  std::uint32_t limbs[3] = {0, 0, 0};
  for (std::string_view digits : {whole, fraction}) {
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      std::uint64_t carry = static_cast<std::uint64_t>(c - '0');
      for (std::uint32_t& limb : limbs) {
        // At most (2^32 - 1) * 10 + 9, so 64 bits hold it and the carry never exceeds 9.
        const std::uint64_t product = std::uint64_t{limb} * 10 + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
      }
      if (carry != 0) return false;
    }
  }
  out.high = limbs[2];
  out.low = (std::uint64_t{limbs[1]} << 32) | limbs[0];
  out.scale = static_cast<std::uint8_t>(fraction.size());
  // "-0.0" comes out without a sign.
  out.negative = negative && (out.high != 0 || out.low != 0);
  return true;
}

}  // namespace vornet
