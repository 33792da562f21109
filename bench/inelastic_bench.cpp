// Constant-ductility spectra against kavrimo's spectrum on the same record and
// periods: the PEER record of the tests' data, read by the record reader, 111
// periods spaced evenly in log from 0.01 to 10 s, 5 % damping, the
// elastoplastic oscillator, targets mu = 1.5, 2, 4 and 8. It times both in
// the same run (Google Benchmark) and prints their ratio at the end, for the
// best level the CPU runs and for the scalar level:
//   build/bench/inelastic_bench [path of an .AT2 file]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "inelastic.h"
#include "inelastic/levels.h"
#include "reading/record.h"
#include "newmark.h"
#include "simd/level.h"

namespace {

using kavrimo::detail::SimdLevel;

constexpr std::int32_t kPeriods = 111;
constexpr double kZeta = 0.05;
const double kTargets[] = {1.5, 2.0, 4.0, 8.0};
constexpr std::int32_t kTargetCount = 4;

struct Record {
  std::vector<double> samples;
  double dt = 0.0;
};

// A function-local static, so main can fill the samples and time step after it has read the file,
// and both benchmark functions then read the same object. It must be filled before the benchmarks
// run.
Record& theRecord() {
  static Record r;
  return r;
}

std::vector<double> periodList() { return kavrimo::bench::logPeriods(0.01, 10.0, kPeriods); }

// The best time of each benchmark, in seconds per iteration.
std::map<std::string, double>& times() {
  // BestTimes::ReportRuns writes this map and the ratios at the end of main read it, under the
  // names the benchmarks were registered with.
  static std::map<std::string, double> t;
  return t;
}

void sweep(benchmark::State& state) {
  const Record& r = theRecord();
  const std::vector<double> periods = periodList();
  std::vector<double> sa(periods.size());
  for (auto _ : state) {
    // This goes through the public call with no level argument, so one and the same time is the
    // denominator for both the best-level and the scalar ductility ratios.
    kavrimo::responseSpectrum(r.samples.data(), static_cast<std::int32_t>(r.samples.size()), r.dt, periods.data(),
                              kPeriods, kZeta, sa.data());
    benchmark::DoNotOptimize(sa.data());
    benchmark::ClobberMemory();
  }
}

void ductility(benchmark::State& state, SimdLevel level) {
  const Record& r = theRecord();
  const auto n = static_cast<std::int32_t>(r.samples.size());
  const std::vector<double> periods = periodList();
  // One output block holds a value per period and target: 111 * 4 = 444. The seven blocks in
  // values therefore take 3108 doubles.
  const std::size_t b = static_cast<std::size_t>(kPeriods) * kTargetCount;
  std::vector<double> values(7 * b), energy(kavrimo::kEnergyCount * b);
  std::vector<double> scratch(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(n)));
  double* v = values.data();
  // The pointers split values into consecutive blocks of b in the member order of
  // InelasticSpectraOut. The sum after the loop depends on this layout, because it finds its block
  // by offset 5 * b.
  const kavrimo::InelasticSpectraOut out{v, v + b, v + 2 * b, v + 3 * b, v + 4 * b, v + 5 * b, v + 6 * b,
                                         energy.data()};
  for (auto _ : state) {
    kavrimo::detail::inelasticSpectraAtLevel(level, r.samples.data(), n, r.dt, periods.data(), kPeriods, &kZeta, 1,
                                             0.0, kavrimo::InelasticTarget::ductility, kTargets, kTargetCount, 1e-4,
                                             scratch.data(), out);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  // Averages the sixth block, as the last iteration left it, over the 444 period-target pairs. It
  // stays outside the timed loop so that the sum costs the benchmark nothing.
  double runs = 0.0;
  for (std::size_t k = 0; k < b; ++k) runs += values[5 * b + k];
  state.counters["runs_per_target"] = runs / static_cast<double>(b);
}

// Keeps each benchmark's fastest iteration as it runs.
class BestTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as mean or median are not single runs, and a run with no iterations
      // would divide by zero below.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // The accumulated time is in seconds for all iterations together, whatever display unit was
      // chosen: 2 s over 400 iterations stores 0.005.
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.benchmark_name();
      auto it = times().find(name);
      if (it == times().end() || seconds < it->second) times()[name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the library's own flags out of argv, so what is left at argv[1] can be read
  // as the record's path.
  benchmark::Initialize(&argc, argv);
  const std::string path = argc > 1 ? argv[1] : KAVRIMO_BENCH_PEER_RECORD;
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    // Only the bytes actually read are appended, as the last chunk is usually short: a file of
    // 100,000 bytes arrives as 65,536 and then 34,464.
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, got);
    std::fclose(f);
  }
  std::vector<kavrimo::reading::Channel> channels;
  kavrimo::reading::Failure failure;
  // The channel count is looked at only after a successful read. A record with several channels is
  // refused too, since the benchmarks take a single series.
  if (!kavrimo::reading::readRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path.c_str(),
                                    channels, failure) ||
      channels.size() != 1) {
    std::fprintf(stderr, "inelastic_bench: cannot read one channel from %s\n", path.c_str());
    return 1;
  }
  theRecord().samples = channels[0].samples;
  theRecord().dt = channels[0].dt;
  std::printf("record %s: %zu samples, dt %g s; %d periods, targets mu = 1.5 2 4 8\n", path.c_str(),
              theRecord().samples.size(), theRecord().dt, kPeriods);

  const SimdLevel best = kavrimo::detail::cpuLevel();
  benchmark::RegisterBenchmark("kavrimo", sweep)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ductility/best", ductility, best)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ductility/scalar", ductility, SimdLevel::scalar)->Unit(benchmark::kMillisecond);
  // AVX2 beside the best level where that is AVX-512.
  const bool wide = best == SimdLevel::avx512 && kavrimo::detail::levelIsCompiled(SimdLevel::avx512);
  // Registered only when the best level is AVX-512, so that "ductility/best" can stand for AVX-512
  // in the last ratio printed.
  if (wide) benchmark::RegisterBenchmark("ductility/AVX2", ductility, SimdLevel::avx2)->Unit(benchmark::kMillisecond);
  BestTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // A benchmark left out by a command-line filter has no entry, and the ratio is then NaN.
  // Otherwise 0.25 s against 0.0005 s gives 500.
  const auto ratio = [](const char* name) {
    const auto a = times().find(name), k = times().find("kavrimo");
    return a == times().end() || k == times().end() ? std::numeric_limits<double>::quiet_NaN() : a->second / k->second;
  };
  std::printf("constant-ductility spectra (4 targets) / kavrimo, measured in this run: %.0fx at the best level, "
              "%.0fx scalar\n",
              ratio("ductility/best"), ratio("ductility/scalar"));
  // Both ratios have the "kavrimo" time as denominator, so it cancels and leaves AVX2's time over
  // AVX-512's; above 1 means AVX-512 is faster.
  if (wide) std::printf("AVX2 / AVX-512: %.2fx\n", ratio("ductility/AVX2") / ratio("ductility/best"));
  return 0;
}
