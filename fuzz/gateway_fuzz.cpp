// libFuzzer target: the input bytes become one call of mexFunction through the
// stand-in matrix interface, and the call must either return a correctly
// shaped spectrum (and sv, sd when asked for) equal to the core's or raise an error with a "kavrimo:"
// identifier, never touching anything outside an array. Any breach aborts
// with a message; ASan and UBSan report the rest.
//
// Byte layout, read front to back (missing bytes read as 0):
//   inputCount   1 byte: 4 below 0xE0, else byte % 7 (0 ... 6)
//   outputCount  1 byte: kOutputCounts[byte % 8]
//   per input:
//     class      1 byte: double below 0xC0, else StandinClass(byte % 7)
//     flags      1 byte: byte % 4 == 1 complex, == 2 sparse, == 3 both
//     ndims      1 byte: kDimensionCounts[byte % 8] (1 ... 5)
//     dims       1 byte each: byte % 17 below 0xC0, else kLargeDimensions[byte % 16]
//     values     double arrays only: 1 byte mode, then by mode % 4:
//                0: one byte per element (elementValue), 1: a wave whose
//                amplitude is elementValue(1 byte), 2: eight bytes per element
//                (the raw bit pattern, little-endian), 3: every element
//                elementValue(1 byte).
// Inputs whose double arrays or whose spectrum would exceed a small budget
// are skipped, so that no call allocates or computes for long; a
// dimension may still be large when another of the array's dimensions is 0.
#include "matrix_interface.h"
#include "newmark.h"
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "mex_cases.h"
#include "standin.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kOutputCounts[8] = {1, 1, 0, 0, -1, 2, 3, 4};
// Budget per call: elements of one double array, elements of the output, and
// oscillator steps of the sweep (record samples times periods).
constexpr std::uint64_t kMaxElements = 4096;
constexpr std::uint64_t kMaxOutputElements = 1 << 16;
constexpr std::uint64_t kMaxSteps = 1 << 17;

std::size_t outputsMade(int outputCount) {
  return static_cast<std::size_t>(kavrimo::testing::outputsMade(outputCount));
}

// What a returned call must have produced in each of its outputs: the period
// list's first two dimensions, and the core's peaks (sa, sv, sd) for the
// counts clamped to the elements that exist, zeros elsewhere.
void checkReturned(const std::vector<Input>& inputs, mxArray* const outputs[], std::size_t made) {
  mxArray* out = outputs[0];
  const Input& record = inputs[0];
  const Input& dt = inputs[1];
  const Input& periods = inputs[2];
  const Input& zeta = inputs[3];
  for (const Input& x : inputs)
    if (!x.isRealFullDouble()) breach("returned for an input that is not a real full double");
  if (out == nullptr) breach("returned without setting outputs[0]");
  if (standinNumberOfDimensions(out) != 2) breach("output is not two-dimensional");
  const int* dims = mxGetDimensions_700(out);
  if (dims[0] != periods.dims[0] || dims[1] != periods.dims[1])
    breach("output dimensions differ from the period list's first two");
  if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) breach("output not real double");

  const std::uint64_t outElements = boundedProduct(dims, 2);
  std::int64_t nT = periods.largerOfFirstTwo();
  if (static_cast<std::uint64_t>(nT) > periods.elements) nT = static_cast<std::int64_t>(periods.elements);
  std::int64_t n = record.largerOfFirstTwo();
  if (static_cast<std::uint64_t>(n) > record.elements) n = static_cast<std::int64_t>(record.elements);

  std::vector<double> expected[3];
  for (std::vector<double>& e : expected) e.assign(static_cast<std::size_t>(outElements), 0.0);
  if (nT >= 1) {
    if (dt.elements == 0 || zeta.elements == 0) breach("returned with an empty dt or zeta");
    if (!(dt.values[0] > 0.0) || std::isinf(dt.values[0])) breach("returned for a bad dt");
    if (!std::isfinite(zeta.values[0]) || zeta.values[0] < 0.0)
      breach("returned for a non-finite or negative zeta");
    for (std::int64_t i = 0; i < n; ++i)
      if (!std::isfinite(record.values[static_cast<std::size_t>(i)]))
        breach("returned for a non-finite sample");
    kavrimo::responseSpectra(record.values.data(), static_cast<std::int32_t>(n), dt.values[0],
                             periods.values.data(), static_cast<std::int32_t>(nT),
                             zeta.values[0], expected[2].data(), expected[1].data(),
                             expected[0].data());
  }
  for (std::size_t k = 0; k < made; ++k) {
    mxArray* output = outputs[k];
    if (output == nullptr) breach("returned without setting an output that was asked for");
    if (standinNumberOfDimensions(output) != 2) breach("output is not two-dimensional");
    const int* outDims = mxGetDimensions_700(output);
    if (outDims[0] != dims[0] || outDims[1] != dims[1]) breach("outputs differ in shape");
    if (!mxIsDouble(output) || mxIsComplex(output) || mxIsSparse(output))
      breach("output not real double");
    if (!sameBits(standinData(output), expected[k].data(), expected[k].size()))
      breach("an output differs from the core's peaks");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t countByte = in.byte();
  const int inputCount = countByte < 0xE0 ? 4 : countByte % 7;
  const int outputCount = kOutputCounts[in.byte() % 8];

  std::vector<Input> inputs = decodeShapes(in, inputCount);

  // Stay within the budget: no big double array, output or sweep.
  if (anyDoubleAbove(inputs, kMaxElements)) return 0;
  if (inputCount >= 3) {
    const Input& periods = inputs[2];
    if (boundedProduct(periods.dims.data(), 2) > kMaxOutputElements) return 0;
    if (inputs[0].classId == standinDouble && periods.classId == standinDouble &&
        inputs[0].elements * periods.elements > kMaxSteps)
      return 0;
  }

  createArrays(in, inputs);

  const GatewayCall call = callGateway(inputs, outputCount);
  if (call.returned) {
    if (inputCount != 4) breach("returned for a wrong number of inputs");
    checkReturned(inputs, call.outputs.get(), outputsMade(outputCount));
  } else {
    checkRaised(call);
  }
  finishCall(inputs, call, call.returned ? outputsMade(outputCount) : 1);
  return 0;
}
