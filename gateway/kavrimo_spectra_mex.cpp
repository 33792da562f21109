// The MEX entry behind kavrimo_spectra.m:
//   peaks = kavrimo_spectra_mex(record, h, periods, zetas, job)
//
// One record (a vector of n samples, sample i at time i h, at rest at t = 0),
// nT periods and nZ damping ratios. The job selects what is computed and the
// layout of the one output:
//   job 0  exact spectra, peaks at the samples;
//   job 1  exact spectra, peaks also between the samples.
// Both give an nT x 3 nZ matrix [sd sv sa]: columns 1 ... nZ hold the peak
// relative displacements for each damping ratio, then the relative
// velocities, then the absolute accelerations; row i is periods(i).
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument; nothing is made before
// it ends. Every input must be a real, full double array; the record, the
// periods and the damping ratios vectors (or empty); h a positive, finite
// scalar; every sample finite, every period finite and >= 0, every damping
// ratio 0 <= zeta < 1; job a scalar naming a job. The second block creates
// the zero-filled output, stores it in outputs[0] and runs the kernel
// straight into its storage.
//
// The gateway allocates nothing and holds nothing that needs unwinding, so the
// host's error routine may leave it by an exception or a long jump.
#include "exact.h"
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "matrix_interface.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::fail;
using kavrimo::gateway::requireFiniteSamples;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::shown;
using kavrimo::gateway::scalarValue;
using kavrimo::gateway::vectorLength;
using kavrimo::gateway::periodCount;
using kavrimo::gateway::dampingCount;
using kavrimo::gateway::timeStepValue;

// The inputs, in the order the caller passes them.
enum Input : int {
  inputRecord = 0,
  inputTimeStep,
  inputPeriods,
  inputDamping,
  inputJob,
  inputCountExpected
};

// How the messages name each input.
constexpr const char* kInputNames[inputCountExpected] = {
    "record (argument 1)", "h (argument 2)", "periods (argument 3)", "zetas (argument 4)",
    "job (argument 5)"};

// The jobs, by their code in the job argument.
enum Job : int { jobAtSamples = 0, jobBetweenSamples, jobCount };

// Columns of the output per damping ratio: sd, sv and sa.
constexpr int kSpectraPerDamping = 3;

// What the second block needs, established by the first.
struct Call {
  Job job;
  std::int32_t n;   // record samples
  std::int32_t nT;  // periods: rows of the output
  std::int32_t nZ;  // damping ratios
  double h;         // time step
};

Call checkArguments(int outputCount, int inputCount, const mxArray* inputs[]) {
  if (inputCount != inputCountExpected)
    fail("kavrimo:inputCount", "expected 5 inputs (record, h, periods, zetas, job), got %d",
         inputCount);
  if (outputCount > 1)
    fail("kavrimo:outputCount", "returns one output, %d were asked for", outputCount);

  requireRealFullDoubles(inputs, kInputNames, inputCountExpected);

  Call call{};
  const double job = scalarValue(inputs[inputJob], kInputNames[inputJob], "kavrimo:job");
  if (!(job == 0.0 || job == 1.0))
    fail("kavrimo:job", "%s must be 0 (peaks at the samples) or 1 (also between them), got %s",
         kInputNames[inputJob], shown(job).text);
  call.job = job == 0.0 ? jobAtSamples : jobBetweenSamples;

  call.h = timeStepValue(inputs[inputTimeStep], kInputNames[inputTimeStep]);

  call.n = vectorLength(inputs[inputRecord], kInputNames[inputRecord], "kavrimo:record");
  requireFiniteSamples(mxGetPr(inputs[inputRecord]), call.n, 1, kInputNames[inputRecord]);

  call.nT = periodCount(inputs[inputPeriods], kInputNames[inputPeriods]);
  call.nZ = dampingCount(inputs[inputDamping], kInputNames[inputDamping]);
  if (call.nZ > INT_MAX / kSpectraPerDamping)
    fail("kavrimo:tooLarge", "%s has %d elements; the output's %d columns per damping ratio "
         "would exceed 2147483647", kInputNames[inputDamping], call.nZ, kSpectraPerDamping);
  return call;
}

void run(const Call& call, mxArray* outputs[], const mxArray* inputs[]) {
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kSpectraPerDamping * call.nZ, mxREAL);
  double* peaks = mxGetPr(outputs[0]);
  if (call.nT == 0 || call.nZ == 0) return;
  const std::size_t block = static_cast<std::size_t>(call.nT) * static_cast<std::size_t>(call.nZ);
  const auto sampling = call.job == jobAtSamples ? kavrimo::PeakSampling::atSamples
                                                 : kavrimo::PeakSampling::betweenSamples;
  kavrimo::exactSpectra(mxGetPr(inputs[inputRecord]), call.n, call.h,
                        mxGetPr(inputs[inputPeriods]), call.nT, mxGetPr(inputs[inputDamping]),
                        call.nZ, sampling, peaks, peaks + block, peaks + 2 * block);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  const Call call = checkArguments(outputCount, inputCount, inputs);
  run(call, outputs, inputs);
}
