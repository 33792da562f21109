// The MEX entry behind kavrimo_match.m, its first argument the job:
//   C = kavrimo_match_mex(0, n, h, zeta, quantity, shapes, spans, periods, at, columns)
//   y = kavrimo_match_mex(1, record, shapes, spans, columns, amplitudes)
//   b = kavrimo_match_mex(2, C, d, mu)
//
// Jobs 0 and 1 take nW wavelet templates (response/match.h): shapes, an L x 3
// matrix whose columns are the wavelets' values, their envelopes and tau
// times their envelopes, one template after another; spans, nW x 2, each
// template's [offset length], the offset (in samples, any sign) of its first
// value from the sample it is placed at and its number of rows of shapes
// (the lengths adding up to L). columns, nC x 2, names the wavelets placed:
// [j at], the template j (1 ... nW) placed at sample at (1 ... n), each made
// free of drift in the record of n samples (placeWavelet).
//
// Job 0 gives the nO x nC matrix C: C(i, c) is the response of the
// oscillator of period periods(i) (> 0) and damping ratio zeta, read at
// sample at(i) (1 ... n) as quantity 0 (omega^2 u, the pseudo-acceleration)
// or 1 (the absolute acceleration), to placed wavelet c alone, from rest, at
// step h (waveletResponses). Job 1 gives the record (a vector of n samples,
// returned as a column) plus the sum of amplitudes(c) times placed wavelet c
// (addWavelets). Job 2 gives the damped least-squares step of C b = d (C
// square, d a vector of its order, mu > 0; dampedStep), a column, NaN where
// the damped matrix is not positive definite.
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument: every input a real, full
// double array, every value finite, the lists vectors (or empty), counts
// and samples whole numbers in their ranges. The second creates the output,
// stores it in outputs[0] and runs the core into it, with scratch from
// mxMalloc (the templates' starts, the samples as integers, the placed
// wavelets, the normal equations), which the host frees if the call ends by
// an error.
#include "gateway_arguments.h"
#include "gateway_errors.h"
#include "match.h"
#include "matrix_interface.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

using kavrimo::gateway::fail;
using kavrimo::gateway::requireFiniteSamples;
using kavrimo::gateway::requireRealFullDoubles;
using kavrimo::gateway::scalarValue;
using kavrimo::gateway::shown;
using kavrimo::gateway::timeStepValue;
using kavrimo::gateway::vectorLength;
using kavrimo::gateway::wholeNumberValue;

enum Job : int { jobResponses = 0, jobAdd, jobStep, jobCount };

// Each job's inputs after the job (argument 1), as the messages name them.
enum ResponsesInput : int {
  responsesCount = 1,
  responsesTimeStep,
  responsesDamping,
  responsesQuantity,
  responsesShapes,
  responsesSpans,
  responsesPeriods,
  responsesAt,
  responsesColumns,
  responsesInputs
};
constexpr const char* kResponsesNames[responsesInputs] = {
    "job (argument 1)",     "n (argument 2)",       "h (argument 3)",     "zeta (argument 4)",
    "quantity (argument 5)", "shapes (argument 6)", "spans (argument 7)", "periods (argument 8)",
    "at (argument 9)",      "columns (argument 10)"};

enum AddInput : int { addRecord = 1, addShapes, addSpans, addColumns, addAmplitudes, addInputs };
constexpr const char* kAddNames[addInputs] = {"job (argument 1)",     "record (argument 2)",
                                              "shapes (argument 3)",  "spans (argument 4)",
                                              "columns (argument 5)", "amplitudes (argument 6)"};

// The templates, checked, with the starts that the core needs (from mxMalloc).
struct Templates {
  std::int32_t count;  // nW
  std::int32_t rows;   // L
  const double* spans;
};

// The rows and columns of a 2-D input.
void dimensions(const mxArray* array, const char* name, const char* identifier, std::int32_t& rows,
                std::int32_t& columns) {
  if (mxGetNumberOfDimensions_700(array) != 2) fail(identifier, "%s must be a matrix", name);
  rows = mxGetDimensions_700(array)[0];
  columns = mxGetDimensions_700(array)[1];
}

bool whole(double x, double lowest, double highest) {
  return x >= lowest && x <= highest && x == std::floor(x);
}

