// The MEX entry behind kavrimo_spectra.m, in two forms:
//   peaks = kavrimo_spectra_mex(record, h, periods, zetas, job)
//   peaks = kavrimo_spectra_mex(even, odd, n, h, periods, zetas, jobs)
//
// The first: one record (a vector of n samples, sample i at time i h, at rest
// at t = 0), nT periods and nZ damping ratios. The job selects what is
// computed:
//   job 0  exact spectra, peaks at the samples;
//   job 1  exact spectra, peaks also between the samples;
//   job 2  the peaks of job 0 with where each was reached.
// Jobs 0 and 1 give an nT x 3 nZ matrix [sd sv sa]: columns 1 ... nZ hold the
// peak relative displacements for each damping ratio, then the relative
// velocities, then the absolute accelerations; row i is periods(i). Job 2
// gives nT x 9 nZ, [sd sv sa at sign]: at, 3 nZ columns laid out as
// [sd sv sa], holds the sample number (1 ... n, time at * h) at which each
// peak was first reached, sign the sign of the relative displacement,
// relative velocity or absolute acceleration there (+1 or -1); both 0 where
// the peak is 0.
//
// The second takes c records of n samples each as kavrimo_spectra's
// interpolating transform leaves them, the real and imaginary parts of a
// complex R x c matrix z: even and odd, real R x c matrices of the same size,
// hold sample 2j of column k's record in even(j + 1, k) and sample 2j + 1 in
// odd(j + 1, k) (j = 0, 1, ...; sample 0 the rest point), so that n may be
// at most 2 R - 1. Each period has its own job, jobs(i) for periods(i) (a
// vector of nT values, each 0 or 1). It gives an nT x 3 nZ c matrix, record
// k's [sd sv sa] in columns 3 nZ (k - 1) + 1 ... 3 nZ k, the same bits as
// the first form on each record and each period's job.
//
// mexFunction runs in two blocks. The first checks every argument and
// reports the first problem as an error whose identifier starts with
// "kavrimo:" and whose message names the argument; nothing is made before
// it ends. Every input must be a real, full double array; the record, the
// periods and the damping ratios vectors (or empty); even and odd
// two-dimensional and of one size, every element finite; n a whole number
// from 0 to 2 R - 1; h a positive, finite scalar; every sample finite,
// every period finite and >= 0, every damping ratio 0 <= zeta < 1; job a
// scalar naming a job, jobs a vector of one per period. The second block
// creates the zero-filled output, stores it in outputs[0] and runs the
// kernel straight into its storage (the second form through scratch from
// mxMalloc: the periods of one job and their peaks).
//
// The gateway holds nothing that needs unwinding (the host frees what
// mxMalloc gave when the call ends, by an error included), so the host's
// error routine may leave it by an exception or a long jump.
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
using kavrimo::gateway::wholeNumberValue;

// The inputs of the first form, in the order the caller passes them.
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

// The inputs of the second form.
enum PairedInput : int {
  pairedEven = 0,
  pairedOdd,
  pairedCount,
  pairedTimeStep,
  pairedPeriods,
  pairedDamping,
  pairedJobs,
  pairedCountExpected
};

constexpr const char* kPairedNames[pairedCountExpected] = {
    "even (argument 1)",    "odd (argument 2)",   "n (argument 3)",  "h (argument 4)",
    "periods (argument 5)", "zetas (argument 6)", "jobs (argument 7)"};

// The jobs, by their code in the job argument: the second form takes the
// first two.
enum Job : int { jobAtSamples = 0, jobBetweenSamples, jobPeakTimes };

// Columns of job 2's output per damping ratio: [sd sv sa], their samples and
// their signs.
constexpr int kPeakTimesPerDamping = 9;

// Columns of the output per damping ratio: sd, sv and sa.
constexpr int kSpectraPerDamping = 3;

// What the second block needs, established by the first.
struct Call {
  Job job;               // the first form's
  std::int32_t n;        // samples of each record
  std::int32_t nT;       // periods: rows of the output
  std::int32_t nZ;       // damping ratios
  std::int32_t rows;     // the second form's: rows of even and odd
  std::int32_t records;  // records: 1 in the first form
  double h;              // time step
};

bool isJob(double value) { return value == 0.0 || value == 1.0; }

void checkOutputs(int outputCount) {
  if (outputCount > 1)
    fail("kavrimo:outputCount", "returns one output, %d were asked for", outputCount);
}

void requireColumnsFit(std::int32_t nZ, std::int32_t records, const char* name) {
  const double columns = static_cast<double>(nZ) * kSpectraPerDamping * records;
  if (columns > INT_MAX)
    fail("kavrimo:tooLarge", "%s has %d elements; the output's %.0f columns would exceed 2147483647",
         name, nZ, columns);
}

