// The inelastic engine against references written here: closed forms of the
// elastoplastic oscillator, a separately written fine-step integrator with
// its convergence, the energy balance at every sample, the elastic limit
// against the exact kernels, Chopra's El Centro figures, a record whose
// ductility is not monotonic in strength, and the independence from
// sub-dividing the record's samples.
#include "exact.h"
#include "inelastic.h"
#include "inelastic/bilinear.h"
#include "inelastic/levels.h"

#include "simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Chopra's El Centro record (Dynamics of Structures, Appendix 6) as the
// tests' data ship it: a header row, then time (s) and acceleration (g); the
// first row, t = 0, is the rest point before sample 1 and is dropped.
std::vector<double> elCentro() {
  std::ifstream in(std::string(KAVRIMO_TEST_RECORDS) + "/elcentro/elcentro_chopra.csv");
  std::string line;
  std::getline(in, line);
  std::vector<double> x;
  double t, a;
  char comma;
  bool first = true;
  while (in >> t >> comma >> a) {
    if (first) {
      EXPECT_EQ(t, 0.0);
      EXPECT_EQ(a, 0.0);
      first = false;
      continue;
    }
    x.push_back(a);
  }
  return x;
}
constexpr double kElCentroDt = 0.02;

struct History {
  std::vector<double> u, v, acc, fs, energy, eventTimes, eventKinds;
  std::int64_t events = 0;
};

History history(const std::vector<double>& x, double h, double T, double zeta, double alpha, double fy) {
  const auto n = static_cast<std::int32_t>(x.size());
  History r;
  r.u.resize(x.size());
  r.v.resize(x.size());
  r.acc.resize(x.size());
  r.fs.resize(x.size());
  r.energy.resize(x.size() * kavrimo::kEnergyCount);
  r.eventTimes.resize(100000);
  r.eventKinds.resize(100000);
  r.events = kavrimo::inelasticHistory(x.data(), n, h, T, zeta, alpha, fy, r.u.data(), r.v.data(), r.acc.data(),
                                       r.fs.data(), r.energy.data(), r.eventTimes.data(), r.eventKinds.data(), 100000);
  return r;
}

struct Spectra {
  std::vector<double> cy, dy, um, r, mu, iterations, flag, energy;
};

Spectra spectra(const std::vector<double>& x, double h, const std::vector<double>& periods, double zeta,
                double alpha, kavrimo::InelasticTarget target, const std::vector<double>& values,
                double tolerance = 1e-4) {
  const std::size_t b = periods.size() * values.size();
  Spectra s{std::vector<double>(b), std::vector<double>(b), std::vector<double>(b), std::vector<double>(b),
            std::vector<double>(b), std::vector<double>(b), std::vector<double>(b),
            std::vector<double>(b * kavrimo::kEnergyCount)};
  std::vector<double> scratch(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(static_cast<std::int32_t>(x.size()))));
  const kavrimo::InelasticSpectraOut out{s.cy.data(), s.dy.data(), s.um.data(), s.r.data(), s.mu.data(),
                                         s.iterations.data(), s.flag.data(), s.energy.data()};
  kavrimo::inelasticSpectra(x.data(), static_cast<std::int32_t>(x.size()), h, periods.data(),
                            static_cast<std::int32_t>(periods.size()), &zeta, 1, alpha, target, values.data(),
                            static_cast<std::int32_t>(values.size()), tolerance, scratch.data(), out);
  return s;
}

double relative(double got, double want) { return std::abs(got - want) / std::abs(want); }

