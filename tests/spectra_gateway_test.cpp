// kavrimo_spectra_mex's mexFunction through the stand-in matrix interface,
// each call run by the shared runner of tests/mex_cases: its output is the
// kernel's [sd sv sa] bit for bit for both jobs and the list shapes; every
// bad input is its kavrimo: error, raised before any output is made; no call
// writes outside an array, changes an input, leaves an array behind or
// leaves scratch for the host to free. (Under AddressSanitizer the
// stand-in's guard elements are poisoned, so a read outside an array is
// reported too.)
#include "exact.h"
#include "matrix_interface.h"
#include "mex_cases.h"
#include "standin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kavrimo::testing::InputArray;
using kavrimo::testing::MexOutcome;
using kavrimo::testing::column;
using kavrimo::testing::doubles;
using kavrimo::testing::row;
using kavrimo::testing::scalar;
using kavrimo::testing::withFlags;

// NaN compares false with every number, so a range test such as "period < 0" lets it pass. The
// error tables therefore give NaN rows of its own, apart from the negative and infinite ones.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives the same finite samples on every run, and record(m) is the start of record(n) for m < n.
// The time base is fixed at 0.004 whatever step a test hands to the gateway; the step just has to
// be the same in the gateway call and in the kernel call it is compared with.
std::vector<double> record(int n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Time starts one step in: record(700) runs from t = 0.004 to t = 2.8.
    const double t = 0.004 * (i + 1);
    x[static_cast<std::size_t>(i)] = std::exp(-0.5 * t) * (std::sin(9.0 * t) + 0.3 * std::cos(61.0 * t));
  }
  return x;
}

// One call with the inputs; the runner's problem says what broke a rule of
// every call (an output made by a call that raised an error or not made by
// one that returned, a slot set that was not asked for, a guard element or
// an input written, an array or scratch left behind).
MexOutcome callGateway(int outputCount, std::vector<InputArray> args) {
  MexOutcome outcome =
      kavrimo::testing::runCase(kavrimo::testing::callOf(outputCount, std::move(args)), mexFunction);
  // EXPECT, not ASSERT: gtest's fatal assertions need a function returning void. A broken rule is
  // reported and the caller goes on, so callers still have to look at outcome.returned themselves.
  EXPECT_EQ(outcome.problem, "");
  return outcome;
}

// The first output's dimensions and elements; none when the call made none.
std::vector<int> dimsOf(const MexOutcome& outcome) {
  // An empty list equals no expected pair of dimensions, so a call that made no output fails the
  // caller's comparison instead of reading a missing outputs[0].
  if (outcome.outputs.empty()) return {};
  return {outcome.outputs[0].rows, outcome.outputs[0].columns};
}
// The elements come in storage order, column after column, so row t of column c of an output with
// nT rows is values[t + nT * c]. Check the size or the dimensions before indexing, as the list can
// be empty.
std::vector<double> valuesOf(const MexOutcome& outcome) {
  if (outcome.outputs.empty()) return {};
  return outcome.outputs[0].values;
}

// The kernel's [sd sv sa], nT x 3 nZ.
std::vector<double> kernel(const std::vector<double>& x, double h, const std::vector<double>& periods,
                           const std::vector<double>& zetas, kavrimo::PeakSampling sampling) {
  // Elements in one of the three quantities. The three result pointers passed below lie one block
  // apart in a single vector, which gives the column order of the gateway's output: with 7 periods
  // and 3 damping ratios, sd fills 0 to 20, sv 21 to 41 and sa 42 to 62.
  const std::size_t block = periods.size() * zetas.size();
  std::vector<double> peaks(3 * block);
  kavrimo::exactSpectra(x.data(), static_cast<std::int32_t>(x.size()), h, periods.data(),
                        static_cast<std::int32_t>(periods.size()), zetas.data(),
                        static_cast<std::int32_t>(zetas.size()), sampling, peaks.data(),
                        peaks.data() + block, peaks.data() + 2 * block);
  return peaks;
}

