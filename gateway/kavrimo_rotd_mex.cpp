// The MEX entry behind kavrimo_spectra.m's 'RotD' option:
//   rotd = kavrimo_rotd_mex(pair, h, periods, zetas, percentiles)
//   [rotd, angle] = kavrimo_rotd_mex(pair, h, periods, zetas, percentiles)
//   [rotd, angle, peaks] = kavrimo_rotd_mex(pair, h, periods, zetas, percentiles)
//
// Two horizontal components (an n x 2 matrix, one component per column,
// sample i at time i h, at rest at t = 0), nT periods, nZ damping ratios and
// nP percentiles. The one output is nT x 2 nZ nP: [psa sa], each block of
// nZ nP columns holding percentile k of damping ratio j in column
// j + nZ (k - 1) (1-based j and k); row i is periods(i). psa is the
// percentile over the angles 0, 1, ..., 179 degrees of the peak of
// omega^2 |u1 cos theta + u2 sin theta|, sa the same for the absolute
// acceleration, the peaks taken at the samples (rotd_spectra.h). A zero
// period gives psa 0 and sa the percentiles of the pair's own rotated peaks.
// The second output, nT x nZ, is each pair's maximum direction of psa in
// degrees (0 ... 179): the angle whose rotated peak is RotD100, for a zero
// period that of the pair's own rotated peaks. The third, nT x 180 nZ, is
// the peak psa at every angle, angle d of damping ratio j in column
// j + nZ d (1-based j, d in degrees; for a zero period the pair's own
// rotated peaks): what GMRotD and GMRotI are made of.
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument; nothing is made or
// allocated before it ends. Every input must be a real, full double array;
// the pair an n x 2 matrix of finite samples; h a positive, finite scalar;
// the periods, damping ratios and percentiles vectors (or empty), every
// period finite and >= 0, every damping ratio 0 <= zeta < 1, every
// percentile in [0, 100]. The second block creates the zero-filled output,
// stores it in outputs[0], takes the kernel's scratch from the host
// (mxMalloc, once for all pairs), runs the kernel straight into the output's
// storage and frees the scratch (mxFree). The second block raises no error
// of its own; should the host's mxMalloc raise one (out of memory), the host
// frees what mxMalloc gave, as it does at the end of every call, so the
// gateway holds nothing that needs unwinding and the host's error routine
// may leave it by an exception or a long jump.
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "matrix_interface.h"
#include "rotd.h"
#include "rotd_spectra.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::fail;
using kavrimo::gateway::requireFiniteSamples;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::periodCount;
using kavrimo::gateway::dampingCount;
using kavrimo::gateway::shown;
using kavrimo::gateway::timeStepValue;
using kavrimo::gateway::vectorLength;

// The inputs, in the order the caller passes them.
enum Input : int {
  inputPair = 0,
  inputTimeStep,
  inputPeriods,
  inputDamping,
  inputPercentiles,
  inputCountExpected
};

// How the messages name each input.
constexpr const char* kInputNames[inputCountExpected] = {
    "pair (argument 1)", "h (argument 2)", "periods (argument 3)", "zetas (argument 4)",
    "percentiles (argument 5)"};

// The output's blocks: psa and sa.
constexpr int kBlocks = 2;

// What the second block needs, established by the first.
struct Call {
  std::int32_t n;   // samples of each component
  std::int32_t nT;  // periods: rows of the output
  std::int32_t nZ;  // damping ratios
  std::int32_t nP;  // percentiles
  double h;         // time step
};