// An undamped elastoplastic oscillator under a force p0 > fy that ramps up
// over the first step h and then stays: elastic until u reaches uy, then a
// free mass under p0 - fy, u = u1 + v1 s + (p0 - fy) s^2 / 2, never unloading.
TEST(InelasticClosedForm, ConstantForceAboveTheStrength) {
  const double T = 1.0, h = 0.01, p0 = 1.0, fy = 0.6;
  const double w = 2.0 * kPi / T, k = w * w;
  const std::vector<double> x(300, -p0);  // p = -x = p0 from sample 1 on
  const History r = history(x, h, T, 0.0, 0.0, fy);
  // Elastic phase: the ramp's response, then the constant force's.
  const auto elastic = [&](long double t, long double& u, long double& v) {
    const long double W = w, H = h, P = p0;
    if (t <= H) {
      u = P / (k * H) * (t - std::sin(W * t) / W);
      v = P / (k * H) * (1 - std::cos(W * t));
    } else {
      u = P / k * (1 - (std::sin(W * t) - std::sin(W * (t - H))) / (W * H));
      v = -P / k * (std::cos(W * t) - std::cos(W * (t - H))) / H;
    }
  };
  long double lo = h, hi = T / 2, u, v;  // the yield time: u = fy / k, u rising
  for (int i = 0; i < 200; ++i) {
    const long double mid = (lo + hi) / 2;
    elastic(mid, u, v);
    (u * k < fy ? lo : hi) = mid;
  }
  const long double t1 = lo;
  long double u1, v1;
  elastic(t1, u1, v1);
  ASSERT_GE(r.events, 1);
  EXPECT_EQ(r.eventKinds[0], kavrimo::eventYieldUp);
  EXPECT_LT(relative(r.eventTimes[0], static_cast<double>(t1)), 1e-12);
  EXPECT_EQ(r.events, 1);  // it never unloads
  double worst = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const long double t = static_cast<long double>(i + 1) * h;
    long double want, vw;
    if (t < t1) {
      elastic(t, want, vw);
    } else {
      const long double s = t - t1;
      want = u1 + v1 * s + (p0 - fy) * s * s / 2;
      vw = v1 + (p0 - fy) * s;
      EXPECT_DOUBLE_EQ(r.fs[i], fy);
    }
    worst = std::max(worst, relative(r.u[i], static_cast<double>(want)));
    worst = std::max(worst, relative(r.v[i], static_cast<double>(vw)));
  }
  EXPECT_LT(worst, 1e-11);
}

// A half-sine pulse yields the oscillator; once the pulse is over and the
// oscillator has unloaded, the motion is free vibration about the plastic
// offset, so every later sample and the peak between samples follow from
// the state at one sample.
TEST(InelasticClosedForm, FreeVibrationAfterAHalfSinePulse) {
  struct Case {
    double zeta;
  };
  for (const Case c : {Case{0.0}, Case{0.05}}) {
    const double T = 2.0, h = 0.005, td = 0.4;
    const double w = 2.0 * kPi / T;
    std::vector<double> x(1200, 0.0);
    const int pulse = static_cast<int>(td / h);  // samples 1 ... pulse carry the pulse
    for (int i = 0; i < pulse; ++i) x[static_cast<std::size_t>(i)] = -std::sin(kPi * (i + 1) * h / td);
    const double f0 = kavrimo::elasticPeakForce(x.data(), static_cast<std::int32_t>(x.size()), h, T, c.zeta);
    const double fy = f0 / 2.0;
    const History r = history(x, h, T, c.zeta, 0.0, fy);
    // It yields once and unloads once, after the pulse.
    ASSERT_EQ(r.events, 2);
    EXPECT_EQ(r.eventKinds[0], kavrimo::eventYieldUp);
    EXPECT_EQ(r.eventKinds[1], kavrimo::eventUnload);
    const double unload = r.eventTimes[1];
    ASSERT_GT(unload, td);
    const auto e = static_cast<std::size_t>(unload / h);  // the first sample after the unloading
    ASSERT_GT(e + 1, static_cast<std::size_t>(pulse));
    const double k = w * w;
    const long double offset = r.u[e] - r.fs[e] / k;
    const long double a0 = r.u[e] - offset, b0 = r.v[e];
    const long double wd = w * std::sqrt(1.0L - c.zeta * c.zeta);
    long double peakFree = 0;
    double worst = 0.0;
    for (std::size_t i = e + 1; i < x.size(); ++i) {
      const long double s = static_cast<long double>(i - e) * h;
      const long double decay = std::exp(-c.zeta * w * s);
      const long double want =
          offset + decay * (a0 * std::cos(wd * s) + (b0 + c.zeta * w * a0) / wd * std::sin(wd * s));
      worst = std::max(worst, std::abs(r.u[i] - static_cast<double>(want)) / static_cast<double>(std::abs(a0)));
    }
    EXPECT_LT(worst, 1e-11) << "zeta " << c.zeta;
    if (c.zeta == 0.0) {
      // The peak |u| of the free vibration, reached between samples.
      peakFree = std::abs(offset) + std::sqrt(a0 * a0 + (b0 / w) * (b0 / w));
      const Spectra s = spectra(x, h, {T}, 0.0, 0.0, kavrimo::InelasticTarget::strength, {fy});
      double pulsePeak = 0.0;
      for (std::size_t i = 0; i <= e; ++i) pulsePeak = std::max(pulsePeak, std::abs(r.u[i]));
      EXPECT_LE(pulsePeak, static_cast<double>(peakFree));
      EXPECT_LT(relative(s.um[0], static_cast<double>(peakFree)), 1e-11);
    }
  }
}

