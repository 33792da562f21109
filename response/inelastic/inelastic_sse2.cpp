// The inelastic engine's trial lanes on SSE2: two trial strengths per
// vector. Compiled with the level's flags (never FMA) and called only when
// the CPU runs them.
#include "inelastic/lanes.h"

#if KAVRIMO_LANES
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace kavrimo::detail {
namespace {

#include "simd/sse2_ops-inl.h"

static_assert(Sse2Ops::kWidth == inelastic_sse2::kWidth);

#include "inelastic/trial_lanes-inl.h"

}  // namespace

void inelastic_sse2::runTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count,
                              TrialLanes& lanes) {
  trialBlock<Sse2Ops, inelastic_sse2::kGroups, false>(record, n, from, count, lanes);
}

void inelastic_sse2::runFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes) {
  trialBlock<Sse2Ops, inelastic_sse2::kGroups, true>(record, n, 0, count, lanes);
}

}  // namespace kavrimo::detail
#endif
