// The conversion of numbers to text against exact arithmetic: a double's or
// a float's exact decimal expansion (its binary value written out in full
// with a big integer), rounded half away from zero to 15 or 7 significant
// digits and shaped by the runtime's notation; currency amounts and
// decimals through 128-bit integers. Both sinks (Text and TextBuffer) must
// give the same text.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace {

using vornet::fuzz::FuzzInput;

// A non-negative integer in base 10^9, least significant limb first.
class BigInteger {
 public:
  explicit BigInteger(std::uint64_t value) {
    // The loop body runs at least once, so zero is stored as a single zero limb. Digits relies on
    // this when it takes the last limb.
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }

  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      // A limb is below 10^9 and the factor below 2^32, so product and carry fit in 64 bits. For
      // example, limb 999999999 times 5 is 4999999995, which leaves 999999995 and carries 4.
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    // A carry left after the top limb becomes new limbs. It can exceed 10^9 for a large factor,
    // hence a loop and not a single push. A factor of zero would leave zero limbs on top and give
    // Digits leading zeros.
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }

  std::string Digits() const {
    // Only the top limb is printed without padding. The lower ones need all nine digits to keep
    // their place: limbs 7 and 12, lowest first, give "12000000007".
    std::string text = std::to_string(limbs_.back());
    for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// The exact decimal digits of magnitude = mantissa * 2^power (mantissa > 0)
// and the exponent of the first digit: magnitude = 0.d1d2... * 10^(exponent + 1).
void ExactDigits(std::uint64_t mantissa, int power, std::string& digits, int& exponent) {
  BigInteger value(mantissa);
  int places = 0;  // digits after the point
  for (; power > 0; --power) value.MultiplyBy(2);
  // m * 2^-k = m * 5^k / 10^k.
  for (; power < 0; ++power, ++places) value.MultiplyBy(5);
  digits = value.Digits();
  // With mantissa 3 and power -2, two multiplications by 5 give 75 and places 2, so the exponent
  // is 2 - 1 - 2 = -1, which is right for 0.75.
  exponent = static_cast<int>(digits.size()) - 1 - places;
}

// Rounds to `keep` significant digits, halves away from zero, and drops
// trailing zeros.
void RoundDigits(std::string& digits, int& exponent, int keep) {
  if (static_cast<int>(digits.size()) > keep) {
    // The first dropped digit alone decides, because the digits are exact: 5 or more means at
    // least half, whatever follows. The sign is handled elsewhere, so rounding the magnitude up is
    // rounding away from zero.
    const bool up = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (up) {
      // Carries through trailing nines. Keeping 3 digits of "9996" turns "999" into "000", then a
      // leading 1 is inserted and the exponent rises by one. The extra digit does no harm, since
      // the zeros are dropped below and "1" remains.
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') {
        digits[static_cast<std::size_t>(i)] = '0';
        --i;
      }
      if (i < 0) {
        digits.insert(digits.begin(), '1');
        ++exponent;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string Shaped(bool negative, std::string digits, int exponent, int precision) {
  // Rounding comes before the choice of notation because it can raise the exponent. At precision
  // 15, 999999999999999.9 rounds to digit 1 with exponent 15, which is no longer below the
  // precision and so prints as "1E+15".
  RoundDigits(digits, exponent, precision);
  std::string text = negative ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent >= -4 && exponent < precision) {
    // The three plain forms, by example: digits "75" with exponent -2 give "0.075", "12" with
    // exponent 3 gives "1200", and "1234" with exponent 1 gives "12.34".
    if (exponent < 0) {
      text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
      text += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
              digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return text;
  }
  // Scientific form has one digit before the point, no point when there is only one digit, and at
  // least two exponent digits: "125" with exponent -7 gives "1.25E-07".
  text += digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  text += exponent < 0 ? "E-" : "E+";
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

std::string ExpectedDouble(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Catches negative zero as well, which therefore has no sign. Zero must not go further, since
  // ExactDigits needs a mantissa above zero.
  if (value == 0) return "0";
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  // Subnormals have no implicit leading bit and share the power of the smallest normal numbers,
  // where biased is 1. For 1.0 biased is 1023, so the mantissa is 2^52 and the power -52.
  int power = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    power = biased - 1075;
  }
  std::string digits;
  int exponent = 0;
  ExactDigits(mantissa, power, digits, exponent);
  return Shaped(std::signbit(value), digits, exponent, 15);
}

std::string ExpectedSingle(float value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  // Works from the float's own 32 bits with 23 fraction bits, in the same way as ExpectedDouble.
  // For 1.0f biased is 127, so the mantissa is 2^23 and the power -23.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  std::uint64_t mantissa = bits & ((1u << 23) - 1);
  int power = -149;
  if (biased != 0) {
    mantissa |= 1u << 23;
    power = biased - 150;
  }
  std::string digits;
  int exponent = 0;
  ExactDigits(mantissa, power, digits, exponent);
  return Shaped(std::signbit(value), digits, exponent, 7);
}

std::string Digits128(unsigned __int128 value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return text;
}

// Digits of magnitude with `places` of them after the point; trailing zeros
// of the fraction and a bare point dropped.
std::string Scaled(bool negative, unsigned __int128 magnitude, int places) {
  // Zero is "0" whatever its sign or scale, so a negative zero decimal is expected without a
  // minus.
  if (magnitude == 0) return "0";
  std::string digits = Digits128(magnitude);
  if (static_cast<int>(digits.size()) <= places) {
    // Pads to one digit more than the places so that the whole part is never empty: magnitude 5
    // with 4 places becomes "00005" and then "0.0005".
    digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(places));
  std::string fraction = digits.substr(whole.size());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

// The sinks come in as callables because the Append functions are overloaded, and an overloaded
// name cannot be deduced as a template argument. Comparing the Text with the expected string and
// the buffer with the Text ties all three together.
template <typename Value, typename ToText, typename ToBuffer>
void Check(const std::string& expected, Value value, ToText to_text, ToBuffer to_buffer) {
  vornet::Text text;
  to_text(value, text);
  vornet::TextBuffer buffer;
  to_buffer(value, buffer);
  if (vornet::ToUtf8(text) != expected) std::abort();
  if (buffer.view() != std::u16string_view(text)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  while (!input.empty()) {
    // This read takes at least one byte, so the loop ends. A last value cut short by the end of
    // the input is filled up with zero bytes.
    switch (input.Below(4)) {
      case 0: {
        const double value = input.Raw<double>();
        Check(
            ExpectedDouble(value), value,
            [](double v, vornet::Text& out) { vornet::AppendDouble(v, out); },
            [](double v, vornet::TextBuffer& out) { vornet::AppendDouble(v, out); });
        break;
      }
      case 1: {
        const float value = input.Raw<float>();
        Check(
            ExpectedSingle(value), value,
            [](float v, vornet::Text& out) { vornet::AppendSingle(v, out); },
            [](float v, vornet::TextBuffer& out) { vornet::AppendSingle(v, out); });
        break;
      }
      case 2: {
        const std::int64_t amount = input.Raw<std::int64_t>();
        // Widened before negation because the lowest 64-bit amount has no positive counterpart in
        // 64 bits. It comes out as "-922337203685477.5808", with four places after the point.
        const __int128 wide = amount;
        const std::string expected =
            Scaled(wide < 0, static_cast<unsigned __int128>(wide < 0 ? -wide : wide), 4);
        Check(
            expected, amount,
            [](std::int64_t v, vornet::Text& out) { vornet::AppendCurrency(v, out); },
            [](std::int64_t v, vornet::TextBuffer& out) { vornet::AppendCurrency(v, out); });
        break;
      }
      default: {
        vornet::Decimal value;
        value.low = input.Raw<std::uint64_t>();
        value.high = input.Raw<std::uint32_t>();
        // Scales run from 0 to 28. The mantissa below is 96 bits wide, with high above the 64 bits
        // of low.
        value.scale = static_cast<std::uint8_t>(input.Below(29));
        value.negative = (input.Byte() & 1) != 0;
        const unsigned __int128 mantissa =
            (static_cast<unsigned __int128>(value.high) << 64) | value.low;
        Check(
            Scaled(value.negative, mantissa, value.scale), value,
            [](const vornet::Decimal& v, vornet::Text& out) { vornet::AppendDecimal(v, out); },
            [](const vornet::Decimal& v, vornet::TextBuffer& out) {
              vornet::AppendDecimal(v, out);
            });
        break;
      }
    }
  }
  return 0;
}
