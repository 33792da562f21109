// RotD peaks over 180 angles: the octagon filter's survivors against every
// sample at every angle, on pairs of responses like those of real records
// (16000 samples of smoothed, enveloped noise through a 5 %-damped resonator),
// and the speedup of the one over the other. Then rotdSpectra on a pair of
// 16,396 samples (a PEER record's length) at 111 periods, at each level the
// CPU runs (what kavrimo_spectra's 'RotD' with 'none' runs), against
// exactSpectra of its two components, and the ratios, AVX2's time over
// AVX-512's among them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_inputs.h"
#include "exact.h"
#include "horizontal_pair.h"
#include "rotd.h"
#include "rotd/levels.h"
#include "rotd_spectra.h"
#include "simd/level.h"

namespace {

constexpr int kSamples = 16000;
constexpr double kDt = 0.005;
constexpr double kPeriods[] = {0.2, 1.0, 3.0};

// The filtered and the plain benchmark of a period both call this with the same arguments, so that
// their times can be set against each other.
kavrimo::testing::HorizontalPair pair(double period) {
  return kavrimo::testing::horizontalResponses(1, kSamples, kDt, period, 0.3);
}

void filtered(benchmark::State& state, double period) {
  const kavrimo::testing::HorizontalPair p = pair(period);
  std::vector<double> peaks(kavrimo::kRotationAngles), scratch(2 * p.a.size());
  // Declared outside the loop so that the count of the last call can be reported. Each iteration
  // passes the same pair, and the Collector picks the counter up by its name.
  std::int32_t survivors = 0;
  for (auto _ : state) {
    survivors = kavrimo::rotatedPeaks(p.a.data(), p.b.data(), kSamples, peaks.data(), scratch.data());
    benchmark::DoNotOptimize(peaks.data());
    benchmark::ClobberMemory();
  }
  state.counters["survivors"] = survivors;
}

void plain(benchmark::State& state, double period) {
  const kavrimo::testing::HorizontalPair p = pair(period);
  std::vector<double> peaks(kavrimo::kRotationAngles);
  for (auto _ : state) {
    kavrimo::rotatedPeaksPlain(p.a.data(), p.b.data(), kSamples, peaks.data());
    benchmark::DoNotOptimize(peaks.data());
    benchmark::ClobberMemory();
  }
}

// Two partly correlated components like a pair of records: white noise
// through a two-pole filter, under an envelope that rises over 5 s and
// decays after 25 s.
struct GroundPair {
  std::vector<double> a, b;
};

// Builds both components from one noise series in a single pass, so the pair is the same for each
// benchmark that asks for it.
GroundPair groundPair() {
  constexpr std::int32_t n = 16396;
  // Two noise values are drawn per time step: the even positions drive component a, the odd ones
  // the independent part of b.
  const std::vector<double> z1 = kavrimo::bench::whiteNoise(2 * n);
  GroundPair g{std::vector<double>(n), std::vector<double>(n)};
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    // Sharing u gives the partial correlation: v has variance 0.16 + 0.81 = 0.97, so its
    // correlation with u is 0.4 / sqrt(0.97), about 0.41.
    const double u = z1[2 * static_cast<std::size_t>(i)], v = 0.4 * u + 0.9 * z1[2 * static_cast<std::size_t>(i) + 1];
    // Both components pass through the same recursion. Its poles are complex with magnitude
    // sqrt(0.7), about 0.84, so it rings but stays bounded.
    const double a = u + 1.6 * a1 - 0.7 * a2, b = v + 1.6 * b1 - 0.7 * b2;
    // The older value must be saved before the newer one is overwritten; the comma operator
    // guarantees this left-to-right order.
    a2 = a1, a1 = a, b2 = b1, b1 = b;
    const double t = (i + 1) * kDt;
    // The envelope is 0.5 at 2.5 s, 1 from 5 s to 25 s, and exp(-1), about 0.37, at 40 s. The
    // series ends near 82 s.
    const double envelope = std::min(t / 5, 1.0) * std::exp(-std::max(t - 25, 0.0) / 15);
    g.a[static_cast<std::size_t>(i)] = 0.01 * envelope * a;
    g.b[static_cast<std::size_t>(i)] = 0.01 * envelope * b;
  }
  return g;
}

// Shared by the spectra and components benchmarks, so that their time ratio compares equal work
// lists.
const std::vector<double> kSpectraPeriods = kavrimo::bench::logPeriods(0.01, 10.0, 111);

void spectra(benchmark::State& state, kavrimo::detail::SimdLevel level) {
  // All levels are registered whatever the CPU, so the check is made here, and the return keeps
  // instructions the CPU lacks from being reached.
  if (!kavrimo::detail::cpuRunsLevel(level)) {
    state.SkipWithError("the CPU does not run this level");
    return;
  }
  const GroundPair g = groundPair();
  const auto n = static_cast<std::int32_t>(g.a.size());
  const double zeta = 0.05, percentiles[3] = {0.0, 50.0, 100.0};
  const std::size_t nT = kSpectraPeriods.size();
  // psa and sa hold three percentiles for each of the 111 periods, 333 values each, while angle
  // has one value per period. All buffers are allocated before the loop and reused, so allocation
  // is not timed.
  std::vector<double> psa(3 * nT), sa(3 * nT), angle(nT), scratch(kavrimo::rotdSpectraScratch(n, 3));
  for (auto _ : state) {
    kavrimo::detail::rotdSpectraAtLevel(level, g.a.data(), g.b.data(), n, kDt, kSpectraPeriods.data(),
                                        static_cast<std::int32_t>(nT), &zeta, 1, percentiles, 3, psa.data(),
                                        sa.data(), angle.data(), scratch.data());
    benchmark::DoNotOptimize(psa.data());
    benchmark::ClobberMemory();
  }
}