// Calls the gateway and the kernel on the same numbers and compares the raw results, for jobs 0
// and 1 and for both orientations of the vector arguments.
TEST(SpectraGateway, OutputIsTheKernelsBitForBit) {
  const std::vector<double> x = record(700);
  // The list covers a zero period, one shorter than the 0.004 step, and a last entry out of
  // ascending order, so the output rows have to follow the order given.
  const std::vector<double> periods = {0.0, 0.003, 0.02, 0.1, 0.5, 2.0, 0.7};
  const std::vector<double> zetas = {0.0, 0.05, 0.3};
  struct Shape {
    const char* name;
    InputArray rec;
    InputArray per;
    InputArray zet;
  };
  // Between them the two shapes pass the record, the periods and the damping ratios once as a row
  // and once as a column. The expected 7 x 9 output is the same for both: a row per period, and 3
  // quantities times 3 ratios as columns.
  const Shape shapes[] = {
      {"column, row, row", column(x), row(periods), row(zetas)},
      {"row, column, column", row(x), column(periods), column(zetas)},
  };
  for (const Shape& shape : shapes) {
    for (const double job : {0.0, 1.0}) {
      const auto sampling =
          job == 0.0 ? kavrimo::PeakSampling::atSamples : kavrimo::PeakSampling::betweenSamples;
      const MexOutcome outcome = callGateway(1, {shape.rec, scalar(0.004), shape.per, shape.zet, scalar(job)});
      ASSERT_TRUE(outcome.returned) << shape.name << ": " << outcome.identifier << " " << outcome.message;
      EXPECT_EQ(dimsOf(outcome), (std::vector<int>{7, 9})) << shape.name;
      const std::vector<double> expected = kernel(x, 0.004, periods, zetas, sampling);
      const std::vector<double> values = valuesOf(outcome);
      // Has to be fatal: the memcmp below reads expected.size() doubles, here 63, from values
      // whatever its real length.
      ASSERT_EQ(values.size(), expected.size());
      // Comparing bytes is stricter than ==, which would take -0.0 for 0.0, and it also lets
      // identical NaN patterns match.
      EXPECT_EQ(std::memcmp(values.data(), expected.data(), expected.size() * sizeof(double)), 0)
          << shape.name << ", job " << job;
    }
  }
}

// Job 2: [sd sv sa] as job 0 gives them, then exactPeakTimes' samples
// counted from 1 (0 for none) and its signs.
TEST(SpectraGateway, PeakTimesAreTheKernelsCountedFromOne) {
  const std::vector<double> x = record(700);
  const std::vector<double> periods = {0.0, 0.003, 0.02, 0.1, 0.5, 2.0, 0.7};
  const std::vector<double> zetas = {0.0, 0.05, 0.3};
  // With 7 periods and 3 ratios a block is 21 elements. The output has nine of them: peaks in 0 to
  // 62, sample numbers in 63 to 125 and signs in 126 to 188, hence 27 columns.
  const std::size_t block = periods.size() * zetas.size();
  const MexOutcome outcome = callGateway(1, {column(x), scalar(0.004), row(periods), row(zetas), scalar(2.0)});
  ASSERT_TRUE(outcome.returned) << outcome.identifier << " " << outcome.message;
  EXPECT_EQ(dimsOf(outcome), (std::vector<int>{7, 27}));
  const std::vector<double> values = valuesOf(outcome);
  std::vector<double> peaks(3 * block), sign(3 * block);
  // The kernel's sample indices count from 0, with -1 where there is none, so adding 1 below gives
  // both the count from 1 and the 0 for none.
  std::vector<std::int32_t> at(3 * block);
  kavrimo::exactPeakTimes(x.data(), static_cast<std::int32_t>(x.size()), 0.004, periods.data(),
                          static_cast<std::int32_t>(periods.size()), zetas.data(),
                          static_cast<std::int32_t>(zetas.size()), peaks.data(), peaks.data() + block,
                          peaks.data() + 2 * block, at.data(), sign.data());
  // Guards the indexing below, whose highest element is 6 * block + 62 = 188.
  ASSERT_EQ(values.size(), 9 * block);
  // The length is that of peaks, so this compares the first three blocks; the loop below takes the
  // other six.
  EXPECT_EQ(std::memcmp(values.data(), peaks.data(), peaks.size() * sizeof(double)), 0);
  // Ties the two kernel functions together: exactPeakTimes has to report the peaks that
  // exactSpectra finds at the samples. This is a vector ==, so zeros of either sign count as equal
  // here.
  EXPECT_EQ(peaks, kernel(x, 0.004, periods, zetas, kavrimo::PeakSampling::atSamples));
  for (std::size_t e = 0; e < 3 * block; ++e) {
    EXPECT_EQ(values[3 * block + e], at[e] + 1.0) << "element " << e;
    EXPECT_EQ(values[6 * block + e], sign[e]) << "element " << e;
  }
  // A zero period has no relative motion: sample 0 and sign 0.
  EXPECT_EQ(values[3 * block], 0.0);
  // The first element of the sign blocks: period 0, damping ratio 0, first quantity.
  EXPECT_EQ(values[6 * block], 0.0);
}

