// The sweep's speed: ns per step-period (one sample of one oscillator) for
// the scalar level, the dispatched path and each lane level that this build
// holds and this CPU runs, against the divider's throughput measured in the
// same run. The step has two divisions, so two divisions per step-period
// bound what a sweep through the divider can reach; the AVX2+FMA level
// computes its quotients without the divider and is measured against both.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "newmark.h"
#include "sweep/levels.h"

namespace {

using kavrimo::detail::SimdLevel;

struct Size {
  std::int32_t n, nT;
};
constexpr Size kSizes[] = {{8000, 256}, {1500, 20}, {50000, 500}, {1, 1}, {8000, 1}};
constexpr double kDt = 0.01;
const char kPerStepPeriod[] = "per_step_period";
const char kPerDivision[] = "per_division";

// Periods from 0.05 s to 10 s, evenly spaced in log, all stable at this step.
std::vector<double> periodList(std::int32_t nT) { return kavrimo::bench::logPeriods(0.05, 10.0, nT); }

std::vector<double> record(std::int32_t n) { return kavrimo::bench::whiteNoise(n); }

// Seconds per item, shown with its SI prefix (e.g. 853.3ps).
void perItem(benchmark::State& state, const char* name, double items) {
  state.counters[name] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The lane levels measured on their own, besides the dispatched path.
struct LaneLevel {
  SimdLevel level;
  const char* name;
};
constexpr LaneLevel kLaneLevels[] = {
    {SimdLevel::avx2, "AVX2"}, {SimdLevel::avx2fma, "AVX2+FMA"}, {SimdLevel::avx512, "AVX-512"}};

// One sweep at the given level, or through the public call when dispatched.
void sweep(benchmark::State& state, Size size, SimdLevel level, bool dispatched) {
  const std::vector<double> x = record(size.n);
  const std::vector<double> periods = periodList(size.nT);
  std::vector<double> sa(periods.size());
  for (auto _ : state) {
    if (dispatched) {
      kavrimo::responseSpectrum(x.data(), size.n, kDt, periods.data(), size.nT, 0.05, sa.data());
    } else {
      kavrimo::detail::sweepAtLevel(level, x.data(), size.n, kDt, periods.data(), size.nT, 0.05, nullptr,
                                    nullptr, sa.data());
    }
    benchmark::DoNotOptimize(sa.data());
    benchmark::ClobberMemory();
  }
  perItem(state, kPerStepPeriod, static_cast<double>(size.n) * size.nT);
}

// Independent vector divisions, as many as the divider can overlap. The empty
// asm statements make each divisor look new in every round, so that nothing is
// hoisted, and each quotient look used.
// Inlined into callers compiled for the vector width.
template <class V>
[[gnu::always_inline]] inline void divisions(benchmark::State& state) {
  constexpr int kChains = 12;
  constexpr int kRounds = 1000;
  V den[kChains];
  V num;
  for (int j = 0; j < kChains; ++j) den[j] = V{} + (1.1 + 0.01 * j);
  num = V{} + 0.7;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      for (int j = 0; j < kChains; ++j) {
        __asm__ volatile("" : "+x"(den[j]));
        V q = num / den[j];
        __asm__ volatile("" : : "x"(q));
      }
    }
  }
  perItem(state, kPerDivision, double{kChains} * kRounds * (sizeof(V) / sizeof(double)));
}

using V2 = double __attribute__((vector_size(16)));
using V4 = double __attribute__((vector_size(32)));
using V8 = double __attribute__((vector_size(64)));

__attribute__((target("avx"))) void divisionsAvx(benchmark::State& state) { divisions<V4>(state); }
__attribute__((target("avx512f"))) void divisionsAvx512(benchmark::State& state) { divisions<V8>(state); }
void divisionsSse2(benchmark::State& state) { divisions<V2>(state); }

std::string sizeName(Size s) { return std::to_string(s.n) + "x" + std::to_string(s.nT); }

