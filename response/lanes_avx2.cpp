// The lanes of the sweep on AVX2: four periods per vector. Compiled with
// -mavx2 (never FMA) and called only when the CPU runs AVX2.
#include "sweep.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "lanes_avx2_ops-inl.h"

static_assert(Avx2Ops::kWidth == avx2::kWidth);

#include "lane_loop-inl.h"

}  // namespace

void avx2::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                    std::int32_t count, LanePeaks& peaks) {
  runBlock<Avx2Ops, avx2::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