// Empty input is valid, not an error: the output keeps the shape nT x 3 nZ even when a factor is
// 0, so no periods with two ratios give 0 x 6. A call asking for no output still fills the first
// slot, as MEX functions may do.
TEST(SpectraGateway, EmptyListsAndRecords) {
  struct Case {
    const char* name;
    int outputCount;
    std::vector<InputArray> args;
    std::vector<int> dims;
  };
  const std::vector<double> x = record(50);
  const Case cases[] = {
      {"no output asked", 0, {column(x), scalar(0.01), row({0.1, 0.2}), scalar(0.05), scalar(1.0)}, {2, 3}},
      {"0x0 periods", 1, {column(x), scalar(0.01), doubles({0, 0}, {}), row({0.02, 0.05}), scalar(0.0)}, {0, 6}},
      {"1x0 zetas", 1, {column(x), scalar(0.01), row({0.1}), doubles({1, 0}, {}), scalar(1.0)}, {1, 0}},
      {"0x3 record", 1, {doubles({0, 3}, {}), scalar(0.01), row({0.0, 0.1}), scalar(0.05), scalar(1.0)}, {2, 3}},
      {"1x0x4 record", 1, {doubles({1, 0, 4}, {}), scalar(0.01), row({0.1}), scalar(0.05), scalar(0.0)}, {1, 3}},
  };
  for (const Case& c : cases) {
    const MexOutcome outcome = callGateway(c.outputCount, c.args);
    ASSERT_TRUE(outcome.returned) << c.name << ": " << outcome.identifier << " " << outcome.message;
    EXPECT_EQ(dimsOf(outcome), c.dims) << c.name;
  }
  // With no sample every peak is 0.
  const MexOutcome empty = callGateway(1, cases[3].args);
  // The call above reuses the 0x3 record by its position in the table, so a row inserted before it
  // would change what is tested. Its 2 x 3 size was checked in the loop, so six values are
  // compared here and not an empty list.
  for (const double v : valuesOf(empty)) EXPECT_EQ(v, 0.0);
}