// A separately written fine-step integrator: central differences with the
// bilinear spring's return map, the record linear between samples, the peak
// |u| at its fine steps. First order at the yield events, so it converges
// by halving its step.
double referenceDuctility(const std::vector<double>& x, double h, double T, double zeta, double alpha, double fy,
                          int pieces) {
  const double w = 2.0 * kPi / T, k = w * w, c = 2.0 * zeta * w;
  const double dt = h / pieces;
  double uPrev = 0.0, u = 0.0, fs = 0.0, uLast = 0.0, peak = 0.0;
  double xPrev = 0.0;
  // fs at u from fs at uLast: elastic trial, then back to the yield lines.
  const auto spring = [&](double uNew) {
    double trial = fs + k * (uNew - uLast);
    const double up = alpha * k * uNew + (1.0 - alpha) * fy, down = alpha * k * uNew - (1.0 - alpha) * fy;
    if (trial > up) trial = up;
    if (trial < down) trial = down;
    fs = trial;
    uLast = uNew;
  };
  for (double xs : x) {
    for (int j = 0; j < pieces; ++j) {
      const double xg = xPrev + (xs - xPrev) * (static_cast<double>(j) / pieces);
      const double uNext =
          (-xg - fs + (2.0 * u - uPrev) / (dt * dt) + c * uPrev / (2.0 * dt)) / (1.0 / (dt * dt) + c / (2.0 * dt));
      uPrev = u;
      u = uNext;
      spring(u);
      peak = std::max(peak, std::abs(u));
    }
    xPrev = xs;
  }
  return peak * k / fy;
}

TEST(InelasticReference, ConstantDuctilityStrengthsAgreeWithAFineStepIntegrator) {
  const std::vector<double> x = elCentro();
  const std::vector<double> periods = {0.06, 0.1, 0.15, 0.25, 0.35, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 4.0};
  const double zeta = 0.05, target = 4.0;
  const Spectra s = spectra(x, kElCentroDt, periods, zeta, 0.0, kavrimo::InelasticTarget::ductility, {target}, 1e-7);
  // The reference converges: its ductility at the engine's strength moves
  // less with each halving of its step, towards the engine's.
  const double fy = s.cy[5];
  const double e1 = std::abs(referenceDuctility(x, kElCentroDt, 0.5, zeta, 0.0, fy, 100) - target);
  const double e2 = std::abs(referenceDuctility(x, kElCentroDt, 0.5, zeta, 0.0, fy, 400) - target);
  const double e3 = std::abs(referenceDuctility(x, kElCentroDt, 0.5, zeta, 0.0, fy, 1600) - target);
  EXPECT_LT(e2, e1);
  EXPECT_LT(e3, e2);
  EXPECT_LT(e3 / target, 1e-4);
  // At every period (from 3 to 200 samples a period) the reference's
  // ductility goes through the target within 1e-4 of the engine's Cy.
  for (std::size_t i = 0; i < periods.size(); ++i) {
    EXPECT_EQ(s.flag[i], kavrimo::inelasticExact);
    const double above = referenceDuctility(x, kElCentroDt, periods[i], zeta, 0.0, s.cy[i] * (1.0 + 1e-4), 1600);
    const double below = referenceDuctility(x, kElCentroDt, periods[i], zeta, 0.0, s.cy[i] * (1.0 - 1e-4), 1600);
    EXPECT_LT(above, target) << "T = " << periods[i];
    EXPECT_GT(below, target) << "T = " << periods[i];
  }
}

