// The lanes of the sweep on AVX2 with FMA: four periods per vector, each
// quotient computed without the divider (emulatedQuotient in sweep/lane_loop-inl.h)
// and guarded so that it is the division's. Compiled with -mavx2 -mfma and
// -ffp-contract=off: the fused operations are the explicit ones of the
// division sequence, every other operation is rounded on its own. Called only
// when the CPU runs AVX2 and FMA.
#include "sweep/lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx2_ops-inl.h"

#include "simd/avx2fma_ops-inl.h"

static_assert(Avx2FmaOps::kWidth == sweep_avx2fma::kWidth);

#include "sweep/lane_loop-inl.h"

}  // namespace

void sweep_avx2fma::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                       std::int32_t count, LanePeaks& peaks) {
  runBlock<Avx2FmaOps, sweep_avx2fma::kGroups, true>(record, n, lanes, count, peaks);
}

void sweep_avx2fma::emulatedQuotients(const double numerator[], const double divisor[], std::int32_t count,
                                double quotient[], bool accepted[]) {
  using Ops = Avx2FmaOps;
  constexpr std::int32_t W = Ops::kWidth;
  for (std::int32_t i = 0; i < count; i += W) {
    // The last vector is padded with copies of the last pair.
    double n[W], b[W], q[W], ok[W];
    for (std::int32_t j = 0; j < W; ++j) {
      const std::int32_t from = i + j < count ? i + j : count - 1;
      n[j] = numerator[from];
      b[j] = divisor[from];
    }
    const Ops::V nv = Ops::load(n), bv = Ops::load(b);
    Ops::store(q, emulatedQuotient<Ops>(nv, bv, Ops::div(Ops::set1(1.0), bv)));
    const Ops::V inRange = Ops::bitAnd(divisorInRange<Ops>(bv),
                                       Ops::bitAnd(isFinite<Ops>(nv), numeratorsInRange<Ops>(noteNumerator<Ops>(
                                                                          nv, noNumeratorNoted<Ops>()))));
    Ops::store(ok, inRange);
    for (std::int32_t j = 0; j < W && i + j < count; ++j) {
      quotient[i + j] = q[j];
      std::uint64_t bits = 0;
      std::memcpy(&bits, &ok[j], sizeof bits);
      accepted[i + j] = bits != 0;
    }
  }
}

}  // namespace kavrimo::detail
#endif
