// The exact kernels: the run constants of each (period, damping ratio) pair,
// the choice of instruction set level, the scalar path and the history of one
// oscillator.
#include "exact.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "exact_lanes.h"
#include "propagator.h"
#include "response.h"
#include "sweep.h"

namespace kavrimo::detail {
namespace {

struct ScalarOps {
  using V = double;
  using Mask = bool;
  static constexpr int kWidth = 1;
  static V load(const double* p) { return *p; }
  static void store(double* p, V x) { *p = x; }
  static V broadcast(const double* p) { return *p; }
  static V set1(double x) { return x; }
  static V add(V a, V b) { return a + b; }
  static V sub(V a, V b) { return a - b; }
  static V mul(V a, V b) { return a * b; }
  static V div(V a, V b) { return a / b; }
  static V sqrt(V a) { return std::sqrt(a); }
  static V abs(V a) { return std::fabs(a); }
  static V copySign(V a, V b) { return std::copysign(a, b); }
  static V maxFirst(V a, V b) { return a > b ? a : b; }
  static V minFirst(V a, V b) { return a < b ? a : b; }
  static Mask greater(V a, V b) { return a > b; }
  static Mask either(Mask a, Mask b) { return a || b; }
  static bool any(Mask m) { return m; }
  static V select(Mask m, V a) { return m ? a : 0.0; }
};

#include "exact_loop-inl.h"

void runScalarLane(const double record[], std::int32_t n, PeakSampling sampling, const ExactLaneConstants& lanes,
                   std::int32_t count, ExactLanePeaks& peaks) {
  exactBlock<ScalarOps, 1, 1>(record, n, sampling, lanes, count, peaks);
}

constexpr double kTwoPi = 6.283185307179586;

// Beyond this step H = omega h (a period below 6e-9 h), the step is the
// particular motion alone (see stepMapFor).
constexpr double kLargestPropagatedStep = 1073741824.0;  // 2^30

// The step map of a pair: the exact propagator, or, for H beyond
// kLargestPropagatedStep (an infinite H included), the particular motion
// under the linear load p(tau) with slope r = (p - pPrev) / H alone,
// y = (p - 2 zeta r, r), without the free motion, which has decayed to
// exp(-zeta H) of itself (0 in double for zeta above 1e-6) and, undamped,
// stays within 4 peak / H for every slope change. Doubling the propagator
// that often would multiply its rounding by H.
StepMap stepMapFor(double H, double zeta) {
  if (H <= kLargestPropagatedStep) return exactStepMap(H, zeta);
  const double invH = 1.0 / H;
  const double twoZetaOverH = (zeta * 2.0) * invH;
  StepMap s;
  s = {0.0, 0.0, 0.0, 0.0, twoZetaOverH, -invH, 1.0 - twoZetaOverH, invH};
  return s;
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

// The lanes of a level: one vector of kWidth lanes per group, up to
// blockLanes lanes per pass over the record.
struct ExactLevel {
  ExactLaneKernel kernel;
  std::int32_t width;
  std::int32_t blockLanes;
};

constexpr ExactLevel kScalarLevel{runScalarLane, 1, 1};
#if KAVRIMO_LANES
constexpr ExactLevel kSse2Level{exact_sse2::runLanes, exact_sse2::kWidth, exact_sse2::kBlockLanes};
constexpr ExactLevel kAvx2Level{exact_avx2::runLanes, exact_avx2::kWidth, exact_avx2::kBlockLanes};
static_assert(exact_sse2::kBlockLanes <= kMaxExactLanes && exact_avx2::kBlockLanes <= kMaxExactLanes);
#else
constexpr ExactLevel kSse2Level = kScalarLevel;
constexpr ExactLevel kAvx2Level = kScalarLevel;
#endif

// Every level from AVX2 up runs the AVX2 lanes.
const ExactLevel& exactLevelOf(SimdLevel level) {
  if (level == SimdLevel::scalar) return kScalarLevel;
  if (level == SimdLevel::sse2) return kSse2Level;
  return kAvx2Level;
}

// Asking the CPU for its level costs a few cpuid instructions (about 1 us
// each on a virtual machine): runs with fewer step-pairs than this stay scalar.
constexpr double kStepsWorthAsking = 4096.0;

}  // namespace

void exactSpectraAtLevel(SimdLevel level, const double record[], std::int32_t n, double h,
                         const double periods[], std::int32_t nT, const double zetas[], std::int32_t nZ,
                         PeakSampling sampling, double sd[], double sv[], double sa[]) {
  if (nT <= 0 || nZ <= 0) return;
  const ExactLevel& lv = exactLevelOf(level);
  const double rigidPeak = n >= 1 ? recordPeak(record, n) : 0.0;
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
      if (count == lv.blockLanes) runBlock();
    }
  }
  if (count > 0) runBlock();
}

}  // namespace kavrimo::detail

