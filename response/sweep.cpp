// The sweep over the period list: the choice of instruction set level, and the
// routing of each period to the lanes or to its own scalar run.
#include "sweep.h"

#include <cmath>

#include "newmark.h"
#include "response.h"

#if KAVRIMO_LANES
#include <cpuid.h>
#endif

namespace kavrimo::detail {
namespace {

struct Level {
  LaneKernel kernel;  // null: every period runs on its own
  std::int32_t width;
  std::int32_t blockLanes;
  bool dispatched;  // false: run only when asked for by level (tests, benchmarks)
};

// AVX2+FMA runs when asked for by level but is not dispatched: measured on an
// AMD EPYC (Zen 3), whose divider is fast, it is slower than AVX2 at the
// benchmark's large sizes (README, Speed).
constexpr Level kLevels[kSimdLevelCount] = {
    {nullptr, 1, 1, true},
#if KAVRIMO_LANES
    {sse2::runLanes, sse2::kWidth, sse2::kBlockLanes, true},
    {avx2::runLanes, avx2::kWidth, avx2::kBlockLanes, true},
    {avx2fma::runLanes, avx2fma::kWidth, avx2fma::kBlockLanes, false},
#else
    {nullptr, 1, 1, true},
    {nullptr, 1, 1, true},
    {nullptr, 1, 1, false},
#endif
};

static_assert(sse2::kBlockLanes <= kMaxBlockLanes && avx2::kBlockLanes <= kMaxBlockLanes &&
              avx2fma::kBlockLanes <= kMaxBlockLanes);

const Level& levelOf(SimdLevel level) { return kLevels[static_cast<std::int32_t>(level)]; }

// Zero and NaN periods have runs of their own, and so has a period whose step
// is not stable over one sample; every other period is the plain recurrence.
bool runsInLanes(double invDt, double period) {
  return period != 0.0 && !std::isnan(period) && recordStepIsStable(invDt, period);
}

void storePeaks(std::int32_t i, const PeakResponse& peaks, double sa[], double sv[], double sd[]) {
  sa[i] = peaks.peakAbsAcceleration;
  if (sv != nullptr) sv[i] = peaks.peakVelocity;
  if (sd != nullptr) sd[i] = peaks.peakDisplacement;
}

void setLane(LaneConstants& lanes, std::int32_t j, const NewmarkConstants& nc) {
  lanes.k[j] = nc.k;
  lanes.c[j] = nc.c;
  lanes.kHat[j] = nc.kHat;
  lanes.A[j] = nc.A;
  lanes.B[j] = nc.B;
  lanes.a3[j] = nc.a3;
  lanes.a2[j] = nc.a2;
}

#if KAVRIMO_LANES
// The AVX registers' state must be enabled by the operating system as well.
bool osSavesAvxState() {
  std::uint32_t lo = 0, hi = 0;
  __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0u));
  return (lo & 0x6u) == 0x6u;  // XMM and YMM state
}
#endif

}  // namespace

bool levelIsCompiled(SimdLevel level) {
  return level == SimdLevel::scalar || levelOf(level).kernel != nullptr;
}

bool levelIsDispatched(SimdLevel level) { return levelOf(level).dispatched; }

bool cpuRunsLevel(SimdLevel level) {
  if (level == SimdLevel::scalar) return true;
#if KAVRIMO_LANES
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  const auto maxLeaf = static_cast<unsigned>(__get_cpuid_max(0u, nullptr));
  if (maxLeaf < 1) return false;
  __cpuid(1, eax, ebx, ecx, edx);
  if (level == SimdLevel::sse2) return (edx & bit_SSE2) != 0;
  if (maxLeaf < 7 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0 || !osSavesAvxState()) return false;
  if (level == SimdLevel::avx2fma && (ecx & bit_FMA) == 0) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
#else
  return false;
#endif
}

SimdLevel bestLevel() {
  for (std::int32_t l = kSimdLevelCount - 1; l > 0; --l) {
    const auto level = static_cast<SimdLevel>(l);
    if (levelIsDispatched(level) && levelIsCompiled(level) && cpuRunsLevel(level)) return level;
  }
  return SimdLevel::scalar;
}

std::int32_t laneWidth(SimdLevel level) { return levelOf(level).width; }
std::int32_t blockLanes(SimdLevel level) { return levelOf(level).blockLanes; }

void sweepScalar(const double record[], std::int32_t n, double dt, const double periods[], std::int32_t nT,
                 double zeta, double sa[], double sv[], double sd[]) {
  const double invDt = 1.0 / dt;
  for (std::int32_t i = 0; i < nT; ++i) {
    storePeaks(i, oscillatorPeakResponse(record, n, invDt, periods[i], zeta), sa, sv, sd);
  }
}

void sweepAtLevel(SimdLevel level, const double record[], std::int32_t n, double dt,
                  const double periods[], std::int32_t nT, double zeta, double sa[], double sv[],
                  double sd[]) {
  const Level& lv = levelOf(level);
  if (lv.kernel == nullptr) {
    sweepScalar(record, n, dt, periods, nT, zeta, sa, sv, sd);
    return;
  }
  const double invDt = 1.0 / dt;
  LaneConstants lanes;
  LanePeaks peaks;
  std::int32_t index[kMaxBlockLanes];  // period of each lane in use
  std::int32_t count = 0;
  NewmarkConstants last{};
  // Pads the block to whole vectors with copies of its last lane, runs it and
  // hands each lane's peaks to its period.
  const auto runBlock = [&]() {
    for (std::int32_t j = count; j % lv.width != 0; ++j) setLane(lanes, j, last);
    lv.kernel(record, n, lanes, count, peaks);
    for (std::int32_t j = 0; j < count; ++j) {
      storePeaks(index[j], PeakResponse{peaks.displacement[j], peaks.velocity[j], peaks.absAcceleration[j]},
                 sa, sv, sd);
    }
    count = 0;
  };
  for (std::int32_t i = 0; i < nT; ++i) {
    if (!runsInLanes(invDt, periods[i])) {
      storePeaks(i, oscillatorPeakResponse(record, n, invDt, periods[i], zeta), sa, sv, sd);
      continue;
    }
    last = newmarkConstants(invDt, periods[i], zeta);
    setLane(lanes, count, last);
    index[count++] = i;
    if (count == lv.blockLanes) runBlock();
  }
  if (count > 0) runBlock();
}

}  // namespace kavrimo::detail
