// The exact kernels' lanes on AVX-512: eight (period, damping ratio) pairs
// per vector. Compiled with -mavx512f -mavx512dq (no FMA contraction:
// -ffp-contract=off) and called only when the CPU runs AVX-512.
#include "common/history.h"
#include "exact/lanes.h"

#if KAVRIMO_LANES
#include "simd/avx512_intrinsics.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx512_ops-inl.h"

static_assert(Avx512Ops::kWidth == exact_avx512::kWidth);

#include "common/exact_step-inl.h"
#include "exact/exact_loop-inl.h"

}  // namespace

void exact_avx512::runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling,
                            const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<Avx512Ops, exact_avx512::kGroups, exact_avx512::kBetweenGroups>(samples, n, sampling, lanes, count,
                                                                              peaks);
}

}  // namespace kavrimo::detail
#endif
