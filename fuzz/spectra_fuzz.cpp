// libFuzzer target: the input bytes become one call of kavrimo_spectra_mex's
// mexFunction through the stand-in matrix interface. The call must either
// return one output of nT x 3 nZ (the second form, seven inputs: nT x 3 nZ c)
// holding the exact kernel's [sd sv sa] bit for bit, for inputs that satisfy
// every rule of the gateway, or raise an error with a "kavrimo:" identifier
// and make no output; it never touches anything outside an array nor changes
// an input. Any breach aborts with a message; ASan and UBSan report the rest.
//
// Byte layout, read front to back (missing bytes read as 0):
//   inputCount   1 byte: 5 below 0xC0, 7 below 0xE0, else byte % 8 (0 ... 7)
//   outputCount  1 byte: kOutputCounts[byte % 4]
//   per input: class, flags, dimensions and values as for gateway_fuzz
//   (fuzz_input.h).
// Inputs whose double arrays, output or oscillator steps would exceed a small
// budget are skipped, so that no call allocates or computes for long.
#include "exact.h"
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "matrix_interface.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kOutputCounts[4] = {1, 0, 1, 2};
constexpr std::uint64_t kMaxElements = 4096;
constexpr std::uint64_t kMaxOutputElements = 1 << 16;
constexpr std::uint64_t kMaxSteps = 1 << 16;  // samples x periods x damping ratios

// Whether the gateway must accept the five inputs.
bool acceptable(const std::vector<Input>& inputs) {
  for (const Input& x : inputs)
    if (!x.isRealFullDouble()) return false;
  const Input& record = inputs[0];
  const Input& h = inputs[1];
  const Input& periods = inputs[2];
  const Input& zetas = inputs[3];
  const Input& job = inputs[4];
  if (!isVector(record) || !isVector(periods) || !isVector(zetas)) return false;
  for (const double x : record.values)
    if (!std::isfinite(x)) return false;
  if (h.elements != 1 || !(h.values[0] > 0.0) || std::isinf(h.values[0])) return false;
  for (const double p : periods.values)
    if (!(p >= 0.0) || std::isinf(p)) return false;
  for (const double z : zetas.values)
    if (!(z >= 0.0 && z < 1.0)) return false;
  return job.elements == 1 && (job.values[0] == 0.0 || job.values[0] == 1.0 || job.values[0] == 2.0);
}

void checkReturned(const std::vector<Input>& inputs, mxArray* out) {
  if (!acceptable(inputs)) breach("returned for an input that breaks a rule");
  if (out == nullptr) breach("returned without setting outputs[0]");
  const Input& record = inputs[0];
  const Input& periods = inputs[2];
  const Input& zetas = inputs[3];
  const auto nT = static_cast<std::int32_t>(periods.elements);
  const auto nZ = static_cast<std::int32_t>(zetas.elements);
  if (standinNumberOfDimensions(out) != 2) breach("output is not two-dimensional");
  const int* dims = standinDimensions(out);
  // Job 2 adds each peak's sample and sign: 9 nZ columns.
  const bool times = inputs[4].values[0] == 2.0;
  if (dims[0] != nT || dims[1] != (times ? 9 : 3) * nZ) breach("output is not nT x 3 nZ (9 nZ for job 2)");
  if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) breach("output not real double");

  const std::size_t block = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ);
  std::vector<double> expected(3 * block, 0.0);
  const auto sampling = inputs[4].values[0] == 1.0 ? kavrimo::PeakSampling::betweenSamples
                                                   : kavrimo::PeakSampling::atSamples;
  const auto n = static_cast<std::int32_t>(record.elements);
  kavrimo::exactSpectra(record.values.data(), n, inputs[1].values[0], periods.values.data(), nT,
                        zetas.values.data(), nZ, sampling, expected.data(), expected.data() + block,
                        expected.data() + 2 * block);
  if (!sameBits(standinData(out), expected.data(), expected.size()))
    breach("the output differs from the kernel's peaks");
  if (!times) return;
  // Every sample number within the record (0 only with its sign 0), every
  // sign -1, 0 or +1.
  const double* places = standinData(out) + 3 * block;
  for (std::size_t e = 0; e < 3 * block; ++e) {
    const double at = places[e], sign = places[3 * block + e];
    if (!(at >= 0.0 && at <= n && at == std::floor(at))) breach("a peak's sample outside the record");
    if (!(sign == -1.0 || sign == 0.0 || sign == 1.0) || ((at == 0.0) != (sign == 0.0)))
      breach("a peak's sign is not -1 or +1 at a sample, 0 with none");
  }
}

// Whether an input has two dimensions (any beyond them 1).
bool twoDimensional(const Input& x) {
  for (std::size_t i = 2; i < x.dims.size(); ++i)
    if (x.dims[i] != 1) return false;
  return true;
}

