// Inelastic spectra: the elastic run of each oscillator, then per target the
// scan of strengths down from f0 and the refinement of its first bracket, or
// the one run of a given strength; and the response history of one.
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

void runScalarTrials(const BilinearOscillator& osc, const double record[], std::int32_t n, std::int32_t from,
                     std::int32_t count, TrialLanes& lanes) {
  trialBlock<ScalarOps, 4, false>(osc, record, n, from, count, lanes);
}

void runScalarFinals(const BilinearOscillator& osc, const double record[], std::int32_t n, std::int32_t count,
                     TrialLanes& lanes) {
  trialBlock<ScalarOps, 4, true>(osc, record, n, 0, count, lanes);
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

// One oscillator's elastic run, kept for the trials that start where it
// first reaches their strength.
struct ElasticRun {
  const BilinearOscillator* osc;
  const double* record;
  std::int32_t n;
  const double* w;            // n states after each sample
  const double* y2;
  const double* runningPeak;  // n running peaks of |fs|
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
    if (er.runningPeak[mid] >= fy)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Where trials may stop below: the record's supply (recordSupply) and the
// values of mu that decide what a trial's mu means (none: no stop below).
struct StopBelow {
  const double* supply;
  const double* bounds;
  std::int32_t nBounds;
};

// The peaks |d| of the oscillators of strengths fy[0 ... count - 1], each
// stopping once its peak exceeds stopPeak[k] or (partial[k] = 1) once the
// bound on the rest of its run leaves its mu on the same side of every value
// of below, or (with bandLo, below's supply and no values) inside
// [bandLo[k], bandHi[k]]: run in blocks of the level's lanes from the last sample at which
// the elastic run stays below every strength of the block (a strength at or
// above f0 never yields: its peak is f0).
void trialPeaks(const ElasticRun& er, const TrialLevel& lv, const double fy[], const double stopPeak[],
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
    std::int32_t from = er.n;
    for (; k < count && used < lv.blockLanes; ++k) {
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
    BilinearState rest = detail::restState(0.0);
    if (from > 0) {
      rest.w = er.w[from - 1];
      rest.y2 = er.y2[from - 1];
    }
    const double peak0 = from > 0 ? er.runningPeak[from - 1] : 0.0;
    const std::int32_t padded = ((used + lv.width - 1) / lv.width) * lv.width;
    for (std::int32_t j = 0; j < padded; ++j) {
      const std::int32_t t = index[j < used ? j : used - 1];
      BilinearState s = rest;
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
    lv.kernel(*er.osc, er.record, er.n, from, used, lanes);
    for (std::int32_t j = 0; j < used; ++j) {
      peaks[index[j]] = lanes.result[j];
      partial[index[j]] = lanes.partial[j];
    }
  }
}

// A result to finish: the strength, how it was reached and its element.
struct Final {
  double fy, iterations, flag;
  std::size_t k;
};

// The final runs of strengths finals[0 ... count - 1] from rest with their
// energies, in blocks of the level's lanes, into their elements.
void finalRuns(const ElasticRun& er, const TrialLevel& lv, const Final finals[], std::int32_t count,
               std::size_t block, const InelasticSpectraOut& out) {
  const double omega2 = er.osc->omega * er.osc->omega;
  const bool moves = er.n > 0 && er.f0 > 0.0;
  TrialLanes lanes;
  for (std::int32_t k0 = 0; k0 < count; k0 += lv.blockLanes) {
    const std::int32_t used = count - k0 < lv.blockLanes ? count - k0 : lv.blockLanes;
    if (moves) {
      const std::int32_t padded = ((used + lv.width - 1) / lv.width) * lv.width;
      for (std::int32_t j = 0; j < padded; ++j) {
        const double fy = finals[k0 + (j < used ? j : used - 1)].fy;
        detail::setLaneState(*er.osc, lanes, j, detail::restState(fy));
        lanes.fy[j] = fy;
        lanes.peak[j] = 0.0;
        lanes.stopPeak[j] = kInfinity;
        lanes.live[j] = 1.0;
        lanes.result[j] = 0.0;
        lanes.input[j] = 0.0;
        lanes.damping[j] = 0.0;
        lanes.work[j] = 0.0;
      }
      lv.finals(*er.osc, er.record, er.n, padded, lanes);
    }
    for (std::int32_t j = 0; j < used; ++j) {
      const Final& f = finals[k0 + j];
      double energy[kEnergyCount] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
      double peak = 0.0;
      if (moves) {
        peak = lanes.result[j];
        const detail::EnergySums sums{lanes.input[j], lanes.damping[j], lanes.work[j]};
        detail::endEnergies(*er.osc, detail::laneState(lanes, j, lanes.w, lanes.y2), sums, er.vg, energy);
      }
      const std::size_t k = f.k;
      out.cy[k] = f.fy;
      out.dy[k] = f.fy / omega2;
      out.um[k] = peak / omega2;
      out.r[k] = er.f0 > 0.0 ? er.f0 / f.fy : 1.0;
      out.mu[k] = er.f0 > 0.0 ? peak / f.fy : 1.0;
      out.iterations[k] = f.iterations;
      out.flag[k] = f.flag;
      for (int e = 0; e < kEnergyCount; ++e) out.energy[k + block * static_cast<std::size_t>(e)] = energy[e];
    }
  }
}

}  // namespace

std::int64_t inelasticSpectraScratch(std::int32_t n) { return 4 * static_cast<std::int64_t>(n > 0 ? n : 0); }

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
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);
  double muMax = 1.0;
  for (std::int32_t l = 0; l < nV; ++l)
    if (values[l] > muMax) muMax = values[l];
  double scanFy[kMaxScan], scanMu[kMaxScan];
  const double vg = detail::groundVelocity(record, n, h);
  // The scan's trials stop below where every value of mu that decides what
  // their mu means is settled: the targets' bands and the largest target.
  double* supply = scratch + 3 * nn;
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
  double scanPartial[kMaxScan];
  for (std::int32_t j = 0; j < nZ; ++j) {
    const StopBelow scanBelow{supply, scanBounds, zetas[j] > 0.0 ? nScanBounds : 0};
    for (std::int32_t i = 0; i < nT; ++i) {
      BilinearOscillator osc;
      detail::makeBilinearOscillator(periods[i], zetas[j], alpha, h, osc);
      ElasticRun er{&osc, record, n, scratch, scratch + nn, scratch + 2 * nn, 0.0, vg};
      if (n > 0) {
        RunRecorder rec;
        rec.w = scratch;
        rec.y2 = scratch + nn;
        rec.runningPeak = scratch + 2 * nn;
        bool stopped = false;
        er.f0 = detail::runBilinear(osc, record, n, kInfinity, 0, detail::restState(kInfinity), 0.0, kInfinity,
                                    &rec, &stopped);
      }
      const std::size_t base = static_cast<std::size_t>(i) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(j);
      const std::size_t stride = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
      Final finals[kMaxTargets];
      if (!(er.f0 > 0.0) || target != InelasticTarget::ductility) {
        for (std::int32_t l0 = 0; l0 < nV; l0 += kMaxTargets) {
          const std::int32_t l1 = nV - l0 < kMaxTargets ? nV : l0 + kMaxTargets;
          for (std::int32_t l = l0; l < l1; ++l) {
            double fy = 0.0;
            if (target == InelasticTarget::strength) fy = values[l];
            if (target == InelasticTarget::reductionFactor && er.f0 > 0.0) fy = er.f0 / values[l];
            finals[l - l0] = {fy, er.f0 > 0.0 ? 2.0 : 1.0, 0.0, base + stride * static_cast<std::size_t>(l)};
          }
          finalRuns(er, lv, finals, l1 - l0, block, out);
        }
        continue;
      }
      // One scan for every target: down from f0 by kScanRatio until mu
      // reaches the largest target or the strength falls below the floor,
      // a block of the level's lanes at a time. A trial stops once its mu
      // is above every target's band: what it leaves is then a mu above
      // the band, never one inside it.
      const double floorFy = er.f0 / (kScanFloor * muMax);
      int nScan = 1;
      scanFy[0] = er.f0;
      scanMu[0] = 1.0;
      scanPartial[0] = 0.0;
      while (nScan < kMaxScan && scanMu[nScan - 1] < muMax && scanFy[nScan - 1] >= floorFy) {
        int group = 0;
        double stops[detail::kMaxTrialLanes], peaks[detail::kMaxTrialLanes];
        while (group < lv.blockLanes && nScan + group < kMaxScan && scanFy[nScan + group - 1] >= floorFy) {
          scanFy[nScan + group] = scanFy[nScan + group - 1] * kScanRatio;
          stops[group] = (muMax + tolerance * muMax) * scanFy[nScan + group];
          ++group;
        }
        trialPeaks(er, lv, scanFy + nScan, stops, group, scanBelow, peaks, scanPartial + nScan);
        // The scan ends at the first strength that reaches the largest target.
        int kept = 0;
        while (kept < group) {
          scanMu[nScan + kept] = peaks[kept] / scanFy[nScan + kept];
          ++kept;
          if (!(scanMu[nScan + kept - 1] < muMax)) break;
        }
        nScan += kept;
      }
      // Each target's first bracket, refined until a strength's mu is within
      // the band or the bracket holds no double between its ends, up to
      // kMaxTargets targets side by side in lanes.
      struct Search {
        double lo, hi, goal, band, runs, found;
        double fLo, fHi;      // mu - goal at lo and hi (Illinois: halved while the other end stays)
        double width1, width2;  // the bracket's width one and two rounds ago
        int kept;             // the end the last round moved: -1 lo, 1 hi, 0 none yet
        bool loKnown, hiKnown;  // fLo, fHi from runs to the end (or stops above), not stops below
        bool open;
      };
      for (std::int32_t l0 = 0; l0 < nV; l0 += kMaxTargets) {
      const std::int32_t l1 = nV - l0 < kMaxTargets ? nV : l0 + kMaxTargets;
      Search searches[kMaxTargets];
      std::int32_t nFinals = 0;
      for (std::int32_t l = l0; l < l1; ++l) {
        const double goal = values[l];
        const std::size_t k = base + stride * static_cast<std::size_t>(l);
        const double band = tolerance * goal;
        Search& q = searches[l - l0];
        q = {0.0, 0.0, goal, band, 0.0, -1.0, 0.0, 0.0, kInfinity, kInfinity, 0, false, false, false};
        int first = 0;  // the first scan strength whose mu reaches the target's band
        while (first < nScan && scanMu[first] < goal - band) ++first;
        if (first == 0 || first == nScan) {
          // mu = 1 at f0 is within the band, or no strength tried reaches it.
          const int at = first == 0 ? 0 : nScan - 1;
          finals[nFinals++] = {scanFy[at], 1.0 + at,
                               static_cast<double>(first == 0 ? inelasticExact : inelasticNotReached), k};
          continue;
        }
        if (scanMu[first] <= goal + band) {
          finals[nFinals++] = {scanFy[first], 1.0 + first, inelasticExact, k};
          continue;
        }
        // The refinement of (lo, hi): mu(lo) above the band, mu(hi) below it.
        q.lo = scanFy[first];
        q.hi = scanFy[first - 1];
        // A trial stopped above its threshold counts at the threshold: where
        // it stopped depends on the record's sampling, the threshold does not.
        const double scanTop = muMax + tolerance * muMax;
        q.fLo = (scanMu[first] < scanTop ? scanMu[first] : scanTop) - goal;
        q.fHi = scanMu[first - 1] - goal;
        // A trial stopped below left only a mu on the right side of the band.
        q.loKnown = scanPartial[first] == 0.0;
        q.hiKnown = scanPartial[first - 1] == 0.0;
        q.runs = 1.0 + first;
        q.open = true;
      }
      for (;;) {
        double mids[kMaxTargets], stops[kMaxTargets], peaks[kMaxTargets];
        std::int32_t which[kMaxTargets];
        std::int32_t count = 0;
        for (std::int32_t l = l0; l < l1; ++l) {
          Search& q = searches[l - l0];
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
          mids[count] = mid;
          // A trial runs on to twice the band's top, so that the next
          // round's interpolation has its mu (its lanes mostly run on for
          // the other targets' anyway); one stopped there is above the band.
          stops[count] = (q.goal + q.band) * 2.0 * mid;
          which[count++] = l - l0;
        }
        if (count == 0) break;
        double partial[kMaxTargets], bandLo[kMaxTargets], bandHi[kMaxTargets];
        for (std::int32_t c = 0; c < count; ++c) {
          const Search& q = searches[which[c]];
          bandLo[c] = q.goal - q.band;
          bandHi[c] = q.goal + q.band;
        }
        // A trial whose mu the bound settles inside the band stops there: it
        // is the result, and the final run gives its figures.
        const StopBelow inBand{supply, nullptr, 0};
        trialPeaks(er, lv, mids, stops, count, inBand, peaks, partial, zetas[j] > 0.0 ? bandLo : nullptr, bandHi);
        for (std::int32_t c = 0; c < count; ++c) {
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
      for (std::int32_t l = l0; l < l1; ++l) {
        const Search& q = searches[l - l0];
        if (q.runs == 0.0) continue;  // settled by the scan
        const std::size_t k = base + stride * static_cast<std::size_t>(l);
        if (q.found > 0.0)
          finals[nFinals++] = {q.found, q.runs, inelasticExact, k};
        else
          finals[nFinals++] = {q.hi, q.runs, inelasticJump, k};
      }
      finalRuns(er, lv, finals, nFinals, block, out);
      }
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
