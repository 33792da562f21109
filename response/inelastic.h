// Inelastic spectra and response histories of the bilinear oscillator: the
// sample loops behind kavrimo_inelastic and kavrimo_response.
//
// The oscillator has unit mass, initial stiffness k = omega^2 (omega = 2 pi / T),
// damping 2 zeta omega on the initial stiffness, yield force fy and
// post-yield stiffness alpha k with kinematic hardening (alpha = 0:
// elastoplastic). It starts from rest and is driven by the record, linear
// between samples (sample x[i] at time (i + 1) h, the first interval rising
// from 0): u'' + 2 zeta omega u' + fs(u) = -x(t).
//
// Within each linear branch (elastic with stiffness k, or yielding with
// stiffness alpha k) each step is the exact solution of that branch under
// the linear load, from its Taylor series (no exp, sin or cos, so every
// platform computes the same bits). The events inside a step, the force
// reaching the yield surface, the velocity changing sign while yielding
// (unloading) and the velocity's zeros (the continuous peak of u), are the
// roots of the step's closed-form solution, found by bracketed Newton steps
// to machine precision; the branch restarts there. Nothing depends on a
// tolerance or a substep of the caller's choosing.
//
// Forces are per unit mass, in the record's unit of acceleration: a force
// fy is Cy = fy / w when the record is in g. Energies are per unit mass
// (record unit x h's unit^2 ... the unit of u times that of acceleration).
//
// The routines keep no state, allocate nothing (scratch from the caller) and
// check no argument: periods finite and > 0, 0 <= zeta < 1, 0 <= alpha < 1,
// h positive and finite, samples finite, strengths and targets as stated.
#pragma once

#include <cstdint>

