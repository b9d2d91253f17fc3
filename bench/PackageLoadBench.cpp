// Times what the designer does with the package: open the library, read its manifest, run
// Initialize and Register, then withdraw its classes, run Finalize and close it — beside the
// bare open and close of the same library, the part that belongs to the system's loader.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AllocationCounter.hpp"
#include "LoadedPackage.hpp"

namespace {

const std::string PackagePath = HOROLAN_PACKAGE;

void LoadRegisterUnload(benchmark::State& state) {
  const std::uint64_t before = Bench::Allocations();
  for (auto _ : state) {
    Designer::TLoadedPackage package(PackagePath);
    benchmark::DoNotOptimize(package.Module());
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(Bench::Allocations() - before),
                                                benchmark::Counter::kAvgIterations);
}

void BareOpenClose(benchmark::State& state) {
  for (auto _ : state) {
    void* handle = dlopen(PackagePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      state.SkipWithError(dlerror());
      break;
    }
    dlclose(handle);
  }
}

double Least(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

}  // namespace

BENCHMARK(LoadRegisterUnload)
    ->Name("package/open, Initialize, Register, Finalize, close")
    ->ComputeStatistics("min", Least);
BENCHMARK(BareOpenClose)->Name("limit/dlopen and dlclose")->ComputeStatistics("min", Least);
BENCHMARK_MAIN();
