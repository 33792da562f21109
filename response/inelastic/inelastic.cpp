// Inelastic spectra: the elastic run of each oscillator, then per target the
// scan of strengths down from f0 and the refinement of its first bracket, or
// the one run of a given strength; and the response history of one. Periods
// go in small groups, whose refinements and final runs share blocks of lanes.
#include "inelastic.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "inelastic/bilinear.h"
#include "inelastic/lanes.h"
#include "inelastic/levels.h"
#include "simd/level.h"

namespace kavrimo::detail {
namespace {

#include "simd/scalar_ops-inl.h"
#include "inelastic/trial_lanes-inl.h"

void runScalarTrials(const double record[], std::int32_t n, std::int32_t from, std::int32_t count,
                     TrialLanes& lanes) {
  trialBlock<ScalarOps, 4, false>(record, n, from, count, lanes);
}

void runScalarFinals(const double record[], std::int32_t n, std::int32_t count, TrialLanes& lanes) {
  trialBlock<ScalarOps, 4, true>(record, n, 0, count, lanes);
}

}  // namespace
}  // namespace kavrimo::detail

namespace kavrimo {
namespace {

using detail::TrialLanes;

using detail::BilinearOscillator;
using detail::BilinearState;
using detail::RunRecorder;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The most targets whose refinements advance together.
constexpr std::int32_t kMaxTargets = detail::kMaxTrialLanes;

// The parts of a bracket on whose ends a refinement's interpolated point falls.
constexpr double kRefineGrid = 1024.0;

// The most strengths a scan tries: kScanRatio^kMaxScan is far below
// 1 / (kScanFloor mu) for any mu a double holds.
constexpr int kMaxScan = 4096;

// Periods whose elastic runs, refinements and final runs share blocks of
// lanes, so that their runs fill the vectors where one period's would leave
// most lanes idle: consecutive periods whose oscillators take the same
// substeps a sample. Eight elastic runs fill an AVX-512 vector.
constexpr std::int32_t kPeriodsTogether = 8;

// The most trials of a group's refinement round or final runs: every
// period's targets of one chunk.
constexpr std::int32_t kMaxGroupTrials = kPeriodsTogether * kMaxTargets;

// One oscillator's elastic run, kept for the trials that start where it
// first reaches their strength.
struct ElasticRun {
  const BilinearOscillator* osc;
  const double* record;
  std::int32_t n;
  const double* w;            // n states after each sample, stride apart
  const double* y2;
  const double* runningPeak;  // n running peaks of |d|, stride apart
  std::size_t stride;
  double f0;
  double vg;                  // the ground velocity at the record's end
};

// The trials' kernel at one level: kGroups vectors of kWidth lanes.
struct TrialLevel {
  detail::TrialLaneKernel kernel;
  detail::FinalLaneKernel finals;
  std::int32_t width;
  std::int32_t blockLanes;
};

constexpr TrialLevel kScalar{detail::runScalarTrials, detail::runScalarFinals, 1, 4};
#if KAVRIMO_LANES
constexpr TrialLevel kSse2{detail::inelastic_sse2::runTrials, detail::inelastic_sse2::runFinals,
                           detail::inelastic_sse2::kWidth,
                           detail::inelastic_sse2::kBlockLanes};
constexpr TrialLevel kAvx2{detail::inelastic_avx2::runTrials, detail::inelastic_avx2::runFinals,
                           detail::inelastic_avx2::kWidth,
                           detail::inelastic_avx2::kBlockLanes};
constexpr TrialLevel kAvx512{detail::inelastic_avx512::runTrials, detail::inelastic_avx512::runFinals,
                             detail::inelastic_avx512::kWidth,
                             detail::inelastic_avx512::kBlockLanes};
static_assert(detail::inelastic_sse2::kBlockLanes <= detail::kMaxTrialLanes &&
              detail::inelastic_avx2::kBlockLanes <= detail::kMaxTrialLanes &&
              detail::inelastic_avx512::kBlockLanes <= detail::kMaxTrialLanes);
#else
constexpr TrialLevel kSse2 = kScalar;
constexpr TrialLevel kAvx2 = kScalar;
constexpr TrialLevel kAvx512 = kScalar;
#endif
// AVX2+FMA runs the AVX2 lanes: the loop has no division to gain from FMA.
constexpr TrialLevel kLevels[detail::kSimdLevelCount] = {kScalar, kSse2, kAvx2, kAvx2, kAvx512};

// The first sample whose running elastic peak reaches fy (n when none does).
std::int32_t firstYield(const ElasticRun& er, double fy) {
  std::int32_t lo = 0, hi = er.n;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (er.runningPeak[static_cast<std::size_t>(mid) * er.stride] >= fy)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Copies lane `from` of L to lane `to`.
void moveLane(TrialLanes& L, std::int32_t from, std::int32_t to) {
  double* const rows[] = {L.w,   L.y2,  L.shift, L.fc,  L.wHi,  L.wLo,      L.dir,    L.p11,   L.p12,
                          L.p21, L.p22, L.qa1,   L.qa2, L.qb1,  L.qb2,      L.fy,     L.peak,  L.stopPeak,
                          L.live, L.result, L.kappa, L.input, L.damping, L.work, L.partial, L.bandLo, L.bandHi};
  for (double* row : rows) row[to] = row[from];
  for (int r = 0; r < 4; ++r) {
    L.iw[r][to] = L.iw[r][from];
    for (int c = 0; c < 4; ++c) L.q[r][c][to] = L.q[r][c][from];
  }
  L.osc[to] = L.osc[from];
}

// Where trials may stop below: the record's supply (recordSupply) and the
// values of mu that decide what a trial's mu means (none: no stop below).
struct StopBelow {
  const double* supply;
  const double* bounds;
  std::int32_t nBounds;
};

// The peaks |d| of the oscillators of strengths fy[0 ... count - 1], trial k
// that of the elastic run runs[k] (of one record, the same substeps a
// sample), each stopping once its peak exceeds stopPeak[k] or (partial[k] = 1)
// once the bound on the rest of its run leaves its mu on the same side of
// every value of below, or (with bandLo, below's supply and no values) inside
// [bandLo[k], bandHi[k]]: run in blocks of the level's lanes from the last
// sample at which each elastic run stays below its trials' strengths (a
// strength at or above f0 never yields: its peak is f0).
void trialPeaks(const ElasticRun* const runs[], const TrialLevel& lv, const double fy[], const double stopPeak[],
                std::int32_t count, const StopBelow& below, double peaks[], double partial[],
                const double bandLo[] = nullptr, const double bandHi[] = nullptr) {
  TrialLanes lanes;
  if (bandLo != nullptr) lanes.supply = below.supply;
  if (below.nBounds > 0) {
    lanes.supply = below.supply;
    lanes.bounds = below.bounds;
    lanes.nBounds = below.nBounds;
  }
  std::int32_t k = 0;
  while (k < count) {
    std::int32_t used = 0;
    std::int32_t index[detail::kMaxTrialLanes];
    std::int32_t from = runs[k]->n;
    for (; k < count && used < lv.blockLanes; ++k) {
      const ElasticRun& er = *runs[k];
      if (er.n <= 0 || !(fy[k] < er.f0)) {
        peaks[k] = er.f0;
        partial[k] = 0.0;
        continue;
      }
      const std::int32_t first = firstYield(er, fy[k]);
      from = first < from ? first : from;
      index[used++] = k;
    }
    if (used == 0) continue;
    const ElasticRun& er0 = *runs[index[0]];
    const std::int32_t padded = ((used + lv.width - 1) / lv.width) * lv.width;
    for (std::int32_t j = 0; j < padded; ++j) {
      const std::int32_t t = index[j < used ? j : used - 1];
      const ElasticRun& er = *runs[t];
      BilinearState s = detail::restState(0.0);
      if (from > 0) {
        const std::size_t at = static_cast<std::size_t>(from - 1) * er.stride;
        s.w = er.w[at];
        s.y2 = er.y2[at];
      }
      const double peak0 = from > 0 ? er.runningPeak[static_cast<std::size_t>(from - 1) * er.stride] : 0.0;
      s.wHi = fy[t];
      s.wLo = -fy[t];
      detail::setLaneState(*er.osc, lanes, j, s);
      lanes.fy[j] = fy[t];
      lanes.peak[j] = peak0;
      lanes.stopPeak[j] = stopPeak[t];
      lanes.live[j] = j < used ? 1.0 : 0.0;
      lanes.result[j] = peak0;
      lanes.partial[j] = 0.0;
      lanes.bandLo[j] = bandLo != nullptr && j < used ? bandLo[t] : 0.0;
      lanes.bandHi[j] = bandHi != nullptr ? bandHi[t] : 0.0;
    }
    lanes.shrink = true;
    for (std::int32_t at = from;;) {
      lv.kernel(er0.record, er0.n, at, used, lanes);
      for (std::int32_t j = 0; j < used; ++j) {
        peaks[index[j]] = lanes.result[j];
        partial[index[j]] = lanes.partial[j];
      }
      if (lanes.next >= er0.n) break;
      // The live lanes to the front, the last vector padded with stopped copies.
      std::int32_t live = 0;
      for (std::int32_t j = 0; j < used; ++j) {
        if (lanes.live[j] == 0.0) continue;
        if (j != live) moveLane(lanes, j, live);
        index[live++] = index[j];
      }
      used = live;
      const std::int32_t packed = ((used + lv.width - 1) / lv.width) * lv.width;
      for (std::int32_t j = used; j < packed; ++j) {
        moveLane(lanes, used - 1, j);
        lanes.live[j] = 0.0;
      }
      at = lanes.next;
    }
  }
}

// A result to finish: the strength, how it was reached, its oscillator's
// elastic run and its element.
struct Final {
  double fy, iterations, flag;
  std::size_t k;
  const ElasticRun* run;
};

// The final runs of strengths finals[0 ... count - 1] (count at most
// kMaxGroupTrials) from rest with their energies, in blocks of the level's
// lanes, into their elements.
void finalRuns(const TrialLevel& lv, const Final finals[], std::int32_t count, std::size_t block,
               const InelasticSpectraOut& out) {
  double peaks[kMaxGroupTrials];
  double energies[kMaxGroupTrials][kEnergyCount];
  std::int32_t moving[kMaxGroupTrials];
  std::int32_t nMoving = 0;
  for (std::int32_t k = 0; k < count; ++k) {
    peaks[k] = 0.0;
    for (int e = 0; e < kEnergyCount; ++e) energies[k][e] = 0.0;
    if (finals[k].run->n > 0 && finals[k].run->f0 > 0.0) moving[nMoving++] = k;
  }
  TrialLanes lanes;
  for (std::int32_t k0 = 0; k0 < nMoving; k0 += lv.blockLanes) {
    const std::int32_t used = nMoving - k0 < lv.blockLanes ? nMoving - k0 : lv.blockLanes;
    const std::int32_t padded = ((used + lv.width - 1) / lv.width) * lv.width;
    for (std::int32_t j = 0; j < padded; ++j) {
      const Final& f = finals[moving[k0 + (j < used ? j : used - 1)]];
      detail::setLaneState(*f.run->osc, lanes, j, detail::restState(f.fy));
      lanes.fy[j] = f.fy;
      lanes.peak[j] = 0.0;
      lanes.stopPeak[j] = kInfinity;
      lanes.live[j] = 1.0;
      lanes.result[j] = 0.0;
      lanes.input[j] = 0.0;
      lanes.damping[j] = 0.0;
      lanes.work[j] = 0.0;
    }
    const ElasticRun& er0 = *finals[moving[k0]].run;
    lv.finals(er0.record, er0.n, padded, lanes);
    for (std::int32_t j = 0; j < used; ++j) {
      const std::int32_t k = moving[k0 + j];
      const ElasticRun& er = *finals[k].run;
      peaks[k] = lanes.result[j];
      const detail::EnergySums sums{lanes.input[j], lanes.damping[j], lanes.work[j]};
      detail::endEnergies(*er.osc, detail::laneState(lanes, j, lanes.w, lanes.y2), sums, er.vg, energies[k]);
    }
  }
  for (std::int32_t j = 0; j < count; ++j) {
    const Final& f = finals[j];
    const ElasticRun& er = *f.run;
    const double omega2 = er.osc->omega * er.osc->omega;
    const double peak = peaks[j];
    const std::size_t k = f.k;
    out.cy[k] = f.fy;
    out.dy[k] = f.fy / omega2;
    out.um[k] = peak / omega2;
    out.r[k] = er.f0 > 0.0 ? er.f0 / f.fy : 1.0;
    out.mu[k] = er.f0 > 0.0 ? peak / f.fy : 1.0;
    out.iterations[k] = f.iterations;
    out.flag[k] = f.flag;
    for (int e = 0; e < kEnergyCount; ++e) out.energy[k + block * static_cast<std::size_t>(e)] = energies[j][e];
  }
}

// One period's scan of strengths, kept for its targets' brackets: fy, mu and
// whether the trial stopped below (1) or ran to its end or its stop above (0).
struct Scan {
  double* fy;
  double* mu;
  double* partial;
  int count;
};

// The scratch of a group: the supply (n), its elastic runs' states and
// running peaks (3 n kPeriodsTogether, the group's periods side by side at
// each sample) and its scans (3 kMaxScan each).
std::int64_t groupScratch(std::int32_t n) {
  return static_cast<std::int64_t>(n) * (1 + 3 * kPeriodsTogether) + 3 * kMaxScan * kPeriodsTogether;
}

// Every level's vectors tile the group's periods at each sample, so that a
// block's whole vectors stay inside its sample's kPeriodsTogether places.
#if KAVRIMO_LANES
static_assert(kPeriodsTogether % detail::inelastic_sse2::kWidth == 0 &&
              kPeriodsTogether % detail::inelastic_avx2::kWidth == 0 &&
              kPeriodsTogether % detail::inelastic_avx512::kWidth == 0);
#endif

// The elastic runs of oscs[0 ... count - 1] from rest side by side in the
// level's lanes, each recording its states and running peaks after sample i
// (oscillator p's at i kPeriodsTogether + p) and its peak into f0[p]: each
// lane the operations of runBilinear's run of an infinite strength, the
// same bits.
void elasticRuns(const TrialLevel& lv, const double record[], std::int32_t n, const BilinearOscillator oscs[],
                 std::int32_t count, double w[], double y2[], double runningPeak[], double f0[]) {
  TrialLanes lanes;
  lanes.recStride = kPeriodsTogether;
  for (std::int32_t p0 = 0; p0 < count; p0 += lv.blockLanes) {
    const std::int32_t used = count - p0 < lv.blockLanes ? count - p0 : lv.blockLanes;
    const std::int32_t padded = ((used + lv.width - 1) / lv.width) * lv.width;
    for (std::int32_t j = 0; j < padded; ++j) {
      detail::setLaneState(oscs[p0 + (j < used ? j : used - 1)], lanes, j, detail::restState(kInfinity));
      lanes.fy[j] = kInfinity;
      lanes.peak[j] = 0.0;
      lanes.stopPeak[j] = kInfinity;
      lanes.live[j] = j < used ? 1.0 : 0.0;
      lanes.result[j] = 0.0;
      lanes.partial[j] = 0.0;
      lanes.bandLo[j] = 0.0;
      lanes.bandHi[j] = 0.0;
    }
    lanes.recW = w + p0;
    lanes.recY2 = y2 + p0;
    lanes.recPeak = runningPeak + p0;
    lv.kernel(record, n, 0, used, lanes);
    for (std::int32_t j = 0; j < used; ++j) f0[p0 + j] = lanes.result[j];
  }
}

// The scan from f0 down by kScanRatio until mu reaches the largest target
// (muMax) or the strength falls below the floor, a block of the level's
// lanes at a time. A trial stops once its mu is above every target's band:
// what it leaves is then a mu above the band, never one inside it.
void scanStrengths(const ElasticRun& er, const TrialLevel& lv, double muMax, double tolerance,
                   const StopBelow& below, Scan& scan) {
  const double floorFy = er.f0 / (kScanFloor * muMax);
  int nScan = 1;
  scan.fy[0] = er.f0;
  scan.mu[0] = 1.0;
  scan.partial[0] = 0.0;
  const ElasticRun* runs[detail::kMaxTrialLanes];
  for (std::int32_t k = 0; k < detail::kMaxTrialLanes; ++k) runs[k] = &er;
  while (nScan < kMaxScan && scan.mu[nScan - 1] < muMax && scan.fy[nScan - 1] >= floorFy) {
    int group = 0;
    double stops[detail::kMaxTrialLanes], peaks[detail::kMaxTrialLanes];
    while (group < lv.blockLanes && nScan + group < kMaxScan && scan.fy[nScan + group - 1] >= floorFy) {
      scan.fy[nScan + group] = scan.fy[nScan + group - 1] * kScanRatio;
      stops[group] = (muMax + tolerance * muMax) * scan.fy[nScan + group];
      ++group;
    }
    trialPeaks(runs, lv, scan.fy + nScan, stops, group, below, peaks, scan.partial + nScan);
    // The scan ends at the first strength that reaches the largest target.
    int kept = 0;
    while (kept < group) {
      scan.mu[nScan + kept] = peaks[kept] / scan.fy[nScan + kept];
      ++kept;
      if (!(scan.mu[nScan + kept - 1] < muMax)) break;
    }
    nScan += kept;
  }
  scan.count = nScan;
}

// A target's refinement of its first bracket.
struct Search {
  double lo, hi, goal, band, runs, found;
  double fLo, fHi;        // mu - goal at lo and hi (Illinois: halved while the other end stays)
  double width1, width2;  // the bracket's width one and two rounds ago
  int kept;               // the end the last round moved: -1 lo, 1 hi, 0 none yet
  bool loKnown, hiKnown;  // fLo, fHi from runs to the end (or stops above), not stops below
  bool open;
  std::size_t k;          // its element
  const ElasticRun* run;  // its oscillator's elastic run
};

// The target goal's search from its period's scan, or its result where the
// scan settles it (into finals).
void startSearch(const Scan& scan, const ElasticRun& er, double goal, double muMax, double tolerance,
                 std::size_t k, Search& q, Final finals[], std::int32_t& nFinals) {
  const double band = tolerance * goal;
  q = {0.0, 0.0, goal, band, 0.0, -1.0, 0.0, 0.0, kInfinity, kInfinity, 0, false, false, false, k, &er};
  int first = 0;  // the first scan strength whose mu reaches the target's band
  while (first < scan.count && scan.mu[first] < goal - band) ++first;
  if (first == 0 || first == scan.count) {
    // mu = 1 at f0 is within the band, or no strength tried reaches it.
    const int at = first == 0 ? 0 : scan.count - 1;
    finals[nFinals++] = {scan.fy[at], 1.0 + at, static_cast<double>(first == 0 ? inelasticExact : inelasticNotReached),
                         k, &er};
    return;
  }
  if (scan.mu[first] <= goal + band) {
    finals[nFinals++] = {scan.fy[first], 1.0 + first, inelasticExact, k, &er};
    return;
  }
  // The refinement of (lo, hi): mu(lo) above the band, mu(hi) below it.
  q.lo = scan.fy[first];
  q.hi = scan.fy[first - 1];
  // A trial stopped above its threshold counts at the threshold: where
  // it stopped depends on the record's sampling, the threshold does not.
  const double scanTop = muMax + tolerance * muMax;
  q.fLo = (scan.mu[first] < scanTop ? scan.mu[first] : scanTop) - goal;
  q.fHi = scan.mu[first - 1] - goal;
  // A trial stopped below left only a mu on the right side of the band.
  q.loKnown = scan.partial[first] == 0.0;
  q.hiKnown = scan.partial[first - 1] == 0.0;
  q.runs = 1.0 + first;
  q.open = true;
}

// The searches[0 ... count - 1], of any periods of one group, refined side by
// side until a strength's mu is within the band or the bracket holds no
// double between its ends; their results into finals.
void refine(const TrialLevel& lv, const double* supply, bool stopInBand, Search searches[], std::int32_t count,
            Final finals[], std::int32_t& nFinals) {
  for (;;) {
    double mids[kMaxGroupTrials], stops[kMaxGroupTrials], peaks[kMaxGroupTrials];
    const ElasticRun* runs[kMaxGroupTrials];
    std::int32_t which[kMaxGroupTrials];
    std::int32_t open = 0;
    for (std::int32_t l = 0; l < count; ++l) {
      Search& q = searches[l];
      if (!q.open) continue;
      // The regula falsi point of mu - goal (Illinois), or the midpoint
      // where the bracket shrank by less than half in the last two
      // rounds or that point is not inside. The point is taken on a grid
      // of kRefineGrid parts of the bracket, so that it depends on the
      // trials' mu only through which part it falls in: a rounding-level
      // change of the record (its samples subdivided) leaves it as it is.
      const double width = q.hi - q.lo;
      double mid = q.lo + width * 0.5;
      if (!(mid > q.lo && mid < q.hi)) {
        q.open = false;  // the bracket holds no double between its ends
        continue;
      }
      if (q.loKnown && q.hiKnown && !(width > q.width2 * 0.5)) {
        const double parts = std::nearbyint((q.fLo / (q.fLo - q.fHi)) * kRefineGrid);
        const double t = (parts < 1.0 ? 1.0 : (parts > kRefineGrid - 1.0 ? kRefineGrid - 1.0 : parts)) / kRefineGrid;
        const double x = q.lo + width * t;
        if (x > q.lo && x < q.hi) mid = x;
      }
      q.width2 = q.width1;
      q.width1 = width;
      mids[open] = mid;
      runs[open] = q.run;
      // A trial runs on to twice the band's top, so that the next
      // round's interpolation has its mu (its lanes mostly run on for
      // the other targets' anyway); one stopped there is above the band.
      stops[open] = (q.goal + q.band) * 2.0 * mid;
      which[open++] = l;
    }
    if (open == 0) break;
    double partial[kMaxGroupTrials], bandLo[kMaxGroupTrials], bandHi[kMaxGroupTrials];
    for (std::int32_t c = 0; c < open; ++c) {
      const Search& q = searches[which[c]];
      bandLo[c] = q.goal - q.band;
      bandHi[c] = q.goal + q.band;
    }
    // A trial whose mu the bound settles inside the band stops there: it
    // is the result, and the final run gives its figures.
    const StopBelow inBand{supply, nullptr, 0};
    trialPeaks(runs, lv, mids, stops, open, inBand, peaks, partial, stopInBand ? bandLo : nullptr, bandHi);
    for (std::int32_t c = 0; c < open; ++c) {
      Search& q = searches[which[c]];
      q.runs += 1.0;
      const double mu = peaks[c] / mids[c];
      if (mu > q.goal + q.band) {
        q.lo = mids[c];
        const double top = (q.goal + q.band) * 2.0;
        q.fLo = (mu < top ? mu : top) - q.goal;
        if (q.kept == -1) q.fHi = q.fHi * 0.5;
        q.kept = -1;
        q.loKnown = true;
      } else if (mu < q.goal - q.band) {
        q.hi = mids[c];
        q.fHi = mu - q.goal;
        if (q.kept == 1) q.fLo = q.fLo * 0.5;
        q.kept = 1;
        q.hiKnown = true;
      } else {
        q.found = mids[c];
        q.open = false;
      }
    }
  }
  for (std::int32_t l = 0; l < count; ++l) {
    const Search& q = searches[l];
    if (q.found > 0.0)
      finals[nFinals++] = {q.found, q.runs, inelasticExact, q.k, q.run};
    else
      finals[nFinals++] = {q.hi, q.runs, inelasticJump, q.k, q.run};
  }
}

}  // namespace

std::int64_t inelasticSpectraScratch(std::int32_t n) {
  const std::int32_t m = n > 0 ? n : 0;
  return groupScratch(m);
}

double elasticPeakForce(const double record[], std::int32_t n, double h, double period, double zeta) {
  BilinearOscillator osc;
  detail::makeBilinearOscillator(period, zeta, 0.0, h, osc);
  bool stopped = false;
  if (n <= 0) return 0.0;
  return detail::runBilinear(osc, record, n, kInfinity, 0, detail::restState(kInfinity), 0.0, kInfinity, nullptr,
                             &stopped);
}

namespace detail {

void inelasticSpectraAtLevel(SimdLevel level, const double record[], std::int32_t n, double h,
                             const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                             double alpha, InelasticTarget target, const double values[], std::int32_t nV,
                             double tolerance, double scratch[], const InelasticSpectraOut& out) {
  if (nT <= 0 || nZ <= 0 || nV <= 0) return;
  const TrialLevel& lv = kLevels[static_cast<std::int32_t>(level)];
  const std::size_t block = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ) * static_cast<std::size_t>(nV);
  const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);
  double muMax = 1.0;
  for (std::int32_t l = 0; l < nV; ++l)
    if (values[l] > muMax) muMax = values[l];
  const double vg = detail::groundVelocity(record, n, h);
  // The scan's trials stop below where every value of mu that decides what
  // their mu means is settled: the targets' bands and the largest target.
  double* supply = scratch;
  detail::recordSupply(record, n, h, supply);
  double scanBounds[detail::kMaxBounds];
  std::int32_t nScanBounds = 0;
  if (2 * nV + 1 <= detail::kMaxBounds) {
    for (std::int32_t l = 0; l < nV; ++l) {
      scanBounds[nScanBounds++] = values[l] - tolerance * values[l];
      scanBounds[nScanBounds++] = values[l] + tolerance * values[l];
    }
    scanBounds[nScanBounds++] = muMax;
  }
  for (std::int32_t j = 0; j < nZ; ++j) {
    const StopBelow scanBelow{supply, scanBounds, zetas[j] > 0.0 ? nScanBounds : 0};
    for (std::int32_t i0 = 0; i0 < nT;) {
      // The group: up to kPeriodsTogether periods from i0 of the same substeps.
      BilinearOscillator oscs[kPeriodsTogether];
      std::int32_t count = 1;
      detail::makeBilinearOscillator(periods[i0], zetas[j], alpha, h, oscs[0]);
      while (count < kPeriodsTogether && i0 + count < nT) {
        detail::makeBilinearOscillator(periods[i0 + count], zetas[j], alpha, h, oscs[count]);
        if (oscs[count].m != oscs[0].m) break;
        ++count;
      }
      ElasticRun runs[kPeriodsTogether];
      Scan scans[kPeriodsTogether];
      std::size_t bases[kPeriodsTogether];
      double f0[kPeriodsTogether];
      double* const groupW = scratch + nn;
      double* const groupY2 = groupW + nn * kPeriodsTogether;
      double* const groupPeak = groupY2 + nn * kPeriodsTogether;
      double* const scanArrays = groupPeak + nn * kPeriodsTogether;
      for (std::int32_t p = 0; p < count; ++p) f0[p] = 0.0;
      if (n > 0) elasticRuns(lv, record, n, oscs, count, groupW, groupY2, groupPeak, f0);
      for (std::int32_t p = 0; p < count; ++p) {
        runs[p] = {&oscs[p], record, n, groupW + p, groupY2 + p, groupPeak + p, kPeriodsTogether, f0[p], vg};
        double* const mine = scanArrays + 3 * kMaxScan * static_cast<std::size_t>(p);
        scans[p] = {mine, mine + kMaxScan, mine + 2 * kMaxScan, 0};
        bases[p] = static_cast<std::size_t>(i0 + p) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
        if (target == InelasticTarget::ductility && runs[p].f0 > 0.0)
          scanStrengths(runs[p], lv, muMax, tolerance, scanBelow, scans[p]);
      }
      for (std::int32_t l0 = 0; l0 < nV; l0 += kMaxTargets) {
        const std::int32_t l1 = nV - l0 < kMaxTargets ? nV : l0 + kMaxTargets;
        Final finals[kMaxGroupTrials];
        Search searches[kMaxGroupTrials];
        std::int32_t nFinals = 0, nSearches = 0;
        for (std::int32_t p = 0; p < count; ++p) {
          const ElasticRun& er = runs[p];
          for (std::int32_t l = l0; l < l1; ++l) {
            const std::size_t k = bases[p] + stride * static_cast<std::size_t>(l);
            if (target == InelasticTarget::ductility && er.f0 > 0.0) {
              startSearch(scans[p], er, values[l], muMax, tolerance, k, searches[nSearches], finals, nFinals);
              if (searches[nSearches].open) ++nSearches;
              continue;
            }
            double fy = 0.0;
            if (target == InelasticTarget::strength) fy = values[l];
            if (target == InelasticTarget::reductionFactor && er.f0 > 0.0) fy = er.f0 / values[l];
            finals[nFinals++] = {fy, er.f0 > 0.0 ? 2.0 : 1.0, 0.0, k, &er};
          }
        }
        refine(lv, supply, zetas[j] > 0.0, searches, nSearches, finals, nFinals);
        finalRuns(lv, finals, nFinals, block, out);
      }
      i0 += count;
    }
  }
}

}  // namespace detail