// The input energy equals kinetic + damping + strain + hysteretic at every
// sample, each computed on its own (the damping energy from the integral of
// v^2, the input from the integral of -x du).
TEST(InelasticEnergy, BalanceClosesAtEverySample) {
  const std::vector<double> x = elCentro();
  const auto n = x.size();
  struct Case {
    double T, zeta, alpha, R;
  };
  for (const Case c : {Case{0.5, 0.05, 0.0, 1.0}, Case{0.5, 0.05, 0.0, 4.0}, Case{0.2, 0.02, 0.1, 8.0},
                       Case{2.0, 0.0, 0.0, 3.0}, Case{0.05, 0.1, 0.05, 2.0}}) {
    const double f0 = kavrimo::elasticPeakForce(x.data(), static_cast<std::int32_t>(n), kElCentroDt, c.T, c.zeta);
    const History r = history(x, kElCentroDt, c.T, c.zeta, c.alpha, f0 / c.R);
    double scale = 0.0;
    for (std::size_t i = 0; i < n; ++i) scale = std::max(scale, std::abs(r.energy[i]));
    double worst = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const auto e = [&](int k) { return r.energy[i + n * static_cast<std::size_t>(k)]; };
      const double sum = e(kavrimo::energyKinetic) + e(kavrimo::energyDamping) + e(kavrimo::energyStrain) +
                         e(kavrimo::energyHysteretic);
      worst = std::max(worst, std::abs(e(kavrimo::energyInput) - sum) / scale);
      // The kinetic and strain energies from the state.
      EXPECT_DOUBLE_EQ(e(kavrimo::energyKinetic), r.v[i] * r.v[i] / 2.0);
    }
    EXPECT_LT(worst, 1e-9) << "T " << c.T << " R " << c.R;
    if (c.R == 1.0) {
      EXPECT_LT(r.energy[n - 1 + n * kavrimo::energyHysteretic], 1e-12 * scale);
    } else {
      EXPECT_GT(r.energy[n - 1 + n * kavrimo::energyHysteretic], 0.0);
    }
  }
}

// mu = 1 is the elastic oscillator: fy = f0, and its peak is at least the
// exact kernel's peak at the samples, within 1 % of it from 20 samples a
// period (at 10 this record's peaks fall up to 3.5 % between samples), and
// within the exact kernel's 2e-4 of its peak between samples from 16.
TEST(InelasticElastic, UnitDuctilityIsTheElasticOscillator) {
  const std::vector<double> x = elCentro();
  const auto n = static_cast<std::int32_t>(x.size());
  std::vector<double> periods;
  for (double T = 0.04; T < 12.0; T *= 1.3) periods.push_back(T);
  const double zeta = 0.05;
  const Spectra s = spectra(x, kElCentroDt, periods, zeta, 0.0, kavrimo::InelasticTarget::ductility, {1.0});
  const auto nT = static_cast<std::int32_t>(periods.size());
  std::vector<double> sd(periods.size()), sv(periods.size()), sa(periods.size()), between(periods.size());
  kavrimo::exactSpectra(x.data(), n, kElCentroDt, periods.data(), nT, &zeta, 1, kavrimo::PeakSampling::atSamples,
                        sd.data(), sv.data(), sa.data());
  kavrimo::exactSpectra(x.data(), n, kElCentroDt, periods.data(), nT, &zeta, 1,
                        kavrimo::PeakSampling::betweenSamples, between.data(), sv.data(), sa.data());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double w = 2.0 * kPi / periods[i];
    EXPECT_EQ(s.mu[i], 1.0);
    EXPECT_EQ(s.r[i], 1.0);
    EXPECT_EQ(s.flag[i], kavrimo::inelasticExact);
    EXPECT_DOUBLE_EQ(s.cy[i], s.um[i] * w * w);
    EXPECT_GE(s.um[i], sd[i] * (1.0 - 1e-13)) << "T = " << periods[i];
    if (periods[i] >= 16.0 * kElCentroDt) {
      EXPECT_LT(relative(s.um[i], between[i]), 2e-4) << "T = " << periods[i];
    }
    if (periods[i] >= 20.0 * kElCentroDt) {
      EXPECT_LT(s.um[i], sd[i] * 1.01) << "T = " << periods[i];
    }
    EXPECT_LT(s.energy[i + periods.size() * kavrimo::energyHysteretic], 1e-12 * s.energy[i]);
  }
  // Its history at the samples is the exact kernel's.
  const double T = 0.5;
  const History r = history(x, kElCentroDt, T, zeta, 0.0, INFINITY);
  EXPECT_EQ(r.events, 0);
  std::vector<double> pseudo(x.size()), absAcc(x.size());
  kavrimo::exactHistory(x.data(), n, kElCentroDt, T, zeta, pseudo.data(), absAcc.data());
  const double w = 2.0 * kPi / T;
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(r.u[i], pseudo[i] / (w * w), 1e-12 * s.um[6]);
    EXPECT_NEAR(r.acc[i], absAcc[i], 1e-11);
  }
}

