// The MEX entry behind kavrimo_inelastic.m and kavrimo_response.m, in two forms:
//   [values, energy] = kavrimo_inelastic_mex(record, h, periods, zetas, alpha, target, targets, tolerance)
//   [history, events] = kavrimo_inelastic_mex(record, h, period, zeta, alpha, fy)
//
// The first: inelastic spectra of one record (a vector of n samples, sample
// i at time i h, at rest at t = 0) for nT periods, nZ damping ratios and nV
// targets of one kind, target 0 (ductilities mu >= 1), 1 (yield forces per
// unit mass fy > 0, in the record's unit) or 2 (reduction factors R > 0),
// the post-yield stiffness ratio alpha and the relative tolerance on mu.
// values is nT x 7 nZ nV: the blocks cy, dy, um, r, mu, iterations, flag in
// turn, each holding (damping ratio j, target l) in column j + nZ (l - 1)
// of its nZ nV (1-based j and l); energy is nT x 6 nZ nV, the blocks of the
// input, absolute input, kinetic, damping, strain and hysteretic energies
// at the end of the record (response/inelastic.h).
//
// The second: the response history of one oscillator of yield force fy
// (Inf: elastic). history is n x 10, [u v acc fs] and the six energies at
// every sample; events is e x 2, each event's time and kind (1 yielding up,
// -1 down, 0 unloading).
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument; nothing is made before
// it ends. Every input must be a real, full double array; the record, the
// periods, the damping ratios and the targets vectors (or empty); every
// sample finite; h positive and finite; every period finite and at least
// h / 100 (a yielding oscillator has no rigid limit), and long enough that
// its frequency 2 pi / T is finite (a shorter one would split each sample
// into 2^30 substeps); every damping ratio
// 0 <= zeta < 1; alpha a scalar 0 <= alpha < 1; target a whole number 0, 1
// or 2; the targets finite and >= 1 (ductilities) or > 0; the tolerance a
// scalar 0 < tolerance < 1; fy a scalar > 0 (Inf allowed). The second block
// creates the outputs, takes the kernel's scratch from mxMalloc, runs the
// kernel into the outputs' storage and frees the scratch; it raises no error
// of its own, so the gateway holds nothing that needs unwinding.
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "inelastic.h"
#include "matrix_interface.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::dampingCount;
using kavrimo::gateway::fail;
using kavrimo::gateway::requireFiniteSamples;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::scalarValue;
using kavrimo::gateway::shown;
using kavrimo::gateway::timeStepValue;
using kavrimo::gateway::vectorLength;
using kavrimo::gateway::wholeNumberValue;

// The inputs of each form, in the order the caller passes them.
enum SpectraInput : int {
  inRecord = 0,
  inTimeStep,
  inPeriods,
  inDamping,
  inAlpha,
  inTarget,
  inTargets,
  inTolerance,
  spectraInputCount
};
enum HistoryInput : int { inStrength = inTarget, historyInputCount = inTarget + 1 };

constexpr const char* kSpectraNames[spectraInputCount] = {
    "record (argument 1)", "h (argument 2)",      "periods (argument 3)", "zetas (argument 4)",
    "alpha (argument 5)",  "target (argument 6)", "targets (argument 7)", "tolerance (argument 8)"};
constexpr const char* kHistoryNames[historyInputCount] = {"record (argument 1)", "h (argument 2)",
                                                          "period (argument 3)", "zeta (argument 4)",
                                                          "alpha (argument 5)",  "fy (argument 6)"};

// The columns of each output block.
constexpr int kValueBlocks = 7;
constexpr int kHistoryColumns = 4 + kavrimo::kEnergyCount;

// The shortest period, in time steps: its substeps (omega h (1 + 2 zeta)
// each at most 1) stay at most 2^11 per sample.
constexpr double kShortestPeriodSteps = 1e-2;
// 2 pi, as the engine turns a period into its frequency.
constexpr double kTwoPiOverPeriod = 6.283185307179586;

struct Call {
  bool history;
  std::int32_t n, nT, nZ, nV;
  double h, alpha, tolerance, fy;
  kavrimo::InelasticTarget target;
};

