// mexFunction through the stand-in matrix interface: every call of the shared
// table (mex_cases.h) against the core called directly, and that the outputs
// are in their slots, still zero-filled, when the sweep starts.
//
// The stand-in keeps guard elements around every array's data and, in the
// AddressSanitizer build (KAVRIMO_SANITIZE=address,undefined), poisons them, so a
// read beyond an array's end is reported there; here a write is caught by the
// guard check and a read poisons the result with NaN.
#include "matrix_interface.h"
#include "mex_cases.h"
#include "response.h"
#include "standin.h"
#include "white_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace kavrimo::testing {

void PrintTo(const MexCase& c, std::ostream* os) { *os << c.name; }

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// ---------------------------------------------------------------------------
// The table: each call raises the expected error (identifier and message) or
// returns outputs of the expected shape holding, bit for bit, the core's
// peaks for the case's n samples and nT periods and 0 elsewhere. runCase
// checks the rest: no output left behind by an error, no slot set that was
// not asked for, no guard element or input written, no array leaked.

class MexCaseTable : public ::testing::TestWithParam<MexCase> {};

TEST_P(MexCaseTable, GivesTheExpectedOutcome) {
  const MexCase& c = GetParam();
  const MexOutcome outcome = runCase(c, mexFunction);
  ASSERT_EQ(expectationFailure(c, outcome), "");
  if (!outcome.returned) return;

  const std::size_t elements =
      static_cast<std::size_t>(c.rows) * static_cast<std::size_t>(c.columns);
  std::vector<double> expected[3];
  for (std::vector<double>& e : expected) e.assign(elements, 0.0);
  if (c.periodsUsed > 0) {
    const std::vector<double> record = c.inputs[0].allValues();
    const std::vector<double> periods = c.inputs[2].allValues();
    kavrimo::responseSpectra(record.data(), c.samplesUsed, c.inputs[1].values[0], periods.data(),
                             c.periodsUsed, c.inputs[3].values[0], expected[2].data(),
                             expected[1].data(), expected[0].data());
  }
  for (std::size_t k = 0; k < outcome.outputs.size(); ++k) {
    const std::vector<double>& got = outcome.outputs[k].values;
    ASSERT_EQ(got.size(), elements) << "output " << k;
    for (std::size_t i = 0; i < elements; ++i)
      EXPECT_EQ(bits(got[i]), bits(expected[k][i])) << "output " << k << " element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MexCaseTable, ::testing::ValuesIn(mexCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

// ---------------------------------------------------------------------------
// The outputs are in their slots, still zero-filled, when the sweep starts.
// The sweep makes no interface call, so it starts after the gateway's last
// one. At every interface call after the first output exists the observer
// notes whether every output to be made is already in its slot and all
// zeros, and then rescales the record by a further factor of 2 (exact, so
// that the spectrum of each scale is the previous one doubled). The call's
// outputs must then be the spectrum of the last scale: the record was read
// only after the last interface call, and at that call the outputs were
// stored and untouched.

struct SweepStartWatch {
  mxArray** outputs = nullptr;
  int made = 0;
  double* record = nullptr;
  std::vector<double> base;
  std::vector<const mxArray*> created;
  int scale = 0;  // the record is base * 2^scale
  bool storedAndZero = false;  // at the latest interface call
};

bool allZero(const mxArray* array) {
  const double* data = standinData(const_cast<mxArray*>(array));
  for (std::size_t i = 0; i < standinNumberOfElements(array); ++i)
    if (bits(data[i]) != 0) return false;
  return true;
}

void watchSweepStart(const char* operation, const mxArray* array, void* context) {
  auto* w = static_cast<SweepStartWatch*>(context);
  if (std::strcmp(operation, "mxCreateDoubleMatrix_700:result") == 0) {
    w->created.push_back(array);
    w->storedAndZero = false;  // not yet in its slot
    return;
  }
  if (w->created.empty()) return;
  bool ok = static_cast<int>(w->created.size()) == w->made;
  for (std::size_t k = 0; ok && k < w->created.size(); ++k)
    ok = w->outputs[k] == w->created[k] && allZero(w->created[k]);
  w->storedAndZero = ok;
  ++w->scale;
  for (std::size_t i = 0; i < w->base.size(); ++i)
    w->record[i] = std::ldexp(w->base[i], w->scale);
}

TEST(GatewaySweepStart, OutputsAreStoredAndZeroWhenTheSweepStarts) {
  const std::vector<double> periods = {0.1, 0.0, 1.0};
  for (int outputCount : {0, 1, 3}) {
    SCOPED_TRACE(outputCount);
    SweepStartWatch w;
    w.base = groundRecord(200, 2);
    w.made = outputsMade(outputCount);
    const double dt = 0.01;
    const double zeta = 0.05;
    mxArray* inputs[4] = {standinCreateDouble(200, 1, w.base.data()),
                          standinCreateDouble(1, 1, &dt), standinCreateDouble(1, 3, periods.data()),
                          standinCreateDouble(1, 1, &zeta)};
    mxArray* outputs[3] = {nullptr, nullptr, nullptr};
    w.outputs = outputs;
    w.record = standinData(inputs[0]);

    standinSetObserver(watchSweepStart, &w);
    const bool returned = standinCall(mexFunction, outputCount, outputs, 4,
                                      const_cast<const mxArray**>(inputs));
    standinSetObserver(nullptr, nullptr);
    ASSERT_TRUE(returned) << standinErrorMessage();
    EXPECT_TRUE(w.storedAndZero);

    std::vector<double> record(w.base.size());
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = std::ldexp(w.base[i], w.scale);
    double expected[3][3] = {};
    kavrimo::responseSpectra(record.data(), 200, 0.01, periods.data(), 3, 0.05, expected[2],
                             expected[1], expected[0]);
    for (int k = 0; k < w.made; ++k) {
      ASSERT_NE(outputs[k], nullptr);
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bits(standinData(outputs[k])[i]), bits(expected[k][i]))
            << "output " << k << " element " << i;
      standinDestroyArray(outputs[k]);
    }
    for (mxArray* a : inputs) standinDestroyArray(a);
  }
}

}  // namespace
}  // namespace kavrimo::testing
