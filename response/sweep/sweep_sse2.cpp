// The lanes of the sweep on SSE2: two periods per vector. Compiled with
// -msse2 and called only when the CPU runs SSE2.
#include "sweep/lanes.h"

#if KAVRIMO_LANES
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/sse2_ops-inl.h"

static_assert(Sse2Ops::kWidth == sweep_sse2::kWidth);

#include "sweep/lane_loop-inl.h"

}  // namespace

void sweep_sse2::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                    std::int32_t count, LanePeaks& peaks) {
  runBlock<Sse2Ops, sweep_sse2::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