Templates checkTemplates(const mxArray* shapes, const char* shapesName, const mxArray* spans,
                         const char* spansName) {
  Templates t{};
  std::int32_t rows = 0, columns = 0;
  dimensions(shapes, shapesName, "kavrimo:wavelet", rows, columns);
  if (columns != 3 && rows != 0)
    fail("kavrimo:wavelet", "%s must be L x 3 (values, envelope, tau times envelope), not %d x %d", shapesName,
         rows, columns);
  requireFiniteSamples(mxGetPr(shapes), rows, columns == 3 ? 3 : 0, shapesName);
  t.rows = rows;
  std::int32_t count = 0;
  dimensions(spans, spansName, "kavrimo:wavelet", count, columns);
  if (columns != 2 && count != 0)
    fail("kavrimo:wavelet", "%s must be nW x 2 ([offset length] per template), not %d x %d", spansName, count,
         columns);
  t.count = columns == 2 ? count : 0;
  t.spans = mxGetPr(spans);
  double total = 0.0;
  for (std::int32_t j = 0; j < t.count; ++j) {
    const double offset = t.spans[j], length = t.spans[j + t.count];
    if (!whole(offset, -1073741824.0, 1073741824.0))
      fail("kavrimo:wavelet", "%s row %lld: the offset %s must be a whole number of samples", spansName,
           static_cast<long long>(j) + 1, shown(offset).text);
    if (!whole(length, 0.0, INT_MAX))
      fail("kavrimo:wavelet", "%s row %lld: the length %s must be a whole number >= 0", spansName,
           static_cast<long long>(j) + 1, shown(length).text);
    total += length;
  }
  if (total != t.rows)
    fail("kavrimo:wavelet", "the lengths of %s add up to %.17g, but %s has %d rows", spansName, total, shapesName,
         t.rows);
  return t;
}

// The checked columns argument: nC rows [j at].
std::int32_t checkColumns(const mxArray* array, const char* name, const Templates& t, std::int32_t n) {
  std::int32_t rows = 0, columns = 0;
  dimensions(array, name, "kavrimo:wavelet", rows, columns);
  if (rows == 0) return 0;
  if (columns != 2) fail("kavrimo:wavelet", "%s must be nC x 2 ([template sample] per wavelet)", name);
  const double* c = mxGetPr(array);
  for (std::int32_t k = 0; k < rows; ++k) {
    if (!whole(c[k], 1.0, t.count))
      fail("kavrimo:wavelet", "%s row %lld names template %s; there are %d", name, static_cast<long long>(k) + 1,
           shown(c[k]).text, t.count);
    if (!whole(c[k + rows], 1.0, n))
      fail("kavrimo:wavelet", "%s row %lld: sample %s is not a whole number from 1 to n = %d", name,
           static_cast<long long>(k) + 1, shown(c[k + rows]).text, n);
  }
  return rows;
}

// The core's view of the checked templates, its arrays from mxMalloc.
kavrimo::WaveletTemplates coreTemplates(const mxArray* shapes, const Templates& t) {
  const auto count = static_cast<std::size_t>(t.count);
  auto* offset = static_cast<std::int32_t*>(mxMalloc((count + 1) * sizeof(std::int32_t)));
  auto* length = static_cast<std::int32_t*>(mxMalloc((count + 1) * sizeof(std::int32_t)));
  auto* start = static_cast<std::int64_t*>(mxMalloc((count + 1) * sizeof(std::int64_t)));
  std::int64_t at = 0;
  for (std::size_t j = 0; j < count; ++j) {
    offset[j] = static_cast<std::int32_t>(t.spans[j]);
    length[j] = static_cast<std::int32_t>(t.spans[j + count]);
    start[j] = at;
    at += length[j];
  }
  const double* base = mxGetPr(shapes);
  const auto rows = static_cast<std::size_t>(t.rows);
  return {base, base + rows, base + 2 * rows, offset, length, start};
}

void freeTemplates(const kavrimo::WaveletTemplates& t) {
  mxFree(const_cast<std::int64_t*>(t.start));
  mxFree(const_cast<std::int32_t*>(t.length));
  mxFree(const_cast<std::int32_t*>(t.offset));
}

// The placed wavelets' templates and samples, 0-based, from mxMalloc.
void placedColumns(const mxArray* array, std::int32_t count, std::int32_t*& which, std::int32_t*& at) {
  const auto c = static_cast<std::size_t>(count);
  which = static_cast<std::int32_t*>(mxMalloc((c + 1) * sizeof(std::int32_t)));
  at = static_cast<std::int32_t*>(mxMalloc((c + 1) * sizeof(std::int32_t)));
  const double* v = mxGetPr(array);
  for (std::size_t k = 0; k < c; ++k) {
    which[k] = static_cast<std::int32_t>(v[k]) - 1;
    at[k] = static_cast<std::int32_t>(v[k + c]) - 1;
  }
}

