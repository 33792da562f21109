// The bilinear oscillator's run: each substep the branch's exact map, and
// where an event may fall inside it (a rigorous bound on the motion says
// so), the substep's Taylor polynomial, its events located by bracketed
// Newton steps and the branch restarted at each.
#include "inelastic/bilinear.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/propagator.h"
#include "inelastic.h"

namespace kavrimo::detail {
namespace {

inline double mag(double x) { return x < 0.0 ? -x : x; }
inline double larger(double a, double b) { return a > b ? a : b; }
inline double smaller(double a, double b) { return a < b ? a : b; }

// Events one substep may hold before the rest of it is taken as it comes: a
// guard against a tangency met again and again at rounding level, never
// reached by a motion that crosses its thresholds.
constexpr int kMaxEventsPerSubstep = 32;

// Iterations of a root's bracketed Newton search: each one at least halves
// the bracket or takes a Newton step inside it; 200 halvings exhaust a double.
constexpr int kMaxRootIterations = 200;

// The Taylor coefficients of a branch's motion over an interval from the
// state (w0, y0) under the load g0 + rp sigma.
struct Taylor {
  double w[kTaylorOrder];
  double y[kTaylorOrder];
  int order;  // terms in use
};

// 1 / i for the series' terms: a product where the recurrence would wait
// on a division at every term.
struct Reciprocals {
  double r[kTaylorOrder];
  constexpr Reciprocals() : r{} {
    for (int i = 1; i < kTaylorOrder; ++i) r[i] = 1.0 / static_cast<double>(i);
  }
};
constexpr Reciprocals kReciprocal{};

void taylorOf(double w0, double y0, double g0, double rp, double kappa, double twoZeta, int order, Taylor& c) {
  c.order = order;
  c.w[0] = w0;
  c.y[0] = y0;
  c.w[1] = y0;
  c.y[1] = (g0 - kappa * w0) - twoZeta * y0;
  c.w[2] = c.y[1] * 0.5;
  c.y[2] = ((rp - kappa * c.w[1]) - twoZeta * c.y[1]) * 0.5;
  // y_i = (-kappa w_(i-1) - 2 zeta y_(i-1)) / i as y_(i-1) (-2 zeta / i) less
  // kappa w_(i-1) / i: a product and a difference on the recurrence's path
  // where the quotient's form has two products and a difference.
  for (int i = 3; i < order; ++i) {
    const double ri = kReciprocal.r[i];
    c.w[i] = c.y[i - 1] * ri;
    c.y[i] = c.y[i - 1] * -(twoZeta * ri) - (kappa * c.w[i - 1]) * ri;
  }
}

// w and y2 at sigma: Horner's rule on the even and the odd terms apart, in
// sigma^2, four chains where two would wait on each other.
inline void stateAt(const Taylor& c, double sigma, double& w, double& y) {
  const double s2 = sigma * sigma;
  const int top = c.order - 1;
  const int even = top - (top & 1), odd = top - 1 + (top & 1);
  double we = c.w[even], ye = c.y[even], wo = c.w[odd], yo = c.y[odd];
  for (int i = even - 2; i >= 0; i -= 2) {
    we = we * s2 + c.w[i];
    ye = ye * s2 + c.y[i];
  }
  for (int i = odd - 2; i >= 1; i -= 2) {
    wo = wo * s2 + c.w[i];
    yo = yo * s2 + c.y[i];
  }
  w = we + wo * sigma;
  y = ye + yo * sigma;
}

// Integrals over [0, len] of w and of y2^2.
void integralsOf(const Taylor& c, double len, double& intW, double& intY2) {
  const int N = c.order;
  double a = 0.0;
  for (int i = N - 1; i >= 0; --i) a = (a + c.w[i] / static_cast<double>(i + 1)) * len;
  intW = a;
  double b = 0.0;
  for (int k = 2 * N - 2; k >= 0; --k) {
    double s = 0.0;
    const int lo = k - (N - 1) > 0 ? k - (N - 1) : 0;
    const int hi = k < N - 1 ? k : N - 1;
    for (int i = lo; i <= hi; ++i) s = s + c.y[i] * c.y[k - i];
    b = (b + s / static_cast<double>(k + 1)) * len;
  }
  intY2 = b;
}

// A root of f on [a, b], f(a) = fa and f(b) of opposite signs, neither 0:
// Newton steps from the secant point while they stay inside the bracket,
// halvings otherwise, until f is 0, the Newton step no longer moves the
// point (or, with tolerance > 0, moves it by at most that), or the bracket
// holds no double between its ends.
template <class F>
double bracketedRoot(const F& f, double a, double b, double fa, double fb, double tolerance = 0.0) {
  double x = a - fa * ((b - a) / (fb - fa));
  if (!(x > a && x < b)) x = a + (b - a) * 0.5;
  for (int it = 0; it < kMaxRootIterations; ++it) {
    double fx, dfx;
    f(x, fx, dfx);
    if (fx == 0.0) return x;
    if ((fx < 0.0) == (fa < 0.0)) {
      a = x;
      fa = fx;
    } else {
      b = x;
    }
    double next = x - fx / dfx;
    if (next == x) return x;
    if (!(next > a && next < b)) {
      next = a + (b - a) * 0.5;
      if (!(next > a && next < b)) return x;
    } else if (mag(next - x) <= tolerance) {
      return next;
    }
    x = next;
  }
  return x;
}

// The state at the last point where firstEvent evaluated the series (x NaN
// before any): a root's search ends on a point it evaluated, which the
// event's state and the elastic pieces' ends then need again.
struct Evaluated {
  double x = std::numeric_limits<double>::quiet_NaN();
  double w = 0.0, y = 0.0;
};

struct Found {
  bool found;
  double sigma;
  InelasticEvent kind;
};

// The branch's first event on [0, len] of the interval whose Taylor
// coefficients are c and whose end state is (wE, yE), and the peak of |d|
// raised at the velocity's zeros before it.
Found firstEvent(const BilinearOscillator& osc, const BilinearState& s, const Taylor& c, double kappa, double g0,
                 double rp, double len, double wE, double yE, double& peak, Evaluated& last) {
  const double twoZeta = osc.twoZeta;
  const auto at = [&](double x, double& w, double& y) {
    if (x == last.x) {
      w = last.w;
      y = last.y;
      return;
    }
    stateAt(c, x, w, y);
    last = {x, w, y};
  };
  const auto acceleration = [&](double sigma, double w, double y) {
    return ((g0 + rp * sigma) - kappa * w) - twoZeta * y;
  };
  const double a0 = c.y[1];
  const double a1 = acceleration(len, wE, yE);

  if (s.branch != Branch::elastic) {
    const double dir = s.branch == Branch::yieldUp ? 1.0 : -1.0;
    if (dir * c.y[0] < 0.0 || (c.y[0] == 0.0 && dir * a0 < 0.0)) return {true, 0.0, eventUnload};
  }

  // The velocity's zeros where it changes sign, at most one on each side of
  // the acceleration's zero: the acceleration a = y2' obeys
  // a'' + 2 zeta a' + kappa a = 0 (the load's second derivative is 0), a free
  // damped oscillation whose zeros lie at least pi apart, or at most one zero
  // when it does not oscillate, so a substep of at most one radian holds at
  // most one. The zero only splits the velocity into monotone pieces: it
  // is taken to a part in 1e12 of the interval, where the velocity's
  // extreme is the same to far below its rounding (the velocity's slope is
  // 0 there), rather than hunted through the rounding noise of an
  // acceleration that may change slowly.
  double breaks[3];
  double breakY[3];
  int nb = 0;
  breaks[nb] = 0.0;
  breakY[nb++] = c.y[0];
  if ((a0 > 0.0 && a1 < 0.0) || (a0 < 0.0 && a1 > 0.0)) {
    const double sa = bracketedRoot(
        [&](double x, double& fx, double& dfx) {
          double w, y;
          at(x, w, y);
          fx = acceleration(x, w, y);
          dfx = (rp - kappa * y) - twoZeta * fx;
        },
        0.0, len, a0, a1, len * 1e-12);
    double w, y;
    at(sa, w, y);
    breaks[nb] = sa;
    breakY[nb++] = y;
  }
  breaks[nb] = len;
  breakY[nb++] = yE;
  double zeros[2];
  int nz = 0;
  for (int k = 0; k + 1 < nb; ++k) {
    const double ya = breakY[k], yb = breakY[k + 1];
    if ((ya > 0.0 && yb < 0.0) || (ya < 0.0 && yb > 0.0)) {
      zeros[nz++] = bracketedRoot(
          [&](double x, double& fx, double& dfx) {
            double w;
            at(x, w, fx);
            dfx = acceleration(x, w, fx);
          },
          breaks[k], breaks[k + 1], ya, yb);
    }
  }

  if (s.branch != Branch::elastic) {
    if (nz > 0) return {true, zeros[0], eventUnload};
    return {false, 0.0, eventUnload};
  }

  // Elastic: w is monotone between the velocity's zeros; the first piece
  // that reaches a yield force holds the event.
  double sa = 0.0, wa = c.w[0];
  for (int k = 0; k <= nz; ++k) {
    const double sb = k < nz ? zeros[k] : len;
    double wb = wE, yb;
    if (k < nz) at(sb, wb, yb);
    const auto crossing = [&](double level) {
      if (wa == level) return sa;
      return bracketedRoot(
          [&](double x, double& fx, double& dfx) {
            double w, y;
            at(x, w, y);
            fx = w - level;
            dfx = y;
          },
          sa, sb, wa - level, wb - level);
    };
    if (wb > wa && wa <= s.wHi && wb >= s.wHi) {
      if (wb == s.wHi && k < nz) return {true, sb, eventYieldUp};
      return {true, wb == s.wHi ? sb : crossing(s.wHi), eventYieldUp};
    }
    if (wb < wa && wa >= s.wLo && wb <= s.wLo) {
      return {true, wb == s.wLo ? sb : crossing(s.wLo), eventYieldDown};
    }
    if (k < nz) peak = larger(peak, mag(wb + s.shift));
    sa = sb;
    wa = wb;
  }
  return {false, 0.0, eventUnload};
}

// Adds one interval of length len, load pA at its start and slope rp, w from
// wA to wB in a branch of stiffness kappa and force offset fc.
inline void addInterval(EnergySums& e, double twoZeta, double kappa, double fc, double pA, double rp, double len,
                        double wA, double wB, double intW, double intY2) {
  const double dw = wB - wA;
  e.input = e.input + (pA * dw + rp * (wB * len - intW));
  e.damping = e.damping + twoZeta * intY2;
  const double fsA = kappa * wA + fc, fsB = kappa * wB + fc;
  e.work = e.work + ((fsA + fsB) * 0.5) * dw;
}

// The branch map over a full substep of length L: the same recurrence as
// taylorOf on the basis z = (w0, y20, gA, gB), g0 = gA, rp = (gB - gA) / L.
void makeBranchMap(double kappa, double twoZeta, double L, BranchMap& b) {
  double cw[kTaylorOrder][4], cy[kTaylorOrder][4];
  const double invL = 1.0 / L;
  const double load1[4] = {0.0, 0.0, 1.0, 0.0};
  const double load2[4] = {0.0, 0.0, -invL, invL};
  for (int j = 0; j < 4; ++j) {
    cw[0][j] = j == 0 ? 1.0 : 0.0;
    cy[0][j] = j == 1 ? 1.0 : 0.0;
  }
  for (int i = 1; i < kTaylorOrder; ++i) {
    const double di = static_cast<double>(i);
    for (int j = 0; j < 4; ++j) {
      const double forcing = i == 1 ? load1[j] : (i == 2 ? load2[j] : 0.0);
      cw[i][j] = cy[i - 1][j] / di;
      cy[i][j] = ((forcing - kappa * cw[i - 1][j]) - twoZeta * cy[i - 1][j]) / di;
    }
  }
  double mapW[4], mapY[4], iw[4];
  for (int j = 0; j < 4; ++j) {
    double a = 0.0, y = 0.0, in = 0.0;
    for (int i = kTaylorOrder - 1; i >= 0; --i) {
      a = a * L + cw[i][j];
      y = y * L + cy[i][j];
      in = (in + cw[i][j] / static_cast<double>(i + 1)) * L;
    }
    mapW[j] = a;
    mapY[j] = y;
    iw[j] = in;
  }
  b.kappa = kappa;
  b.p11 = mapW[0];
  b.p12 = mapW[1];
  b.qa1 = mapW[2];
  b.qb1 = mapW[3];
  b.p21 = mapY[0];
  b.p22 = mapY[1];
  b.qa2 = mapY[2];
  b.qb2 = mapY[3];
  for (int j = 0; j < 4; ++j) b.iw[j] = iw[j];
  for (int r = 0; r < 4; ++r) {
    for (int q = 0; q < 4; ++q) {
      double sum = 0.0;
      for (int k = 2 * kTaylorOrder - 2; k >= 0; --k) {
        double s = 0.0;
        const int lo = k - (kTaylorOrder - 1) > 0 ? k - (kTaylorOrder - 1) : 0;
        const int hi = k < kTaylorOrder - 1 ? k : kTaylorOrder - 1;
        for (int i = lo; i <= hi; ++i) s = s + cy[i][r] * cy[k - i][q];
        sum = (sum + s / static_cast<double>(k + 1)) * L;
      }
      b.q[r][q] = sum;
    }
  }
}

// Switches the branch at an event, the state (w, y) there, and raises the
// peak of |d| to the event's.
void switchBranch(const BilinearOscillator& osc, double fy, InelasticEvent kind, double w, double y, BilinearState& s,
                  double& peak) {
  if (s.branch == Branch::elastic) {
    const double level = kind == eventYieldUp ? s.wHi : s.wLo;  // the force at the event
    const double d = level + s.shift;
    s.branch = kind == eventYieldUp ? Branch::yieldUp : Branch::yieldDown;
    s.w = 0.0;
    s.shift = d;
    s.fc = level;
    s.y2 = y;
    peak = larger(peak, mag(d));
    return;
  }
  const double fs = osc.alpha * w + s.fc;
  const double d = w + s.shift;
  const bool up = s.branch == Branch::yieldUp;
  s.branch = Branch::elastic;
  s.w = fs;
  s.shift = d - fs;
  s.fc = 0.0;
  s.y2 = 0.0;
  s.wHi = up ? fs : fs + 2.0 * fy;
  s.wLo = up ? fs - 2.0 * fy : fs;
  peak = larger(peak, mag(d));
}

}  // namespace

void makeBilinearOscillator(double period, double zeta, double alpha, double h, BilinearOscillator& osc) {
  osc.omega = kTwoPi / period;
  osc.zeta = zeta;
  osc.twoZeta = zeta * 2.0;
  osc.alpha = alpha;
  osc.h = h;
  const double H = osc.omega * h;
  const double norm = 1.0 + osc.twoZeta;
  std::int32_t m = 1;
  while (H / static_cast<double>(m) * norm > 1.0 && m < (1 << 30)) m *= 2;
  osc.m = m;
  osc.invM = 1.0 / static_cast<double>(m);
  osc.L = H / static_cast<double>(m);
  osc.halfL2 = (osc.L * osc.L) / 8.0;
  // The series' terms fall as (L norm)^i / i!: enough of them that the first
  // left out is below 1e-20 of the state.
  int order = 2;
  double term = 1.0;
  while (order < kTaylorOrder && term >= 1e-20) {
    term = term * (osc.L * norm) / static_cast<double>(order);
    ++order;
  }
  osc.order = order;
  osc.sqrtAlpha = std::sqrt(alpha);
  makeBranchMap(1.0, osc.twoZeta, osc.L, osc.elastic);
  makeBranchMap(alpha, osc.twoZeta, osc.L, osc.yielding);
}

BilinearState restState(double fy) {
  BilinearState s;
  s.w = 0.0;
  s.y2 = 0.0;
  s.shift = 0.0;
  s.fc = 0.0;
  s.wHi = fy;
  s.wLo = -fy;
  s.branch = Branch::elastic;
  return s;
}

void eventfulSubstep(const BilinearOscillator& osc, double fy, BilinearState& s, double pA, double pB, double wB,
                     double yB, double& peak, std::int32_t i, std::int32_t j, RunRecorder* rec, EnergySums* e) {
  const double L = osc.L, invL = 1.0 / osc.L, twoZeta = osc.twoZeta;
  const double gA = pA - s.fc, gB = pB - s.fc;
  const double rp = (pB - pA) * invL;
  double s0 = 0.0;
  bool first = true;
  double wEnd = wB, yEnd = yB;
  for (int guard = 0;; ++guard) {
    const BranchMap& bb = s.branch == Branch::elastic ? osc.elastic : osc.yielding;
    const double kappa = bb.kappa;
    const double len = L - s0 > 0.0 ? L - s0 : 0.0;
    const double pStart = first ? pA : pA + rp * s0;
    const double g0 = pStart - s.fc;
    Taylor c;
    taylorOf(s.w, s.y2, g0, rp, kappa, twoZeta, osc.order, c);
    if (!first) stateAt(c, len, wEnd, yEnd);
    Found ev{false, 0.0, eventUnload};
    Evaluated last;
    if (guard < kMaxEventsPerSubstep) ev = firstEvent(osc, s, c, kappa, g0, rp, len, wEnd, yEnd, peak, last);
    if (!ev.found) {
      if (e != nullptr) {
        double intW, intY2;
        if (first) {
          const double z[4] = {s.w, s.y2, gA, gB};
          intW = 0.0;
          intY2 = 0.0;
          for (int r = 0; r < 4; ++r) {
            intW = intW + bb.iw[r] * z[r];
            double row = 0.0;
            for (int q = 0; q < 4; ++q) row = row + bb.q[r][q] * z[q];
            intY2 = intY2 + z[r] * row;
          }
        } else {
          integralsOf(c, len, intW, intY2);
        }
        addInterval(*e, twoZeta, kappa, s.fc, pStart, rp, len, s.w, wEnd, intW, intY2);
      }
      s.w = wEnd;
      s.y2 = yEnd;
      break;
    }
    double we = last.w, ye = last.y;
    if (!(ev.sigma == last.x)) stateAt(c, ev.sigma, we, ye);
    if (s.branch == Branch::elastic) we = ev.kind == eventYieldUp ? s.wHi : s.wLo;
    if (e != nullptr) {
      double intW, intY2;
      integralsOf(c, ev.sigma, intW, intY2);
      addInterval(*e, twoZeta, kappa, s.fc, pStart, rp, ev.sigma, s.w, we, intW, intY2);
    }
    if (rec != nullptr) {
      if (rec->events < rec->eventCapacity) {
        const double within = (static_cast<double>(j) + (s0 + ev.sigma) * invL) * osc.invM;
        rec->eventTimes[rec->events] = (static_cast<double>(i) + within) * osc.h;
        rec->eventKinds[rec->events] = static_cast<double>(ev.kind);
      }
      ++rec->events;
    }
    switchBranch(osc, fy, ev.kind, we, ye, s, peak);
    s0 = s0 + ev.sigma;
    first = false;
  }
}

void endEnergies(const BilinearOscillator& osc, const BilinearState& s, const EnergySums& e, double vg,
                 double out[]) {
  const double omega2 = osc.omega * osc.omega;
  const double kappa = s.branch == Branch::elastic ? 1.0 : osc.alpha;
  const double fs = kappa * s.w + s.fc;
  const double v = s.y2 / osc.omega;
  const double strain = (fs * fs) * 0.5;
  out[energyInput] = e.input / omega2;
  out[energyAbsoluteInput] = out[energyInput] + (v * vg + (vg * vg) * 0.5);
  out[energyKinetic] = ((s.y2 * s.y2) * 0.5) / omega2;
  out[energyDamping] = e.damping / omega2;
  out[energyStrain] = strain / omega2;
  out[energyHysteretic] = (e.work - strain) / omega2;
}

double peakBound(const BilinearOscillator& osc, const BilinearState& s, double fy, double supply) {
  if (!(osc.zeta > 0.0)) return std::numeric_limits<double>::infinity();
  const double alpha = osc.alpha, omega2 = osc.omega * osc.omega;
  const double kappa = s.branch == Branch::elastic ? 1.0 : alpha;
  const double fs = kappa * s.w + s.fc;
  const double d = s.w + s.shift;
  const double fh = fs - alpha * d;
  const double dp = d - fh / (1.0 - alpha);
  // E and the supply's p^2 / (4 c) integrated (c = 2 zeta omega), per unit mass.
  const double energy = ((s.y2 * s.y2 + alpha * (d * d)) + (fh * fh) / (1.0 - alpha)) / (2.0 * omega2);
  const double fed = supply / (8.0 * osc.zeta * osc.omega);
  // The drift the whole budget would buy, and half the yield deflection
  // (in d, fy): the deflection's strain energy comes out of the same budget.
  const double drift = omega2 * ((energy + fed) / ((1.0 - alpha) * fy));
  return ((mag(dp) + 0.5 * fy) + drift) * (1.0 + 1e-6);
}

void recordSupply(const double record[], std::int32_t n, double h, double supply[]) {
  if (n <= 0) return;
  double sum = 0.0;
  supply[n - 1] = 0.0;
  for (std::int32_t i = n - 2; i >= 0; --i) {
    const double a = record[i], b = record[i + 1];
    sum = sum + h * (((a * a + a * b) + b * b) / 3.0);
    supply[i] = sum;
  }
}

double groundVelocity(const double record[], std::int32_t n, double h) {
  double vg = 0.0, xPrev = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    const double x = record[i];
    vg = vg + (xPrev + x) * 0.5 * h;
    xPrev = x;
  }
  return vg;
}

