// Differential test of the project's conversion to text against the
// platform's own, VariantChangeTypeEx to VT_BSTR under US English (locale
// 0x0409), over a few thousand values sampled per type: doubles across the
// range and at the 15-digit boundary, singles, currency, dates and times,
// integers of every width, and decimals. Booleans and byte arrays differ
// by design (the project writes "True"/"False" and base64); they are
// reported but do not fail the test.
//
// Prints per type how many values were compared and how many differed,
// with the first few differences, and exits 1 when a type that must agree
// did not.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vornet/recordset/value.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"
#include "variant_value.h"

namespace {

using vornet::Value;

constexpr LCID kUsEnglish = 0x0409;
constexpr int kSamplesPerType = 3000;
constexpr int kShownDifferences = 5;

struct Outcome {
  bool failed = false;
  std::string text;
};

std::string Utf8(const std::u16string& text) { return vornet::ToUtf8(text); }

Outcome ProjectText(const Value& value) {
  try {
    return {false, Utf8(vornet::ToText(value))};
  } catch (const vornet::XmlError& error) {
    return {true, "error " + std::to_string(error.Number())};
  }
}

Outcome PlatformText(VARIANT& variant) {
  VARIANT text;
  VariantInit(&text);
  const HRESULT status = VariantChangeTypeEx(&text, &variant, kUsEnglish, 0, VT_BSTR);
  if (FAILED(status)) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "status 0x%08lX", static_cast<unsigned long>(status));
    return {true, buffer};
  }
  Outcome outcome{false, Utf8(vornet::windows::TextFromBstr(V_BSTR(&text)))};
  VariantClear(&text);
  return outcome;
}

// One type's run: the sampler fills a variant for sample i; both
// conversions see the same value.
bool Compare(const char* type, bool must_agree, const std::function<void(int, VARIANT&)>& sample) {
  int compared = 0;
  int differed = 0;
  std::vector<std::string> shown;
  for (int i = 0; i < kSamplesPerType; ++i) {
    VARIANT variant;
    VariantInit(&variant);
    sample(i, variant);
    Outcome project;
    try {
      project = ProjectText(vornet::windows::ValueFromVariant(variant));
    } catch (const vornet::XmlError& error) {
      project = {true, "error " + std::to_string(error.Number())};
    }
    const Outcome platform = PlatformText(variant);
    ++compared;
    // Both failing counts as agreement: neither gives a text.
    if (project.failed != platform.failed || (!project.failed && project.text != platform.text)) {
      ++differed;
      if (static_cast<int>(shown.size()) < kShownDifferences) {
        char value_bits[64] = "";
        if (V_VT(&variant) == VT_R8 || V_VT(&variant) == VT_DATE) {
          std::snprintf(value_bits, sizeof value_bits, " (%.17g)", V_R8(&variant));
        } else if (V_VT(&variant) == VT_R4) {
          std::snprintf(value_bits, sizeof value_bits, " (%.9g)", V_R4(&variant));
        }
        shown.push_back("project [" + project.text + "] platform [" + platform.text + "]" +
                        value_bits);
      }
    }
    VariantClear(&variant);
  }
  std::printf("%-10s %5d compared, %5d differ%s\n", type, compared, differed,
              differed > 0 && !must_agree ? " (by design)" : "");
  for (const std::string& line : shown) std::printf("           %s\n", line.c_str());
  return !must_agree || differed == 0;
}

double Pow10(int exponent) { return std::pow(10.0, exponent); }

}  // namespace

