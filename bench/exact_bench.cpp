// The exact kernels' speed against the sweep's: ns per step-pair (one sample
// of one period at one damping ratio), on the same record and periods, at
// the best level the CPU runs and at the scalar level, peaks at samples and
// between them, with one and three damping ratios. "vs sweep" is the sweep's
// time per step-period over the exact kernel's per step-pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "exact.h"
#include "exact/levels.h"
#include "newmark.h"
#include "sweep/levels.h"

namespace {

using kavrimo::PeakSampling;
using kavrimo::detail::SimdLevel;

constexpr std::int32_t kSamples = 8000, kPeriods = 256;
constexpr double kDt = 0.01;
const char kPerStepPair[] = "per_step_pair";

// Periods from 0.05 s to 10 s, evenly spaced in log, as the sweep's benchmark.
std::vector<double> periodList() { return kavrimo::bench::logPeriods(0.05, 10.0, kPeriods); }

std::vector<double> record() { return kavrimo::bench::whiteNoise(kSamples); }

void perStepPair(benchmark::State& state, double items) {
  state.counters[kPerStepPair] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void sweep(benchmark::State& state) {
  const std::vector<double> x = record();
  const std::vector<double> periods = periodList();
  std::vector<double> sa(periods.size());
  for (auto _ : state) {
    kavrimo::responseSpectrum(x.data(), kSamples, kDt, periods.data(), kPeriods, 0.05, sa.data());
    benchmark::DoNotOptimize(sa.data());
    benchmark::ClobberMemory();
  }
  perStepPair(state, double{kSamples} * kPeriods);
}

void exact(benchmark::State& state, SimdLevel level, PeakSampling sampling, std::int32_t nZ) {
  const std::vector<double> x = record();
  const std::vector<double> periods = periodList();
  const double zetas[] = {0.05, 0.02, 0.1};
  const auto pairs = static_cast<std::size_t>(kPeriods * nZ);
  std::vector<double> sd(pairs), sv(pairs), sa(pairs);
  for (auto _ : state) {
    kavrimo::detail::exactSpectraAtLevel(level, x.data(), kSamples, kDt, periods.data(), kPeriods, zetas, nZ,
                                         sampling, sd.data(), sv.data(), sa.data());
    benchmark::DoNotOptimize(sa.data());
    benchmark::ClobberMemory();
  }
  perStepPair(state, double{kSamples} * kPeriods * nZ);
}

// Keeps, for the summary, the best of each benchmark's repetitions.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> value;  // run name -> ns per step-pair
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      const auto it = r.counters.find(kPerStepPair);
      if (it == r.counters.end()) continue;
      const double ns = it->second.value * 1e9;
      const auto [slot, fresh] = value.emplace(r.benchmark_name(), ns);
      if (!fresh && ns < slot->second) slot->second = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

struct Variant {
  const char* name;
  PeakSampling sampling;
  std::int32_t nZ;
};
constexpr Variant kVariants[] = {{"atSamples/1zeta", PeakSampling::atSamples, 1},
                                 {"atSamples/3zetas", PeakSampling::atSamples, 3},
                                 {"betweenSamples/1zeta", PeakSampling::betweenSamples, 1},
                                 {"betweenSamples/3zetas", PeakSampling::betweenSamples, 3}};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const SimdLevel best = kavrimo::detail::callLevel(kavrimo::detail::kStepsWorthAsking,
                                                   kavrimo::detail::kExactTopLevel);
  const std::string size = std::to_string(kSamples) + "x" + std::to_string(kPeriods);
  benchmark::RegisterBenchmark(("sweep/" + size).c_str(), sweep);
  for (const Variant& v : kVariants) {
    benchmark::RegisterBenchmark(("exact/" + size + "/" + v.name).c_str(), exact, best, v.sampling, v.nZ);
    benchmark::RegisterBenchmark(("exactScalar/" + size + "/" + v.name).c_str(), exact, SimdLevel::scalar,
                                 v.sampling, v.nZ);
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const auto sweepIt = collector.value.find("sweep/" + size);
  const char* levelName =
      best == SimdLevel::scalar ? "scalar" : (best == SimdLevel::sse2 ? "SSE2" : "AVX2 lanes");
  std::printf("\nBest of each benchmark's runs, %s samples x periods, exact kernels at %s.\n", size.c_str(),
              levelName);
  if (sweepIt != collector.value.end()) {
    std::printf("%-24s %14.4f ns per step-period (one damping ratio)\n", "sweep (zeta 0.05)",
                sweepIt->second);
  }
  std::printf("%-24s %14s %14s %16s %14s\n", "exact", "ns/step-pair", "scalar level", "ns/step-period",
              "vs sweep");
  for (const Variant& v : kVariants) {
    const auto it = collector.value.find("exact/" + size + "/" + v.name);
    const auto scalar = collector.value.find("exactScalar/" + size + "/" + v.name);
    if (it == collector.value.end()) continue;
    // A step-period carries all nZ damping ratios of the period.
    const double perPeriod = it->second * v.nZ;
    const double scalarNs = scalar != collector.value.end() ? scalar->second : std::nan("");
    const double speedup = sweepIt != collector.value.end() ? sweepIt->second / it->second : std::nan("");
    std::printf("%-24s %14.4f %14.4f %16.4f %13.2fx\n", v.name, it->second, scalarNs, perPeriod, speedup);
  }
  return 0;
}
