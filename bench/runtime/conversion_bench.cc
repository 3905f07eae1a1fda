// Cost of one standard conversion to text, per kind, appended into a text
// buffer that keeps its capacity (as the export's value text does). Each benchmark reports
// vs_floor: its time per conversion over that of appending a ready 16-unit
// text, measured in the same run, so the figure holds on a busy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "vornet/recordset/value.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"

namespace {

using vornet::TextBuffer;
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

void AppendFloor(const char16_t* text, TextBuffer& out) { out.Append({text, 16}); }

// Nanoseconds per append of a ready 16-unit text, the floor.
double FloorNanoseconds() {
  constexpr int kIterations = 1 << 20;
  const char16_t* const text = u"12345.6789012345";
  TextBuffer out;
  out.reserve(256);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kIterations; ++i) {
    out.clear();
    AppendFloor(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kIterations;
}

template <typename T, typename Argument>
void Run(benchmark::State& state, const std::vector<T>& values,
         void (*convert)(Argument, TextBuffer&)) {
  TextBuffer out;
  out.reserve(256);
  std::size_t i = 0;
  const double floor_before = FloorNanoseconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    out.clear();
    convert(values[i++ & (kValues - 1)], out);
    benchmark::DoNotOptimize(out.data());
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  // The floor on both sides of the run, so that both see the same load.
  const double floor = (floor_before + FloorNanoseconds()) / 2;
  state.SetItemsProcessed(state.iterations());
  state.counters["vs_floor"] = elapsed.count() / static_cast<double>(state.iterations()) / floor;
}

void BM_AppendDouble(benchmark::State& state) { Run(state, Doubles(), vornet::AppendDouble); }
BENCHMARK(BM_AppendDouble);

// Amounts with two decimals, as a price column holds them: few digits.
std::vector<double> Prices() {
  std::vector<double> values;
  for (int i = 0; i < kValues; ++i)
    values.push_back(static_cast<double>((i * 7919) % 1000000) / 100);
  return values;
}
void BM_AppendDoublePrice(benchmark::State& state) { Run(state, Prices(), vornet::AppendDouble); }
BENCHMARK(BM_AppendDoublePrice);

void BM_AppendDate(benchmark::State& state) { Run(state, Dates(), vornet::AppendDate); }
BENCHMARK(BM_AppendDate);

// The XML Schema forms of the same values, side by side with the classic ones.
void BM_AppendXsdDouble(benchmark::State& state) { Run(state, Doubles(), vornet::AppendXsdDouble); }
BENCHMARK(BM_AppendXsdDouble);

void BM_AppendXsdDoublePrice(benchmark::State& state) {
  Run(state, Prices(), vornet::AppendXsdDouble);
}
BENCHMARK(BM_AppendXsdDoublePrice);

void AppendXsdDateTime(double ole_date, TextBuffer& out) {
  vornet::AppendXsdDate(ole_date, vornet::DateForm::kDateTime, out);
}
void BM_AppendXsdDate(benchmark::State& state) { Run(state, Dates(), AppendXsdDateTime); }
BENCHMARK(BM_AppendXsdDate);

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