namespace kavrimo {

void exactSpectra(const double record[], std::int32_t n, double h, const double periods[], std::int32_t nT,
                  const double zetas[], std::int32_t nZ, PeakSampling sampling, double sd[], double sv[],
                  double sa[]) {
  // In double: the product of three counts can exceed any integer type.
  const double steps = static_cast<double>(n) * nT * nZ;
  const detail::SimdLevel level =
      steps >= detail::kStepsWorthAsking ? detail::bestLevel() : detail::SimdLevel::scalar;
  detail::exactSpectraAtLevel(level, record, n, h, periods, nT, zetas, nZ, sampling, sd, sv, sa);
}

namespace detail {
void historyConstants(double h, double period, double zeta, ExactLaneConstants& lanes) {
  const double H = (kTwoPi / period) * h;
  setLane(lanes, 0, stepMapFor(H, zeta), zeta * 2.0, H);
}
}  // namespace detail

void exactHistory(const double record[], std::int32_t n, double h, double period, double zeta,
                  double pseudoAcceleration[], double absAcceleration[]) {
  using Ops = detail::ScalarOps;
  if (period == 0.0) {
    for (std::int32_t i = 0; i < n; ++i) {
      pseudoAcceleration[i] = 0.0;
      absAcceleration[i] = record[i];
    }
    return;
  }
  detail::ExactLaneConstants lane;
  detail::historyConstants(h, period, zeta, lane);
  const detail::ExactVector<Ops> c(lane, 0);
  double y1 = 0.0, y2 = 0.0, pPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double p = -0.0 - record[i];
    detail::exactStep<Ops>(c, pPrev, p, y1, y2);
    pseudoAcceleration[i] = y1;
    absAcceleration[i] = -detail::negAbsAcceleration<Ops>(c, y1, y2);
    pPrev = p;
  }
}

void exactHistoryPair(const double recordA[], const double recordB[], std::int32_t n, double h,
                      double period, double zeta, double pseudoA[], double absA[], double pseudoB[],
                      double absB[]) {
  using Ops = detail::ScalarOps;
  if (period == 0.0) {
    exactHistory(recordA, n, h, period, zeta, pseudoA, absA);
    exactHistory(recordB, n, h, period, zeta, pseudoB, absB);
    return;
  }
  detail::ExactLaneConstants lane;
  detail::historyConstants(h, period, zeta, lane);
  const detail::ExactVector<Ops> c(lane, 0);
  // Two independent recurrences in one loop: each step waits on its own
  // previous one only, so the two overlap.
  double y1A = 0.0, y2A = 0.0, pPrevA = 0.0, y1B = 0.0, y2B = 0.0, pPrevB = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double pA = -0.0 - recordA[i], pB = -0.0 - recordB[i];
    detail::exactStep<Ops>(c, pPrevA, pA, y1A, y2A);
    detail::exactStep<Ops>(c, pPrevB, pB, y1B, y2B);
    pseudoA[i] = y1A;
    absA[i] = -detail::negAbsAcceleration<Ops>(c, y1A, y2A);
    pseudoB[i] = y1B;
    absB[i] = -detail::negAbsAcceleration<Ops>(c, y1B, y2B);
    pPrevA = pA;
    pPrevB = pB;
  }
}

}  // namespace kavrimo
