// The MEX entry:
//   sa = kavrimo(record, dt, periods, zeta)
//   [sa, sv, sd] = kavrimo(record, dt, periods, zeta)
//
// mexFunction runs in two blocks. The first checks the arguments and reports
// the first problem as an error whose identifier starts with "kavrimo:" and
// whose message names the argument; an error ends the call before any output
// is made. The second does the job: it creates the zero-filled output
// with the period list's first two dimensions, stores it in outputs[0] before
// anything is computed, takes the data pointers and runs the spectrum sweep
// straight into the output's storage. Outputs 2 and 3, the peak relative
// velocity and displacement, are made the same way, and only when asked for:
// a call with one output or none sweeps exactly as before.
//
// Beyond the number of inputs, the first block makes every call safe (see
// docs/user-guide.md#newmark-spectra-kavrimo):
//   - at most three outputs may be asked for (sa, sv, sd);
//   - every input is a real, full (non-sparse) double array;
//   - the counts n and nT, the larger of each array's first two dimensions by
//     a signed comparison, are clamped to the elements the array holds (a 0x5
//     record, a 2x0 or 3x4x0 period list). The output, rows x columns, then
//     has room for nT values: with both dimensions at least 1, nT <= max(rows,
//     columns) <= rows x columns; otherwise the list has no element and nT is 0;
//   - when there is at least one period: dt and zeta are not empty, dt is
//     positive and finite, zeta is finite and not negative (-0 counts as 0:
//     a negative damping ratio feeds energy in, and its peaks mean nothing)
//     and every record sample is finite (the first bad sample is named by
//     its 1-based index).
// With no period the time step, the damping ratio and the samples are not
// read, so they may be empty.
//
// The gateway allocates nothing and holds nothing that needs unwinding, so the
// host's error routine may leave it by an exception or a long jump.
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "matrix_interface.h"
#include "newmark.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::fail;
using kavrimo::gateway::requireFiniteSamples;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::requireTimeStep;
using kavrimo::gateway::shown;

// The inputs, in the order MATLAB passes them.
enum Input : int { inputRecord = 0, inputTimeStep, inputPeriods, inputDamping, inputCountExpected };

// The outputs: peak absolute acceleration, relative velocity, relative displacement.
enum Output : int { outputSa = 0, outputSv, outputSd, outputCountMax };

// How the messages name each input.
constexpr const char* kInputNames[inputCountExpected] = {
    "record (argument 1)", "dt (argument 2)", "periods (argument 3)", "zeta (argument 4)"};

// The larger of the array's first two dimensions, by a signed comparison.
std::int32_t largerOfFirstTwo(const int* dims) { return dims[0] < dims[1] ? dims[1] : dims[0]; }

// count clamped to the array's number of elements.
std::int32_t clampToElements(std::int32_t count, const mxArray* array) {
  const std::size_t elements = mxGetNumberOfElements(array);
  if (count > 0 && static_cast<std::size_t>(count) > elements)
    return static_cast<std::int32_t>(elements);
  return count;
}

// What the second block needs, established by the first.
struct Job {
  std::int32_t n;        // record samples to read
  std::int32_t nT;       // periods to read and spectrum values to write
  std::int32_t rows;     // output dimensions: the period list's first two
  std::int32_t columns;
};

// The first element of a scalar argument, which must hold one when called.
double firstElement(const mxArray* input, Input which) {
  if (mxGetNumberOfElements(input) == 0)
    fail("kavrimo:empty", "%s must not be empty when periods has an element", kInputNames[which]);
  return mxGetPr(input)[0];
}

Job checkArguments(int outputCount, int inputCount, const mxArray* inputs[]) {
  if (inputCount != inputCountExpected)
    fail("kavrimo:inputCount", "expected 4 inputs (record, dt, periods, zeta), got %d",
         inputCount);
  if (outputCount > outputCountMax)
    fail("kavrimo:outputCount", "returns at most 3 outputs (sa, sv, sd), %d were asked for",
         outputCount);

  requireRealFullDoubles(inputs, kInputNames, inputCountExpected);

  const mxArray* periods = inputs[inputPeriods];
  const mxArray* record = inputs[inputRecord];
  const int* dimsT = mxGetDimensions_700(periods);
  const int* dimsR = mxGetDimensions_700(record);

  Job job{};
  job.rows = dimsT[0];
  job.columns = dimsT[1];
  job.nT = clampToElements(largerOfFirstTwo(dimsT), periods);
  job.n = clampToElements(largerOfFirstTwo(dimsR), record);

  if (job.nT >= 1) {
    requireTimeStep(firstElement(inputs[inputTimeStep], inputTimeStep), kInputNames[inputTimeStep]);
    const double zeta = firstElement(inputs[inputDamping], inputDamping);
    if (!std::isfinite(zeta) || zeta < 0.0)
      fail("kavrimo:damping", "%s must be finite and not negative, got %s",
           kInputNames[inputDamping], shown(zeta).text);
    requireFiniteSamples(mxGetPr(record), job.n, 1, kInputNames[inputRecord]);
  }
  return job;
}

void run(const Job& job, int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  // Every output before any computing; sa also when no output was asked for.
  double* spectra[outputCountMax] = {nullptr, nullptr, nullptr};
  const int made = outputCount > 1 ? outputCount : 1;
  for (int k = 0; k < made; ++k) {
    outputs[k] = mxCreateDoubleMatrix_700(job.rows, job.columns, mxREAL);
    spectra[k] = mxGetPr(outputs[k]);
  }

  const double* record = mxGetPr(inputs[inputRecord]);
  const double* timeStep = mxGetPr(inputs[inputTimeStep]);
  const double* periods = mxGetPr(inputs[inputPeriods]);
  const double* damping = mxGetPr(inputs[inputDamping]);

  if (job.nT >= 1)
    kavrimo::responseSpectra(record, job.n, timeStep[0], periods, job.nT, damping[0],
                             spectra[outputSd], spectra[outputSv], spectra[outputSa]);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  const Job job = checkArguments(outputCount, inputCount, inputs);
  run(job, outputCount, outputs, inputs);
}
