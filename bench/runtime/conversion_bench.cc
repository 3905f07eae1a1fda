// Cost of one standard conversion to text, per kind, appended into a text
// that keeps its capacity (as a field line does). The floor appends a text of
// the same length as the double's form, so the ratio to it is what the
// conversion adds over copying its result.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "recordset/value.h"
#include "runtime/conversion.h"
#include "runtime/text.h"

namespace {

using vornet::Text;
using vornet::Value;

constexpr int kValues = 1024;  // a power of two, cycled through

// Values that vary like a column's: the digits and the magnitudes change.
std::vector<double> Doubles() {
  std::vector<double> values;
  std::uint32_t seed = 12345;
  for (int i = 0; i < kValues; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(static_cast<double>(seed % 100000000) / 997.0 * (i % 2 == 0 ? 1 : -1));
  }
  return values;
}

std::vector<double> Dates() {
  std::vector<double> values;
  std::uint32_t seed = 54321;
  for (int i = 0; i < kValues; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back(40000.0 + static_cast<double>(seed % 9000) +
                     static_cast<double>(seed % 86400) / 86400.0);
  }
  return values;
}

template <typename T, typename Convert>
void Run(benchmark::State& state, const std::vector<T>& values, Convert convert) {
  Text out;
  out.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    convert(values[i++ & (kValues - 1)], out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FloorAppendLiteral(benchmark::State& state) {
  const std::vector<const char16_t*> values(kValues, u"12345.6789012345");
  Run(state, values, [](const char16_t* text, Text& out) { out.append(text, 16); });
}
BENCHMARK(BM_FloorAppendLiteral);

void BM_AppendDouble(benchmark::State& state) { Run(state, Doubles(), vornet::AppendDouble); }
BENCHMARK(BM_AppendDouble);

void BM_AppendDate(benchmark::State& state) { Run(state, Dates(), vornet::AppendDate); }
BENCHMARK(BM_AppendDate);

void BM_AppendInteger(benchmark::State& state) {
  std::vector<std::int64_t> values;
  for (int i = 0; i < kValues; ++i) values.push_back((i * 7919LL) % 1000000 - 500000);
  Run(state, values, vornet::AppendInteger);
}
BENCHMARK(BM_AppendInteger);

void BM_AppendCurrency(benchmark::State& state) {
  std::vector<std::int64_t> values;
  for (int i = 0; i < kValues; ++i) values.push_back((i * 104729LL) % 100000000);
  Run(state, values, vornet::AppendCurrency);
}
BENCHMARK(BM_AppendCurrency);

// Through Value, as the builder calls it: the dispatch and the rollback guard.
void BM_AppendTextOfValue(benchmark::State& state, Value::Kind kind) {
  std::vector<Value> values;
  const std::vector<double> doubles = Doubles();
  const std::vector<double> dates = Dates();
  for (int i = 0; i < kValues; ++i) {
    switch (kind) {
      case Value::Kind::kDouble:
        values.push_back(Value::FromDouble(doubles[i]));
        break;
      case Value::Kind::kDate:
        values.push_back(Value::FromDate(dates[i]));
        break;
      case Value::Kind::kInteger:
        values.push_back(Value::FromInteger(i * 7919LL));
        break;
      default:
        values.push_back(Value::FromText(u"Customer name of some length"));
        break;
    }
  }
  Run(state, values, vornet::AppendText);
}
BENCHMARK_CAPTURE(BM_AppendTextOfValue, double, Value::Kind::kDouble);
BENCHMARK_CAPTURE(BM_AppendTextOfValue, date, Value::Kind::kDate);
BENCHMARK_CAPTURE(BM_AppendTextOfValue, integer, Value::Kind::kInteger);
BENCHMARK_CAPTURE(BM_AppendTextOfValue, text, Value::Kind::kText);

}  // namespace

BENCHMARK_MAIN();
