// Internal to the inelastic engine: the bilinear oscillator's run constants
// and one run over a record, with its events located inside the steps.
//
// The state is scaled as the exact kernels scale it, time tau = omega t,
// d = omega^2 u and y2 = omega v, forces per unit mass. In a branch of
// stiffness kappa k (kappa = 1 elastic, alpha yielding) the spring force is
// fs = kappa w + fc with w = d - shift, and
//   w' = y2,   y2' = -kappa w - 2 zeta y2 + g,   g = p - fc,   p = -x,
// a linear system with the linear load g. Each sample step is cut into m
// equal substeps (m a power of 2) of L = omega h / m <= 1 / (1 + 2 zeta), on
// which a Taylor series of kTaylorOrder terms is exact to rounding.
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Terms of the Taylor series of a substep: with ||A L|| <= 1 the first left
// out is below 1 / 25! = 6e-26 of the state.
inline constexpr int kTaylorOrder = 25;

// The map of one substep of a branch, z = (w, y2, gA, gB) its state and the
// load at its two ends:
//   (w, y2) <- P (w, y2) + qa gA + qb gB,
//   integral of w = iw . z,   integral of y2^2 = z' Q z (Q symmetric).
struct BranchMap {
  double kappa;
  double p11, p12, p21, p22, qa1, qa2, qb1, qb2;
  double iw[4];
  double q[4][4];
};

// Run constants of one (period, damping ratio, alpha) oscillator.
struct BilinearOscillator {
  double omega;     // 2 pi / T
  double zeta;      // damping ratio
  double twoZeta;   // 2 zeta
  double alpha;     // post-yield stiffness ratio
  double L;         // substep omega h / m
  double halfL2;    // L^2 / 8: the bound on a function's departure from its chord per unit of its second derivative
  double sqrtAlpha; // sqrt(alpha), for the bound on the yielding branch's motion
  std::int32_t m;   // substeps per sample step
  int order;        // Taylor terms of an eventful substep, at most kTaylorOrder
  double invM;      // 1 / m
  double h;         // the record's time step
  BranchMap elastic, yielding;
};

void makeBilinearOscillator(double period, double zeta, double alpha, double h, BilinearOscillator& osc);

// The branch the oscillator is on.
enum class Branch : std::int32_t { elastic = 0, yieldUp = 1, yieldDown = -1 };

// The oscillator's state between two substeps.
struct BilinearState {
  double w, y2;   // branch coordinate and scaled velocity
  double shift;   // d = w + shift
  double fc;      // fs = kappa w + fc
  double wHi;     // elastic: the force at which it yields up (w = fs)
  double wLo;     // elastic: the force at which it yields down
  Branch branch;
};

// The state at rest of an oscillator of yield force fy.
BilinearState restState(double fy);

// What a run records beyond its peak (any pointer may be null).
struct RunRecorder {
  // Per sample i (time (i + 1) h) of the run: the elastic run's state and its
  // running peak of |d| (for trials that start part way), or the history.
  double* w = nullptr;
  double* y2 = nullptr;
  double* runningPeak = nullptr;
  double* displacement = nullptr;  // u
  double* velocity = nullptr;      // u'
  double* acceleration = nullptr;  // absolute acceleration
  double* force = nullptr;         // fs
  double* energyHistory = nullptr;  // n x kEnergyCount
  double* energy = nullptr;         // kEnergyCount at the end (accumulated: scaled, see bilinear.cpp)
  double* eventTimes = nullptr;
  double* eventKinds = nullptr;
  std::int64_t eventCapacity = 0;
  std::int64_t events = 0;
  bool energies = false;            // accumulate the energies
};

// Scaled energy accumulators: the input, damping and force work integrals
// of d, each omega^2 times its value per unit mass.
struct EnergySums {
  double input = 0.0, damping = 0.0, work = 0.0;
};

// The energies per unit mass (InelasticEnergy order) of a run whose sums
// are e and whose state is s at the end of the record, vg the ground
// velocity there (groundVelocity).
void endEnergies(const BilinearOscillator& osc, const BilinearState& s, const EnergySums& e, double vg,
                 double out[]);

// A bound on |d| = omega^2 |u| from state s (the yield force fy) to the end
// of the record, where supply is the integral of x^2 dt over the rest of the
// record. With kinematic hardening the spring is a linear one of stiffness
// alpha k beside an elastoplastic one of stiffness (1 - alpha) k whose force
// fh stays within (1 - alpha) fy, and the energy E = v^2 / 2 + alpha k u^2 / 2
// + fh^2 / (2 (1 - alpha) k) changes by p v - c v^2 - fh up', where
// p v - c v^2 <= p^2 / (4 c) (c = 2 zeta omega). So at any later time the
// plastic drift so far, times (1 - alpha) fy, and the spring's energy
// fh^2 / (2 (1 - alpha) k) together are at most B = E + supply / (4 c), and
// |u| <= |up| + drift + |fh| / ((1 - alpha) k) is largest with fh at its
// limit: |u| <= |up| + B / ((1 - alpha) fy) + uy / 2 (the spring's full
// deflection uy costs the drift half of it). Infinite for zeta = 0; raised
// by a relative 1e-6 against rounding.
double peakBound(const BilinearOscillator& osc, const BilinearState& s, double fy, double supply);

// The integral of x^2 dt over the rest of the record after each of its n
// samples (x linear between them), into supply[0 ... n - 1].
void recordSupply(const double record[], std::int32_t n, double h, double supply[]);

// The ground velocity at the end of the record, the trapezoidal sum of its
// n samples from 0 at rest, as runBilinear accumulates it.
double groundVelocity(const double record[], std::int32_t n, double h);

// One substep (j of sample step i, the load from pA to pB) in which the
// fast map's bound could not rule out an event or a new peak: its Taylor
// polynomial locates every event, restarting the branch at each, and raises
// peak at the velocity's zeros. (wB, yB) is the fast map's end state, kept
// where no event falls. Records events in rec and adds the energies to e
// (either may be null).
void eventfulSubstep(const BilinearOscillator& osc, double fy, BilinearState& s, double pA, double pB, double wB,
                     double yB, double& peak, std::int32_t i, std::int32_t j, RunRecorder* rec, EnergySums* e);

// Runs the oscillator of yield force fy from state s after `from` samples
// (s at time from h, its peak of |d| so far `peak`) to the end of the
// record, or until the peak of |d| exceeds stopPeak. Returns the peak of
// |d| = omega^2 |u| (continuous); *stopped tells whether it stopped early.
double runBilinear(const BilinearOscillator& osc, const double record[], std::int32_t n, double fy,
                   std::int32_t from, BilinearState s, double peak, double stopPeak, RunRecorder* rec,
                   bool* stopped);

}  // namespace kavrimo::detail
