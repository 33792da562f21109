// Internal to the core: the sweep over a period list at a chosen instruction
// set level, for the tests and benchmarks that run every level. Periods whose
// run is the plain recurrence advance together in SIMD lanes, one lane per
// period, each lane doing the scalar run's operations in its order; every
// other period runs through oscillatorPeakResponse.
#pragma once

#include <cstdint>

#include "simd/level.h"
#include "sweep/lanes.h"

namespace kavrimo::detail {

// The highest level a public call runs: AVX-512, through the divider.
inline constexpr SimdLevel kSweepTopLevel = SimdLevel::avx512;

// The level a public sweep of this many oscillator steps runs at: callLevel's,
// but AVX2 where that is AVX2+FMA. Measured on an AMD EPYC (Zen 3), whose
// divider is fast, AVX2+FMA is slower than AVX2 at the benchmark's large
// sizes (docs/performance.md#the-avx2fma-level); it runs when asked for by
// level.
SimdLevel sweepCallLevel(double steps);  // in: samples x periods of the call

// Lanes per vector and periods per pass over the record at the level (1 and
// 1 where the level runs scalar).
std::int32_t laneWidth(SimdLevel level);
std::int32_t blockLanes(SimdLevel level);

// responseSpectra with one scalar run per period: the scalar level.
void sweepScalar(const double record[], std::int32_t n, double dt, const double periods[], std::int32_t nT,
                 double zeta, double sd[], double sv[], double sa[]);

// responseSpectra at the given level, which the CPU must run (a level this
// build holds no lanes for runs scalar). Results are the same bits at every
// level.
void sweepAtLevel(SimdLevel level,          // in: instruction set level
                  const double record[],    // in: n samples
                  std::int32_t n,           // in: number of samples
                  double dt,                // in: time step
                  const double periods[],   // in: nT natural periods
                  std::int32_t nT,          // in: number of periods
                  double zeta,              // in: damping ratio
                  double sd[],              // out: nT peak relative displacements, or null
                  double sv[],              // out: nT peak relative velocities, or null
                  double sa[]);             // out: nT peak absolute accelerations

}  // namespace kavrimo::detail