void inelasticSpectra(const double record[], std::int32_t n, double h, const double periods[], std::int32_t nT,
                      const double zetas[], std::int32_t nZ, double alpha, InelasticTarget target,
                      const double values[], std::int32_t nV, double tolerance, double scratch[],
                      const InelasticSpectraOut& out) {
  // In double: the product of the counts can exceed any integer type. A
  // constant-ductility target takes some hundred runs of the record.
  const double runs = target == InelasticTarget::ductility ? 100.0 : 2.0;
  const double steps = static_cast<double>(n) * nT * nZ * nV * runs;
  const detail::SimdLevel level = detail::callLevel(steps, detail::kInelasticTopLevel);
  detail::inelasticSpectraAtLevel(level, record, n, h, periods, nT, zetas, nZ, alpha, target, values, nV,
                                  tolerance, scratch, out);
}

std::int64_t inelasticHistory(const double record[], std::int32_t n, double h, double period, double zeta,
                              double alpha, double fy, double displacement[], double velocity[],
                              double acceleration[], double force[], double energy[], double eventTimes[],
                              double eventKinds[], std::int64_t eventCapacity) {
  if (n <= 0) return 0;
  BilinearOscillator osc;
  detail::makeBilinearOscillator(period, zeta, alpha, h, osc);
  RunRecorder rec;
  rec.displacement = displacement;
  rec.velocity = velocity;
  rec.acceleration = acceleration;
  rec.force = force;
  rec.energies = true;
  rec.energyHistory = energy;
  rec.eventTimes = eventTimes;
  rec.eventKinds = eventKinds;
  rec.eventCapacity = eventCapacity;
  bool stopped = false;
  detail::runBilinear(osc, record, n, fy, 0, detail::restState(fy), 0.0, kInfinity, &rec, &stopped);
  return rec.events;
}

}  // namespace kavrimo
