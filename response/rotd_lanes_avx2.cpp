// The RotD spectra's history loop on AVX2: two oscillators per vector, each
// with component 1 and component 2 in adjacent lanes. Compiled with -mavx2
// (never FMA) and called only when the CPU runs AVX2.
#include "rotd_lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

// Runs two oscillators through the same pair of ground components at once and finds, block by
// block, the extremes of the resulting trajectories. Each vector holds the first oscillator's two
// components in its low half and the second's in its high half. Every step advances the
// recurrence, stores the pseudo and absolute accelerations and folds both into running extremes,
// which restart at each block and are merged into the outputs when it ends.
struct Running {
  __m256d hi, lo, hiSum, loSum, hiDifference;
};

// The infinities are neutral, so a block's first ordinary sample replaces them all; the values
// follow the order of the struct's fields.
Running start() {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const __m256d inf = _mm256_set1_pd(kInfinity), minusInf = _mm256_set1_pd(-kInfinity);
  return {minusInf, inf, minusInf, inf, minusInf};
}

// Max and min return their second operand when either is NaN, so the running value must stay
// second for a NaN sample to leave it unchanged.
inline void include(Running& e, __m256d v) {
  const __m256d swapped = _mm256_permute_pd(v, 0x5);  // swaps within each half
  const __m256d sum = _mm256_add_pd(v, swapped);
  // One half holding (3, 5) gives (2, -2): y - x, then x - y. The maximum of the second lane is
  // thus minus the minimum of y - x, and no low difference is kept.
  const __m256d difference = _mm256_sub_pd(swapped, v);
  e.hi = _mm256_max_pd(v, e.hi);
  e.lo = _mm256_min_pd(v, e.lo);
  e.hiSum = _mm256_max_pd(sum, e.hiSum);
  e.loSum = _mm256_min_pd(sum, e.loSum);
  e.hiDifference = _mm256_max_pd(difference, e.hiDifference);
}

// The block's extremes of each oscillator's trajectory (half k of the lanes).
void note(const Running& e, std::int32_t blockStart, bool first, TrajectoryExtremes& t0,
          TrajectoryExtremes& t1) {
  double hi[4], lo[4], hiSum[4], loSum[4], hiDifference[4];
  _mm256_storeu_pd(hi, e.hi);
  _mm256_storeu_pd(lo, e.lo);
  _mm256_storeu_pd(hiSum, e.hiSum);
  _mm256_storeu_pd(loSum, e.loSum);
  _mm256_storeu_pd(hiDifference, e.hiDifference);
  noteBlockExtremes(hi, lo, hiSum, loSum, hiDifference, blockStart, first, t0);
  noteBlockExtremes(hi + 2, lo + 2, hiSum + 2, loSum + 2, hiDifference + 2, blockStart, first, t1);
}

__m256d both(double first, double second) { return _mm256_set_pd(second, second, first, first); }

inline void store(__m256d v, double* a0, double* b0, double* a1, double* b1) {
  const __m128d low = _mm256_castpd256_pd128(v), high = _mm256_extractf128_pd(v, 1);
  _mm_storel_pd(a0, low);
  _mm_storeh_pd(b0, low);
  _mm_storel_pd(a1, high);
  _mm_storeh_pd(b1, high);
}

}  // namespace

void rotd_avx2::historiesWithExtremes(const double a[], const double b[], std::int32_t n,
                                      const ExactLaneConstants& first,
                                      const ExactLaneConstants& second, RotdHistories out[2]) {
  const ExactLaneConstants& f = first;
  const ExactLaneConstants& s = second;
  const __m256d p11 = both(f.p11[0], s.p11[0]), p12 = both(f.p12[0], s.p12[0]);
  const __m256d p21 = both(f.p21[0], s.p21[0]), p22 = both(f.p22[0], s.p22[0]);
  const __m256d qa1 = both(f.qa1[0], s.qa1[0]), qa2 = both(f.qa2[0], s.qa2[0]);
  const __m256d qb1 = both(f.qb1[0], s.qb1[0]), qb2 = both(f.qb2[0], s.qb2[0]);
  const __m256d twoZeta = both(f.twoZeta[0], s.twoZeta[0]);
  const __m256d negativeZero = _mm256_set1_pd(-0.0);
  // Both oscillators start at rest with no earlier load; this state carries over from block to
  // block, unlike the extremes.
  __m256d y1 = _mm256_setzero_pd(), y2 = _mm256_setzero_pd(), pPrev = _mm256_setzero_pd();
  RotdHistories& o0 = out[0];
  RotdHistories& o1 = out[1];
  for (std::int32_t blockStart = 0; blockStart < n; blockStart += kRotdExtremesBlock) {
    const std::int32_t end = std::min(n, blockStart + kRotdExtremesBlock);
    Running pseudo = start(), absolute = start();
    for (std::int32_t i = blockStart; i < end; ++i) {
      // Subtracting from -0.0 flips the sign of zeros too, which subtracting from +0.0 would not.
      const __m256d p = _mm256_sub_pd(negativeZero, _mm256_set_pd(b[i], a[i], b[i], a[i]));
      const __m256d n1 =
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p11, y1), _mm256_mul_pd(p12, y2)),
                        _mm256_add_pd(_mm256_mul_pd(qa1, pPrev), _mm256_mul_pd(qb1, p)));
      // Still reads the old y1, so neither state may be overwritten until both sums are done.
      const __m256d n2 =
          _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(p21, y1), _mm256_mul_pd(p22, y2)),
                        _mm256_add_pd(_mm256_mul_pd(qa2, pPrev), _mm256_mul_pd(qb2, p)));
      y1 = n1;
      y2 = n2;
      // The absolute acceleration -(y1 + 2 zeta y2), negated by its sign bit.
      const __m256d acceleration =
          _mm256_xor_pd(_mm256_add_pd(y1, _mm256_mul_pd(twoZeta, y2)), negativeZero);
      store(y1, o0.pseudoA + i, o0.pseudoB + i, o1.pseudoA + i, o1.pseudoB + i);
      store(acceleration, o0.absA + i, o0.absB + i, o1.absA + i, o1.absB + i);
      include(pseudo, y1);
      include(absolute, acceleration);
      pPrev = p;
    }
    // At block 0 the outputs are overwritten whatever they held; later blocks replace an extreme
    // only when strictly beyond it, so ties keep the earlier block's start.
    note(pseudo, blockStart, blockStart == 0, o0.pseudoExtremes, o1.pseudoExtremes);
    note(absolute, blockStart, blockStart == 0, o0.absExtremes, o1.absExtremes);
  }
}

}  // namespace kavrimo::detail
#endif
