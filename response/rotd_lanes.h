// Internal to the core: the RotD spectra's history loop on AVX2, two
// oscillators per vector, and what it shares with the SSE2 loop of
// rotd_spectra.cpp. Declarations and plain data only (this header is also
// compiled for AVX2).
#pragma once

#include <cstdint>

#include "exact_lanes.h"
#include "rotd.h"

namespace kavrimo::detail {

// The four histories of one oscillator under the two components, and the
// extremes of its two trajectories.
struct RotdHistories {
  double* pseudoA;  // n values each
  double* pseudoB;
  double* absA;
  double* absB;
  TrajectoryExtremes pseudoExtremes, absExtremes;
};

// A block's running extremes of one trajectory, as the loops keep them with
// the point v = (x, y) in two lanes: the largest and smallest of v, of
// v + swap(v) (x + y in both lanes) and the largest of swap(v) - v (y - x,
// and x - y, whose largest is minus the smallest of y - x). Takes them into
// t (all of them for the first block), noting start where an extreme grew.
void noteBlockExtremes(const double hi[2], const double lo[2], const double hiSum[2],
                       const double loSum[2], const double hiDifference[2], std::int32_t start,
                       bool first, TrajectoryExtremes& t);

// Samples per block of the extremes' search: each extreme is looked for
// from the start of the first block that reaches it.
inline constexpr std::int32_t kRotdExtremesBlock = 256;

namespace rotd_avx2 {
// The histories (n >= 1) of two oscillators, run constants in lane 0 of
// first and second (historyConstants), with their extremes: the same bits as
// exactHistoryPair.
void historiesWithExtremes(const double a[], const double b[], std::int32_t n,
                           const ExactLaneConstants& first, const ExactLaneConstants& second,
                           RotdHistories out[2]);
}  // namespace rotd_avx2

}  // namespace kavrimo::detail