// The second form: records held in pairs by the real (even) and imaginary
// (odd) parts of a rows x c transform, sample k of a column's record being
// element k of the sequence even(0), odd(0), even(1), odd(1), ..., a job per
// period. Each record's [sd sv sa] must be the kernel's on that record, each
// period alone with its own job, bit for bit.
TEST(SpectraGateway, PairedRecordsAreTheKernelsOnEachRecordBitForBit) {
  const std::vector<double> periods = {0.0, 0.003, 0.02, 0.1, 0.5, 2.0, 0.7};
  // Both jobs occur, in runs of different length, so applying one job to the whole list, or
  // shifting the jobs against the periods, would pick the wrong sampling for some period.
  const std::vector<double> jobs = {1.0, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0};
  const std::vector<double> zetas = {0.0, 0.05, 0.3};
  const double h = 0.002;
  struct Shape {
    const char* name;
    int rows;
    int records;
    int n;
  };
  // A column pair of rows elements makes a sequence of 2 rows, whose element 0 is no sample, so n
  // can reach 2 rows - 1: 599 for 300 rows. With n = 450 the tail of the sequence stays unused,
  // and with one row the single sample is odd(0).
  const Shape shapes[] = {
      {"two records, n = 2 rows - 1 (the most)", 300, 2, 599},
      {"three records, n even", 300, 3, 450},
      {"one record, n = 1", 1, 1, 1},
      {"n = 0", 40, 2, 0},
  };
  for (const Shape& shape : shapes) {
    const std::vector<double> even = record(shape.rows * shape.records);
    // Made 7 longer and then cut at the front, so odd(i) is the record's value at i + 7. The two
    // arrays have equal sizes but different contents, and swapping them would show.
    std::vector<double> odd = record(shape.rows * shape.records + 7);
    odd.erase(odd.begin(), odd.begin() + 7);
    const MexOutcome outcome = callGateway(
        1, {doubles({shape.rows, shape.records}, even), doubles({shape.rows, shape.records}, odd),
            scalar(shape.n), scalar(h), row(periods), column(zetas), row(jobs)});
    ASSERT_TRUE(outcome.returned) << shape.name << ": " << outcome.identifier << " " << outcome.message;
    const std::vector<double> values = valuesOf(outcome);
    const std::size_t nT = periods.size(), columns = 3 * zetas.size();
    // Fatal because the index computed below relies on these dimensions; two records and three
    // ratios give 7 x 18.
    ASSERT_EQ(dimsOf(outcome), (std::vector<int>{static_cast<int>(nT), static_cast<int>(columns) * shape.records}))
        << shape.name;
    for (int k = 0; k < shape.records; ++k) {
      std::vector<double> sequence;
      for (int j = 0; j < shape.rows; ++j) {
        sequence.push_back(even[static_cast<std::size_t>(k * shape.rows + j)]);
        sequence.push_back(odd[static_cast<std::size_t>(k * shape.rows + j)]);
      }
      // Skips even(0). As n is at most 2 rows - 1, the end stays inside the sequence, and n = 0
      // gives an empty record.
      const std::vector<double> x(sequence.begin() + 1, sequence.begin() + 1 + shape.n);
      for (std::size_t t = 0; t < nT; ++t) {
        const auto sampling =
            jobs[t] == 0.0 ? kavrimo::PeakSampling::atSamples : kavrimo::PeakSampling::betweenSamples;
        // With a single period the kernel's result is one row, so expected[j] is simply column j.
        // It also shows that a period's result does not depend on its neighbours in the gateway's
        // list.
        const std::vector<double> expected = kernel(x, h, {periods[t]}, zetas, sampling);
        for (std::size_t j = 0; j < columns; ++j) {
          // Each record owns a group of 9 adjacent columns. For record k = 1, column j = 4 and
          // period t = 2 the element is 2 + 7 * (9 + 4) = 93.
          const double got = values[t + nT * (static_cast<std::size_t>(k) * columns + j)];
          EXPECT_EQ(std::memcmp(&got, &expected[j], sizeof(double)), 0)
              << shape.name << ", record " << k + 1 << ", period " << t + 1 << ", column " << j + 1;
        }
      }
    }
  }
  // Empty lists and no record.
  const InputArray pairs = doubles({20, 2}, record(40));
  struct Empty {
    const char* name;
    std::vector<InputArray> args;
    std::vector<int> dims;
  };
  // The columns are 3 nZ times the number of records: 3 * 3 * 2 = 18 with no period, and 0 once
  // the ratios or the records are missing. The job list is empty along with the periods, since its
  // length has to match theirs.
  const Empty empties[] = {
      {"no period", {pairs, pairs, scalar(39.0), scalar(h), doubles({0, 0}, {}), row(zetas), doubles({1, 0}, {})}, {0, 18}},
      {"no damping ratio", {pairs, pairs, scalar(39.0), scalar(h), row({0.1}), doubles({0, 1}, {}), scalar(1.0)}, {1, 0}},
      {"no record", {doubles({0, 0}, {}), doubles({0, 0}, {}), scalar(0.0), scalar(h), row({0.1}), row(zetas), scalar(0.0)}, {1, 0}},
  };
  for (const Empty& e : empties) {
    const MexOutcome outcome = callGateway(1, e.args);
    ASSERT_TRUE(outcome.returned) << e.name << ": " << outcome.identifier << " " << outcome.message;
    EXPECT_EQ(dimsOf(outcome), e.dims) << e.name;
  }
}

