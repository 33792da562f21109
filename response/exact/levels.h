// Internal to the core: the exact kernels at a chosen instruction set level,
// for the tests and benchmarks that run every level.
#pragma once

#include <cstdint>

#include "exact.h"
#include "simd/level.h"

namespace kavrimo::detail {

// The highest level a public call runs: the fastest the CPU has.
inline constexpr SimdLevel kExactTopLevel = SimdLevel::avx512;

// exactSpectra at the given level, which must be run by the CPU (a level this
// build holds no lanes for runs as scalar; AVX2+FMA runs the AVX2 lanes).
// Results are the same bits at every level.
void exactSpectraAtLevel(SimdLevel level,         // in: instruction set level
                         const double record[],   // in: n samples
                         std::int32_t n,          // in: number of samples
                         double h,                // in: time step of the record
                         const double periods[],  // in: nT natural periods
                         std::int32_t nT,         // in: number of periods
                         const double zetas[],    // in: nZ damping ratios
                         std::int32_t nZ,         // in: number of damping ratios
                         PeakSampling sampling,   // in: where the peaks are taken
                         double sd[],             // out: nT x nZ peak relative displacements
                         double sv[],             // out: nT x nZ peak relative velocities
                         double sa[]);            // out: nT x nZ peak absolute accelerations

// exactSpectraOfPairs at the given level, as exactSpectraAtLevel.
void exactPairsAtLevel(SimdLevel level,         // in: instruction set level
                       const double even[],     // in: n / 2 + 1 real parts
                       const double odd[],      // in: (n + 1) / 2 imaginary parts
                       std::int32_t n,          // in: number of samples
                       double h,                // in: time step of the record
                       const double periods[],  // in: nT natural periods
                       std::int32_t nT,         // in: number of periods
                       const double zetas[],    // in: nZ damping ratios
                       std::int32_t nZ,         // in: number of damping ratios
                       PeakSampling sampling,   // in: where the peaks are taken
                       double sd[],             // out: nT x nZ peak relative displacements
                       double sv[],             // out: nT x nZ peak relative velocities
                       double sa[]);            // out: nT x nZ peak absolute accelerations

}  // namespace kavrimo::detail