namespace kavrimo {

// What the targets of inelasticSpectra are.
enum class InelasticTarget : std::int32_t {
  ductility = 0,        // targets mu >= 1: the largest fy whose ductility is mu
  strength = 1,         // targets fy > 0 (per unit mass, the record's unit)
  reductionFactor = 2,  // targets R > 0: fy = f0 / R, f0 the elastic peak force
};

// How a constant-ductility result was reached (flag).
enum InelasticFlag : std::int32_t {
  inelasticExact = 0,       // mu within the tolerance of its target
  inelasticJump = 1,        // mu jumps over the target: the largest fy with mu below it
  inelasticNotReached = 2,  // no fy down to f0 / (kScanFloor mu) reaches the target: the lowest tried
};

// Energies per unit mass at the end of the record (Uang and Bertero 1990),
// in this order; input = kinetic + damping + strain + hysteretic, and the
// absolute input energy = input + v vg + vg^2 / 2 (vg the ground velocity).
enum InelasticEnergy : std::int32_t {
  energyInput = 0,          // relative input energy, -integral of x du
  energyAbsoluteInput = 1,  // absolute input energy, integral of the absolute acceleration d(ug)
  energyKinetic = 2,        // v^2 / 2
  energyDamping = 3,        // integral of c v^2 dt
  energyStrain = 4,         // recoverable strain energy fs^2 / (2 k)
  energyHysteretic = 5,     // integral of fs du - fs^2 / (2 k)
  kEnergyCount = 6,
};

// The outputs of inelasticSpectra: each array holds nT x nZ x nV values,
// (period i, damping ratio j, target l) at i + nT (j + nZ l); energy holds
// kEnergyCount such blocks, energy e of that element at
// element + nT nZ nV e.
struct InelasticSpectraOut {
  double* cy;          // yield force fy per unit mass (Cy = fy / w for a record in g)
  double* dy;          // yield displacement uy = fy / k
  double* um;          // peak |u| of the continuous response
  double* r;           // strength reduction factor f0 / fy
  double* mu;          // ductility um / uy reached
  double* iterations;  // runs of the oscillator behind the result
  double* flag;        // InelasticFlag (0 for strength and reductionFactor)
  double* energy;      // kEnergyCount blocks: the energies at the end of the record
};

// The scan of constant-ductility spectra goes down from f0 in steps of this
// ratio, and no lower than f0 / (kScanFloor mu).
inline constexpr double kScanRatio = 0.98;
inline constexpr double kScanFloor = 10.0;

// Doubles of scratch inelasticSpectra needs for n samples.
std::int64_t inelasticSpectraScratch(std::int32_t n);

// Inelastic spectra of every (period, damping ratio, target), each period a
// separate set of runs from rest. f0 is the elastic oscillator's continuous
// peak force. For ductility targets the scan goes down from f0 (mu = 1) by
// kScanRatio until mu reaches each target, then refines the first bracket
// (regula falsi, Illinois, with bisection steps) until
// |mu - target| <= tolerance target (flag inelasticExact); a target of
// 1 gives fy = f0. A record that never moves the oscillator (f0 = 0) gives 0
// in every output but mu (1) and r (1). n <= 0 reads no sample and is the
// record that never moves.
void inelasticSpectra(const double record[],   // in: n samples
                      std::int32_t n,          // in: number of samples
                      double h,                // in: time step of the record
                      const double periods[],  // in: nT natural periods, h's unit, > 0
                      std::int32_t nT,         // in: number of periods
                      const double zetas[],    // in: nZ damping ratios, 0 <= zeta < 1
                      std::int32_t nZ,         // in: number of damping ratios
                      double alpha,            // in: post-yield stiffness ratio, 0 <= alpha < 1
                      InelasticTarget target,  // in: what the targets are
                      const double values[],   // in: nV targets (mu >= 1, fy > 0 or R > 0)
                      std::int32_t nV,         // in: number of targets
                      double tolerance,        // in: relative tolerance on mu, > 0 (ductility only)
                      double scratch[],        // scratch: inelasticSpectraScratch(n) doubles
                      const InelasticSpectraOut& out);  // out: the arrays, see InelasticSpectraOut

// The kinds of events of a response history.
enum InelasticEvent : std::int32_t {
  eventYieldUp = 1,     // the force reaches the upper yield line
  eventYieldDown = -1,  // the force reaches the lower yield line
  eventUnload = 0,      // the velocity changes sign while yielding
};

// The response history of one oscillator of yield force fy (infinite for
// the elastic oscillator) at the record's samples (time (i + 1) h): relative
// displacement, relative velocity, absolute acceleration and spring force
// (per unit mass), and the energies, energy[i + n e] for energy e. Each
// event's time goes to eventTimes and its InelasticEvent to eventKinds, up
// to eventCapacity of them; returns how many events there were (also those
// beyond the capacity). n <= 0 reads and writes nothing and returns 0.
std::int64_t inelasticHistory(const double record[],  // in: n samples
                              std::int32_t n,         // in: number of samples
                              double h,               // in: time step of the record
                              double period,          // in: natural period, h's unit, > 0
                              double zeta,            // in: damping ratio, 0 <= zeta < 1
                              double alpha,           // in: post-yield stiffness ratio, 0 <= alpha < 1
                              double fy,              // in: yield force per unit mass, > 0 (inf: elastic)
                              double displacement[],  // out: n values of u
                              double velocity[],      // out: n values of u'
                              double acceleration[],  // out: n values of the absolute acceleration
                              double force[],         // out: n values of fs
                              double energy[],        // out: n x kEnergyCount energies
                              double eventTimes[],    // out: up to eventCapacity event times
                              double eventKinds[],    // out: up to eventCapacity InelasticEvent values
                              std::int64_t eventCapacity);  // in: room in eventTimes and eventKinds

// The elastic oscillator's continuous peak force f0 per unit mass (omega^2
// times the peak |u| between and at the samples): what R = f0 / fy refers to.
double elasticPeakForce(const double record[], std::int32_t n, double h, double period, double zeta);

}  // namespace kavrimo