double runBilinear(const BilinearOscillator& osc, const double record[], std::int32_t n, double fy,
                   std::int32_t from, BilinearState s, double peak, double stopPeak, RunRecorder* rec,
                   bool* stopped) {
  *stopped = false;
  const bool energies = rec != nullptr && rec->energies;
  EnergySums e;
  double vg = 0.0;  // ground velocity (unscaled), for the absolute input energy
  const double L = osc.L, invL = 1.0 / osc.L, twoZeta = osc.twoZeta, alpha = osc.alpha;
  const double onePlus2Zeta = 1.0 + twoZeta;
  const double omega2 = osc.omega * osc.omega;
  double pPrev = from > 0 ? -record[from - 1] : 0.0;
  double xPrev = -pPrev;
  for (std::int32_t i = from; i < n; ++i) {
    const double p = -record[i];
    const double dpSample = p - pPrev;
    for (std::int32_t j = 0; j < osc.m; ++j) {
      const double pA = j == 0 ? pPrev : pPrev + dpSample * (static_cast<double>(j) * osc.invM);
      const double pB = j + 1 == osc.m ? p : pPrev + dpSample * (static_cast<double>(j + 1) * osc.invM);
      const bool elastic = s.branch == Branch::elastic;
      const BranchMap& b = elastic ? osc.elastic : osc.yielding;
      const double gA = pA - s.fc, gB = pB - s.fc;
      const double wB = (b.p11 * s.w + b.p12 * s.y2) + (b.qa1 * gA + b.qb1 * gB);
      const double yB = (b.p21 * s.w + b.p22 * s.y2) + (b.qa2 * gA + b.qb2 * gB);
      // Whether an event may fall inside: the motion leaves the chord of its
      // ends by at most L^2 / 8 times a bound on its second derivative, from
      // the energy bound sqrt(kappa w^2 + y2^2) <= its start + L max |g|.
      const double G = larger(mag(gA), mag(gB));
      bool eventful;
      if (elastic) {
        // Without a zero of the velocity inside, w is monotone and only its
        // end can cross a yield force; a zero is possible only where the
        // velocity's chord comes within its reach of 0.
        const double R = (mag(s.w) + mag(s.y2)) + L * G;
        const double slope = R * onePlus2Zeta + G;  // bounds |w''| = |y2'|
        const double yReach = osc.halfL2 * ((R + twoZeta * slope) + mag(gB - gA) * invL);
        const bool turns = !(s.y2 * yB > 0.0 && smaller(mag(s.y2), mag(yB)) > yReach);
        if (!turns) {
          eventful = !(s.wHi > wB && wB > s.wLo);
        } else {
          const double reach = osc.halfL2 * slope;
          const double hi = larger(s.w, wB) + reach, lo = smaller(s.w, wB) - reach;
          eventful = !(s.wHi > hi && lo > s.wLo && peak > larger(mag(hi + s.shift), mag(lo + s.shift)));
        }
      } else {
        const double dir = s.branch == Branch::yieldUp ? 1.0 : -1.0;
        const double R = (osc.sqrtAlpha * mag(s.w) + mag(s.y2)) + L * G;
        const double W = mag(s.w) + L * R;
        const double A1 = (alpha * W + twoZeta * R) + G;
        const double M2 = (alpha * R + twoZeta * A1) + mag(gB - gA) * invL;
        eventful = !(smaller(dir * s.y2, dir * yB) - osc.halfL2 * M2 > 0.0);
      }
      if (!eventful) {
        if (energies) {
          const double z[4] = {s.w, s.y2, gA, gB};
          double intW = 0.0, intY2 = 0.0;
          for (int r = 0; r < 4; ++r) {
            intW = intW + b.iw[r] * z[r];
            double row = 0.0;
            for (int q = 0; q < 4; ++q) row = row + b.q[r][q] * z[q];
            intY2 = intY2 + z[r] * row;
          }
          addInterval(e, twoZeta, b.kappa, s.fc, pA, (pB - pA) * invL, L, s.w, wB, intW, intY2);
        }
        s.w = wB;
        s.y2 = yB;
        continue;
      }
      // The substep holds an event or a new peak: its polynomial decides.
      eventfulSubstep(osc, fy, s, pA, pB, wB, yB, peak, i, j, rec, energies ? &e : nullptr);
    }
    pPrev = p;
    const double d = s.w + s.shift;
    peak = larger(peak, mag(d));
    if (rec != nullptr) {
      if (rec->w != nullptr) {
        rec->w[i] = s.w;
        rec->y2[i] = s.y2;
        rec->runningPeak[i] = peak;
      }
      const double kappa = s.branch == Branch::elastic ? 1.0 : alpha;
      const double fs = kappa * s.w + s.fc;
      if (rec->displacement != nullptr) {
        rec->displacement[i] = d / omega2;
        rec->velocity[i] = s.y2 / osc.omega;
        rec->acceleration[i] = -(fs + twoZeta * s.y2);
        rec->force[i] = fs;
      }
      if (energies) {
        const double x = -p;
        vg = vg + (xPrev + x) * 0.5 * osc.h;
        xPrev = x;
        double out[kEnergyCount];
        endEnergies(osc, s, e, vg, out);
        if (rec->energyHistory != nullptr)
          for (int k = 0; k < kEnergyCount; ++k) rec->energyHistory[i + static_cast<std::int64_t>(n) * k] = out[k];
        if (rec->energy != nullptr && i + 1 == n)
          for (int k = 0; k < kEnergyCount; ++k) rec->energy[k] = out[k];
      }
    }
    if (peak > stopPeak) {
      *stopped = true;
      return peak;
    }
  }
  return peak;
}

}  // namespace kavrimo::detail