Call checkArguments(int outputCount, const mxArray* inputs[]) {
  checkOutputs(outputCount);
  requireRealFullDoubles(inputs, kInputNames, inputCountExpected);

  Call call{};
  const double job = scalarValue(inputs[inputJob], kInputNames[inputJob], "kavrimo:job");
  if (!isJob(job) && job != 2.0)
    fail("kavrimo:job",
         "%s must be 0 (peaks at the samples), 1 (also between them) or 2 (at the samples, with their "
         "times), got %s",
         kInputNames[inputJob], shown(job).text);
  call.job = static_cast<Job>(static_cast<int>(job));

  call.h = timeStepValue(inputs[inputTimeStep], kInputNames[inputTimeStep]);

  call.n = vectorLength(inputs[inputRecord], kInputNames[inputRecord], "kavrimo:record");
  requireFiniteSamples(mxGetPr(inputs[inputRecord]), call.n, 1, kInputNames[inputRecord]);

  call.nT = periodCount(inputs[inputPeriods], kInputNames[inputPeriods]);
  call.nZ = dampingCount(inputs[inputDamping], kInputNames[inputDamping]);
  call.records = call.job == jobPeakTimes ? kPeakTimesPerDamping / kSpectraPerDamping : 1;
  requireColumnsFit(call.nZ, call.records, kInputNames[inputDamping]);
  return call;
}

Call checkPairedArguments(int outputCount, const mxArray* inputs[]) {
  checkOutputs(outputCount);
  requireRealFullDoubles(inputs, kPairedNames, pairedCountExpected);

  Call call{};
  const mxArray* even = inputs[pairedEven];
  const mxArray* odd = inputs[pairedOdd];
  if (mxGetNumberOfDimensions_700(even) != 2)
    fail("kavrimo:record", "%s must be an R x c matrix", kPairedNames[pairedEven]);
  const int* evenDims = mxGetDimensions_700(even);
  const int* oddDims = mxGetDimensions_700(odd);
  if (mxGetNumberOfDimensions_700(odd) != 2 || oddDims[0] != evenDims[0] || oddDims[1] != evenDims[1])
    fail("kavrimo:record", "%s must be a matrix of the size of %s, %d x %d", kPairedNames[pairedOdd],
         kPairedNames[pairedEven], evenDims[0], evenDims[1]);
  call.rows = evenDims[0];
  call.records = evenDims[1];
  // Each column's elements, one after another, checked as one long record.
  const std::size_t elements = mxGetNumberOfElements(even);
  if (elements > INT_MAX)
    fail("kavrimo:tooLarge", "%s has %zu elements, more than 2147483647", kPairedNames[pairedEven],
         elements);
  requireFiniteSamples(mxGetPr(even), static_cast<std::int32_t>(elements), 1, kPairedNames[pairedEven]);
  requireFiniteSamples(mxGetPr(odd), static_cast<std::int32_t>(elements), 1, kPairedNames[pairedOdd]);

  const double most = call.rows == 0 ? 0.0 : 2.0 * call.rows - 1.0;
  call.n = static_cast<std::int32_t>(
      wholeNumberValue(inputs[pairedCount], kPairedNames[pairedCount], "kavrimo:count", 0.0, most));

  call.h = timeStepValue(inputs[pairedTimeStep], kPairedNames[pairedTimeStep]);
  call.nT = periodCount(inputs[pairedPeriods], kPairedNames[pairedPeriods]);
  call.nZ = dampingCount(inputs[pairedDamping], kPairedNames[pairedDamping]);

  const std::int32_t jobs = vectorLength(inputs[pairedJobs], kPairedNames[pairedJobs], "kavrimo:job");
  if (jobs != call.nT)
    fail("kavrimo:job", "%s must hold one job per period, %d, not %d", kPairedNames[pairedJobs],
         call.nT, jobs);
  const double* job = mxGetPr(inputs[pairedJobs]);
  for (std::int32_t i = 0; i < jobs; ++i)
    if (!isJob(job[i]))
      fail("kavrimo:job",
           "%s element %lld is %s; each must be 0 (peaks at the samples) or 1 (also between them)",
           kPairedNames[pairedJobs], static_cast<long long>(i) + 1, shown(job[i]).text);
  requireColumnsFit(call.nZ, call.records, kPairedNames[pairedDamping]);
  return call;
}

kavrimo::PeakSampling samplingOf(double job) {
  return job == 0.0 ? kavrimo::PeakSampling::atSamples : kavrimo::PeakSampling::betweenSamples;
}

