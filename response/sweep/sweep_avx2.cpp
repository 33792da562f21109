// The lanes of the sweep on AVX2: four periods per vector. Compiled with
// -mavx2 (never FMA) and called only when the CPU runs AVX2.
#include "sweep/lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx2_ops-inl.h"

static_assert(Avx2Ops::kWidth == sweep_avx2::kWidth);

#include "sweep/lane_loop-inl.h"

}  // namespace

void sweep_avx2::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                    std::int32_t count, LanePeaks& peaks) {
  runBlock<Avx2Ops, sweep_avx2::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
