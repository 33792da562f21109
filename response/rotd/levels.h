// Internal to the core: RotD at a chosen instruction set level, for the
// tests and benchmarks that run every level.
#pragma once

#include <cstdint>

#include "rotd.h"
#include "simd/level.h"

namespace kavrimo::detail {

// The highest level a public call runs: the fastest the CPU has.
inline constexpr SimdLevel kRotdTopLevel = SimdLevel::avx512;

// rotdSpectra, rotatedPeaks and rotatedPeaksGivenExtremes at the given level,
// which the CPU must run (a level this build holds no lanes for runs scalar;
// AVX2+FMA runs AVX2's). Results are the same bits at every level.
void rotdSpectraAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n, double h,
                        const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                        const double percentiles[], std::int32_t nP, double psa[], double sa[],
                        double angle[], double scratch[]);
// The same with the peaks at every angle (null: not asked for).
void rotdSpectraAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n, double h,
                        const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                        const double percentiles[], std::int32_t nP, double psa[], double sa[],
                        double angle[], double anglePeaks[], double scratch[]);
std::int32_t rotatedPeaksAtLevel(SimdLevel level, const double a[], const double b[], std::int32_t n,
                                 double peaks[], double scratch[]);
std::int32_t rotatedPeaksGivenExtremesAtLevel(SimdLevel level, const double a[], const double b[],
                                              std::int32_t n, const TrajectoryExtremes& extremes,
                                              double peaks[], double scratch[]);

}  // namespace kavrimo::detail