// Starts from valid arguments and spoils one respect per row, so the identifier shows which check
// raised the error.
TEST(SpectraGateway, BadPairedInputIsAnError) {
  const InputArray even = doubles({50, 2}, record(100));
  const InputArray odd = doubles({50, 2}, record(100));
  const InputArray n = scalar(99.0);
  const InputArray h = scalar(0.004);
  const InputArray per = row({0.0, 0.1, 1.0});
  const InputArray zet = row({0.02, 0.05});
  const InputArray jobs = row({0.0, 1.0, 0.0});
  std::vector<double> withInf = record(100);
  // The last element of the second column, so a check that stops early misses it; being negative,
  // it also passes a test against an upper bound alone.
  withInf[99] = -kInf;
  struct Case {
    const char* name;
    int outputCount;
    std::vector<InputArray> args;
    const char* identifier;
  };
  // Several rows are near misses. A 100 x 1 odd part has as many elements as the 50 x 2 even part,
  // so comparing counts is not enough; n = 100 is one above the limit of 99; the 3 x 2 job matrix
  // has a row per period. Job 2, valid in the five-input form, is an error here.
  const Case cases[] = {
      {"8 inputs", 1, {even, odd, n, h, per, zet, jobs, jobs}, "kavrimo:inputCount"},
      {"2 outputs", 2, {even, odd, n, h, per, zet, jobs}, "kavrimo:outputCount"},
      {"complex odd", 1, {even, withFlags(odd, standinDouble, true), n, h, per, zet, jobs}, "kavrimo:complex"},
      {"single n", 1, {even, odd, withFlags(n, standinSingle), h, per, zet, jobs}, "kavrimo:notDouble"},
      {"3-D even", 1, {doubles({50, 1, 2}, record(100)), odd, n, h, per, zet, jobs}, "kavrimo:record"},
      {"odd of another size", 1, {even, doubles({100, 1}, record(100)), n, h, per, zet, jobs}, "kavrimo:record"},
      {"-Inf in even", 1, {doubles({50, 2}, withInf), odd, n, h, per, zet, jobs}, "kavrimo:nonFiniteSample"},
      {"n = 2 rows", 1, {even, odd, scalar(100.0), h, per, zet, jobs}, "kavrimo:count"},
      {"n < 0", 1, {even, odd, scalar(-1.0), h, per, zet, jobs}, "kavrimo:count"},
      {"n a fraction", 1, {even, odd, scalar(2.5), h, per, zet, jobs}, "kavrimo:count"},
      {"n NaN", 1, {even, odd, scalar(kNaN), h, per, zet, jobs}, "kavrimo:count"},
      {"n = 1 with no row", 1, {doubles({0, 2}, {}), doubles({0, 2}, {}), scalar(1.0), h, per, zet, jobs}, "kavrimo:count"},
      {"h = 0", 1, {even, odd, n, scalar(0.0), per, zet, jobs}, "kavrimo:timeStep"},
      {"negative period", 1, {even, odd, n, h, row({0.1, -0.1, 1.0}), zet, jobs}, "kavrimo:period"},
      {"zeta 1", 1, {even, odd, n, h, per, scalar(1.0), jobs}, "kavrimo:damping"},
      {"a job short", 1, {even, odd, n, h, per, zet, row({0.0, 1.0})}, "kavrimo:job"},
      {"a job matrix", 1, {even, odd, n, h, per, zet, doubles({3, 2}, {0, 0, 0, 0, 0, 0})}, "kavrimo:job"},
      {"job 2", 1, {even, odd, n, h, per, zet, row({0.0, 2.0, 0.0})}, "kavrimo:job"},
      {"job NaN", 1, {even, odd, n, h, per, zet, row({0.0, 1.0, kNaN})}, "kavrimo:job"},
  };
  for (const Case& c : cases) {
    const MexOutcome outcome = callGateway(c.outputCount, c.args);
    EXPECT_FALSE(outcome.returned) << c.name;
    EXPECT_EQ(outcome.identifier, c.identifier) << c.name;
  }
}

