// mexFunction through the stand-in matrix interface: the output's shape and the
// counts read, the order of its steps (outputs[0] before any computing), the
// errors for bad input, and that no element outside an array is touched.
//
// The stand-in keeps guard elements around every array's data and, in the
// AddressSanitizer build (KAVRIMO_SANITIZE=address,undefined), poisons them, so a
// read beyond an array's end is reported there; here a write is caught by the
// guard check and a read poisons the result with NaN.
#include "matrix_interface.h"
#include "response.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

mxArray* const kUnset = reinterpret_cast<mxArray*>(std::uintptr_t{0x5e7});  // never a real array

// A synthetic record: a decaying two-tone signal, deterministic.
std::vector<double> makeRecord(int n) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = 0.01 * (i + 1);
    x[static_cast<size_t>(i)] =
        std::exp(-0.3 * t) * (std::sin(7.0 * t) + 0.4 * std::cos(23.0 * t + 0.5));
  }
  return x;
}

// A double array of the given dimensions holding values (the rest 0).
mxArray* doubleArray(std::vector<int> dims, const std::vector<double>& values = {}) {
  mxArray* a = standinCreateArray(standinDouble, false, false, static_cast<int>(dims.size()),
                                  dims.data());
  double* data = standinData(a);
  for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  return a;
}

mxArray* scalar(double v) { return doubleArray({1, 1}, {v}); }

// Four inputs owned by the test; destroyed with it.
struct Inputs {
  mxArray* a[4];
  Inputs(mxArray* record, mxArray* dt, mxArray* periods, mxArray* zeta)
      : a{record, dt, periods, zeta} {}
  ~Inputs() {
    for (mxArray* x : a) standinDestroyArray(x);
  }
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;
  const mxArray** get() { return const_cast<const mxArray**>(a); }
};

struct CallResult {
  bool returned;
  std::string identifier;
  std::string message;
};

CallResult call(int outputCount, mxArray* outputs[], int inputCount, const mxArray* inputs[]) {
  const bool returned = standinCall(mexFunction, outputCount, outputs, inputCount, inputs);
  return {returned, standinErrorIdentifier(), standinErrorMessage()};
}

std::vector<int> dimsOf(const mxArray* a) {
  const int* d = standinDimensions(a);
  return std::vector<int>(d, d + standinNumberOfDimensions(a));
}

// ---------------------------------------------------------------------------
// Shapes and counts: the period list's dimensions against the output's and the
// number of spectrum values written (bit for bit the core's), the rest 0.