void components(benchmark::State& state) {
  const GroundPair g = groundPair();
  const auto n = static_cast<std::int32_t>(g.a.size());
  const double zeta = 0.05;
  const std::size_t nT = kSpectraPeriods.size();
  std::vector<double> sd(nT), sv(nT), sa(nT);
  for (auto _ : state) {
    // One iteration covers both components, so the reported time is that of two spectra. The
    // second overwrites the first's results, which is why each is marked as used inside this inner
    // loop.
    for (const std::vector<double>* x : {&g.a, &g.b}) {
      kavrimo::exactSpectra(x->data(), n, kDt, kSpectraPeriods.data(), static_cast<std::int32_t>(nT), &zeta, 1,
                            kavrimo::PeakSampling::atSamples, sd.data(), sv.data(), sa.data());
      benchmark::DoNotOptimize(sa.data());
    }
    benchmark::ClobberMemory();
  }
}

// Makes the key for both registration and the later lookup, so the two cannot drift apart. %g
// drops trailing zeros: 0.2 gives "survivors/T=0.2s" and 1.0 gives "survivors/T=1s".
std::string name(const char* method, double period) {
  char s[64];
  std::snprintf(s, sizeof s, "%s/T=%gs", method, period);
  return s;
}

// Keeps the best of each benchmark's repetitions (the time least disturbed by
// the rest of the machine) and its survivor count, for the summary.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns, survivors;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      // The library gives the time per iteration in the benchmark's own unit, and this brings it
      // to nanoseconds: 250 us becomes 250,000. The benchmarks here use microseconds or
      // milliseconds; the last branch takes the number as nanoseconds already.
      const double t = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond   ? 1e6
                                                   : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                            : 1.0);
      // emplace leaves an existing entry alone and returns it, so the next line can lower it:
      // repetitions of 5, 4 and 6 end at 4.
      const auto [slot, fresh] = ns.emplace(r.benchmark_name(), t);
      if (!fresh && t < slot->second) slot->second = t;
      // Only the filtered benchmark sets this counter, so the other names get no entry in
      // survivors.
      const auto it = r.counters.find("survivors");
      if (it != r.counters.end()) survivors[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (double T : kPeriods) {
    benchmark::RegisterBenchmark(name("survivors", T).c_str(), filtered, T)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(name("plain", T).c_str(), plain, T)->Unit(benchmark::kMicrosecond);
  }
  using kavrimo::detail::SimdLevel;
  // The labels serve as benchmark names and again as lookup keys and row titles in the summary, so
  // a change here carries through to all three.
  const std::pair<const char*, SimdLevel> levels[] = {{"rotdSpectra/SSE2", SimdLevel::sse2},
                                                      {"rotdSpectra/AVX2", SimdLevel::avx2},
                                                      {"rotdSpectra/AVX-512", SimdLevel::avx512}};
  for (const auto& [label, level] : levels)
    benchmark::RegisterBenchmark(label, spectra, level)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("exactSpectra/two components", components)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%d samples, 180 angles; best of the repetitions.\n", kSamples);
  std::printf("period   survivors      plain us   survivors us   speedup\n");
  for (double T : kPeriods) {
    const auto f = collector.ns.find(name("survivors", T)), p = collector.ns.find(name("plain", T));
    // A row needs both methods, because the speedup divides one by the other; a command-line
    // filter may have left either out.
    if (f == collector.ns.end() || p == collector.ns.end()) continue;
    // The percentage is of all samples, so 160 survivors out of 16,000 print as 1.00%. Times are
    // kept in nanoseconds, hence the division by 1e3 for microseconds.
    std::printf("%5gs   %6.0f (%4.2f%%) %10.1f %14.1f %8.1fx\n", T, collector.survivors[f->first],
                100.0 * collector.survivors[f->first] / kSamples, p->second / 1e3, f->second / 1e3,
                p->second / f->second);
  }
  const auto pair = collector.ns.find("exactSpectra/two components");
  // The two-component time is the denominator of the table below, so without it the whole second
  // part is left out.
  if (pair != collector.ns.end()) {
    std::printf("\n16396 samples, 111 periods, 5 %%, RotD [0 50 100]; best of the repetitions.\n");
    std::printf("exactSpectra of the two components %8.2f ms\n", pair->second / 1e6);
    for (const auto& [label, level] : levels) {
      const auto r = collector.ns.find(label);
      if (r == collector.ns.end()) continue;
      // The last column is the cost relative to two plain spectra: 30 ms against 20 ms prints
      // 1.50x, so smaller is better here, unlike the speedup column above.
      std::printf("%-34s %8.2f ms %6.2fx\n", label, r->second / 1e6, r->second / pair->second);
    }
    const auto avx2 = collector.ns.find("rotdSpectra/AVX2"), avx512 = collector.ns.find("rotdSpectra/AVX-512");
    if (avx2 != collector.ns.end() && avx512 != collector.ns.end()) {
      std::printf("rotdSpectra at AVX-512: %.2fx faster than at AVX2\n", avx2->second / avx512->second);
    }
  }
  benchmark::Shutdown();
}
