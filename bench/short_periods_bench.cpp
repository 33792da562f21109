// Cost of short periods: a spectrum whose period list reaches down to
// dt / 1000 against the same list without its short periods, and one run at
// a short period against one ordinary run.
#include "bench_inputs.h"
#include "newmark.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kDt = 0.01;
constexpr int kSamples = 4000;

std::vector<double> record() { return kavrimo::bench::whiteNoise(kSamples); }

using kavrimo::bench::logPeriods;

// Ordinary list: 100 periods from 0.02 s (2 dt) to 10 s.
std::vector<double> ordinaryPeriods() { return logPeriods(2 * kDt, 10.0, 100); }

// The same list with 20 short periods from dt / 1000 to 1.8 dt in front.
std::vector<double> withShortPeriods() {
  std::vector<double> periods = logPeriods(kDt / 1000, 1.8 * kDt, 20);
  const std::vector<double> rest = ordinaryPeriods();
  periods.insert(periods.end(), rest.begin(), rest.end());
  return periods;
}

void spectrum(benchmark::State& state, const std::vector<double>& periods) {
  const std::vector<double> x = record();
  std::vector<double> out(periods.size());
  for (auto _ : state) {
    kavrimo::responseSpectrum(x.data(), kSamples, kDt, periods.data(),
                              static_cast<std::int32_t>(periods.size()), 0.05, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_SpectrumOrdinary(benchmark::State& state) { spectrum(state, ordinaryPeriods()); }
void BM_SpectrumWithShortPeriods(benchmark::State& state) { spectrum(state, withShortPeriods()); }

void run(benchmark::State& state, double period) {
  const std::vector<double> x = record();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kavrimo::oscillatorPeakResponse(x.data(), kSamples, 1 / kDt, period, 0.05));
  }
}

// One run: an ordinary period, and short ones down to dt / 1000.
void BM_Run(benchmark::State& state) { run(state, kDt * static_cast<double>(state.range(0)) / 1000.0); }

}  // namespace

BENCHMARK(BM_SpectrumOrdinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumWithShortPeriods)->Unit(benchmark::kMillisecond);
// T = range / 1000 dt.
BENCHMARK(BM_Run)->Arg(50000)->Arg(1800)->Arg(500)->Arg(50)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
