// Times each caption operation, ours beside the bare clock readings and the peers, in one run,
// with the heap allocations of one operation as a counter beside its time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "CaptionOperations.hpp"

namespace {

// The count is read just outside the timing loop, and kAvgIterations divides the difference by the
// iterations run: 3000 allocations over 1000 iterations show as 3. DoNotOptimize keeps the
// returned number in use, so the compiler cannot drop the work behind it.
void Measure(benchmark::State& state, const Bench::TOperation& operation,
             Bench::TCaptionScene& scene) {
  const std::uint64_t before = Bench::Allocations();
  for (auto _ : state) benchmark::DoNotOptimize(operation.Run(scene));
  const auto allocations = static_cast<double>(Bench::Allocations() - before);
  state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  int compared = 0;
  try {
    // Done before anything is registered, so a peer whose text differs ends the program with 1 and
    // no times are printed for unlike work.
    compared = Bench::CheckPeersAgree();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "The peers' captions differ from ours: %s\n", error.what());
    return 1;
  }
  benchmark::AddCustomContext("captions_compared", std::to_string(compared));

  Bench::TCaptionScene scene;
  for (const Bench::TOperation& operation : Bench::Operations()) {
    // The lambda holds references and runs only inside RunSpecifiedBenchmarks: the operation lies
    // in a static table, and the scene must outlive that call.
    benchmark::RegisterBenchmark(std::string(operation.Name).c_str(), [&operation, &scene](
                                                                          benchmark::State& state) {
      Measure(state, operation, scene);
    })->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
