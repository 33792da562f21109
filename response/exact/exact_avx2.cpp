// The exact kernels' lanes on AVX2: four (period, damping ratio) pairs per
// vector. Compiled with -mavx2 (never FMA) and called only when the CPU runs
// AVX2.
#include "common/history.h"
#include "exact/lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx2_ops-inl.h"

static_assert(Avx2Ops::kWidth == exact_avx2::kWidth);

#include "common/exact_step-inl.h"
#include "exact/exact_loop-inl.h"

}  // namespace

void exact_avx2::runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling,
                          const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<Avx2Ops, exact_avx2::kGroups, exact_avx2::kBetweenGroups>(samples, n, sampling, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
