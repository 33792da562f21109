// The exact kernels' speed against the sweep's: ns per step-pair (one sample
// of one period at one damping ratio), on the same record and periods, at
// the best level the CPU runs and at the scalar level, peaks at samples and
// between them, with one and three damping ratios. "vs sweep" is the sweep's
// time per step-period over the exact kernel's per step-pair. Then the
// kernel at AVX2 and at AVX-512, in the same run, on what
// kavrimo_spectra(..., 'Interpolation', 'none') gives it (the record itself,
// peaks at the samples: 16,000 samples at 0.005 s, 111 periods from 0.01 s
// to 10 s, 5 %) and on the set above, and the AVX-512 level's speedup.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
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

// What kavrimo_spectra with 'none' runs: one record, its 111 periods.
constexpr std::int32_t kNoneSamples = 16000;
constexpr double kNoneDt = 0.005;

void none(benchmark::State& state, SimdLevel level) {
  const std::vector<double> x = kavrimo::bench::whiteNoise(kNoneSamples);
  const std::vector<double> periods = kavrimo::bench::logPeriods(0.01, 10.0, 111);
  const auto nT = static_cast<std::int32_t>(periods.size());
  const double zeta = 0.05;
  std::vector<double> sd(periods.size()), sv(periods.size()), sa(periods.size());
  for (auto _ : state) {
    kavrimo::detail::exactSpectraAtLevel(level, x.data(), kNoneSamples, kNoneDt, periods.data(), nT, &zeta, 1,
                                         PeakSampling::atSamples, sd.data(), sv.data(), sa.data());
    benchmark::DoNotOptimize(sa.data());
    benchmark::ClobberMemory();
  }
  perStepPair(state, double{kNoneSamples} * nT);
}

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
  // AVX2 against AVX-512, where the CPU runs both.
  const bool wide = kavrimo::detail::levelIsCompiled(SimdLevel::avx512) &&
                    kavrimo::detail::cpuRunsLevel(SimdLevel::avx512);
  const std::pair<const char*, SimdLevel> lanes[] = {{"AVX2", SimdLevel::avx2}, {"AVX-512", SimdLevel::avx512}};
  if (wide) {
    for (const auto& [label, level] : lanes) {
      benchmark::RegisterBenchmark((std::string("none/") + label).c_str(), none, level);
      for (const Variant& v : kVariants) {
        benchmark::RegisterBenchmark((std::string(label) + "/" + size + "/" + v.name).c_str(), exact, level,
                                     v.sampling, v.nZ);
      }
    }
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const auto sweepIt = collector.value.find("sweep/" + size);
  const char* levelNames[] = {"scalar", "SSE2", "AVX2 lanes", "AVX2 lanes", "AVX-512 lanes"};
  const char* levelName = levelNames[static_cast<int>(best)];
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
  if (!wide) return 0;
  const auto ns = [&collector](const std::string& name) {
    const auto it = collector.value.find(name);
    return it == collector.value.end() ? std::nan("") : it->second;
  };
  std::printf("\n%-32s %14s %14s %18s\n", "ns/step-pair", "AVX2", "AVX-512", "AVX2 / AVX-512");
  const double noneAvx2 = ns("none/AVX2"), noneAvx512 = ns("none/AVX-512");
  std::printf("%-32s %14.4f %14.4f %17.2fx\n", "'none': 16000 x 111, at samples", noneAvx2, noneAvx512,
              noneAvx2 / noneAvx512);
  for (const Variant& v : kVariants) {
    const double avx2 = ns("AVX2/" + size + "/" + v.name), avx512 = ns("AVX-512/" + size + "/" + v.name);
    std::printf("%-32s %14.4f %14.4f %17.2fx\n", (size + " " + v.name).c_str(), avx2, avx512, avx2 / avx512);
  }
  return 0;
}