// Job 2: the peaks, then the samples (1-based, 0 for none) and signs that
// exactPeakTimes gives, its samples through scratch from mxMalloc.
void runPeakTimes(const Call& call, mxArray* outputs[], const mxArray* inputs[]) {
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kPeakTimesPerDamping * call.nZ, mxREAL);
  double* out = mxGetPr(outputs[0]);
  if (call.nT == 0 || call.nZ == 0) return;
  const std::size_t block = static_cast<std::size_t>(call.nT) * static_cast<std::size_t>(call.nZ);
  const std::size_t places = kSpectraPerDamping * block;
  auto* at = static_cast<std::int32_t*>(mxMalloc(places * sizeof(std::int32_t)));
  double* sign = out + 2 * places;
  kavrimo::exactPeakTimes(mxGetPr(inputs[inputRecord]), call.n, call.h, mxGetPr(inputs[inputPeriods]),
                          call.nT, mxGetPr(inputs[inputDamping]), call.nZ, out, out + block,
                          out + 2 * block, at, sign);
  for (std::size_t e = 0; e < places; ++e) out[places + e] = static_cast<double>(at[e]) + 1.0;
  mxFree(at);
}

void run(const Call& call, mxArray* outputs[], const mxArray* inputs[]) {
  if (call.job == jobPeakTimes) {
    runPeakTimes(call, outputs, inputs);
    return;
  }
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kSpectraPerDamping * call.nZ, mxREAL);
  double* peaks = mxGetPr(outputs[0]);
  if (call.nT == 0 || call.nZ == 0) return;
  const std::size_t block = static_cast<std::size_t>(call.nT) * static_cast<std::size_t>(call.nZ);
  kavrimo::exactSpectra(mxGetPr(inputs[inputRecord]), call.n, call.h,
                        mxGetPr(inputs[inputPeriods]), call.nT, mxGetPr(inputs[inputDamping]),
                        call.nZ, samplingOf(call.job), peaks, peaks + block, peaks + 2 * block);
}

// The second form: for each record, read where even and odd hold it, the
// periods of each job together through the kernel, their peaks put in their
// rows.
void runPaired(const Call& call, mxArray* outputs[], const mxArray* inputs[]) {
  outputs[0] = mxCreateDoubleMatrix_700(call.nT, kSpectraPerDamping * call.nZ * call.records, mxREAL);
  double* out = mxGetPr(outputs[0]);
  if (call.nT == 0 || call.nZ == 0 || call.records == 0) return;
  const auto nT = static_cast<std::size_t>(call.nT);
  const auto nZ = static_cast<std::size_t>(call.nZ);
  const auto rows = static_cast<std::size_t>(call.rows);
  const double* periods = mxGetPr(inputs[pairedPeriods]);
  const double* jobs = mxGetPr(inputs[pairedJobs]);
  auto* chosen = static_cast<double*>(mxMalloc(nT * sizeof(double)));
  auto* at = static_cast<std::size_t*>(mxMalloc(nT * sizeof(std::size_t)));
  auto* found = static_cast<double*>(mxMalloc(kSpectraPerDamping * nT * nZ * sizeof(double)));
  for (std::int32_t k = 0; k < call.records; ++k) {
    const std::size_t column = static_cast<std::size_t>(k) * rows;
    const double* even = mxGetPr(inputs[pairedEven]) + column;
    const double* odd = mxGetPr(inputs[pairedOdd]) + column;
    double* spectra = out + static_cast<std::size_t>(k) * kSpectraPerDamping * nZ * nT;
    for (int code = jobAtSamples; code <= jobBetweenSamples; ++code) {
      const double job = code;
      std::size_t count = 0;
      for (std::size_t i = 0; i < nT; ++i) {
        if (jobs[i] != job) continue;
        chosen[count] = periods[i];
        at[count++] = i;
      }
      if (count == 0) continue;
      // [sd sv sa] of the chosen periods, count x 3 nZ, into their rows.
      const std::size_t part = count * nZ;
      kavrimo::exactSpectraOfPairs(even, odd, call.n, call.h, chosen, static_cast<std::int32_t>(count),
                                   mxGetPr(inputs[pairedDamping]), call.nZ, samplingOf(job), found,
                                   found + part, found + 2 * part);
      for (std::size_t j = 0; j < kSpectraPerDamping * nZ; ++j)
        for (std::size_t r = 0; r < count; ++r) spectra[at[r] + nT * j] = found[r + count * j];
    }
  }
  mxFree(found);
  mxFree(at);
  mxFree(chosen);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  if (inputCount == pairedCountExpected) {
    const Call call = checkPairedArguments(outputCount, inputs);
    runPaired(call, outputs, inputs);
    return;
  }
  if (inputCount != inputCountExpected)
    fail("kavrimo:inputCount",
         "expected 5 inputs (record, h, periods, zetas, job) or 7 (even, odd, n, h, periods, "
         "zetas, jobs), got %d",
         inputCount);
  const Call call = checkArguments(outputCount, inputs);
  run(call, outputs, inputs);
}