// Covers the five-input form in the same way. Four and six inputs lie on either side of it, and
// six also falls short of the seven of the paired form.
TEST(SpectraGateway, BadInputIsAnError) {
  const InputArray rec = column(record(100));
  const InputArray h = scalar(0.004);
  const InputArray per = row({0.0, 0.1, 1.0});
  const InputArray zet = row({0.02, 0.05});
  const InputArray job = scalar(1.0);
  std::vector<double> withNaN = record(100);
  withNaN[37] = kNaN;
  struct Case {
    const char* name;
    int outputCount;
    std::vector<InputArray> args;
    const char* identifier;
  };
  // The damping range includes 0 but not 1, and the bad value in {0.05, 1.0} comes second, so the
  // whole list has to be checked. The 2 x 50 and 1 x 2 x 50 records hold 100 finite samples, so
  // their shape alone is at fault.
  const Case cases[] = {
      {"no inputs", 1, {}, "kavrimo:inputCount"},
      {"4 inputs", 1, {rec, h, per, zet}, "kavrimo:inputCount"},
      {"6 inputs", 1, {rec, h, per, zet, job, job}, "kavrimo:inputCount"},
      {"2 outputs", 2, {rec, h, per, zet, job}, "kavrimo:outputCount"},
      {"single record", 1, {withFlags(rec, standinSingle), h, per, zet, job}, "kavrimo:notDouble"},
      {"cell h", 1, {rec, withFlags(h, standinCell), per, zet, job}, "kavrimo:notDouble"},
      {"struct job", 1, {rec, h, per, zet, withFlags(job, standinStruct)}, "kavrimo:notDouble"},
      {"complex zetas", 1, {rec, h, per, withFlags(zet, standinDouble, true), job}, "kavrimo:complex"},
      {"sparse periods", 1, {rec, h, withFlags(per, standinDouble, false, true), zet, job}, "kavrimo:sparse"},
      {"matrix record", 1, {doubles({2, 50}, record(100)), h, per, zet, job}, "kavrimo:record"},
      {"1x2x50 record", 1, {doubles({1, 2, 50}, record(100)), h, per, zet, job}, "kavrimo:record"},
      {"NaN sample", 1, {column(withNaN), h, per, zet, job}, "kavrimo:nonFiniteSample"},
      {"Inf sample", 1, {row({1.0, -kInf}), h, per, zet, job}, "kavrimo:nonFiniteSample"},
      {"empty h", 1, {rec, doubles({0, 0}, {}), per, zet, job}, "kavrimo:timeStep"},
      {"two h", 1, {rec, row({0.01, 0.01}), per, zet, job}, "kavrimo:timeStep"},
      {"h = 0", 1, {rec, scalar(0.0), per, zet, job}, "kavrimo:timeStep"},
      {"h NaN", 1, {rec, scalar(kNaN), per, zet, job}, "kavrimo:timeStep"},
      {"h Inf", 1, {rec, scalar(kInf), per, zet, job}, "kavrimo:timeStep"},
      {"negative period", 1, {rec, h, row({0.1, -0.1}), zet, job}, "kavrimo:period"},
      {"NaN period", 1, {rec, h, row({kNaN}), zet, job}, "kavrimo:period"},
      {"Inf period", 1, {rec, h, row({kInf}), zet, job}, "kavrimo:period"},
      {"2x2 periods", 1, {rec, h, doubles({2, 2}, {0.1, 0.2, 0.3, 0.4}), zet, job}, "kavrimo:period"},
      {"zeta 1", 1, {rec, h, per, row({0.05, 1.0}), job}, "kavrimo:damping"},
      {"zeta < 0", 1, {rec, h, per, scalar(-0.01), job}, "kavrimo:damping"},
      {"zeta NaN", 1, {rec, h, per, scalar(kNaN), job}, "kavrimo:damping"},
      {"job 3", 1, {rec, h, per, zet, scalar(3.0)}, "kavrimo:job"},
      {"job NaN", 1, {rec, h, per, zet, scalar(kNaN)}, "kavrimo:job"},
      {"job empty", 1, {rec, h, per, zet, doubles({1, 0}, {})}, "kavrimo:job"},
  };
  for (const Case& c : cases) {
    const MexOutcome outcome = callGateway(c.outputCount, c.args);
    // Not fatal, so one row that wrongly succeeds does not hide the results of the rows after it.
    EXPECT_FALSE(outcome.returned) << c.name;
    EXPECT_EQ(outcome.identifier, c.identifier) << c.name;
  }
}

}  // namespace