// Chopra, Dynamics of Structures, ch. 7 (El Centro, Tn = 0.5 s, zeta = 5 %,
// elastoplastic): f0 / w = 0.919; mu = 2, 4, 8 need fy / f0 = 0.37, 0.195, 0.12.
TEST(InelasticChopra, ElCentroFigures) {
  const std::vector<double> x = elCentro();
  ASSERT_EQ(x.size(), 1559u);  // 1560 rows from t = 0 to 31.18 s
  const Spectra s = spectra(x, kElCentroDt, {0.5}, 0.05, 0.0, kavrimo::InelasticTarget::ductility, {1.0, 2.0, 4.0, 8.0});
  const double f0 = s.cy[0];
  EXPECT_LT(relative(f0, 0.919), 0.03);
  const double chopra[3] = {0.37, 0.195, 0.12};
  for (int l = 1; l < 4; ++l) {
    EXPECT_LT(relative(s.cy[static_cast<std::size_t>(l)] / f0, chopra[l - 1]), 0.03) << "mu " << s.mu[static_cast<std::size_t>(l)];
    EXPECT_EQ(s.flag[static_cast<std::size_t>(l)], kavrimo::inelasticExact);
    EXPECT_LT(relative(s.mu[static_cast<std::size_t>(l)], l == 1 ? 2.0 : (l == 2 ? 4.0 : 8.0)), 1e-4);
  }
}

// On El Centro at T = 0.3 s the ductility is not monotonic in strength: it
// reaches 4.99 near R = 4.3 and falls back below 4.5 before it rises again,
// so mu = 4.8 has several strengths. The largest is taken, found by a
// dense scan of constant-strength runs written here. With a tolerance no
// strength can meet but to the last bit, the result is that strength or the
// largest whose mu stays below the target, flagged.
TEST(InelasticDuctility, LargestOfSeveralStrengthsAndTheFlag) {
  const std::vector<double> x = elCentro();
  const double T = 0.3, zeta = 0.05, target = 4.8;
  std::vector<double> factors;
  for (int i = 0; i <= 3000; ++i) factors.push_back(1.0 + 7.0 * i / 3000.0);
  const Spectra dense = spectra(x, kElCentroDt, {T}, zeta, 0.0, kavrimo::InelasticTarget::reductionFactor, factors);
  std::size_t first = 0;  // the first strength (from f0 down) whose mu reaches the target
  while (first < factors.size() && dense.mu[first] < target) ++first;
  ASSERT_LT(first, factors.size());
  std::size_t dips = first;  // mu falls below the target again further down
  while (dips < factors.size() && dense.mu[dips] >= target) ++dips;
  ASSERT_LT(dips, factors.size()) << "mu is monotonic here";
  const Spectra s = spectra(x, kElCentroDt, {T}, zeta, 0.0, kavrimo::InelasticTarget::ductility, {target});
  EXPECT_EQ(s.flag[0], kavrimo::inelasticExact);
  EXPECT_LT(relative(s.mu[0], target), 1e-4);
  EXPECT_LE(s.cy[0], dense.cy[first - 1]);
  EXPECT_GE(s.cy[0], dense.cy[first]);

  const Spectra tight =
      spectra(x, kElCentroDt, {T}, zeta, 0.0, kavrimo::InelasticTarget::ductility, {target}, 1e-300);
  // Either a strength meets the target to the last bit, or the largest
  // strength below it is flagged: never a looser mu.
  if (tight.flag[0] == static_cast<double>(kavrimo::inelasticExact)) {
    EXPECT_EQ(tight.mu[0], target);
  } else {
    EXPECT_EQ(tight.flag[0], kavrimo::inelasticJump);
    EXPECT_LT(tight.mu[0], target);
  }
  EXPECT_LT(relative(tight.mu[0], target), 1e-12);
  EXPECT_LT(relative(tight.cy[0], s.cy[0]), 1e-3);
}

