// The oscillator run and the sweep: bit-exact against an independent
// evaluation of the recurrence, closed-form physics, and the edge cases.
#include "newmark.h"
#include "record_peak.h"

#include "literal_recurrence.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using kavrimo::PeakResponse;
using kavrimo::testing::LiteralRecurrence;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

// Comparing bit patterns is stricter than == in two ways the tests need: 0.0 and -0.0 count as
// different, and a NaN equals itself if its payload is the same.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// n must not be negative, since it is cast to an unsigned size. The draws advance the caller's
// rng, so a call added or moved changes every later random value in that test.
std::vector<double> randomRecord(std::mt19937_64& rng, int n) {
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& s : x) s = g(rng);
  return x;
}

TEST(OscillatorPeakResponse, MatchesIndependentRecurrenceBitForBit) {
  std::mt19937_64 rng(20261222);
  // The ratio T / dt is drawn evenly in its logarithm from 1.9 to 500, so short periods are tried
  // as often as long ones. The lower end stays just above the stability limit of pi / sqrt(3),
  // about 1.814 steps per period.
  std::uniform_real_distribution<double> logRatio(std::log(1.9), std::log(500.0));
  std::uniform_real_distribution<double> dtDist(0.001, 0.05);
  std::uniform_real_distribution<double> zetaDist(0.0, 0.3);
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(rng() % 3000);
    const std::vector<double> x = randomRecord(rng, n);
    const double dt = dtDist(rng);
    const double T = dt * std::exp(logRatio(rng));
    // Every tenth trial is undamped, a case that the continuous draw would practically never give.
    const double zeta = (trial % 10 == 0) ? 0.0 : zetaDist(rng);
    // The reference and the tested run both get 1.0 / dt, rounded the same way; an inverse
    // computed differently could change the last bits. ref.peaks holds displacement, velocity and
    // absolute acceleration, in that order.
    LiteralRecurrence ref(1.0 / dt, T, zeta);
    for (double s : x) ref.step(s);
    const PeakResponse got = kavrimo::oscillatorPeakResponse(x.data(), n, 1.0 / dt, T, zeta);
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(bits(got.peakDisplacement), bits(ref.peaks[0]));
    EXPECT_EQ(bits(got.peakVelocity), bits(ref.peaks[1]));
    EXPECT_EQ(bits(got.peakAbsAcceleration), bits(ref.peaks[2]));
  }
}

TEST(ResponseSpectra, EveryPeriodIsAnIndependentRunFromRest) {
  std::mt19937_64 rng(7);
  const std::vector<double> x = randomRecord(rng, 1500);
  const double dt = 0.01;
  // The period 0.05 stands at both index 0 and index 4, with rigid and long periods between them,
  // so state carried over from one period to the next would show as a difference from the single
  // run.
  const std::vector<double> periods = {0.05, 0.0, 3.0, 0.1, 0.05, 1.0, -0.5, kInf};
  const auto nT = static_cast<std::int32_t>(periods.size());
  std::vector<double> sa(periods.size()), sv(periods.size()), sd(periods.size());
  std::vector<double> alone(periods.size());
  // The outputs are passed as displacement, velocity, acceleration, the reverse of the order in
  // which the vectors are declared. All three are double pointers, so the compiler would not
  // notice a swap.
  kavrimo::responseSpectra(x.data(), 1500, dt, periods.data(), nT, 0.05, sd.data(), sv.data(),
                           sa.data());
  kavrimo::responseSpectrum(x.data(), 1500, dt, periods.data(), nT, 0.05, alone.data());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    // The sweep takes dt but the single run takes its inverse, so equal bits also require the
    // sweep to give what 1.0 / dt gives.
    const PeakResponse one =
        kavrimo::oscillatorPeakResponse(x.data(), 1500, 1.0 / dt, periods[i], 0.05);
    SCOPED_TRACE("period " + std::to_string(periods[i]));
    EXPECT_EQ(bits(sa[i]), bits(one.peakAbsAcceleration));
    EXPECT_EQ(bits(sv[i]), bits(one.peakVelocity));
    EXPECT_EQ(bits(sd[i]), bits(one.peakDisplacement));
    EXPECT_EQ(bits(alone[i]), bits(one.peakAbsAcceleration));
  }
}