struct ShapeCase {
  const char* name;
  std::vector<int> periodDims;
  std::vector<int> outputDims;
  int spectrumValues;  // nT after clamping
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class PeriodShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PeriodShape, GivesTheOutputShapeAndTheCoreValues) {
  const ShapeCase& c = GetParam();
  const std::vector<double> record = makeRecord(400);
  size_t elements = 1;
  for (int d : c.periodDims) elements *= static_cast<size_t>(d);
  std::vector<double> periods(elements);
  for (size_t i = 0; i < elements; ++i)
    periods[i] = (i % 7 == 3) ? 0.0 : 0.05 + 0.13 * static_cast<double>(i);

  Inputs in(doubleArray({1, 400}, record), scalar(0.01), doubleArray(c.periodDims, periods),
            scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  const int live = standinLiveArrays();
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.identifier << " " << r.message;
  ASSERT_NE(outputs[0], kUnset);
  EXPECT_EQ(standinLiveArrays(), live + 1);
  EXPECT_EQ(dimsOf(outputs[0]), c.outputDims);
  EXPECT_FALSE(mxIsComplex(outputs[0]));

  const size_t outElements = standinNumberOfElements(outputs[0]);
  std::vector<double> expected(outElements, 0.0);
  if (c.spectrumValues > 0)
    kavrimo::responseSpectrum(record.data(), 400, 0.01, periods.data(), c.spectrumValues, 0.05,
                              expected.data());
  const double* got = standinData(outputs[0]);
  for (size_t i = 0; i < outElements; ++i)
    EXPECT_EQ(bits(got[i]), bits(expected[i])) << "element " << i;
  for (mxArray* a : in.a) EXPECT_TRUE(standinGuardsIntact(a));
  EXPECT_TRUE(standinGuardsIntact(outputs[0]));
  standinDestroyArray(outputs[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PeriodShape,
    ::testing::Values(ShapeCase{"Row1x6", {1, 6}, {1, 6}, 6},
                      ShapeCase{"Column6x1", {6, 1}, {6, 1}, 6},
                      ShapeCase{"Single1x1", {1, 1}, {1, 1}, 1},
                      ShapeCase{"Matrix3x4", {3, 4}, {3, 4}, 4},
                      ShapeCase{"Matrix4x3", {4, 3}, {4, 3}, 4},
                      ShapeCase{"Array2x3x4", {2, 3, 4}, {2, 3}, 3},
                      ShapeCase{"Array1x1x5", {1, 1, 5}, {1, 1}, 1},
                      ShapeCase{"Empty0x0", {0, 0}, {0, 0}, 0},
                      ShapeCase{"Empty2x0", {2, 0}, {2, 0}, 0},
                      ShapeCase{"Empty0x5", {0, 5}, {0, 5}, 0},
                      ShapeCase{"Empty3x4x0", {3, 4, 0}, {3, 4}, 0},
                      ShapeCase{"EmptyLargestx0", {2147483647, 0}, {2147483647, 0}, 0},
                      ShapeCase{"Empty0xLargest", {0, 2147483647}, {0, 2147483647}, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---------------------------------------------------------------------------
// Outputs 2 and 3, sv and sd: made only when asked for, with sa's shape and
// zero-filling, bit for bit the core's peaks; a zero period gives 0.

TEST(GatewayOutputs, VelocityAndDisplacementOnlyWhenAskedFor) {
  const std::vector<double> record = makeRecord(300);
  const std::vector<double> periods = {0.5, 0.0, 1.5, 0.05, 9.9, 9.9};  // a 2x3 list: nT = 3
  constexpr int nT = 3;
  double expected[3][6] = {};
  kavrimo::responseSpectra(record.data(), 300, 0.01, periods.data(), nT, 0.05, expected[0],
                           expected[1], expected[2]);
  for (int outputCount = 0; outputCount <= 3; ++outputCount) {
    SCOPED_TRACE(outputCount);
    Inputs in(doubleArray({300, 1}, record), scalar(0.01), doubleArray({2, 3}, periods),
              scalar(0.05));
    mxArray* outputs[3] = {kUnset, kUnset, kUnset};
    const int live = standinLiveArrays();
    const CallResult r = call(outputCount, outputs, 4, in.get());
    ASSERT_TRUE(r.returned) << r.identifier << " " << r.message;
    const int made = outputCount > 1 ? outputCount : 1;
    EXPECT_EQ(standinLiveArrays(), live + made);
    for (int k = 0; k < 3; ++k) {
      if (k >= made) {
        EXPECT_EQ(outputs[k], kUnset) << "output " << k;
        continue;
      }
      ASSERT_NE(outputs[k], kUnset);
      EXPECT_EQ(dimsOf(outputs[k]), (std::vector<int>{2, 3}));
      const double* got = standinData(outputs[k]);
      for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits(got[i]), bits(expected[k][i])) << "output " << k << " element " << i;
      if (k > 0) {
        EXPECT_EQ(bits(got[1]), 0u) << "zero period, output " << k;
      }
      EXPECT_TRUE(standinGuardsIntact(outputs[k]));
      standinDestroyArray(outputs[k]);
    }
  }
}

// ---------------------------------------------------------------------------
// Record shapes: n is the larger of the first two dimensions, clamped to the
// elements the record holds; later samples are not read.

struct RecordCase {
  const char* name;
  std::vector<int> recordDims;
  int samplesUsed;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class RecordShape : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordShape, UsesTheFirstNSamples) {
  const RecordCase& c = GetParam();
  size_t elements = 1;
  for (int d : c.recordDims) elements *= static_cast<size_t>(d);
  std::vector<double> record = makeRecord(static_cast<int>(elements));
  // Samples after the first n would change every value if they were read.
  for (size_t i = static_cast<size_t>(c.samplesUsed); i < elements; ++i) record[i] = 1e6;
  const std::vector<double> periods = {0.0, 0.02, 0.1, 0.5, 2.0};

  Inputs in(doubleArray(c.recordDims, record), scalar(0.01), doubleArray({1, 5}, periods),
            scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.identifier << " " << r.message;

  double expected[5];
  kavrimo::responseSpectrum(record.data(), c.samplesUsed, 0.01, periods.data(), 5, 0.05, expected);
  const double* got = standinData(outputs[0]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bits(got[i]), bits(expected[i])) << "period " << i;
  if (c.samplesUsed == 0) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], 0.0);
  }
  for (mxArray* a : in.a) EXPECT_TRUE(standinGuardsIntact(a));
  EXPECT_TRUE(standinGuardsIntact(outputs[0]));
  standinDestroyArray(outputs[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordShape,
    ::testing::Values(RecordCase{"Row", {1, 300}, 300}, RecordCase{"Column", {300, 1}, 300},
                      RecordCase{"Matrix30x8", {30, 8}, 30}, RecordCase{"Matrix8x30", {8, 30}, 30},
                      RecordCase{"Array4x20x3", {4, 20, 3}, 20},
                      RecordCase{"Empty0x0", {0, 0}, 0}, RecordCase{"Empty0x5", {0, 5}, 0},
                      RecordCase{"Empty5x0", {5, 0}, 0}, RecordCase{"Empty3x4x0", {3, 4, 0}, 0},
                      RecordCase{"EmptyLargestx0", {2147483647, 0}, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---------------------------------------------------------------------------
// The order of the gateway's steps.

struct OrderWatch {
  mxArray** outputs = nullptr;
  const mxArray* created = nullptr;
  int operationsAfterCreation = 0;
  int violations = 0;
  std::vector<std::string> log;
};

void watchOrder(const char* operation, const mxArray* array, void* context) {
  auto* w = static_cast<OrderWatch*>(context);
  w->log.emplace_back(operation);
  if (std::strcmp(operation, "mxCreateDoubleMatrix_700:result") == 0) {
    w->created = array;
    return;
  }
  if (w->created == nullptr) return;
  // Every operation after the output exists (the sweep comes after the last
  // of them) sees it in outputs[0] and still zero-filled.
  ++w->operationsAfterCreation;
  if (w->outputs[0] != w->created) ++w->violations;
  const double* data = standinData(const_cast<mxArray*>(w->created));
  const size_t count = standinNumberOfElements(w->created);
  for (size_t i = 0; i < count; ++i)
    if (bits(data[i]) != 0) ++w->violations;
}

void expectOutputStoredBeforeComputing(int outputCount) {
  const std::vector<double> record = makeRecord(200);
  Inputs in(doubleArray({200, 1}, record), scalar(0.01), doubleArray({1, 3}, {0.1, 0.0, 1.0}),
            scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  OrderWatch w;
  w.outputs = outputs;
  standinSetObserver(watchOrder, &w);
  const CallResult r = call(outputCount, outputs, 4, in.get());
  standinSetObserver(nullptr, nullptr);
  ASSERT_TRUE(r.returned) << r.message;
  ASSERT_NE(w.created, nullptr);
  EXPECT_EQ(outputs[0], w.created);
  EXPECT_GE(w.operationsAfterCreation, 5);  // the five data pointers of step 5
  EXPECT_EQ(w.violations, 0);
  // Step 5's data pointers, in order, after the creation.
  const std::vector<std::string> tail(w.log.end() - 5, w.log.end());
  EXPECT_EQ(tail, std::vector<std::string>(5, "mxGetPr"));
  EXPECT_EQ(w.log[w.log.size() - 6], "mxCreateDoubleMatrix_700:result");
  EXPECT_NE(standinData(outputs[0])[0], 0.0);  // and the sweep ran afterwards
  standinDestroyArray(outputs[0]);
}

TEST(GatewayOrder, StoresTheOutputBeforeAnyComputing) { expectOutputStoredBeforeComputing(1); }

TEST(GatewayOrder, StoresTheOutputAlsoWhenNoOutputIsAskedFor) {
  expectOutputStoredBeforeComputing(0);
}

TEST(GatewayOrder, DataPointersTakenOutputFirst) {
  Inputs in(doubleArray({1, 3}, {1, 2, 3}), scalar(0.01), doubleArray({1, 1}, {0.2}),
            scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  struct Seen {
    std::vector<const mxArray*> arrays;
    bool afterCreation = false;
  } seen;
  standinSetObserver(
      [](const char* op, const mxArray* a, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        if (std::strcmp(op, "mxCreateDoubleMatrix_700:result") == 0) s->afterCreation = true;
        if (s->afterCreation && std::strcmp(op, "mxGetPr") == 0) s->arrays.push_back(a);
      },
      &seen);
  const CallResult r = call(1, outputs, 4, in.get());
  standinSetObserver(nullptr, nullptr);
  ASSERT_TRUE(r.returned);
  const std::vector<const mxArray*> expected = {outputs[0], in.a[0], in.a[1], in.a[2], in.a[3]};
  EXPECT_EQ(seen.arrays, expected);
  standinDestroyArray(outputs[0]);
}

// ---------------------------------------------------------------------------
// Inputs that are accepted as they are.

TEST(GatewayAccepts, EmptyPeriodListWithEmptyDtAndZeta) {
  // dt and zeta have no element: mxGetPr gives null, so a read would crash.
  Inputs in(doubleArray({1, 3}, {1, kNaN, 3}), doubleArray({0, 0}), doubleArray({0, 0}),
            doubleArray({0, 0}));
  mxArray* outputs[1] = {kUnset};
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_EQ(dimsOf(outputs[0]), (std::vector<int>{0, 0}));
  standinDestroyArray(outputs[0]);
}

TEST(GatewayAccepts, NoValueCheckWithoutPeriods) {
  // With no period dt, zeta and the samples are not examined.
  Inputs in(doubleArray({1, 2}, {kInf, kNaN}), scalar(-1.0), doubleArray({2, 0}), scalar(kNaN));
  mxArray* outputs[1] = {kUnset};
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_EQ(dimsOf(outputs[0]), (std::vector<int>{2, 0}));
  standinDestroyArray(outputs[0]);
}

TEST(GatewayAccepts, ExtraElementsOfDtAndZetaAreIgnored) {
  const std::vector<double> record = makeRecord(150);
  const std::vector<double> periods = {0.3, 0.0};
  Inputs in(doubleArray({1, 150}, record), doubleArray({1, 3}, {0.01, kNaN, -1}),
            doubleArray({2, 1}, periods), doubleArray({2, 2}, {0.05, kInf, kNaN, 0}));
  mxArray* outputs[1] = {kUnset};
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.message;
  double expected[2];
  kavrimo::responseSpectrum(record.data(), 150, 0.01, periods.data(), 2, 0.05, expected);
  EXPECT_EQ(bits(standinData(outputs[0])[0]), bits(expected[0]));
  EXPECT_EQ(bits(standinData(outputs[0])[1]), bits(expected[1]));
  standinDestroyArray(outputs[0]);
}

TEST(GatewayAccepts, ZeroPeriodGivesTheRecordPeak) {
  Inputs in(doubleArray({1, 4}, {0.1, -0.7, 0.3, 0.2}), scalar(0.01), scalar(0.0), scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  ASSERT_TRUE(call(1, outputs, 4, in.get()).returned);
  EXPECT_EQ(standinData(outputs[0])[0], 0.7);
  standinDestroyArray(outputs[0]);
}

TEST(GatewayAccepts, ZeroPeriodOfAnEmptyRecordIsZero) {
  Inputs in(doubleArray({0, 0}), scalar(0.01), doubleArray({1, 2}, {0.0, 1.0}), scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  ASSERT_TRUE(call(1, outputs, 4, in.get()).returned);
  EXPECT_EQ(bits(standinData(outputs[0])[0]), bits(0.0));
  EXPECT_EQ(bits(standinData(outputs[0])[1]), bits(0.0));
  standinDestroyArray(outputs[0]);
}

TEST(GatewayAccepts, NaNPeriodGivesNaN) {
  Inputs in(doubleArray({1, 3}, {1, 2, 3}), scalar(0.01), doubleArray({1, 2}, {kNaN, 0.0}),
            scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  ASSERT_TRUE(call(1, outputs, 4, in.get()).returned);
  EXPECT_TRUE(std::isnan(standinData(outputs[0])[0]));
  EXPECT_EQ(standinData(outputs[0])[1], 3.0);
  standinDestroyArray(outputs[0]);
}

// ---------------------------------------------------------------------------
// Errors: each ends the call with its identifier and a message naming the
// argument; no output is made and nothing is written.

struct ErrorExpectation {
  std::string identifier;
  std::string messagePart;
};

void expectError(int outputCount, int inputCount, const mxArray* inputs[],
                 const ErrorExpectation& e) {
  mxArray* outputs[5] = {kUnset, kUnset, kUnset, kUnset, kUnset};
  const int live = standinLiveArrays();
  const CallResult r = call(outputCount, outputs, inputCount, inputs);
  EXPECT_FALSE(r.returned);
  EXPECT_EQ(r.identifier, e.identifier) << r.message;
  EXPECT_NE(r.message.find(e.messagePart), std::string::npos)
      << "message '" << r.message << "' lacks '" << e.messagePart << "'";
  for (mxArray* out : outputs) EXPECT_EQ(out, kUnset);
  EXPECT_EQ(standinLiveArrays(), live);
  for (int i = 0; i < inputCount; ++i) EXPECT_TRUE(standinGuardsIntact(inputs[i]));
}

TEST(GatewayErrors, WrongNumberOfInputs) {
  mxArray* arrays[5] = {scalar(1), scalar(0.01), scalar(0.5), scalar(0.05), scalar(7)};
  const mxArray** inputs = const_cast<const mxArray**>(arrays);
  for (int count : {0, 1, 2, 3, 5})
    expectError(1, count, count == 0 ? nullptr : inputs,
                {"kavrimo:inputCount", "got " + std::to_string(count)});
  for (mxArray* a : arrays) standinDestroyArray(a);
}

TEST(GatewayErrors, MoreThanThreeOutputs) {
  Inputs in(scalar(1), scalar(0.01), scalar(0.5), scalar(0.05));
  for (int count : {4, 5})
    expectError(count, 4, in.get(), {"kavrimo:outputCount", std::to_string(count)});
}

struct BadType {
  const char* name;
  StandinClass classId;
  bool isComplex;
  bool isSparse;
  const char* identifier;
};

const BadType kBadTypes[] = {
    {"single", standinSingle, false, false, "kavrimo:notDouble"},
    {"int32", standinInt32, false, false, "kavrimo:notDouble"},
    {"logical", standinLogical, false, false, "kavrimo:notDouble"},
    {"char", standinChar, false, false, "kavrimo:notDouble"},
    {"cell", standinCell, false, false, "kavrimo:notDouble"},
    {"struct", standinStruct, false, false, "kavrimo:notDouble"},
    {"complex", standinDouble, true, false, "kavrimo:complex"},
    {"sparse", standinDouble, false, true, "kavrimo:sparse"},
};

const char* const kArgumentNames[4] = {"record (argument 1)", "dt (argument 2)",
                                       "periods (argument 3)", "zeta (argument 4)"};

TEST(GatewayErrors, EveryInputMustBeARealFullDouble) {
  for (const BadType& t : kBadTypes) {
    for (int position = 0; position < 4; ++position) {
      SCOPED_TRACE(std::string(t.name) + " as " + kArgumentNames[position]);
      Inputs in(doubleArray({1, 3}, {1, 2, 3}), scalar(0.01), scalar(0.5), scalar(0.05));
      standinDestroyArray(in.a[position]);
      const int dims[2] = {1, 1};
      in.a[position] = standinCreateArray(t.classId, t.isComplex, t.isSparse, 2, dims);
      expectError(1, 4, in.get(), {t.identifier, kArgumentNames[position]});
    }
  }
}

TEST(GatewayErrors, TypeIsCheckedAlsoWithoutPeriods) {
  Inputs in(scalar(1), scalar(0.01), doubleArray({0, 0}), scalar(0.05));
  standinDestroyArray(in.a[1]);
  const int dims[2] = {0, 0};
  in.a[1] = standinCreateArray(standinCell, false, false, 2, dims);
  expectError(0, 4, in.get(), {"kavrimo:notDouble", "dt (argument 2)"});
}

TEST(GatewayErrors, EmptyDtOrZetaWithPeriods) {
  {
    Inputs in(scalar(1), doubleArray({0, 0}), scalar(0.5), scalar(0.05));
    expectError(1, 4, in.get(), {"kavrimo:empty", "dt (argument 2)"});
  }
  {
    Inputs in(scalar(1), scalar(0.01), scalar(0.5), doubleArray({1, 0}));
    expectError(1, 4, in.get(), {"kavrimo:empty", "zeta (argument 4)"});
  }
}

TEST(GatewayErrors, DtMustBePositiveAndFinite) {
  for (double dt : {0.0, -0.0, -0.01, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(dt);
    Inputs in(scalar(1), scalar(dt), scalar(0.5), scalar(0.05));
    expectError(1, 4, in.get(), {"kavrimo:timeStep", "dt (argument 2)"});
  }
}

TEST(GatewayErrors, ZetaMustBeFiniteAndNotNegative) {
  for (double zeta : {kNaN, kInf, -kInf, -0.01, -std::numeric_limits<double>::denorm_min()}) {
    SCOPED_TRACE(zeta);
    Inputs in(scalar(1), scalar(0.01), scalar(0.5), scalar(zeta));
    expectError(1, 4, in.get(), {"kavrimo:damping", "zeta (argument 4)"});
  }
}

TEST(GatewayErrors, NonFiniteSampleIsNamedByItsOneBasedIndex) {
  struct Case {
    std::vector<double> record;
    std::string expected;
  };
  const Case cases[] = {
      {{kNaN}, "sample 1 is NaN"},
      {{0.1, 0.2, kInf, kNaN}, "sample 3 is Inf"},
      {{0.1, 0.2, 0.3, 0.4, -kInf}, "sample 5 is -Inf"},
  };
  for (const Case& c : cases) {
    Inputs in(doubleArray({1, static_cast<int>(c.record.size())}, c.record), scalar(0.01),
              scalar(0.5), scalar(0.05));
    expectError(1, 4, in.get(), {"kavrimo:nonFiniteSample", "record (argument 1) " + c.expected});
  }
}

TEST(GatewayErrors, SamplesBeyondNAreNotChecked) {
  // A 2x3 record uses n = 3 samples; the NaN in the 4th element is not read.
  Inputs in(doubleArray({2, 3}, {1, 2, 3, kNaN, 5, 6}), scalar(0.01), scalar(0.0), scalar(0.05));
  mxArray* outputs[1] = {kUnset};
  const CallResult r = call(1, outputs, 4, in.get());
  ASSERT_TRUE(r.returned) << r.message;
  EXPECT_EQ(standinData(outputs[0])[0], 3.0);
  standinDestroyArray(outputs[0]);
}

}  // namespace
