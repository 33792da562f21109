// The exact kernels: the run constants of each (period, damping ratio) pair,
// the table of levels, the scalar path and the public entries.
#include "exact.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "common/history.h"
#include "common/peaks.h"
#include "common/propagator.h"
#include "exact/lanes.h"
#include "exact/levels.h"
#include "record_peak.h"

namespace kavrimo::detail {
namespace {

#include "simd/scalar_ops-inl.h"
#include "common/exact_step-inl.h"
#include "exact/exact_loop-inl.h"

void runScalarLane(const ExactSamples& samples, std::int32_t n, PeakSampling sampling,
                   const ExactLaneConstants& lanes, std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<ScalarOps, 1, 1>(samples, n, sampling, lanes, count, peaks);
}

// The largest magnitude of the record's samples, as recordPeak takes it.
double samplesPeak(const ExactSamples& samples, std::int32_t n) {
  if (samples.record != nullptr) return recordPeak(samples.record, n);
  double peak = magnitude(*sampleAt<true>(samples, 0));
  for (std::int32_t i = 0; i < n; ++i) {
    const double m = magnitude(*sampleAt<true>(samples, i));
    if (m > peak) peak = m;
  }
  return peak;
}

// Beyond this step H = omega h (a period below 4 h) the cubic through a
// step's ends cannot follow the motion within it, and betweenSamples keeps
// the peaks at samples: the lane's cubic counts for nothing (cubicShare 0).
constexpr double kLongestInterpolatedStep = 1.5707963267948966;  // pi / 2

void setLane(ExactLaneConstants& lanes, std::int32_t j, const StepMap& s, double twoZeta, double H) {
  lanes.p11[j] = s.p11;
  lanes.p12[j] = s.p12;
  lanes.p21[j] = s.p21;
  lanes.p22[j] = s.p22;
  lanes.qa1[j] = s.qa1;
  lanes.qa2[j] = s.qa2;
  lanes.qb1[j] = s.qb1;
  lanes.qb2[j] = s.qb2;
  lanes.twoZeta[j] = twoZeta;
  const bool interpolated = H <= kLongestInterpolatedStep;
  lanes.cubicStep[j] = interpolated ? H : 0.0;
  lanes.cubicShare[j] = interpolated ? 1.0 : 0.0;
  lanes.slopeBound[j] = interpolated ? H / 3.0 : 0.0;
}

void copyLane(ExactLaneConstants& lanes, std::int32_t to, std::int32_t from) {
  for (double* field : {lanes.p11, lanes.p12, lanes.p21, lanes.p22, lanes.qa1, lanes.qa2, lanes.qb1,
                        lanes.qb2, lanes.twoZeta, lanes.cubicStep, lanes.cubicShare, lanes.slopeBound}) {
    field[to] = field[from];
  }
}

// What the exact kernels run at one level: one vector of kWidth lanes per
// group, up to blockLanes lanes per pass over the record.
struct ExactLevel {
  ExactLaneKernel kernel;
  std::int32_t width;
  std::int32_t blockLanes;
};

constexpr ExactLevel kScalar{runScalarLane, 1, 1};
#if KAVRIMO_LANES
constexpr ExactLevel kSse2{exact_sse2::runLanes, exact_sse2::kWidth, exact_sse2::kBlockLanes};
constexpr ExactLevel kAvx2{exact_avx2::runLanes, exact_avx2::kWidth, exact_avx2::kBlockLanes};
constexpr ExactLevel kAvx512{exact_avx512::runLanes, exact_avx512::kWidth, exact_avx512::kBlockLanes};
static_assert(exact_sse2::kBlockLanes <= kMaxExactLanes && exact_avx2::kBlockLanes <= kMaxExactLanes &&
              exact_avx512::kBlockLanes <= kMaxExactLanes);
#else
constexpr ExactLevel kSse2 = kScalar;
constexpr ExactLevel kAvx2 = kScalar;
constexpr ExactLevel kAvx512 = kScalar;
#endif

// AVX2+FMA runs the AVX2 lanes: the loop has no division to gain from FMA.
constexpr ExactLevel kLevels[kSimdLevelCount] = {kScalar, kSse2, kAvx2, kAvx2, kAvx512};

}  // namespace

namespace {

void spectraAtLevel(SimdLevel level, const ExactSamples& record, std::int32_t n, double h,
                    const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                    PeakSampling sampling, double sd[], double sv[], double sa[]) {
  if (nT <= 0 || nZ <= 0) return;
  const ExactLevel& lv = kLevels[static_cast<std::int32_t>(level)];
  // The record's largest magnitude, for the zero periods only (a pass over
  // the record that most calls, with no zero period, need not make).
  bool anyRigid = false;
  for (std::int32_t t = 0; t < nT; ++t) anyRigid = anyRigid || periods[t] == 0.0;
  const double rigidPeak = anyRigid && n >= 1 ? samplesPeak(record, n) : 0.0;
  ExactLaneConstants lanes;
  ExactLanePeaks peaks;
  std::size_t pair[kMaxExactLanes];  // output index of each lane in use
  double omega[kMaxExactLanes];
  std::int32_t count = 0;
  // Pads the block to whole vectors with copies of its last lane, runs it and
  // scales each lane's peaks to its pair's.
  const auto runBlock = [&]() {
    for (std::int32_t j = count; j % lv.width != 0; ++j) copyLane(lanes, j, count - 1);
    lv.kernel(record, n, sampling, lanes, count, peaks);
    for (std::int32_t j = 0; j < count; ++j) {
      sd[pair[j]] = (peaks.y1[j] / omega[j]) / omega[j];
      sv[pair[j]] = peaks.y2[j] / omega[j];
      sa[pair[j]] = peaks.absAcc[j];
    }
    count = 0;
  };
  // A pass over the record with one vector of lanes costs about as much as
  // one with two (the recurrence's latency, not the arithmetic, bounds it):
  // where the pairs left would end in such a pass (one vector more than a
  // block holds), the last two blocks share them, two or more vectors each.
  std::int32_t rigidCount = 0;
  for (std::int32_t t = 0; t < nT; ++t) rigidCount += periods[t] == 0.0 ? 1 : 0;
  std::int64_t left = static_cast<std::int64_t>(nT - rigidCount) * nZ;  // pairs not yet in a block
  const std::int32_t blockVectors = lv.blockLanes / lv.width;
  const auto blockLimit = [&]() {
    const std::int64_t vectors = (left + lv.width - 1) / lv.width;
    return blockVectors >= 3 && vectors == blockVectors + 1
               ? static_cast<std::int32_t>(vectors / 2) * lv.width
               : lv.blockLanes;
  };
  std::int32_t limit = blockLimit();
  for (std::int32_t z = 0; z < nZ; ++z) {
    for (std::int32_t t = 0; t < nT; ++t) {
      const auto k = static_cast<std::size_t>(t) + static_cast<std::size_t>(nT) * static_cast<std::size_t>(z);
      if (periods[t] == 0.0) {
        sd[k] = 0.0;
        sv[k] = 0.0;
        sa[k] = rigidPeak;
        continue;
      }
      const double w = kTwoPi / periods[t];
      const double H = w * h;
      setLane(lanes, count, stepMapFor(H, zetas[z]), zetas[z] * 2.0, H);
      omega[count] = w;
      pair[count++] = k;
      --left;
      if (count == limit) {
        runBlock();
        limit = blockLimit();
      }
    }
  }
  if (count > 0) runBlock();
}

}  // namespace

void exactSpectraAtLevel(SimdLevel level, const double record[], std::int32_t n, double h,
                         const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                         PeakSampling sampling, double sd[], double sv[], double sa[]) {
  spectraAtLevel(level, ExactSamples{record, nullptr, nullptr}, n, h, periods, nT, zetas, nZ, sampling, sd,
                 sv, sa);
}

void exactPairsAtLevel(SimdLevel level, const double even[], const double odd[], std::int32_t n, double h,
                       const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                       PeakSampling sampling, double sd[], double sv[], double sa[]) {
  spectraAtLevel(level, ExactSamples{nullptr, even, odd}, n, h, periods, nT, zetas, nZ, sampling, sd, sv,
                 sa);
}

}  // namespace kavrimo::detail