// With a count of 0 or -3 the period pointer is null, so reading a period would crash. The fill of
// -7 cannot be mistaken for a peak, which is a magnitude.
TEST(ResponseSpectrum, NoPeriodsLeavesTheStorageUntouched) {
  const double x[] = {1.0, 2.0};
  double spectrum[2] = {-7.0, -7.0};
  kavrimo::responseSpectrum(x, 2, 0.01, nullptr, 0, 0.05, spectrum);
  kavrimo::responseSpectrum(x, 2, 0.01, nullptr, -3, 0.05, spectrum);
  EXPECT_EQ(spectrum[0], -7.0);
  EXPECT_EQ(spectrum[1], -7.0);
}

TEST(OscillatorPeakResponse, NegativePeriodBehavesAsItsMagnitude) {
  std::mt19937_64 rng(11);
  const std::vector<double> x = randomRecord(rng, 800);
  for (double T : {0.04, 0.3, 2.0}) {
    const PeakResponse pos = kavrimo::oscillatorPeakResponse(x.data(), 800, 100.0, T, 0.02);
    const PeakResponse neg = kavrimo::oscillatorPeakResponse(x.data(), 800, 100.0, -T, 0.02);
    EXPECT_EQ(bits(pos.peakDisplacement), bits(neg.peakDisplacement));
    EXPECT_EQ(bits(pos.peakVelocity), bits(neg.peakVelocity));
    EXPECT_EQ(bits(pos.peakAbsAcceleration), bits(neg.peakAbsAcceleration));
  }
}

// Physics that no restatement of the recurrence can fake.

TEST(OscillatorPhysics, SuddenConstantLoadOvershootsToTwiceTheConstant) {
  // An undamped oscillator under a suddenly applied constant ground
  // acceleration swings between 0 and twice the static deflection, so its
  // absolute acceleration peaks at twice the constant.
  for (double stepsPerPeriod : {50.0, 80.0, 200.0}) {
    const double dt = 0.01;
    const double T = stepsPerPeriod * dt;
    // Six full periods let the undamped swing reach its maximum several times. At 50 steps per
    // period, a maximum falling midway between two samples is missed by only about 0.1 percent,
    // well inside the 0.5 percent tolerance.
    const int n = static_cast<int>(6 * stepsPerPeriod);
    const std::vector<double> x(static_cast<std::size_t>(n), 0.3);
    const PeakResponse r = kavrimo::oscillatorPeakResponse(x.data(), n, 1.0 / dt, T, 0.0);
    EXPECT_NEAR(r.peakAbsAcceleration, 0.6, 0.6 * 0.005) << stepsPerPeriod;
    // Displacement peaks at twice the static deflection x / omega^2.
    const double omega = 2 * kPi / T;
    EXPECT_NEAR(r.peakDisplacement, 0.6 / (omega * omega), 0.6 / (omega * omega) * 0.005);
  }
}

TEST(OscillatorPhysics, ResonantSineIsAmplifiedByOneOverTwiceTheDamping) {
  // Steady state at resonance: |abs. acceleration| = amplitude sqrt(1 + 4 zeta^2) / (2 zeta),
  // reached to within exp(-zeta omega t) after 25 cycles.
  const double zeta = 0.05;
  // For amplitude 2 and zeta 0.05 this is 2 * sqrt(1.01) / 0.1, about 20.1. After 25 cycles the
  // transient has decayed to exp(-7.85), about 0.0004, so the 2 percent tolerance is left almost
  // wholly to the time stepping.
  const double expected = 2.0 * std::sqrt(1 + 4 * zeta * zeta) / (2 * zeta);
  for (int stepsPerPeriod : {40, 100}) {
    const double dt = 0.005;
    const double T = stepsPerPeriod * dt;
    const int n = 25 * stepsPerPeriod;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = 2.0 * std::sin(2 * kPi * (i + 1) * dt / T);
    const PeakResponse r = kavrimo::oscillatorPeakResponse(x.data(), n, 1.0 / dt, T, zeta);
    EXPECT_NEAR(r.peakAbsAcceleration, expected, expected * 0.02) << stepsPerPeriod;
  }
}

