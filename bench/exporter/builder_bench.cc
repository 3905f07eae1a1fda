// Throughput of AddRecordset over an in-memory recordset, and the memory that
// PersistXML takes beyond the document body. Every allocation of the process
// is counted, so the memory figures do not depend on the machine's load.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "vornet/vornet.h"

namespace {

std::atomic<std::size_t> g_live_bytes{0};
std::atomic<std::size_t> g_peak_bytes{0};

void CountAllocation(std::size_t size) {
  const std::size_t live = g_live_bytes.fetch_add(size) + size;
  std::size_t peak = g_peak_bytes.load();
  while (live > peak && !g_peak_bytes.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

// Each block carries its size in front, so delete can uncount it.
void* operator new(std::size_t size) {
  void* block = std::malloc(size + sizeof(std::max_align_t));
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  CountAllocation(size);
  return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
  g_live_bytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using vornet::Value;

constexpr int kFieldsPerRow = 8;

// Eight fields of mixed types, the values varying from row to row with a
// fixed sequence so every run exports the same document.
std::shared_ptr<vornet::MemoryRecordset> MakeRecordset(int rows) {
  auto recordset = std::make_shared<vornet::MemoryRecordset>();
  recordset->AppendField(u"id", vornet::adInteger);
  recordset->AppendField(u"price", vornet::adDouble);
  recordset->AppendField(u"name", vornet::adVarWChar);
  recordset->AppendField(u"comment", vornet::adVarWChar);
  recordset->AppendField(u"created", vornet::adDate);
  recordset->AppendField(u"active", vornet::adBoolean);
  recordset->AppendField(u"balance", vornet::adCurrency);
  recordset->AppendField(u"note", vornet::adVarWChar);
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int i = 0; i < rows; ++i) {
    recordset->AddRow({
        Value::FromInteger(i + 1),
        Value::FromDouble(static_cast<double>(next() % 1000000) / 100.0),
        Value::FromText(u"Customer " + vornet::FromUtf8(std::to_string(next() % 5000))),
        Value::FromText(u"A longer comment with <markup> & text, row " +
                        vornet::FromUtf8(std::to_string(i))),
        Value::FromDate(40000.0 + static_cast<double>(next() % 9000) +
                        static_cast<double>(next() % 86400) / 86400.0),
        Value::FromBoolean(next() % 2 == 0),
        Value::FromCurrency(static_cast<std::int64_t>(next() % 100000000)),
        i % 3 == 0 ? Value::Null() : Value::FromText(u"note"),
    });
  }
  return recordset;
}

void BM_AddRecordset(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto recordset = MakeRecordset(rows);
  for (auto _ : state) {
    vornet::clsVornet builder;
    builder.CurrentRecordset(recordset);
    builder.AddRecordset(u"Recordset", u"Row", vornet::True);
    benchmark::DoNotOptimize(builder.CData());
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["fields_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * rows * kFieldsPerRow, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddRecordset)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same export into a builder whose body has grown before: the cost of
// the export itself, without the body's growth and first touch of memory.
void BM_AddRecordsetWarm(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto recordset = MakeRecordset(rows);
  vornet::clsVornet builder;
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(u"Recordset", u"Row", vornet::True);
  for (auto _ : state) {
    builder.Clear();
    builder.AddRecordset(u"Recordset", u"Row", vornet::True);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["fields_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * rows * kFieldsPerRow, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddRecordsetWarm)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same warm export in the markup mode: the cost of well-formed output
// against the run above. With Xsd, in the xsd value forms as well, as the tool's default writes.
void WarmMarkup(benchmark::State& state, vornet::ValueForm values) {
  const int rows = static_cast<int>(state.range(0));
  const auto recordset = MakeRecordset(rows);
  vornet::clsVornet builder;
  builder.SetOutputCodePage(vornet::kCodePageUtf8);
  builder.Markup({.well_formed = true});
  builder.SetValueForm(values);
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(u"Recordset", u"Row", vornet::True);
  for (auto _ : state) {
    builder.Clear();
    builder.AddRecordset(u"Recordset", u"Row", vornet::True);
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["fields_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * rows * kFieldsPerRow, benchmark::Counter::kIsRate);
}
void BM_AddRecordsetWarmMarkup(benchmark::State& state) {
  WarmMarkup(state, vornet::ValueForm::kClassic);
}
BENCHMARK(BM_AddRecordsetWarmMarkup)->Arg(100000)->Unit(benchmark::kMillisecond);
void BM_AddRecordsetWarmMarkupXsd(benchmark::State& state) {
  WarmMarkup(state, vornet::ValueForm::kXsd);
}
BENCHMARK(BM_AddRecordsetWarmMarkupXsd)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PersistXML(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto recordset = MakeRecordset(rows);
  vornet::clsVornet builder;
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(u"Recordset", u"Row", vornet::True);
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("vornet-bench-" + std::to_string(::getpid()) + ".xml");
  builder.OutputFile(vornet::FromUtf8(path.string()));
  const std::size_t body_bytes = builder.XML().size() * sizeof(char16_t);
  std::size_t extra_peak = 0;
  for (auto _ : state) {
    const std::size_t before = g_live_bytes.load();
    g_peak_bytes.store(before);
    builder.PersistXML();
    extra_peak = std::max(extra_peak, g_peak_bytes.load() - before);
  }
  const auto file_bytes = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file_bytes));
  state.counters["body_MiB"] = static_cast<double>(body_bytes) / (1 << 20);
  state.counters["extra_peak_KiB"] = static_cast<double>(extra_peak) / 1024;
}
BENCHMARK(BM_PersistXML)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
