// The automation driver's prefs answer: it should grow with the number of
// stored keys, not with its square.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/automation/automation_driver.h"
#include "engine/core/log.h"
#include "engine/platform/key_value_store.h"
#include "engine/platform/runtime.h"

namespace kage {
namespace {

void BM_PrefsAnswer(benchmark::State& state) {
  Log::SetQuiet(true);
  // Never set: the values stay in memory, so the folder stays empty.
  const auto dir = std::filesystem::temp_directory_path() / ("kage_bench_prefs_" + std::to_string(::getpid()));
  RuntimeOptions options;
  options.dataDir = dir;
  Runtime runtime(options);
  AutomationDriver driver(runtime);
  KeyValueStore& store = KeyValueStore::Default();
  store.DeleteAll();
  for (int64_t k = 0; k < state.range(0); ++k) store.SetInt("key" + std::to_string(k), static_cast<int>(k));
  for (auto _ : state) benchmark::DoNotOptimize(driver.Handle(R"({"cmd":"prefs"})"));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  store.DeleteAll();
}
BENCHMARK(BM_PrefsAnswer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kage