// The scan's bracket is that of a scan written here from constant-strength
// runs to the record's end: trials that stop early, above every band or
// below one where the bound on the rest of the record settles their mu, pick
// the same first strength that reaches each target, with and without
// hardening and at low damping (a looser bound).
TEST(InelasticDuctility, BracketIsTheScanOfRunsToTheEnd) {
  const std::vector<double> x = elCentro();
  const auto n = static_cast<std::int32_t>(x.size());
  const std::vector<double> periods = {0.1, 0.3, 0.7, 1.5, 3.0};
  const std::vector<double> mus = {1.5, 2.0, 4.0, 8.0};
  struct Case {
    double alpha, zeta;
  };
  for (const Case c : {Case{0.0, 0.05}, Case{0.05, 0.02}}) {
    const Spectra s = spectra(x, kElCentroDt, periods, c.zeta, c.alpha, kavrimo::InelasticTarget::ductility, mus);
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const double f0 = kavrimo::elasticPeakForce(x.data(), n, kElCentroDt, periods[i], c.zeta);
      std::vector<double> grid = {f0};
      while (grid.size() < 200) grid.push_back(grid.back() * kavrimo::kScanRatio);
      const Spectra runs = spectra(x, kElCentroDt, {periods[i]}, c.zeta, c.alpha, kavrimo::InelasticTarget::strength, grid);
      for (std::size_t l = 0; l < mus.size(); ++l) {
        const double lowest = mus[l] - 1e-4 * mus[l];
        std::size_t first = 0;
        while (first < grid.size() && runs.mu[first] < lowest) ++first;
        ASSERT_LT(first, grid.size());
        const std::size_t k = i + periods.size() * l;
        EXPECT_EQ(s.flag[k], kavrimo::inelasticExact) << "T " << periods[i] << " mu " << mus[l];
        if (first == 0 || runs.mu[first] <= mus[l] + 1e-4 * mus[l]) {
          EXPECT_EQ(s.cy[k], grid[first]) << "T " << periods[i] << " mu " << mus[l];
        } else {
          EXPECT_GT(s.cy[k], grid[first]) << "T " << periods[i] << " mu " << mus[l];
          EXPECT_LT(s.cy[k], grid[first - 1]) << "T " << periods[i] << " mu " << mus[l];
        }
      }
    }
  }
}

// The bound on the rest of a run, which stops trials below: from the state
// at every sample of real runs (with and without hardening, at low damping,
// strengths for mu near 2 and near 6) it is at least every |u| still to
// come; and it is not loose by the spring's deflection: at rest in the
// spring's full elastoplastic deflection with nothing left of the record,
// the bound is that deflection.
TEST(InelasticBound, HoldsOverTheRestOfRealRunsAndIsTightAtTheYieldDeflection) {
  const std::vector<double> x = elCentro();
  const auto n = static_cast<std::int32_t>(x.size());
  std::vector<double> supply(x.size());
  kavrimo::detail::recordSupply(x.data(), n, kElCentroDt, supply.data());
  struct Case {
    double alpha, zeta;
  };
  for (const Case c : {Case{0.0, 0.05}, Case{0.05, 0.02}}) {
    for (const double T : {0.3, 1.0, 3.0}) {
      kavrimo::detail::BilinearOscillator osc;
      kavrimo::detail::makeBilinearOscillator(T, c.zeta, c.alpha, kElCentroDt, osc);
      const double omega2 = osc.omega * osc.omega;
      const double f0 = kavrimo::elasticPeakForce(x.data(), n, kElCentroDt, T, c.zeta);
      for (const double r : {2.0, 6.0}) {
        const double fy = f0 / r;
        const History h = history(x, kElCentroDt, T, c.zeta, c.alpha, fy);
        double rest = 0.0;  // the largest |u| after sample i
        for (std::int32_t i = n - 1; i >= 0; --i) {
          // The state at sample i in the elastic branch's form: w the spring
          // force, d = w + shift.
          kavrimo::detail::BilinearState s = kavrimo::detail::restState(fy);
          s.w = h.fs[static_cast<std::size_t>(i)];
          s.shift = omega2 * h.u[static_cast<std::size_t>(i)] - s.w;
          s.y2 = osc.omega * h.v[static_cast<std::size_t>(i)];
          const double bound = kavrimo::detail::peakBound(osc, s, fy, supply[static_cast<std::size_t>(i)]) / omega2;
          ASSERT_GE(bound, rest) << "alpha " << c.alpha << " T " << T << " R " << r << " sample " << i;
          rest = std::max(rest, std::abs(h.u[static_cast<std::size_t>(i)]));
        }
      }
    }
  }
  kavrimo::detail::BilinearOscillator osc;
  kavrimo::detail::makeBilinearOscillator(1.0, 0.05, 0.0, kElCentroDt, osc);
  kavrimo::detail::BilinearState s = kavrimo::detail::restState(2.0);
  s.w = 2.0;  // the spring at fy, at rest
  EXPECT_NEAR(kavrimo::detail::peakBound(osc, s, 2.0, 0.0), 2.0, 2e-6 * 2.0);
}