// Whether the gateway must accept the seven inputs of the second form
// (even, odd, n, h, periods, zetas, jobs).
bool acceptablePaired(const std::vector<Input>& inputs) {
  for (const Input& x : inputs)
    if (!x.isRealFullDouble()) return false;
  const Input& even = inputs[0];
  const Input& odd = inputs[1];
  const Input& n = inputs[2];
  const Input& h = inputs[3];
  const Input& periods = inputs[4];
  const Input& zetas = inputs[5];
  const Input& jobs = inputs[6];
  if (!twoDimensional(even) || !twoDimensional(odd) || even.dims[0] != odd.dims[0] ||
      even.dims[1] != odd.dims[1])
    return false;
  for (const Input* x : {&even, &odd})
    for (const double v : x->values)
      if (!std::isfinite(v)) return false;
  const double most = even.dims[0] == 0 ? 0.0 : 2.0 * even.dims[0] - 1.0;
  if (n.elements != 1 || !(n.values[0] >= 0.0 && n.values[0] <= most) ||
      n.values[0] != std::floor(n.values[0]))
    return false;
  if (h.elements != 1 || !(h.values[0] > 0.0) || std::isinf(h.values[0])) return false;
  if (!isVector(periods) || !isVector(zetas) || !isVector(jobs)) return false;
  for (const double p : periods.values)
    if (!(p >= 0.0) || std::isinf(p)) return false;
  for (const double z : zetas.values)
    if (!(z >= 0.0 && z < 1.0)) return false;
  if (jobs.elements != periods.elements) return false;
  for (const double j : jobs.values)
    if (!(j == 0.0 || j == 1.0)) return false;
  return true;
}

// The second form's output: record k is the sequence even(0, k), odd(0, k),
// even(1, k), ... from its second element on, and each period's row its
// kernel peaks with its own job.
void checkPairedReturned(const std::vector<Input>& inputs, mxArray* out) {
  if (!acceptablePaired(inputs)) breach("returned for an input that breaks a rule");
  if (out == nullptr) breach("returned without setting outputs[0]");
  const auto rows = static_cast<std::size_t>(inputs[0].dims[0]);
  const auto records = static_cast<std::size_t>(inputs[0].dims[1]);
  const auto n = static_cast<std::size_t>(inputs[2].values[0]);
  const Input& periods = inputs[4];
  const Input& zetas = inputs[5];
  const std::size_t nT = periods.elements;
  const std::size_t nZ = zetas.elements;
  if (standinNumberOfDimensions(out) != 2) breach("output is not two-dimensional");
  const int* dims = standinDimensions(out);
  if (static_cast<std::size_t>(dims[0]) != nT || static_cast<std::size_t>(dims[1]) != 3 * nZ * records)
    breach("output is not nT x 3 nZ c");
  if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out)) breach("output not real double");
  if (nT == 0 || nZ == 0 || records == 0) return;
  const double* got = standinData(out);
  std::vector<double> expected(3 * nZ);
  for (std::size_t k = 0; k < records; ++k) {
    std::vector<double> sequence;
    for (std::size_t j = 0; j < rows; ++j) {
      sequence.push_back(inputs[0].values[k * rows + j]);
      sequence.push_back(inputs[1].values[k * rows + j]);
    }
    std::vector<double> x;
    for (std::size_t i = 1; i <= n; ++i) x.push_back(sequence[i]);
    for (std::size_t t = 0; t < nT; ++t) {
      const auto sampling = inputs[6].values[t] == 0.0 ? kavrimo::PeakSampling::atSamples
                                                       : kavrimo::PeakSampling::betweenSamples;
      kavrimo::exactSpectra(x.data(), static_cast<std::int32_t>(n), inputs[3].values[0], &periods.values[t], 1,
                            zetas.values.data(), static_cast<std::int32_t>(nZ), sampling, expected.data(),
                            expected.data() + nZ, expected.data() + 2 * nZ);
      for (std::size_t j = 0; j < 3 * nZ; ++j)
        if (!sameBits(got + t + nT * (k * 3 * nZ + j), &expected[j], 1))
          breach("the output differs from the kernel's peaks of the unpacked record");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t countByte = in.byte();
  const int inputCount = countByte < 0xC0 ? 5 : (countByte < 0xE0 ? 7 : countByte % 8);
  const int outputCount = kOutputCounts[in.byte() % 4];

  std::vector<Input> inputs = decodeShapes(in, inputCount);

  // Stay within the budget: no big double array, output or run.
  if (anyDoubleAbove(inputs, kMaxElements)) return 0;
  if (inputCount == 7) {
    const std::uint64_t nT = inputs[4].elements;
    const std::uint64_t nZ = inputs[5].elements;
    const std::uint64_t records = inputs[0].dims[1] < 0 ? 0 : static_cast<std::uint64_t>(inputs[0].dims[1]);
    if (3 * nT * nZ * records > kMaxOutputElements) return 0;
    if (2 * inputs[0].elements * nT * nZ > kMaxSteps) return 0;
  } else if (inputCount >= 4) {
    const std::uint64_t nT = inputs[2].elements;
    const std::uint64_t nZ = inputs[3].elements;
    if (3 * nT * nZ > kMaxOutputElements) return 0;
    if (inputs[0].elements * nT * nZ > kMaxSteps) return 0;
  }

  createArrays(in, inputs);

  const GatewayCall call = callGateway(inputs, outputCount);
  if (call.returned) {
    if ((inputCount != 5 && inputCount != 7) || outputCount > 1)
      breach("returned for a wrong number of arguments");
    if (inputCount == 7) {
      checkPairedReturned(inputs, call.outputs[0]);
    } else {
      checkReturned(inputs, call.outputs[0]);
    }
  } else {
    checkRaised(call);
  }
  finishCall(inputs, call, 1);
  return 0;
}
