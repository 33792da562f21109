// Internal to the core: the inelastic spectra at a chosen instruction set
// level, for the tests and benchmarks that run every level.
#pragma once

#include <cstdint>

#include "inelastic.h"
#include "simd/level.h"

namespace kavrimo::detail {

// The highest level a public call runs: the fastest the CPU has.
inline constexpr SimdLevel kInelasticTopLevel = SimdLevel::avx512;

// inelasticSpectra at the given level, which must be run by the CPU (a level
// this build holds no lanes for runs as scalar; AVX2+FMA runs the AVX2
// lanes). Results are the same bits at every level: the trial
// strengths advance in lanes, each lane's arithmetic that of one trial alone.
void inelasticSpectraAtLevel(SimdLevel level,         // in: instruction set level
                             const double record[],   // in: n samples
                             std::int32_t n,          // in: number of samples
                             double h,                // in: time step of the record
                             const double periods[],  // in: nT natural periods, > 0
                             std::int32_t nT,         // in: number of periods
                             const double zetas[],    // in: nZ damping ratios
                             std::int32_t nZ,         // in: number of damping ratios
                             double alpha,            // in: post-yield stiffness ratio
                             InelasticTarget target,  // in: what the targets are
                             const double values[],   // in: nV targets
                             std::int32_t nV,         // in: number of targets
                             double tolerance,        // in: relative tolerance on mu
                             double scratch[],        // scratch: inelasticSpectraScratch(n) doubles
                             const InelasticSpectraOut& out);  // out: the arrays

}  // namespace kavrimo::detail
