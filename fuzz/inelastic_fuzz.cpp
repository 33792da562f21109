// libFuzzer target: the input bytes become one call of kavrimo_inelastic_mex's
// mexFunction through the stand-in matrix interface, in either form. The
// call must either return, for inputs that satisfy every rule of the
// gateway, outputs of the form's sizes holding the core's results bit for
// bit (inelasticSpectra's blocks, or inelasticHistory's history and
// events), or raise an error with a "kavrimo:" identifier and make no
// output; it never touches anything outside an array nor changes an input,
// and it frees the scratch it takes. Any breach aborts with a message; ASan
// and UBSan report the rest.
//
// Byte layout, read front to back (missing bytes read as 0):
//   inputCount   1 byte: 8 below 0x70, 6 below 0xE0, else byte % 10
//   outputCount  1 byte: kOutputCounts[byte % 4]
//   per input: class, flags, dimensions and values as for gateway_fuzz
//   (fuzz_input.h).
// Inputs whose arrays or work would exceed a small budget are skipped, so
// that no call allocates or computes for long.
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "inelastic.h"
#include "matrix_interface.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kOutputCounts[4] = {1, 0, 2, 3};
constexpr std::uint64_t kMaxElements = 256;
// Oscillator substeps over all the runs of a call.
constexpr double kMaxWork = 1 << 22;

bool finitePositive(double x) { return x > 0.0 && !std::isinf(x); }

// Whether the gateway must accept the inputs of either form.
bool acceptable(const std::vector<Input>& inputs) {
  for (const Input& x : inputs)
    if (!x.isRealFullDouble()) return false;
  const bool history = inputs.size() == 6;
  if (!isVector(inputs[0]) || !isVector(inputs[2]) || !isVector(inputs[3])) return false;
  for (const double x : inputs[0].values)
    if (!std::isfinite(x)) return false;
  if (inputs[1].elements != 1 || !finitePositive(inputs[1].values[0])) return false;
  const double h = inputs[1].values[0];
  if (history && (inputs[2].elements != 1 || inputs[3].elements != 1)) return false;
  for (const double p : inputs[2].values)
    if (!(p >= h * 1e-2) || std::isinf(p) || std::isinf(6.283185307179586 / p)) return false;
  for (const double z : inputs[3].values)
    if (!(z >= 0.0 && z < 1.0)) return false;
  if (inputs[4].elements != 1 || !(inputs[4].values[0] >= 0.0 && inputs[4].values[0] < 1.0)) return false;
  if (history) return inputs[5].elements == 1 && inputs[5].values[0] > 0.0;
  if (inputs[5].elements != 1) return false;
  const double target = inputs[5].values[0];
  if (!(target == 0.0 || target == 1.0 || target == 2.0)) return false;
  if (!isVector(inputs[6])) return false;
  for (const double v : inputs[6].values)
    if (target == 0.0 ? !(v >= 1.0 && !std::isinf(v)) : !finitePositive(v)) return false;
  return inputs[7].elements == 1 && inputs[7].values[0] > 0.0 && inputs[7].values[0] < 1.0;
}

// A bound on the substeps the call would run: per oscillator its substeps
// per sample times the runs of its scan and refinements.
double work(const std::vector<Input>& inputs) {
  const double n = static_cast<double>(inputs[0].elements);
  const double h = inputs[1].values.size() == 1 ? inputs[1].values[0] : 0.0;
  double runs = 2.0;
  if (inputs.size() == 8 && inputs[5].values.size() == 1 && inputs[5].values[0] == 0.0) {
    double muMax = 1.0;
    for (const double v : inputs[6].values) muMax = v > muMax ? v : muMax;
    const double scan = std::log(kavrimo::kScanFloor * muMax) / -std::log(kavrimo::kScanRatio) + 2.0;
    runs = (scan < 4096.0 ? scan : 4096.0) + 70.0 * static_cast<double>(inputs[6].elements);
  } else if (inputs.size() == 8) {
    runs = 2.0 * static_cast<double>(inputs[6].elements);
  }
  double total = 0.0;
  for (const double T : inputs[2].values)
    for (const double z : inputs[3].values) {
      const double substeps = 2.0 * (6.283185307179586 * h / T) * (1.0 + 2.0 * z) + 1.0;
      total += n * (substeps > 1.0 ? substeps : 1.0) * runs;
    }
  return total;
}

