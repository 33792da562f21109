// RotD peaks over 180 angles: the octagon filter's survivors against every
// sample at every angle, on pairs of responses like those of real records
// (16000 samples of smoothed, enveloped noise through a 5 %-damped resonator),
// and the speedup of the one over the other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "horizontal_pair.h"
#include "rotd.h"

namespace {

constexpr int kSamples = 16000;
constexpr double kDt = 0.005;
constexpr double kPeriods[] = {0.2, 1.0, 3.0};

kavrimo::testing::HorizontalPair pair(double period) {
  return kavrimo::testing::horizontalResponses(1, kSamples, kDt, period, 0.3);
}

void filtered(benchmark::State& state, double period) {
  const kavrimo::testing::HorizontalPair p = pair(period);
  std::vector<double> peaks(kavrimo::kRotationAngles), scratch(2 * p.a.size());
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
      const double t = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
      const auto [slot, fresh] = ns.emplace(r.benchmark_name(), t);
      if (!fresh && t < slot->second) slot->second = t;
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
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::printf("\n%d samples, 180 angles; best of the repetitions.\n", kSamples);
  std::printf("period   survivors      plain us   survivors us   speedup\n");
  for (double T : kPeriods) {
    const auto f = collector.ns.find(name("survivors", T)), p = collector.ns.find(name("plain", T));
    if (f == collector.ns.end() || p == collector.ns.end()) continue;
    std::printf("%5gs   %6.0f (%4.2f%%) %10.1f %14.1f %8.1fx\n", T, collector.survivors[f->first],
                100.0 * collector.survivors[f->first] / kSamples, p->second / 1e3, f->second / 1e3,
                p->second / f->second);
  }
  benchmark::Shutdown();
}
