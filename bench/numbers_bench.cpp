// Throughput of the number parser (reading/numbers.h) on a synthetic block of
// 16,000 values as strong-motion files write them: free format, 8 to a line,
// and fixed-width fields of 10 columns, 8 to a line, with touching negative
// numbers (E and Fortran D exponents). Reports MB/s and ns per value.
//   build/bench/numbers_bench
#include "numbers.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kValues = 16000;
constexpr std::size_t kPerLine = 8;

// The i-th value: a smooth signal of varied sign and magnitude.
double sample(std::size_t i) {
  const double x = static_cast<double>(i % 997) / 997.0 - 0.5;
  return x * static_cast<double>(1 + i % 13) * 1e-3;
}

// The block: each value printed with format, kPerLine to a line, separated by
// separator; the exponent letter E turned into D when asked.
std::string block(const char* format, const char* separator, bool fortranD) {
  std::string text;
  char field[64];
  for (std::size_t i = 0; i < kValues; ++i) {
    std::snprintf(field, sizeof field, format, sample(i));
    if (fortranD)
      for (char* c = field; *c != '\0'; ++c)
        if (*c == 'E') *c = 'D';
    text += field;
    text += (i + 1) % kPerLine == 0 ? "\r\n" : separator;
  }
  return text;
}

void run(benchmark::State& state, const std::string& text, std::size_t width) {
  std::vector<double> values(kValues);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (auto _ : state) {
    const kavrimo::NumberBlock result =
        kavrimo::readNumbers(bytes, text.size(), 0, kValues, width, kPerLine, values.data());
    benchmark::DoNotOptimize(values.data());
    if (result.read != kValues || result.bad) state.SkipWithError("the block did not read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
  state.counters["per_value"] = benchmark::Counter(
      static_cast<double>(kValues), benchmark::Counter::kIsIterationInvariantRate |
                                        benchmark::Counter::kInvert);
}

void FreeFormat(benchmark::State& state) {
  static const std::string text = block("%.7E", " ", false);
  run(state, text, 0);
}
void FixedWidth(benchmark::State& state) {
  static const std::string text = block("%10.3E", "", false);
  run(state, text, 10);
}
void FixedWidthD(benchmark::State& state) {
  static const std::string text = block("%10.3E", "", true);
  run(state, text, 10);
}

}  // namespace

BENCHMARK(FreeFormat);
BENCHMARK(FixedWidth);
BENCHMARK(FixedWidthD);
BENCHMARK_MAIN();