int main() {
  std::mt19937_64 random(20261222);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random);
  };
  const auto any_bits = [&]() { return random(); };
  bool ok = true;

  ok &= Compare("double", true, [&](int i, VARIANT& v) {
    V_VT(&v) = VT_R8;
    switch (i % 5) {
      case 0: {  // any finite double
        double d;
        do {
          const std::uint64_t bits = any_bits();
          std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d));
        V_R8(&v) = d;
        break;
      }
      case 1:  // across the decades, where the notation changes
        V_R8(&v) = uniform(1, 10) * Pow10(static_cast<int>(random() % 60) - 30);
        break;
      case 2: {  // 15 and 16 significant digits, rounding at the boundary
        const double digits = std::floor(uniform(1e15, 1e16));
        V_R8(&v) = digits / Pow10(static_cast<int>(random() % 30));
        break;
      }
      case 3:  // short decimals and integers
        V_R8(&v) = std::round(uniform(-1e6, 1e6)) / Pow10(static_cast<int>(random() % 5));
        break;
      default:  // exactly halfway between two 15-digit numbers
        V_R8(&v) = std::floor(uniform(1e14, 9e14)) * 10 + 5;
    }
  });
  ok &= Compare("single", true, [&](int i, VARIANT& v) {
    V_VT(&v) = VT_R4;
    if (i % 2 == 0) {
      float f;
      do {
        const auto bits = static_cast<std::uint32_t>(any_bits());
        std::memcpy(&f, &bits, sizeof f);
      } while (!std::isfinite(f));
      V_R4(&v) = f;
    } else {
      V_R4(&v) = static_cast<float>(uniform(1, 10) * Pow10(static_cast<int>(random() % 30) - 15));
    }
  });
  ok &= Compare("currency", true, [&](int i, VARIANT& v) {
    V_VT(&v) = VT_CY;
    V_CY(&v).int64 = i % 2 == 0 ? static_cast<LONGLONG>(any_bits())
                                : static_cast<LONGLONG>(random() % 20000001) - 10000000;
  });
  ok &= Compare("date", true, [&](int i, VARIANT& v) {
    V_VT(&v) = VT_DATE;
    // 1/1/100 is -657434, 12/31/9999 is 2958465.
    switch (i % 3) {
      case 0:
        V_DATE(&v) = uniform(-657434, 2958466);
        break;
      case 1:  // whole days
        V_DATE(&v) = std::floor(uniform(-657434, 2958466));
        break;
      default:  // times of day alone
        V_DATE(&v) = uniform(0, 1);
    }
  });
  ok &= Compare("integer", true, [&](int i, VARIANT& v) {
    const std::uint64_t bits = any_bits();
    switch (i % 7) {
      case 0:
        V_VT(&v) = VT_I1;
        V_I1(&v) = static_cast<CHAR>(bits);
        break;
      case 1:
        V_VT(&v) = VT_UI1;
        V_UI1(&v) = static_cast<BYTE>(bits);
        break;
      case 2:
        V_VT(&v) = VT_I2;
        V_I2(&v) = static_cast<SHORT>(bits);
        break;
      case 3:
        V_VT(&v) = VT_UI2;
        V_UI2(&v) = static_cast<USHORT>(bits);
        break;
      case 4:
        V_VT(&v) = VT_I4;
        V_I4(&v) = static_cast<LONG>(bits);
        break;
      case 5:
        V_VT(&v) = VT_UI4;
        V_UI4(&v) = static_cast<ULONG>(bits);
        break;
      default:
        V_VT(&v) = VT_I8;
        V_I8(&v) = static_cast<LONGLONG>(bits);
    }
  });
  ok &= Compare("decimal", true, [&](int, VARIANT& v) {
    DECIMAL& d = V_DECIMAL(&v);
    d.Hi32 = static_cast<ULONG>(random() % 4 == 0 ? any_bits() : 0);
    d.Lo64 = any_bits() >> (random() % 64);
    d.scale = static_cast<BYTE>(random() % 29);
    d.sign = random() % 2 == 0 ? 0 : DECIMAL_NEG;
    V_VT(&v) = VT_DECIMAL;
  });
  Compare("boolean", false, [&](int i, VARIANT& v) {
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = i % 2 == 0 ? VARIANT_TRUE : VARIANT_FALSE;
  });
  Compare("bytes", false, [&](int i, VARIANT& v) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(i % 16 + 1));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    for (int b = 0; b <= i % 16; ++b) static_cast<BYTE*>(data)[b] = static_cast<BYTE>(random());
    SafeArrayUnaccessData(array);
    V_VT(&v) = VT_ARRAY | VT_UI1;
    V_ARRAY(&v) = array;
  });
  return ok ? 0 : 1;
}
