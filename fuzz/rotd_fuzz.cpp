// libFuzzer target: the input bytes become one call of kavrimo_rotd_mex's
// mexFunction through the stand-in matrix interface. The call must either
// return one output of nT x 2 nZ nP holding rotdSpectra's [psa sa] bit for
// bit (and, asked for two or three, its nT x nZ maximum directions, each
// 0 ... 179, and with three its nT x 180 nZ peaks at every angle), for inputs that satisfy every rule of the gateway, or raise an error
// with a "kavrimo:" identifier and make no output; it never touches anything
// outside an array nor changes an input, and it frees the scratch it takes
// (the stand-in reclaims nothing). Any breach aborts with a message; ASan
// and UBSan report the rest.
//
// Byte layout, read front to back (missing bytes read as 0):
//   inputCount   1 byte: 5 below 0xE0, else byte % 8 (0 ... 7)
//   outputCount  1 byte: kOutputCounts[byte % 5]
//   per input: class, flags, dimensions and values as for gateway_fuzz
//   (fuzz_input.h).
// Inputs whose double arrays, output or work would exceed a small budget are
// skipped, so that no call allocates or computes for long.
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "matrix_interface.h"
#include "rotd.h"
#include "rotd_spectra.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kOutputCounts[5] = {1, 0, 2, 3, 4};
constexpr std::uint64_t kMaxElements = 4096;
constexpr std::uint64_t kMaxOutputElements = 1 << 16;
// Samples x periods x damping ratios: each pair can visit every sample at
// every one of the 180 angles.
constexpr std::uint64_t kMaxSteps = 1 << 13;

// An n x 2 matrix: the second dimension 2, every one beyond it 1.
bool isPair(const Input& x) {
  for (std::size_t i = 2; i < x.dims.size(); ++i)
    if (x.dims[i] != 1) return false;
  return x.dims[1] == 2;
}

// Whether the gateway must accept the five inputs.
bool acceptable(const std::vector<Input>& inputs) {
  for (const Input& x : inputs)
    if (!x.isRealFullDouble()) return false;
  const Input& pair = inputs[0];
  const Input& h = inputs[1];
  if (!isPair(pair) || !isVector(inputs[2]) || !isVector(inputs[3]) || !isVector(inputs[4]))
    return false;
  for (const double x : pair.values)
    if (!std::isfinite(x)) return false;
  if (h.elements != 1 || !(h.values[0] > 0.0) || std::isinf(h.values[0])) return false;
  for (const double p : inputs[2].values)
    if (!(p >= 0.0) || std::isinf(p)) return false;
  for (const double z : inputs[3].values)
    if (!(z >= 0.0 && z < 1.0)) return false;
  for (const double p : inputs[4].values)
    if (!(p >= 0.0 && p <= 100.0)) return false;
  return true;
}

void checkReturned(const std::vector<Input>& inputs, mxArray* out, mxArray* angleOut, mxArray* peaksOut) {
  if (!acceptable(inputs)) breach("returned for an input that breaks a rule");
  if (out == nullptr) breach("returned without setting outputs[0]");
  const Input& pair = inputs[0];
  const auto n = static_cast<std::int32_t>(pair.dims[0]);
  const auto nT = static_cast<std::int32_t>(inputs[2].elements);
  const auto nZ = static_cast<std::int32_t>(inputs[3].elements);
  const auto nP = static_cast<std::int32_t>(inputs[4].elements);
  if (standinNumberOfDimensions(out) != 2) breach("output is not two-dimensional");
  const int* dims = standinDimensions(out);
  if (dims[0] != nT || dims[1] != 2 * nZ * nP) breach("output is not nT x 2 nZ nP");
  if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) breach("output not real double");

  const std::size_t block = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ) *
                            static_cast<std::size_t>(nP);
  std::vector<double> expected(2 * block, 0.0);
  std::vector<double> scratch(kavrimo::rotdSpectraScratch(n, nP));
  std::vector<double> angles(static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ), 0.0);
  std::vector<double> peaks(angles.size() * kavrimo::kRotationAngles, 0.0);
  kavrimo::rotdSpectra(pair.values.data(), pair.values.data() + n, n, inputs[1].values[0],
                       inputs[2].values.data(), nT, inputs[3].values.data(), nZ,
                       inputs[4].values.data(), nP, expected.data(), expected.data() + block,
                       angles.data(), peaks.data(), scratch.data());
  if (!sameBits(standinData(out), expected.data(), expected.size()))
    breach("the output differs from rotdSpectra's");
  if (angleOut != nullptr) {
    const int* angleDims = standinDimensions(angleOut);
    if (standinNumberOfDimensions(angleOut) != 2 || angleDims[0] != nT || angleDims[1] != nZ)
      breach("the angles are not nT x nZ");
    if (!sameBits(standinData(angleOut), angles.data(), angles.size()))
      breach("the angles differ from rotdSpectra's");
    for (std::size_t k = 0; k < angles.size(); ++k)
      if (!(standinData(angleOut)[k] >= 0.0 && standinData(angleOut)[k] <= 179.0))
        breach("an angle outside 0 ... 179");
  }
  if (peaksOut != nullptr) {
    const int* peakDims = standinDimensions(peaksOut);
    if (standinNumberOfDimensions(peaksOut) != 2 || peakDims[0] != nT ||
        peakDims[1] != kavrimo::kRotationAngles * nZ)
      breach("the peaks are not nT x 180 nZ");
    if (!sameBits(standinData(peaksOut), peaks.data(), peaks.size()))
      breach("the peaks differ from rotdSpectra's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t countByte = in.byte();
  const int inputCount = countByte < 0xE0 ? 5 : countByte % 8;
  const int outputCount = kOutputCounts[in.byte() % 5];

  std::vector<Input> inputs = decodeShapes(in, inputCount);

  // Stay within the budget: no big double array, output or run.
  if (anyDoubleAbove(inputs, kMaxElements)) return 0;
  if (inputCount >= 5) {
    const std::uint64_t nT = inputs[2].elements;
    const std::uint64_t nZ = inputs[3].elements;
    const std::uint64_t nP = inputs[4].elements;
    if (2 * nT * nZ * nP > kMaxOutputElements) return 0;
    if (inputs[0].elements * nT * nZ > kMaxSteps) return 0;
  }

  createArrays(in, inputs);

  const GatewayCall call = callGateway(inputs, outputCount);
  if (standinReclaimedBlocks() != 0) breach("the call left scratch memory to the host");
  if (call.returned) {
    if (inputCount != 5 || outputCount > 3) breach("returned for a wrong number of arguments");
    checkReturned(inputs, call.outputs[0], outputCount >= 2 ? call.outputs[1] : nullptr,
                  outputCount == 3 ? call.outputs[2] : nullptr);
  } else {
    checkRaised(call);
  }
  finishCall(inputs, call, call.returned && outputCount >= 2 ? static_cast<std::size_t>(outputCount) : 1);
  return 0;
}
