// The sweep over the period list: its table of levels, the routing of each
// period to the lanes or to its own scalar run, and the public entries.
#include "sweep/levels.h"

#include <cmath>

#include "newmark.h"
#include "sweep/constants.h"

namespace kavrimo::detail {
namespace {

// What the sweep runs at one level.
struct SweepLevel {
  LaneKernel kernel;  // null: every period runs on its own
  std::int32_t width;
  std::int32_t blockLanes;
};

constexpr SweepLevel kScalar{nullptr, 1, 1};
constexpr SweepLevel kLevels[kSimdLevelCount] = {
    kScalar,
#if KAVRIMO_LANES
    {sweep_sse2::runLanes, sweep_sse2::kWidth, sweep_sse2::kBlockLanes},
    {sweep_avx2::runLanes, sweep_avx2::kWidth, sweep_avx2::kBlockLanes},
    {sweep_avx2fma::runLanes, sweep_avx2fma::kWidth, sweep_avx2fma::kBlockLanes},
    {sweep_avx512::runLanes, sweep_avx512::kWidth, sweep_avx512::kBlockLanes},
#else
    kScalar,
    kScalar,
    kScalar,
    kScalar,
#endif
};

static_assert(sweep_sse2::kBlockLanes <= kMaxBlockLanes && sweep_avx2::kBlockLanes <= kMaxBlockLanes &&
              sweep_avx2fma::kBlockLanes <= kMaxBlockLanes && sweep_avx512::kBlockLanes <= kMaxBlockLanes);

const SweepLevel& levelOf(SimdLevel level) { return kLevels[static_cast<std::int32_t>(level)]; }

// Zero and NaN periods have runs of their own, and so has a period whose step
// is not stable over one sample; every other period is the plain recurrence.
bool runsInLanes(double invDt, double period) {
  return period != 0.0 && !std::isnan(period) && recordStepIsStable(invDt, period);
}

void storePeaks(std::int32_t i, const PeakResponse& peaks, double sd[], double sv[], double sa[]) {
  if (sd != nullptr) sd[i] = peaks.peakDisplacement;
  if (sv != nullptr) sv[i] = peaks.peakVelocity;
  sa[i] = peaks.peakAbsAcceleration;
}

}  // namespace

SimdLevel sweepCallLevel(double steps) {
  const SimdLevel level = callLevel(steps, kSweepTopLevel);
  return level == SimdLevel::avx2fma ? SimdLevel::avx2 : level;
}

std::int32_t laneWidth(SimdLevel level) { return levelOf(level).width; }
std::int32_t blockLanes(SimdLevel level) { return levelOf(level).blockLanes; }

void sweepScalar(const double record[], std::int32_t n, double dt, const double periods[], std::int32_t nT,
                 double zeta, double sd[], double sv[], double sa[]) {
  const double invDt = 1.0 / dt;
  for (std::int32_t i = 0; i < nT; ++i) {
    storePeaks(i, oscillatorPeakResponse(record, n, invDt, periods[i], zeta), sd, sv, sa);
  }
}

void sweepAtLevel(SimdLevel level, const double record[], std::int32_t n, double dt,
                  const double periods[], std::int32_t nT, double zeta, double sd[], double sv[],
                  double sa[]) {
  const SweepLevel& lv = levelOf(level);
  if (lv.kernel == nullptr) {
    sweepScalar(record, n, dt, periods, nT, zeta, sd, sv, sa);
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
                 sd, sv, sa);
    }
    count = 0;
  };
  for (std::int32_t i = 0; i < nT; ++i) {
    if (!runsInLanes(invDt, periods[i])) {
      storePeaks(i, oscillatorPeakResponse(record, n, invDt, periods[i], zeta), sd, sv, sa);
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

namespace kavrimo {

void responseSpectra(const double record[], std::int32_t n, double dt, const double periods[],
                     std::int32_t nT, double zeta, double sd[], double sv[], double sa[]) {
  const double steps = static_cast<double>(n) * nT;
  detail::sweepAtLevel(detail::sweepCallLevel(steps), record, n, dt, periods, nT, zeta, sd, sv, sa);
}

void responseSpectrum(const double record[], std::int32_t n, double dt, const double periods[],
                      std::int32_t nT, double zeta, double spectrum[]) {
  responseSpectra(record, n, dt, periods, nT, zeta, nullptr, nullptr, spectrum);
}

}  // namespace kavrimo
