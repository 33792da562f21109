// Inelastic spectra: the elastic run of each oscillator, then per target the
// scan of strengths down from f0 and the bisection of its first bracket, or
// the one run of a given strength; and the response history of one.
#include "inelastic.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "inelastic/bilinear.h"

namespace kavrimo {
namespace {

using detail::BilinearOscillator;
using detail::BilinearState;
using detail::RunRecorder;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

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
};

// The peak |d| of the oscillator of strength fy, run from the last sample
// at which the elastic run stays below fy, stopping once it exceeds stopPeak.
double trialPeak(const ElasticRun& er, double fy, double stopPeak) {
  if (er.n <= 0 || !(fy < er.f0)) return er.f0;
  std::int32_t lo = 0, hi = er.n - 1;  // the first sample whose running peak reaches fy
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (er.runningPeak[mid] >= fy)
      hi = mid;
    else
      lo = mid + 1;
  }
  BilinearState s = detail::restState(fy);
  double peak = 0.0;
  if (lo > 0) {
    s.w = er.w[lo - 1];
    s.y2 = er.y2[lo - 1];
    peak = er.runningPeak[lo - 1];
  }
  bool stopped = false;
  return detail::runBilinear(*er.osc, er.record, er.n, fy, lo, s, peak, stopPeak, nullptr, &stopped);
}

// The final run of strength fy from rest with its energies, into element k.
void finalRun(const ElasticRun& er, double fy, double iterations, double flag, std::size_t k, std::size_t block,
              const InelasticSpectraOut& out) {
  const double omega2 = er.osc->omega * er.osc->omega;
  double energy[kEnergyCount] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double peak = 0.0;
  if (er.n > 0 && er.f0 > 0.0) {
    RunRecorder rec;
    rec.energies = true;
    rec.energy = energy;
    bool stopped = false;
    peak = detail::runBilinear(*er.osc, er.record, er.n, fy, 0, detail::restState(fy), 0.0, kInfinity, &rec,
                               &stopped);
  }
  out.cy[k] = fy;
  out.dy[k] = fy / omega2;
  out.um[k] = peak / omega2;
  out.r[k] = er.f0 > 0.0 ? er.f0 / fy : 1.0;
  out.mu[k] = er.f0 > 0.0 ? peak / fy : 1.0;
  out.iterations[k] = iterations;
  out.flag[k] = flag;
  for (int e = 0; e < kEnergyCount; ++e) out.energy[k + block * static_cast<std::size_t>(e)] = energy[e];
}

}  // namespace

std::int64_t inelasticSpectraScratch(std::int32_t n) { return 3 * static_cast<std::int64_t>(n > 0 ? n : 0); }

double elasticPeakForce(const double record[], std::int32_t n, double h, double period, double zeta) {
  BilinearOscillator osc;
  detail::makeBilinearOscillator(period, zeta, 0.0, h, osc);
  bool stopped = false;
  if (n <= 0) return 0.0;
  return detail::runBilinear(osc, record, n, kInfinity, 0, detail::restState(kInfinity), 0.0, kInfinity, nullptr,
                             &stopped);
}

void inelasticSpectra(const double record[], std::int32_t n, double h, const double periods[], std::int32_t nT,
                      const double zetas[], std::int32_t nZ, double alpha, InelasticTarget target,
                      const double values[], std::int32_t nV, double tolerance, double scratch[],
                      const InelasticSpectraOut& out) {
  if (nT <= 0 || nZ <= 0 || nV <= 0) return;
  const std::size_t block = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ) * static_cast<std::size_t>(nV);
  const std::size_t nn = static_cast<std::size_t>(n > 0 ? n : 0);
  double muMax = 1.0;
  for (std::int32_t l = 0; l < nV; ++l)
    if (values[l] > muMax) muMax = values[l];
  double scanFy[kMaxScan], scanMu[kMaxScan];
  for (std::int32_t j = 0; j < nZ; ++j) {
    for (std::int32_t i = 0; i < nT; ++i) {
      BilinearOscillator osc;
      detail::makeBilinearOscillator(periods[i], zetas[j], alpha, h, osc);
      ElasticRun er{&osc, record, n, scratch, scratch + nn, scratch + 2 * nn, 0.0};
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
      if (!(er.f0 > 0.0)) {
        for (std::int32_t l = 0; l < nV; ++l) {
          const std::size_t k = base + stride * static_cast<std::size_t>(l);
          const double fy = target == InelasticTarget::strength ? values[l] : 0.0;
          finalRun(er, fy, 1.0, 0.0, k, block, out);
        }
        continue;
      }
      if (target != InelasticTarget::ductility) {
        for (std::int32_t l = 0; l < nV; ++l) {
          const double fy = target == InelasticTarget::strength ? values[l] : er.f0 / values[l];
          finalRun(er, fy, 2.0, 0.0, base + stride * static_cast<std::size_t>(l), block, out);
        }
        continue;
      }
      // One scan for every target: down from f0 by kScanRatio until mu
      // reaches the largest target or the strength falls below the floor.
      const double floorFy = er.f0 / (kScanFloor * muMax);
      int nScan = 1;
      scanFy[0] = er.f0;
      scanMu[0] = 1.0;
      while (nScan < kMaxScan && scanMu[nScan - 1] < muMax && scanFy[nScan - 1] >= floorFy) {
        const double fy = scanFy[nScan - 1] * kScanRatio;
        scanFy[nScan] = fy;
        scanMu[nScan] = trialPeak(er, fy, muMax * fy) / fy;
        ++nScan;
      }
      for (std::int32_t l = 0; l < nV; ++l) {
        const double goal = values[l];
        const std::size_t k = base + stride * static_cast<std::size_t>(l);
        const double band = tolerance * goal;
        int first = 0;  // the first scan strength whose mu reaches the target's band
        while (first < nScan && scanMu[first] < goal - band) ++first;
        if (first == 0 || first == nScan) {
          // mu = 1 at f0 is within the band, or no strength tried reaches it.
          const int at = first == 0 ? 0 : nScan - 1;
          finalRun(er, scanFy[at], 1.0 + at, first == 0 ? inelasticExact : inelasticNotReached, k, block, out);
          continue;
        }
        if (scanMu[first] <= goal + band) {
          finalRun(er, scanFy[first], 1.0 + first, inelasticExact, k, block, out);
          continue;
        }
        // Bisection of (lo, hi): mu(lo) above the band, mu(hi) below it.
        double lo = scanFy[first], hi = scanFy[first - 1];
        double runs = 1.0 + first;
        double found = -1.0;
        for (;;) {
          const double mid = lo + (hi - lo) * 0.5;
          if (!(mid > lo && mid < hi)) break;
          runs += 1.0;
          const double mu = trialPeak(er, mid, (goal + band) * mid) / mid;
          if (mu > goal + band) {
            lo = mid;
          } else if (mu < goal - band) {
            hi = mid;
          } else {
            found = mid;
            break;
          }
        }
        if (found > 0.0)
          finalRun(er, found, runs, inelasticExact, k, block, out);
        else
          finalRun(er, hi, runs, inelasticJump, k, block, out);
      }
    }
  }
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