std::int32_t inelasticPeriodCount(const mxArray* array, const char* name, double h) {
  const std::int32_t count = vectorLength(array, name, "kavrimo:period");
  const double* periods = mxGetPr(array);
  for (std::int32_t i = 0; i < count; ++i)
    if (!(periods[i] >= h * kShortestPeriodSteps) || std::isinf(periods[i]) ||
        std::isinf(kTwoPiOverPeriod / periods[i]))
      fail("kavrimo:period",
           "%s element %lld is %s; every period of a yielding oscillator must be finite, at least h / 100 and "
           "long enough that 2 pi / T is finite",
           name, static_cast<long long>(i) + 1, shown(periods[i]).text);
  return count;
}

double alphaValue(const mxArray* array, const char* name) {
  const double alpha = scalarValue(array, name, "kavrimo:hardening");
  if (!(alpha >= 0.0 && alpha < 1.0))
    fail("kavrimo:hardening", "%s must be 0 <= alpha < 1, got %s", name, shown(alpha).text);
  return alpha;
}

Call checkArguments(int outputCount, int inputCount, const mxArray* inputs[]) {
  if (inputCount != spectraInputCount && inputCount != historyInputCount)
    fail("kavrimo:inputCount",
         "expected 8 inputs (record, h, periods, zetas, alpha, target, targets, tolerance) or 6 (record, h, "
         "period, zeta, alpha, fy), got %d",
         inputCount);
  if (outputCount > 2) fail("kavrimo:outputCount", "returns at most two outputs, %d were asked for", outputCount);
  Call call{};
  call.history = inputCount == historyInputCount;
  const char* const* names = call.history ? kHistoryNames : kSpectraNames;
  requireRealFullDoubles(inputs, names, inputCount);

  call.n = vectorLength(inputs[inRecord], names[inRecord], "kavrimo:record");
  requireFiniteSamples(mxGetPr(inputs[inRecord]), call.n, 1, names[inRecord]);
  call.h = timeStepValue(inputs[inTimeStep], names[inTimeStep]);
  if (call.history) {
    if (mxGetNumberOfElements(inputs[inPeriods]) != 1)
      fail("kavrimo:period", "%s must be a scalar", names[inPeriods]);
    call.nT = inelasticPeriodCount(inputs[inPeriods], names[inPeriods], call.h);
    if (mxGetNumberOfElements(inputs[inDamping]) != 1)
      fail("kavrimo:damping", "%s must be a scalar", names[inDamping]);
    call.nZ = dampingCount(inputs[inDamping], names[inDamping]);
    call.alpha = alphaValue(inputs[inAlpha], names[inAlpha]);
    call.fy = scalarValue(inputs[inStrength], names[inStrength], "kavrimo:strength");
    if (!(call.fy > 0.0))
      fail("kavrimo:strength", "%s must be > 0 (Inf for the elastic oscillator), got %s", names[inStrength],
           shown(call.fy).text);
    return call;
  }
  call.nT = inelasticPeriodCount(inputs[inPeriods], names[inPeriods], call.h);
  call.nZ = dampingCount(inputs[inDamping], names[inDamping]);
  call.alpha = alphaValue(inputs[inAlpha], names[inAlpha]);
  call.target = static_cast<kavrimo::InelasticTarget>(
      static_cast<std::int32_t>(wholeNumberValue(inputs[inTarget], names[inTarget], "kavrimo:target", 0.0, 2.0)));
  call.nV = vectorLength(inputs[inTargets], names[inTargets], "kavrimo:target");
  const double* targets = mxGetPr(inputs[inTargets]);
  for (std::int32_t l = 0; l < call.nV; ++l) {
    const double v = targets[l];
    if (call.target == kavrimo::InelasticTarget::ductility) {
      if (!(v >= 1.0) || std::isinf(v))
        fail("kavrimo:ductility", "%s element %lld is %s; every ductility must be finite and >= 1",
             names[inTargets], static_cast<long long>(l) + 1, shown(v).text);
    } else if (!(v > 0.0) || std::isinf(v)) {
      const bool strength = call.target == kavrimo::InelasticTarget::strength;
      fail(strength ? "kavrimo:strength" : "kavrimo:reductionFactor",
           "%s element %lld is %s; every %s must be finite and > 0", names[inTargets],
           static_cast<long long>(l) + 1, shown(v).text, strength ? "strength" : "reduction factor");
    }
  }
  call.tolerance = scalarValue(inputs[inTolerance], names[inTolerance], "kavrimo:tolerance");
  if (!(call.tolerance > 0.0 && call.tolerance < 1.0))
    fail("kavrimo:tolerance", "%s must be 0 < tolerance < 1, got %s", names[inTolerance],
         shown(call.tolerance).text);
  if (call.nZ != 0 && call.nV > INT_MAX / kValueBlocks / call.nZ)
    fail("kavrimo:tooLarge", "%s has %d and %s %d elements; the output's %d columns per pair would exceed 2147483647",
         names[inDamping], call.nZ, names[inTargets], call.nV, kValueBlocks);
  return call;
}

