// The lanes of the sweep on AVX-512: eight periods per vector, dividing with
// the divider (whose 512-bit form has twice the 256-bit one's throughput
// where the CPU has it at full width). Compiled with -mavx512f -mavx512dq
// (no FMA contraction: -ffp-contract=off) and called only when the CPU runs
// AVX-512.
#include "sweep/lanes.h"

#if KAVRIMO_LANES
#include "simd/avx512_intrinsics.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavrimo::detail {
namespace {

#include "simd/avx512_ops-inl.h"

static_assert(Avx512Ops::kWidth == sweep_avx512::kWidth);

#include "sweep/lane_loop-inl.h"

}  // namespace

void sweep_avx512::runLanes(const double record[], std::int32_t n, const LaneConstants& lanes,
                            std::int32_t count, LanePeaks& peaks) {
  runBlock<Avx512Ops, sweep_avx512::kGroups>(record, n, lanes, count, peaks);
}

}  // namespace kavrimo::detail
#endif
