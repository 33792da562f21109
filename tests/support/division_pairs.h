// Operand pairs for checking the lanes' emulated division against the
// divider (sweep_test's short check, bench/division_check's long one). Each
// pair is drawn from one of these kinds in turn:
//   inside the range where the emulation must be exact (divisor in
//   [1, 2^52], numerator zero or finite above 2^-969):
//     uniform exponents and significands;
//     quotients within about 2^-107 of a rounding midpoint or of a double;
//     numerators within a few units in the last place of 2;
//     divisors within a few units in the last place of a power of two;
//     the range's edges (1, 2^52, numerators just above 2^-969 or near the
//     largest double, zeros of both signs);
//   outside it, where the guard must take over: numerators at or below
//   2^-969 (subnormals included) or not finite, divisors below 1, above
//   2^52, negative, zero or not finite.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "sweep/levels.h"

namespace kavrimo::testing {

class DivisionPairs {
 public:
  static constexpr int kInsideKinds = 5, kKinds = 7;

  explicit DivisionPairs(std::uint64_t seed) : rng_(seed) {}

  // The next pair of the given kind (0 ... kKinds - 1); kinds below
  // kInsideKinds lie inside the exact range.
  void next(int kind, double& numerator, double& divisor) {
    switch (kind) {
      case 0: numerator = numeratorInRange(); divisor = divisorInRange(); return;
      case 1: nearMidpoint(numerator, divisor); return;
      case 2: numerator = nearTwo(); divisor = pick(2) == 0 ? divisorInRange() : nearPowerOfTwo(); return;
      case 3: numerator = numeratorInRange(); divisor = nearPowerOfTwo(); return;
      case 4: edge(numerator, divisor); return;
      case 5: numerator = tinyNumerator(); divisor = divisorInRange(); return;
      default: outsideDivisor(numerator, divisor); return;
    }
  }

 private:
  std::mt19937_64 rng_;

  std::uint64_t bits() { return rng_(); }
  int pick(int count) { return static_cast<int>(bits() % static_cast<std::uint64_t>(count)); }
  int between(int lo, int hi) { return lo + pick(hi - lo + 1); }
  double sign() { return (bits() & 1) != 0 ? -1.0 : 1.0; }
  // A significand in [1, 2) with random bits.
  double significand() { return std::bit_cast<double>(0x3FF0000000000000ull | (bits() >> 12)); }
  static double ulpsFrom(double x, int k) {
    for (; k > 0; --k) x = std::nextafter(x, std::numeric_limits<double>::infinity());
    for (; k < 0; ++k) x = std::nextafter(x, 0.0);
    return x;
  }

  double numeratorInRange() { return sign() * std::ldexp(significand(), between(-968, 1023)); }
  double divisorInRange() { return std::ldexp(significand(), between(0, 51)); }
  double nearPowerOfTwo() {
    const int e = between(0, 52);
    const double b = ulpsFrom(std::ldexp(1.0, e), between(-4, 4));
    return b > 0x1p52 || b < 1.0 ? std::ldexp(1.0, e) : b;
  }
  double nearTwo() { return sign() * std::ldexp(ulpsFrom(2.0, between(-16, 16)), 2 * between(-8, 8)); }

  // A 53-bit odd divisor B and a 54-bit odd M with B M + e = N 2^54 for a
  // small odd e (M = -e / B modulo 2^54): N / B = M / 2^54 + e / (B 2^54),
  // within about 2^-107 of M / 2^54, a midpoint between two doubles (or a
  // double, when M < 2^53), scaled by powers of two into the range.
  void nearMidpoint(double& numerator, double& divisor) {
    const std::uint64_t B = (bits() >> 11) | (1ull << 52) | 1ull;
    std::uint64_t inverse = B;  // Newton's iteration for 1 / B modulo 2^64
    for (int i = 0; i < 6; ++i) inverse *= 2 - B * inverse;
    const auto e = static_cast<std::int64_t>(2 * between(-4, 3) + 1);
    const std::uint64_t mask = (1ull << 54) - 1;
    const std::uint64_t M = (static_cast<std::uint64_t>(-e) * inverse) & mask;
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(B) * M + static_cast<Wide>(e);
    const auto N = static_cast<double>(static_cast<std::uint64_t>(product >> 54));  // exact: below 2^53
    divisor = std::ldexp(static_cast<double>(B), between(0, 51) - 52);
    const int e2 = std::ilogb(N);
    numerator = sign() * std::ldexp(N, between(-968 - e2, 1023 - e2));
  }