// Every target of a spectrum meets its tolerance or is flagged, also where
// the scan's trials stop early (a trial stopped above the largest target
// must not pass for one inside a band), with and without hardening; and the
// trial strengths in lanes give the same bits at every level, blocks with
// one vector and several, the lanes past a block's count included.
class InelasticLevel : public kavrimo::testing::AtEveryLevel {};

TEST_P(InelasticLevel, TargetsMetAndTheSameBitsAsScalar) {
  const std::vector<double> x = elCentro();
  const auto n = static_cast<std::int32_t>(x.size());
  std::vector<double> periods;
  for (double T = 0.05; T < 5.0; T *= 1.6) periods.push_back(T);
  periods.push_back(2.0);  // where a trial stopped above 6 once passed for mu = 6 (alpha 0.05, zeta 0.02)
  const std::vector<double> zetas = {0.05, 0.02};
  const std::vector<double> mus = {1.5, 2.0, 3.0, 6.0};
  const auto nT = static_cast<std::int32_t>(periods.size());
  const std::size_t b = periods.size() * zetas.size() * mus.size();
  std::vector<double> scratch(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(n)));
  for (const double alpha : {0.0, 0.05}) {
    std::vector<double> got[2];
    for (int pass = 0; pass < 2; ++pass) {
      got[pass].assign(13 * b, -1.0);
      double* v = got[pass].data();
      const kavrimo::InelasticSpectraOut out{v, v + b, v + 2 * b, v + 3 * b, v + 4 * b, v + 5 * b, v + 6 * b,
                                             v + 7 * b};
      kavrimo::detail::inelasticSpectraAtLevel(pass == 0 ? kavrimo::detail::SimdLevel::scalar : GetParam(),
                                               x.data(), n, kElCentroDt, periods.data(), nT, zetas.data(), 2,
                                               alpha, kavrimo::InelasticTarget::ductility, mus.data(), 4, 1e-4,
                                               scratch.data(), out);
    }
    EXPECT_EQ(std::memcmp(got[0].data(), got[1].data(), got[0].size() * sizeof(double)), 0) << "alpha " << alpha;
    for (std::size_t k = 0; k < b; ++k) {
      const double target = mus[k / (periods.size() * zetas.size())];
      EXPECT_EQ(got[1][6 * b + k], kavrimo::inelasticExact) << k;
      EXPECT_LE(relative(got[1][4 * b + k], target), 1e-4) << "alpha " << alpha << " element " << k;
    }
  }
}