void checkSpectra(const std::vector<Input>& inputs, const GatewayCall& call, int outputCount) {
  const auto n = static_cast<std::int32_t>(inputs[0].elements);
  const auto nT = static_cast<std::int32_t>(inputs[2].elements);
  const auto nZ = static_cast<std::int32_t>(inputs[3].elements);
  const auto nV = static_cast<std::int32_t>(inputs[6].elements);
  const std::size_t b = static_cast<std::size_t>(nT) * static_cast<std::size_t>(nZ) * static_cast<std::size_t>(nV);
  std::vector<double> values(7 * b, 0.0), energy(kavrimo::kEnergyCount * b, 0.0);
  std::vector<double> scratch(static_cast<std::size_t>(kavrimo::inelasticSpectraScratch(n)) + 1);
  double* v = values.data();
  const kavrimo::InelasticSpectraOut out{v, v + b, v + 2 * b, v + 3 * b, v + 4 * b, v + 5 * b, v + 6 * b,
                                         energy.data()};
  if (b > 0)
    kavrimo::inelasticSpectra(inputs[0].values.data(), n, inputs[1].values[0], inputs[2].values.data(), nT,
                              inputs[3].values.data(), nZ, inputs[4].values[0],
                              static_cast<kavrimo::InelasticTarget>(static_cast<int>(inputs[5].values[0])),
                              inputs[6].values.data(), nV, inputs[7].values[0], scratch.data(), out);
  const int* dims = standinDimensions(call.outputs[0]);
  if (dims[0] != nT || dims[1] != 7 * nZ * nV) breach("values are not nT x 7 nZ nV");
  if (!sameBits(standinData(call.outputs[0]), values.data(), values.size()))
    breach("the values differ from inelasticSpectra's");
  if (outputCount == 2) {
    const int* e = standinDimensions(call.outputs[1]);
    if (e[0] != nT || e[1] != kavrimo::kEnergyCount * nZ * nV) breach("energies are not nT x 6 nZ nV");
    if (!sameBits(standinData(call.outputs[1]), energy.data(), energy.size()))
      breach("the energies differ from inelasticSpectra's");
  }
}

void checkHistory(const std::vector<Input>& inputs, const GatewayCall& call, int outputCount) {
  const auto n = static_cast<std::int32_t>(inputs[0].elements);
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> history(nn * 10, 0.0), times(nn * 8 + 8), kinds(nn * 8 + 8);
  const std::int64_t events = kavrimo::inelasticHistory(
      inputs[0].values.data(), n, inputs[1].values[0], inputs[2].values[0], inputs[3].values[0],
      inputs[4].values[0], inputs[5].values[0], history.data(), history.data() + nn, history.data() + 2 * nn,
      history.data() + 3 * nn, history.data() + 4 * nn, times.data(), kinds.data(), static_cast<std::int64_t>(times.size()));
  const int* dims = standinDimensions(call.outputs[0]);
  if (dims[0] != n || dims[1] != 10) breach("the history is not n x 10");
  if (!sameBits(standinData(call.outputs[0]), history.data(), history.size()))
    breach("the history differs from inelasticHistory's");
  if (outputCount == 2) {
    const int* e = standinDimensions(call.outputs[1]);
    if (e[0] != events || e[1] != 2) breach("the events are not e x 2");
    const std::size_t shown = static_cast<std::size_t>(events) < times.size() ? static_cast<std::size_t>(events)
                                                                                : times.size();
    if (!sameBits(standinData(call.outputs[1]), times.data(), shown) ||
        !sameBits(standinData(call.outputs[1]) + events, kinds.data(), shown))
      breach("the events differ from inelasticHistory's");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint8_t countByte = in.byte();
  const int inputCount = countByte < 0x70 ? 8 : (countByte < 0xE0 ? 6 : countByte % 10);
  const int outputCount = kOutputCounts[in.byte() % 4];

  std::vector<Input> inputs = decodeShapes(in, inputCount);
  if (anyDoubleAbove(inputs, kMaxElements)) return 0;

  createArrays(in, inputs);
  if ((inputCount == 8 || inputCount == 6) && work(inputs) > kMaxWork) {
    releaseInputs(inputs);
    return 0;
  }

  const GatewayCall call = callGateway(inputs, outputCount);
  if (standinReclaimedBlocks() != 0) breach("the call left scratch memory to the host");
  if (call.returned) {
    if ((inputCount != 8 && inputCount != 6) || outputCount > 2) breach("returned for a wrong number of arguments");
    if (!acceptable(inputs)) breach("returned for an input that breaks a rule");
    if (call.outputs[0] == nullptr) breach("returned without setting outputs[0]");
    if (inputCount == 8)
      checkSpectra(inputs, call, outputCount);
    else
      checkHistory(inputs, call, outputCount);
  } else {
    checkRaised(call);
  }
  finishCall(inputs, call, call.returned && outputCount == 2 ? 2 : 1);
  return 0;
}