void responses(int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  // Check.
  if (outputCount > 1) fail("kavrimo:outputCount", "returns one output, %d were asked for", outputCount);
  requireRealFullDoubles(inputs, kResponsesNames, responsesInputs);
  const auto n = static_cast<std::int32_t>(
      wholeNumberValue(inputs[responsesCount], kResponsesNames[responsesCount], "kavrimo:count", 1.0, INT_MAX));
  const double h = timeStepValue(inputs[responsesTimeStep], kResponsesNames[responsesTimeStep]);
  const double zeta = scalarValue(inputs[responsesDamping], kResponsesNames[responsesDamping], "kavrimo:damping");
  if (!(zeta >= 0.0 && zeta < 1.0))
    fail("kavrimo:damping", "%s must be a damping ratio, 0 <= zeta < 1, got %s", kResponsesNames[responsesDamping],
         shown(zeta).text);
  const double quantity =
      scalarValue(inputs[responsesQuantity], kResponsesNames[responsesQuantity], "kavrimo:quantity");
  if (quantity != 0.0 && quantity != 1.0)
    fail("kavrimo:quantity", "%s must be 0 (pseudo-acceleration) or 1 (absolute acceleration), got %s",
         kResponsesNames[responsesQuantity], shown(quantity).text);
  const Templates t = checkTemplates(inputs[responsesShapes], kResponsesNames[responsesShapes],
                                     inputs[responsesSpans], kResponsesNames[responsesSpans]);
  const std::int32_t nO = vectorLength(inputs[responsesPeriods], kResponsesNames[responsesPeriods], "kavrimo:period");
  const double* periods = mxGetPr(inputs[responsesPeriods]);
  for (std::int32_t i = 0; i < nO; ++i)
    if (!(periods[i] > 0.0) || std::isinf(periods[i]))
      fail("kavrimo:period", "%s element %lld is %s; every period must be finite and > 0",
           kResponsesNames[responsesPeriods], static_cast<long long>(i) + 1, shown(periods[i]).text);
  if (vectorLength(inputs[responsesAt], kResponsesNames[responsesAt], "kavrimo:at") != nO)
    fail("kavrimo:at", "%s must hold one sample per period, %d", kResponsesNames[responsesAt], nO);
  const double* at = mxGetPr(inputs[responsesAt]);
  for (std::int32_t i = 0; i < nO; ++i)
    if (!whole(at[i], 1.0, n))
      fail("kavrimo:at", "%s element %lld is %s; each must be a whole number from 1 to n = %d",
           kResponsesNames[responsesAt], static_cast<long long>(i) + 1, shown(at[i]).text, n);
  const std::int32_t nC = checkColumns(inputs[responsesColumns], kResponsesNames[responsesColumns], t, n);

  // Run.
  outputs[0] = mxCreateDoubleMatrix_700(nO, nC, mxREAL);
  if (nO == 0 || nC == 0) return;
  const kavrimo::WaveletTemplates templates = coreTemplates(inputs[responsesShapes], t);
  std::int32_t *which = nullptr, *placedAt = nullptr;
  placedColumns(inputs[responsesColumns], nC, which, placedAt);
  auto* oscillatorAt = static_cast<std::int32_t*>(mxMalloc(static_cast<std::size_t>(nO) * sizeof(std::int32_t)));
  for (std::int32_t i = 0; i < nO; ++i) oscillatorAt[i] = static_cast<std::int32_t>(at[i]) - 1;
  std::size_t scratch = static_cast<std::size_t>(n);
  for (std::int32_t k = 0; k < nC; ++k) scratch += static_cast<std::size_t>(templates.length[which[k]]);
  auto* work = static_cast<double*>(mxMalloc(scratch * sizeof(double)));
  kavrimo::waveletResponses(n, h, periods, oscillatorAt, nO, zeta,
                            quantity == 0.0 ? kavrimo::ResponseQuantity::pseudoAcceleration
                                            : kavrimo::ResponseQuantity::absoluteAcceleration,
                            templates, which, placedAt, nC, work, mxGetPr(outputs[0]));
  mxFree(work);
  mxFree(oscillatorAt);
  mxFree(placedAt);
  mxFree(which);
  freeTemplates(templates);
}