TEST(OscillatorPhysics, PeriodOfNineteenTenthsOfTheStepStaysBounded) {
  // 1.9 dt is inside the method's stability limit (dt / T <= sqrt(3) / pi):
  // with damping, ten times the record must not give a peak that grows with
  // its length. (Undamped, white noise drives even the exact oscillator to
  // ever larger swings.)
  std::mt19937_64 rng(3);
  const std::vector<double> x = randomRecord(rng, 40000);
  const double dt = 0.01;
  for (double zeta : {0.02, 0.05}) {
    // Both runs start from rest on the same record, the short one reading just its first 4000
    // samples, so the comparison below isolates the effect of ten times the length.
    const PeakResponse shortRun = kavrimo::oscillatorPeakResponse(x.data(), 4000, 1 / dt, 1.9 * dt, zeta);
    const PeakResponse longRun = kavrimo::oscillatorPeakResponse(x.data(), 40000, 1 / dt, 1.9 * dt, zeta);
    const double peak = kavrimo::recordPeak(x.data(), 40000);
    EXPECT_TRUE(std::isfinite(longRun.peakAbsAcceleration));
    EXPECT_LT(longRun.peakAbsAcceleration, 20 * peak) << zeta;
    EXPECT_LT(longRun.peakAbsAcceleration, 3 * shortRun.peakAbsAcceleration) << zeta;
  }
  // The two periods bracket the limit: dt / T is about 0.526 for 1.9 dt and 0.556 for 1.8 dt, with
  // sqrt(3) / pi, about 0.551, between them.
  EXPECT_TRUE(kavrimo::recordStepIsStable(1 / dt, 1.9 * dt));
  EXPECT_FALSE(kavrimo::recordStepIsStable(1 / dt, 1.8 * dt));
}

