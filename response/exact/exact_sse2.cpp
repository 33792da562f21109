// The exact kernels' lanes on SSE2: two (period, damping ratio) pairs per
// vector. Compiled with -msse2 and called only when the CPU runs SSE2.
#include "common/history.h"
#include "exact/lanes.h"

#if KAVRIMO_LANES
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/sse2_ops-inl.h"

static_assert(Sse2Ops::kWidth == exact_sse2::kWidth);

#include "common/exact_step-inl.h"
#include "exact/exact_loop-inl.h"

}  // namespace

void exact_sse2::runLanes(const ExactSamples& samples, std::int32_t n, PeakSampling sampling,
                          const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<Sse2Ops, exact_sse2::kGroups, exact_sse2::kBetweenGroups>(samples, n, sampling, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