  void edge(double& numerator, double& divisor) {
    const double divisors[] = {1.0, ulpsFrom(1.0, 1), 0x1p52, ulpsFrom(0x1p52, -1), divisorInRange()};
    const double largest = std::numeric_limits<double>::max();
    const double numerators[] = {ulpsFrom(0x1p-969, between(1, 8)), ulpsFrom(largest, -between(0, 8)), 0.0,
                                 ulpsFrom(0x1p-968, -between(0, 8)), numeratorInRange()};
    divisor = divisors[pick(5)];
    numerator = sign() * numerators[pick(5)];
  }

  double tinyNumerator() {
    switch (pick(3)) {
      case 0: return sign() * std::bit_cast<double>(bits() >> 12);  // subnormal (or zero)
      case 1: return sign() * std::ldexp(significand(), between(-1022, -970));
      default: return sign() * ulpsFrom(0x1p-969, -between(0, 8));
    }
  }

  void outsideDivisor(double& numerator, double& divisor) {
    numerator = numeratorInRange();
    const double inf = std::numeric_limits<double>::infinity();
    switch (pick(7)) {
      case 0: divisor = std::ldexp(significand(), between(-1022, -1)); return;
      case 1: divisor = ulpsFrom(1.0, -between(1, 8)); return;
      case 2: divisor = std::ldexp(significand(), between(53, 1023)); return;
      case 3: divisor = ulpsFrom(0x1p52, between(1, 8)); return;
      case 4: divisor = -divisorInRange(); return;
      case 5: {
        const double specials[] = {0.0, -0.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
        divisor = specials[pick(5)];
        return;
      }
      default: {
        const double specials[] = {inf, -inf, std::numeric_limits<double>::quiet_NaN()};
        numerator = specials[pick(3)];
        divisor = divisorInRange();
        return;
      }
    }
  }
};

struct DivisionTally {
  std::uint64_t pairs = 0, inside = 0;
  std::uint64_t acceptedMismatches = 0;  // accepted pairs whose quotient is not the division's
  std::uint64_t rejectedInside = 0;      // pairs inside the range that the guard rejects
  std::uint64_t acceptedOutside = 0;     // pairs outside the range that the guard accepts
  std::uint64_t rejectedMismatches = 0;  // rejected pairs where the sequence is not the division

  DivisionTally& operator+=(const DivisionTally& t) {
    pairs += t.pairs;
    inside += t.inside;
    acceptedMismatches += t.acceptedMismatches;
    rejectedInside += t.rejectedInside;
    acceptedOutside += t.acceptedOutside;
    rejectedMismatches += t.rejectedMismatches;
    return *this;
  }
};

#if KAVRIMO_HAVE_LANES
// count pairs from DivisionPairs(seed), the kinds in turn, through the
// AVX2+FMA lanes' division and guard against the divider's quotients.
// Needs a CPU that runs the AVX2+FMA level.
inline DivisionTally checkEmulatedDivision(std::uint64_t seed, std::uint64_t count) {
  constexpr std::int32_t kBatch = 4096;
  DivisionPairs draw(seed);
  std::vector<double> n(kBatch), b(kBatch), q(kBatch);
  std::vector<int> kind(kBatch);
  bool accepted[kBatch];
  DivisionTally t;
  int nextKind = 0;
  while (t.pairs < count) {
    const auto size = static_cast<std::int32_t>(count - t.pairs < kBatch ? count - t.pairs : kBatch);
    for (std::int32_t i = 0; i < size; ++i) {
      kind[static_cast<std::size_t>(i)] = nextKind;
      draw.next(nextKind, n[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]);
      nextKind = (nextKind + 1) % DivisionPairs::kKinds;
    }
    kavrimo::detail::sweep_avx2fma::emulatedQuotients(n.data(), b.data(), size, q.data(), accepted);
    for (std::int32_t i = 0; i < size; ++i) {
      const auto j = static_cast<std::size_t>(i);
      const double divided = n[j] / b[j];
      const bool same = std::memcmp(&divided, &q[j], sizeof divided) == 0;
      const bool inside = kind[j] < DivisionPairs::kInsideKinds;
      t.inside += inside ? 1 : 0;
      if (accepted[i]) {
        t.acceptedMismatches += same ? 0 : 1;
        t.acceptedOutside += inside ? 0 : 1;
      } else {
        t.rejectedInside += inside ? 1 : 0;
        t.rejectedMismatches += same ? 0 : 1;
      }
    }
    t.pairs += static_cast<std::uint64_t>(size);
  }
  return t;
}
#endif

}  // namespace kavrimo::testing