void add(int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  // Check.
  if (outputCount > 1) fail("kavrimo:outputCount", "returns one output, %d were asked for", outputCount);
  requireRealFullDoubles(inputs, kAddNames, addInputs);
  const std::int32_t n = vectorLength(inputs[addRecord], kAddNames[addRecord], "kavrimo:record");
  requireFiniteSamples(mxGetPr(inputs[addRecord]), n, 1, kAddNames[addRecord]);
  const Templates t = checkTemplates(inputs[addShapes], kAddNames[addShapes], inputs[addSpans], kAddNames[addSpans]);
  const std::int32_t nC = checkColumns(inputs[addColumns], kAddNames[addColumns], t, n);
  if (vectorLength(inputs[addAmplitudes], kAddNames[addAmplitudes], "kavrimo:amplitude") != nC)
    fail("kavrimo:amplitude", "%s must hold one amplitude per wavelet, %d", kAddNames[addAmplitudes], nC);
  requireFiniteSamples(mxGetPr(inputs[addAmplitudes]), nC, 1, kAddNames[addAmplitudes]);

  // Run.
  outputs[0] = mxCreateDoubleMatrix_700(n, 1, mxREAL);
  double* y = mxGetPr(outputs[0]);
  const double* x = mxGetPr(inputs[addRecord]);
  for (std::int32_t k = 0; k < n; ++k) y[k] = x[k];
  if (nC == 0) return;
  const kavrimo::WaveletTemplates templates = coreTemplates(inputs[addShapes], t);
  std::int32_t *which = nullptr, *placedAt = nullptr;
  placedColumns(inputs[addColumns], nC, which, placedAt);
  std::int32_t longest = 1;
  for (std::int32_t j = 0; j < t.count; ++j)
    if (templates.length[j] > longest) longest = templates.length[j];
  auto* work = static_cast<double*>(mxMalloc(static_cast<std::size_t>(longest) * sizeof(double)));
  kavrimo::addWavelets(y, n, templates, which, placedAt, mxGetPr(inputs[addAmplitudes]), nC, work);
  mxFree(work);
  mxFree(placedAt);
  mxFree(which);
  freeTemplates(templates);
}

enum StepInput : int { stepMatrix = 1, stepRight, stepDamping, stepInputs };
constexpr const char* kStepNames[stepInputs] = {"job (argument 1)", "C (argument 2)", "d (argument 3)",
                                                "mu (argument 4)"};

void step(int outputCount, mxArray* outputs[], const mxArray* inputs[]) {
  // Check.
  if (outputCount > 1) fail("kavrimo:outputCount", "returns one output, %d were asked for", outputCount);
  requireRealFullDoubles(inputs, kStepNames, stepInputs);
  std::int32_t rows = 0, columns = 0;
  dimensions(inputs[stepMatrix], kStepNames[stepMatrix], "kavrimo:matrix", rows, columns);
  if (rows != columns) fail("kavrimo:matrix", "%s must be square, not %d x %d", kStepNames[stepMatrix], rows, columns);
  const double elements = static_cast<double>(rows) * rows;
  if (elements > INT_MAX) fail("kavrimo:tooLarge", "%s has more than 2147483647 elements", kStepNames[stepMatrix]);
  requireFiniteSamples(mxGetPr(inputs[stepMatrix]), static_cast<std::int32_t>(elements), 1, kStepNames[stepMatrix]);
  if (vectorLength(inputs[stepRight], kStepNames[stepRight], "kavrimo:matrix") != rows)
    fail("kavrimo:matrix", "%s must hold %d values, one per row of %s", kStepNames[stepRight], rows,
         kStepNames[stepMatrix]);
  requireFiniteSamples(mxGetPr(inputs[stepRight]), rows, 1, kStepNames[stepRight]);
  const double mu = scalarValue(inputs[stepDamping], kStepNames[stepDamping], "kavrimo:damping");
  if (!(mu > 0.0) || std::isinf(mu))
    fail("kavrimo:damping", "%s must be positive and finite, got %s", kStepNames[stepDamping], shown(mu).text);

  // Run.
  outputs[0] = mxCreateDoubleMatrix_700(rows, 1, mxREAL);
  if (rows == 0) return;
  const auto n = static_cast<std::size_t>(rows);
  auto* work = static_cast<double*>(mxMalloc(n * (n + 1) * sizeof(double)));
  double* b = mxGetPr(outputs[0]);
  if (!kavrimo::dampedStep(mxGetPr(inputs[stepMatrix]), rows, mxGetPr(inputs[stepRight]), mu, work, b))
    for (std::size_t k = 0; k < n; ++k) b[k] = std::nan("");
  mxFree(work);
}

// Each job's inputs, counted with the job, and its routine.
struct JobEntry {
  int inputs;
  void (*run)(int outputCount, mxArray* outputs[], const mxArray* inputs[]);
};
constexpr JobEntry kJobs[jobCount] = {{responsesInputs, responses}, {addInputs, add}, {stepInputs, step}};

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount, const mxArray* inputs[]) {
  if (inputCount < 1)
    fail("kavrimo:inputCount", "expected a job (argument 1) and its inputs, got no input");
  const char* const jobName[] = {"job (argument 1)"};
  requireRealFullDoubles(inputs, jobName, 1);
  const double job = wholeNumberValue(inputs[0], jobName[0], "kavrimo:job", 0.0, jobCount - 1);
  const JobEntry& entry = kJobs[static_cast<int>(job)];
  if (inputCount != entry.inputs)
    fail("kavrimo:inputCount", "job %d expects %d inputs, the job included, got %d", static_cast<int>(job),
         entry.inputs, inputCount);
  entry.run(outputCount, outputs, inputs);
}
