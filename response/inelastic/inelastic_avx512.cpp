// The inelastic engine's trial lanes on AVX-512: eight trial strengths per
// vector. Compiled with the level's flags (no FMA contraction:
// -ffp-contract=off) and called only when the CPU runs them.
#include "inelastic/lanes.h"

#if KAVRIMO_LANES
#include "simd/avx512_intrinsics.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace kavrimo::detail {
namespace {

#include "simd/avx512_ops-inl.h"

static_assert(Avx512Ops::kWidth == inelastic_avx512::kWidth);

#include "inelastic/trial_lanes-inl.h"

}  // namespace

void inelastic_avx512::runTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count,
                              TrialLanes& lanes) {
  trialBlock<Avx512Ops, inelastic_avx512::kGroups, false>(record, n, from, count, lanes);
}

void inelastic_avx512::runFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes) {
  trialBlock<Avx512Ops, inelastic_avx512::kGroups, true>(record, n, 0, count, lanes);
}

}  // namespace kavrimo::detail
#endif