// Periods computed together share blocks of lanes (their elastic runs, the
// refinements' rounds and the final runs, in groups of periods of the same
// substeps a sample): every element is the bits of its period computed
// alone, at each level, for every kind of target, with more targets than
// one block holds and without damping (no stop below).
TEST_P(InelasticLevel, PeriodsTogetherGiveEachPeriodAlone) {
  const std::vector<double> x = elCentro();
  const auto n = static_cast<std::int32_t>(x.size());
  std::vector<double> periods;
  for (double T = 0.006; T < 4.0; T *= 1.55) periods.push_back(T);  // 1 to 16 substeps a sample
  const std::vector<double> zetas = {0.05, 0.0};
  std::vector<double> many;
  for (int l = 0; l < 17; ++l) many.push_back(1.2 + 0.4 * l);
  struct Case {
    kavrimo::InelasticTarget target;
    std::vector<double> values;
  };
  const Case cases[] = {{kavrimo::InelasticTarget::ductility, {1.5, 2.0, 4.0, 8.0}},
                        {kavrimo::InelasticTarget::ductility, many},
                        {kavrimo::InelasticTarget::strength, {0.05, 0.2, 0.4}},
                        {kavrimo::InelasticTarget::reductionFactor, many}};
  std::vector<double> scratch(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(n)));
  const auto run = [&](const std::vector<double>& T, const Case& c) {
    const std::size_t b = T.size() * zetas.size() * c.values.size();
    std::vector<double> v(13 * b, -1.0);
    const kavrimo::InelasticSpectraOut out{v.data(),         v.data() + b,     v.data() + 2 * b, v.data() + 3 * b,
                                           v.data() + 4 * b, v.data() + 5 * b, v.data() + 6 * b, v.data() + 7 * b};
    kavrimo::detail::inelasticSpectraAtLevel(GetParam(), x.data(), n, kElCentroDt, T.data(),
                                             static_cast<std::int32_t>(T.size()), zetas.data(), 2, 0.02, c.target,
                                             c.values.data(), static_cast<std::int32_t>(c.values.size()), 1e-4,
                                             scratch.data(), out);
    return v;
  };
  for (const Case& c : cases) {
    const std::vector<double> together = run(periods, c);
    const std::size_t b = periods.size() * zetas.size() * c.values.size();
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const std::vector<double> alone = run({periods[i]}, c);
      const std::size_t a = zetas.size() * c.values.size();
      for (std::size_t e = 0; e < 13; ++e) {
        for (std::size_t jl = 0; jl < a; ++jl) {
          const std::size_t k = i + periods.size() * jl;  // (i, j, l) with j + nZ l = jl
          EXPECT_EQ(std::bit_cast<std::uint64_t>(together[e * b + k]), std::bit_cast<std::uint64_t>(alone[e * a + jl]))
              << "target kind " << static_cast<int>(c.target) << " T " << periods[i] << " output " << e << " element " << jl;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, InelasticLevel, kavrimo::testing::kEveryLevel, kavrimo::testing::levelParamName);

// Sub-dividing the record's samples (linear interpolation, which leaves the
// load unchanged) leaves the results unchanged: nothing depends on a step.
TEST(InelasticExactness, SubdividedRecordGivesTheSameResults) {
  const std::vector<double> x = elCentro();
  for (const int factor : {2, 3}) {
    std::vector<double> fine;
    double prev = 0.0;
    for (double s : x) {
      for (int j = 1; j <= factor; ++j) fine.push_back(prev + (s - prev) * (static_cast<double>(j) / factor));
      prev = s;
    }
    const std::vector<double> periods = {0.05, 0.3, 1.0, 3.0};
    for (const auto target : {kavrimo::InelasticTarget::reductionFactor, kavrimo::InelasticTarget::ductility}) {
      const std::vector<double> values = {2.0, 6.0};
      const Spectra a = spectra(x, kElCentroDt, periods, 0.05, 0.02, target, values);
      const Spectra b = spectra(fine, kElCentroDt / factor, periods, 0.05, 0.02, target, values);
      for (std::size_t k = 0; k < a.cy.size(); ++k) {
        EXPECT_LT(relative(b.cy[k], a.cy[k]), 1e-9);
        EXPECT_LT(relative(b.um[k], a.um[k]), 1e-9);
        EXPECT_LT(relative(b.mu[k], a.mu[k]), 1e-9);
        for (int e : {kavrimo::energyInput, kavrimo::energyDamping, kavrimo::energyHysteretic})
          EXPECT_LT(relative(b.energy[k + a.cy.size() * static_cast<std::size_t>(e)],
                             a.energy[k + a.cy.size() * static_cast<std::size_t>(e)]),
                    1e-9);
      }
    }
  }
}

}  // namespace
