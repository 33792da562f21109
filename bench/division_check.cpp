// The long check of the AVX2+FMA lanes' division against the divider:
// pairs of every kind of tests/support/division_pairs.h (1.5e9 unless given another
// count), drawn by six threads from their own seeds. Prints the tally and
// fails unless the guard accepts exactly the pairs inside the exact range and
// every accepted quotient is the divider's. sweep_test runs the same check on
// 1e7 pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "division_pairs.h"
#include "sweep/levels.h"

int main(int argc, char** argv) {
  using kavrimo::detail::SimdLevel;
  if (!kavrimo::detail::levelIsCompiled(SimdLevel::avx2fma) || !kavrimo::detail::cpuRunsLevel(SimdLevel::avx2fma)) {
    std::printf("skipped: this build or CPU has no AVX2+FMA level\n");
    return 0;
  }
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'500'000'000ull;
  constexpr int kThreads = 6;
  std::vector<kavrimo::testing::DivisionTally> tallies(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    const std::uint64_t share = count / kThreads + (static_cast<std::uint64_t>(i) < count % kThreads ? 1 : 0);
    threads.emplace_back([&tallies, i, share] {
      tallies[static_cast<std::size_t>(i)] =
          kavrimo::testing::checkEmulatedDivision(1000 + static_cast<std::uint64_t>(i), share);
    });
  }
  kavrimo::testing::DivisionTally t;
  for (int i = 0; i < kThreads; ++i) {
    threads[static_cast<std::size_t>(i)].join();
    t += tallies[static_cast<std::size_t>(i)];
  }
  std::printf("pairs %llu: %llu inside the exact range, %llu outside\n"
              "  accepted by the guard, quotient not the division's: %llu\n"
              "  inside the range, rejected by the guard:            %llu\n"
              "  outside the range, accepted by the guard:           %llu\n"
              "  rejected, sequence not the division's:              %llu\n",
              static_cast<unsigned long long>(t.pairs), static_cast<unsigned long long>(t.inside),
              static_cast<unsigned long long>(t.pairs - t.inside),
              static_cast<unsigned long long>(t.acceptedMismatches),
              static_cast<unsigned long long>(t.rejectedInside),
              static_cast<unsigned long long>(t.acceptedOutside),
              static_cast<unsigned long long>(t.rejectedMismatches));
  const bool ok = t.acceptedMismatches == 0 && t.rejectedInside == 0 && t.acceptedOutside == 0;
  std::printf("%s\n", ok ? "OK" : "FAILED");
  return ok ? 0 : 1;
}