// Keeps, for the summary, the best of each benchmark's repetitions: the
// figure least disturbed by whatever else the machine runs.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> value;  // run name -> ns per item
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      for (const char* key : {kPerStepPeriod, kPerDivision}) {
        const auto it = r.counters.find(key);
        if (it == r.counters.end()) continue;
        const double ns = it->second.value * 1e9;
        const auto [slot, fresh] = value.emplace(r.benchmark_name(), ns);
        if (!fresh && ns < slot->second) slot->second = ns;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

bool runsHere(SimdLevel level) {
  return kavrimo::detail::levelIsCompiled(level) && kavrimo::detail::cpuRunsLevel(level);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const SimdLevel level = kavrimo::detail::sweepCallLevel(kavrimo::detail::kStepsWorthAsking);
  const bool avx = level >= SimdLevel::avx2 || runsHere(SimdLevel::avx2);
  // The bound is the 256-bit divider's (or the 128-bit one's without AVX);
  // the 512-bit divider's throughput is shown beside it.
  benchmark::RegisterBenchmark("division", avx ? divisionsAvx : divisionsSse2);
  const bool avx512 = runsHere(SimdLevel::avx512);
  if (avx512) benchmark::RegisterBenchmark("division512", divisionsAvx512);
  for (const Size s : kSizes) {
    benchmark::RegisterBenchmark(("scalar/" + sizeName(s)).c_str(), sweep, s, SimdLevel::scalar, false);
    benchmark::RegisterBenchmark(("dispatched/" + sizeName(s)).c_str(), sweep, s, level, true);
    for (const LaneLevel& l : kLaneLevels) {
      if (!runsHere(l.level)) continue;
      benchmark::RegisterBenchmark((std::string(l.name) + "/" + sizeName(s)).c_str(), sweep, s, l.level, false);
    }
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();

  const char* levelNames[] = {"scalar", "SSE2", "AVX2", "AVX2+FMA", "AVX-512"};
  if (collector.value.count("division") == 0) return 0;
  const double division = collector.value["division"];
  std::printf("\nBest of each benchmark's runs. Dispatched level: %s.\n"
              "Division throughput: %.4f ns per double (%s vectors).\n",
              levelNames[static_cast<int>(level)], division, avx ? "4-wide" : "2-wide");
  if (collector.value.count("division512") != 0) {
    std::printf("8-wide division: %.4f ns per double, %.2fx the 4-wide one's time.\n",
                collector.value["division512"], collector.value["division512"] / division);
  }
  const auto find = [&collector](const std::string& name) {
    const auto it = collector.value.find(name);
    return it == collector.value.end() ? -1.0 : it->second;
  };
  std::printf("%-12s %14s %14s %9s %16s\n", "size", "scalar ns/sp", "dispatched", "speedup",
              "vs 2-div bound");
  for (const Size s : kSizes) {
    const double scalar = find("scalar/" + sizeName(s)), dispatched = find("dispatched/" + sizeName(s));
    if (scalar < 0.0 || dispatched < 0.0) continue;
    std::printf("%-12s %14.4f %14.4f %8.2fx %15.2fx\n", sizeName(s).c_str(), scalar, dispatched,
                scalar / dispatched, dispatched / (2.0 * division));
  }
  // The lane levels side by side: ns per step-period, and each over the bound.
  std::printf("\n%-12s", "size");
  for (const LaneLevel& l : kLaneLevels) std::printf(" %10s ns/sp %9s/bound", l.name, l.name);
  std::printf("\n");
  for (const Size s : kSizes) {
    std::printf("%-12s", sizeName(s).c_str());
    for (const LaneLevel& l : kLaneLevels) {
      const double t = find(std::string(l.name) + "/" + sizeName(s));
      if (t < 0.0) {
        std::printf(" %16s %15s", "-", "-");
      } else {
        std::printf(" %16.4f %14.2fx", t, t / (2.0 * division));
      }
    }
    std::printf("\n");
  }
  return 0;
}