// Edge cases of one run, as a table. An unset expectation is not checked;
// NaN expects a NaN.
struct EdgeCase {
  const char* name;
  std::vector<double> record;
  // Kept apart from record.size() so that a row can pass a negative count or fewer samples than
  // the record holds. A positive n must not exceed the record's size.
  std::int32_t n;
  double invDt;
  double period;
  double zeta;
  std::optional<double> displacement, velocity, absAcceleration;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class OscillatorEdge : public ::testing::TestWithParam<EdgeCase> {};

// A NaN is accepted whatever its payload, while other values must match bit for bit, so a peak of
// -0.0 fails where 0.0 is expected.
void expectValue(const char* what, std::optional<double> expected, double got) {
  if (!expected) return;
  if (std::isnan(*expected)) {
    EXPECT_TRUE(std::isnan(got)) << what;
  } else {
    EXPECT_EQ(bits(got), bits(*expected)) << what << ": got " << got << ", expected " << *expected;
  }
}

TEST_P(OscillatorEdge, GivesItsPeaks) {
  const EdgeCase& c = GetParam();
  // An empty record is passed as a null pointer: any read would crash.
  const double* data = c.record.empty() ? nullptr : c.record.data();
  const PeakResponse r = kavrimo::oscillatorPeakResponse(data, c.n, c.invDt, c.period, c.zeta);
  expectValue("peakDisplacement", c.displacement, r.peakDisplacement);
  expectValue("peakVelocity", c.velocity, r.peakVelocity);
  expectValue("peakAbsAcceleration", c.absAcceleration, r.peakAbsAcceleration);
}

// The largest magnitude belongs to a negative sample that is not the first, so 3.0 comes out only
// if signs are dropped and the samples after the first are read.
const std::vector<double> kSmall = {0.5, -3.0, 2.0, -0.25};

// The rows also settle which rule wins when two apply. A NaN period gives NaN even for an empty
// record, and a zero period gives the record's peak even when the time step is zero, which is
// passed as an infinite inverse. With n = 1 the rigid peak is 0.5, not 3.0, because the later
// samples are out of bounds for the run.
INSTANTIATE_TEST_SUITE_P(
    Table, OscillatorEdge,
    ::testing::Values(
        EdgeCase{"PositiveZeroPeriodIsRigid", kSmall, 4, 100.0, 0.0, 0.05, 0.0, 0.0, 3.0},
        EdgeCase{"NegativeZeroPeriodIsRigid", kSmall, 4, 100.0, -0.0, 0.05, 0.0, 0.0, 3.0},
        EdgeCase{"RigidReadsOnlyNSamples", kSmall, 1, 100.0, 0.0, 0.05, 0.0, 0.0, 0.5},
        EdgeCase{"NaNPeriodIsNaN", kSmall, 4, 100.0, kNaN, 0.05, kNaN, kNaN, kNaN},
        EdgeCase{"InfinitePeriodFollowsTheGround", kSmall, 4, 100.0, kInf, 0.05, {}, {}, 0.0},
        EdgeCase{"EmptyRecord", {}, 0, 100.0, 0.5, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"NegativeCountRecord", {}, -5, 100.0, 0.5, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"EmptyRecordRigid", {}, 0, 100.0, 0.0, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"NegativeCountRigid", {}, -1, 100.0, -0.0, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"EmptyRecordNaNPeriod", {}, 0, 100.0, kNaN, 0.05, kNaN, kNaN, kNaN},
        EdgeCase{"ZeroRecord", std::vector<double>(50, 0.0), 50, 100.0, 0.3, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"ZeroRecordUndamped", std::vector<double>(50, -0.0), 50, 100.0, 0.3, 0.0, 0.0, 0.0, 0.0},
        EdgeCase{"ZeroTimeStep", kSmall, 4, kInf, 0.3, 0.05, 0.0, 0.0, 0.0},
        EdgeCase{"ZeroTimeStepRigid", kSmall, 4, kInf, 0.0, 0.05, 0.0, 0.0, 3.0}),
    [](const ::testing::TestParamInfo<EdgeCase>& param) { return std::string(param.param.name); });

struct PeakCase {
  const char* name;
  std::vector<double> record;
  double expected;
};

void PrintTo(const PeakCase& c, std::ostream* os) { *os << c.name; }

class RecordPeakCase : public ::testing::TestWithParam<PeakCase> {};

TEST_P(RecordPeakCase, IsTheLargestMagnitude) {
  const PeakCase& c = GetParam();
  const double got = kavrimo::recordPeak(c.record.data(), static_cast<std::int32_t>(c.record.size()));
  EXPECT_EQ(bits(got), bits(c.expected));
}

// The sign bit and low payload bits are set so that a freshly made NaN, or this one passed through
// fabs, would have different bits.
const double kPayloadNaN = std::bit_cast<double>(std::uint64_t{0xFFF800000000BEEFull});

// The first sample is special: a NaN there is returned unchanged, while later ones are passed
// over. Likewise -0.0 followed by 0.0 keeps its sign, so applying fabs to the final result would
// break both rows.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordPeakCase,
    ::testing::Values(PeakCase{"Mixed", {0.5, -3.0, 2.0}, 3.0},
                      PeakCase{"NaNElsewhereIsPassedOver", {1.0, kNaN, -4.0, kNaN}, 4.0},
                      PeakCase{"NaNFirstStaysBitForBit", {kPayloadNaN, 5.0}, kPayloadNaN},
                      PeakCase{"NegativeZeroStays", {-0.0, 0.0}, -0.0},
                      PeakCase{"Infinity", {1.0, -kInf, 2.0}, kInf}),
    [](const ::testing::TestParamInfo<PeakCase>& param) { return std::string(param.param.name); });

}  // namespace