Call checkArguments(int outputCount, int inputCount, const mxArray* inputs[]) {
  if (inputCount != inputCountExpected)
    fail("kavrimo:inputCount",
         "expected 5 inputs (pair, h, periods, zetas, percentiles), got %d", inputCount);
  if (outputCount > 3)
    fail("kavrimo:outputCount", "returns at most three outputs, %d were asked for", outputCount);

  requireRealFullDoubles(inputs, kInputNames, inputCountExpected);

  Call call{};
  // The pair: exactly two dimensions, the second 2 (an empty array of more
  // dimensions is no pair either).
  const mxArray* pair = inputs[inputPair];
  const int* dims = mxGetDimensions_700(pair);
  if (mxGetNumberOfDimensions_700(pair) != 2 || dims[1] != 2)
    fail("kavrimo:record", "%s must be an n x 2 matrix, one horizontal component per column",
         kInputNames[inputPair]);
  call.n = dims[0];
  requireFiniteSamples(mxGetPr(pair), call.n, 2, kInputNames[inputPair]);

  call.h = timeStepValue(inputs[inputTimeStep], kInputNames[inputTimeStep]);
  call.nT = periodCount(inputs[inputPeriods], kInputNames[inputPeriods]);
  call.nZ = dampingCount(inputs[inputDamping], kInputNames[inputDamping]);

  call.nP =
      vectorLength(inputs[inputPercentiles], kInputNames[inputPercentiles], "kavrimo:percentile");
  const double* percentiles = mxGetPr(inputs[inputPercentiles]);
  for (std::int32_t k = 0; k < call.nP; ++k)
    if (!(percentiles[k] >= 0.0 && percentiles[k] <= 100.0))
      fail("kavrimo:percentile", "%s element %lld is %s; every percentile must be in [0, 100]",
           kInputNames[inputPercentiles], static_cast<long long>(k) + 1, shown(percentiles[k]).text);

  if (call.nZ != 0 && call.nP > INT_MAX / kBlocks / call.nZ)
    fail("kavrimo:tooLarge",
         "%s has %d and %s %d elements; the output's %d columns per pair would exceed 2147483647",
         kInputNames[inputDamping], call.nZ, kInputNames[inputPercentiles], call.nP, kBlocks);
  if (outputCount == 3 && call.nZ > INT_MAX / kavrimo::kRotationAngles)
    fail("kavrimo:tooLarge", "%s has %d elements; the peaks' %d columns per damping ratio would exceed 2147483647",
         kInputNames[inputDamping], call.nZ, kavrimo::kRotationAngles);
  // The scratch's byte count must fit a size_t (it always does with 64 bits).
  if (kavrimo::rotdSpectraScratch(call.n, call.nP) > SIZE_MAX / sizeof(double))
    fail("kavrimo:tooLarge", "%s has %d samples per component, too many for the scratch memory",
         kInputNames[inputPair], call.n);
  return call;
}

void run(const Call& call, int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kBlocks * call.nZ * call.nP, mxREAL);
  double* out = mxGetPr(outputs[0]);
  double* angle = nullptr;
  double* anglePeaks = nullptr;
  if (outputCount >= 2) {
    outputs[1] = mxCreateDoubleMatrix_700(call.nT, call.nZ, mxREAL);
    angle = mxGetPr(outputs[1]);
  }
  if (outputCount == 3) {
    outputs[2] = mxCreateDoubleMatrix_700(call.nT, kavrimo::kRotationAngles * call.nZ, mxREAL);
    anglePeaks = mxGetPr(outputs[2]);
  }
  if (call.nT == 0 || call.nZ == 0 || call.nP == 0) return;
  auto* scratch =
      static_cast<double*>(mxMalloc(kavrimo::rotdSpectraScratch(call.n, call.nP) * sizeof(double)));
  const std::size_t block = static_cast<std::size_t>(call.nT) * static_cast<std::size_t>(call.nZ) *
                            static_cast<std::size_t>(call.nP);
  const double* pair = mxGetPr(inputs[inputPair]);
  kavrimo::rotdSpectra(pair, pair + call.n, call.n, call.h, mxGetPr(inputs[inputPeriods]), call.nT,
                       mxGetPr(inputs[inputDamping]), call.nZ, mxGetPr(inputs[inputPercentiles]),
                       call.nP, out, out + block, angle, anglePeaks, scratch);
  mxFree(scratch);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  const Call call = checkArguments(outputCount, inputCount, inputs);
  run(call, outputCount, outputs, inputs);
}