void runSpectra(const Call& call, int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  const int columns = call.nZ * call.nV;
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kValueBlocks * columns, mxREAL);
  double* values = mxGetPr(outputs[0]);
  double* energy = nullptr;
  if (outputCount == 2) {
    outputs[1] = mxCreateDoubleMatrix_700(call.nT, kavrimo::kEnergyCount * columns, mxREAL);
    energy = mxGetPr(outputs[1]);
  }
  if (call.nT == 0 || columns == 0) return;
  const std::size_t block = static_cast<std::size_t>(call.nT) * static_cast<std::size_t>(columns);
  double* scratchEnergy = energy;
  if (scratchEnergy == nullptr)
    scratchEnergy = static_cast<double*>(mxMalloc(block * kavrimo::kEnergyCount * sizeof(double)));
  auto* scratch = static_cast<double*>(
      mxMalloc(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(call.n) + 1) * sizeof(double)));
  const kavrimo::InelasticSpectraOut out{values,         values + block,     values + 2 * block,
                                         values + 3 * block, values + 4 * block, values + 5 * block,
                                         values + 6 * block, scratchEnergy};
  kavrimo::inelasticSpectra(mxGetPr(inputs[inRecord]), call.n, call.h, mxGetPr(inputs[inPeriods]), call.nT,
                            mxGetPr(inputs[inDamping]), call.nZ, call.alpha, call.target,
                            mxGetPr(inputs[inTargets]), call.nV, call.tolerance, scratch, out);
  mxFree(scratch);
  if (scratchEnergy != energy) mxFree(scratchEnergy);
}

void runHistory(const Call& call, int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  outputs[0] = mxCreateDoubleMatrix_700(call.n, kHistoryColumns, mxREAL);
  double* history = mxGetPr(outputs[0]);
  const double* record = mxGetPr(inputs[inRecord]);
  const double period = mxGetPr(inputs[inPeriods])[0];
  const double zeta = mxGetPr(inputs[inDamping])[0];
  const std::size_t n = static_cast<std::size_t>(call.n);
  // The events are counted by a first run and stored by a second, which
  // writes the same history again.
  const std::int64_t events =
      call.n == 0 ? 0
                  : kavrimo::inelasticHistory(record, call.n, call.h, period, zeta, call.alpha, call.fy, history,
                                              history + n, history + 2 * n, history + 3 * n, history + 4 * n,
                                              nullptr, nullptr, 0);
  if (outputCount < 2) return;
  const int rows = static_cast<int>(events < INT_MAX ? events : INT_MAX);
  outputs[1] = mxCreateDoubleMatrix_700(rows, 2, mxREAL);
  if (rows == 0) return;
  double* table = mxGetPr(outputs[1]);
  kavrimo::inelasticHistory(record, call.n, call.h, period, zeta, call.alpha, call.fy, history, history + n,
                            history + 2 * n, history + 3 * n, history + 4 * n, table, table + rows, rows);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount, const mxArray* inputs[]) {
  const Call call = checkArguments(outputCount, inputCount, inputs);
  if (call.history)
    runHistory(call, outputCount, outputs, inputs);
  else
    runSpectra(call, outputCount, outputs, inputs);
}