namespace kavrimo {

void exactSpectra(const double record[], std::int32_t n, double h, const double periods[], std::int32_t nT,
                  const double zetas[], std::int32_t nZ, PeakSampling sampling, double sd[], double sv[],
                  double sa[]) {
  // In double: the product of three counts can exceed any integer type.
  const double steps = static_cast<double>(n) * nT * nZ;
  const detail::SimdLevel level = detail::callLevel(steps, detail::kExactTopLevel);
  detail::exactSpectraAtLevel(level, record, n, h, periods, nT, zetas, nZ, sampling, sd, sv, sa);
}

void exactSpectraOfPairs(const double even[], const double odd[], std::int32_t n, double h,
                         const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                         PeakSampling sampling, double sd[], double sv[], double sa[]) {
  const double steps = static_cast<double>(n) * nT * nZ;
  const detail::SimdLevel level = detail::callLevel(steps, detail::kExactTopLevel);
  detail::exactPairsAtLevel(level, even, odd, n, h, periods, nT, zetas, nZ, sampling, sd, sv, sa);
}

void exactHistory(const double record[], std::int32_t n, double h, double period, double zeta,
                  double pseudoAcceleration[], double absAcceleration[]) {
  detail::history(record, n, h, period, zeta, pseudoAcceleration, absAcceleration);
}

void exactHistoryPair(const double recordA[], const double recordB[], std::int32_t n, double h,
                      double period, double zeta, double pseudoA[], double absA[], double pseudoB[],
                      double absB[]) {
  detail::historyPair(recordA, recordB, n, h, period, zeta, pseudoA, absA, pseudoB, absB);
}

}  // namespace kavrimo
