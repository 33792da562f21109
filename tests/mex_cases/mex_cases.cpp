// The table of mexFunction calls shared by the gateway test, the Linux
// fixture writer and the Windows host (see mex_cases.h).
#include "mex_cases.h"

#include "white_noise.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

namespace kavrimo::testing {
namespace {

// Periods 0, step, 2 step, ... count - 1 steps.
std::vector<double> periodRange(int count, double step) {
  // Each period is one product, not a running sum, so rounding does not build up along the list.
  // The count must not be negative, since the cast would turn it into a huge size.
  std::vector<double> periods(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) periods[static_cast<std::size_t>(i)] = i * step;
  return periods;
}

// A record of the given dimensions whose first n samples come from
// groundRecord and whose later ones are 1e6, which would change every value
// if they were read.
InputArray recordUsingFirst(std::vector<int> dims, int n) {
  // For dims {30, 8} and n = 30 the array has 240 elements: 30 from groundRecord and 210 of 1e6.
  // The array is made without values first, because its element count is what sets the length of
  // the record.
  InputArray array = doubles(std::move(dims));
  array.values = groundRecord(static_cast<int>(array.elements()), 11);
  for (std::size_t i = static_cast<std::size_t>(n); i < array.values.size(); ++i)
    array.values[i] = 1e6;
  return array;
}

// A case whose call has to return. The null identifier is what tells expectationFailure so. The
// rows and columns hold for each output unless the caller then sets laterRows or thirdRows, or
// fills exact, which replaces the shape check altogether. The initialiser is positional and
// follows the order of MexCase's fields.
MexCase returns(std::string name, int outputCount, std::vector<InputArray> inputs, int rows,
                int columns, int samplesUsed, int periodsUsed) {
  return {std::move(name), outputCount, std::move(inputs), nullptr, "", rows, columns, samplesUsed,
          periodsUsed};
}
// A case whose call has to raise an error. The identifier is compared whole, the message part only
// searched for, so a case can pin a fragment such as "got 0" or nearly the full wording. The zeros
// at the end are not read, since expectationFailure returns before the shapes.
MexCase raises(std::string name, int outputCount, std::vector<InputArray> inputs,
               const char* identifier, const char* messagePart) {
  return {std::move(name), outputCount, std::move(inputs), identifier, messagePart, 0, 0, 0, 0};
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Used as one extent beside an extent of 0: the array then has no element and needs no memory,
// while its dimension still reaches the end of the int range.
constexpr int kLargest = std::numeric_limits<std::int32_t>::max();

// Appends exactly 16 digits, leading zeros kept, so each value takes the same width in the text.
// The bits of 1.0 give 3ff0000000000000.
void appendHex(std::string& text, std::uint64_t bits) {
  constexpr char kDigits[] = "0123456789abcdef";
  char digits[16];
  // Takes the lowest four bits first and therefore fills the digits from the last one back.
  for (int i = 15; i >= 0; --i, bits >>= 4) digits[i] = kDigits[bits & 0xF];
  // The digits carry no terminating zero, so the length has to be given.
  text.append(digits, sizeof digits);
}

// A file name given in UTF-8, as the host's file system takes it.
std::filesystem::path utf8Path(const std::string& name) {
  // A path made from a plain char string would be read in the code page on Windows; the char8_t
  // string makes the constructor take the bytes as UTF-8 on both hosts.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

// The product of the dimensions, in std::size_t so that large extents do not overflow int. One
// zero extent makes it 0, as in {3, 4, 0}; an empty list of dimensions would give 1.
std::size_t InputArray::elements() const {
  std::size_t count = 1;
  for (int d : dims) count *= static_cast<std::size_t>(d);
  return count;
}

// Gives the elements that the case leaves out as zeros: a 3 x 4 list given with four values comes
// back as those four and eight zeros. An array whose values withFlags has cleared comes back all
// zero. There must be no more values than elements, or the copy would run past the end.
std::vector<double> InputArray::allValues() const {
  std::vector<double> all(elements(), 0.0);
  std::copy(values.begin(), values.end(), all.begin());
  return all;
}

// Calls of the form (record, dt, periods, zeta). Most cases start from one valid set and change a
// single argument, so that a failure points at that argument. The inputs are copied into each
// case, which owns its arrays.
std::vector<MexCase> mexCases() {
  const std::vector<double> record = groundRecord(2000, 1);
  const InputArray rec = row(record);
  const InputArray dt = scalar(0.01);
  const InputArray zeta = scalar(0.05);
  const InputArray per = row(periodRange(101, 0.04));  // 0 to 4 s
  // Natural periods near and below the time step, where one step per sample
  // is no longer stable (dt / T > sqrt(3) / pi).
  const InputArray shortPeriods =
      column({0.0005, 0.001, 0.002, 0.005, 0.0057, 0.0058, 0.01, 0.02, 0.05});
  // Five periods, so a case that uses this list expects a 1 x 5 output. The leading 0 takes the
  // zero period into each of those cases.
  const InputArray few = row({0.0, 0.1, 0.3, 1.0, 3.0});

  // 24 nonzero periods for the matrix and array period lists.
  std::vector<double> block(24);
  // 0.05 to 1.2 in steps of 0.05, all different, so that a period taken from the wrong element
  // shows in the result.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0.05 * static_cast<double>(i + 1);

  // The last two numbers of a row are the samples and periods used. Periods of 2 x 3 x 4 have 24
  // elements, but the larger of the first two extents is 3, so three are used and the output is 2
  // x 3. A record of 3 x 4 x 0 would give 4, clamped to its 0 elements. In short_periods dt is
  // 0.01, so the limit sqrt(3) / pi = 0.551 falls at T = 0.0181 s: 0.02 and 0.05 lie on the stable
  // side, the others beyond it.
  std::vector<MexCase> cases = {
      // The spectrum, bit for bit.
      returns("spectrum_1x101", 1, {rec, dt, per, zeta}, 1, 101, 2000, 101),
      returns("spectrum_column_longer_record", 1,
              {column(groundRecord(6000, 7)), scalar(0.005), column(periodRange(60, 0.1)),
               scalar(0.02)},
              60, 1, 6000, 60),
      returns("short_periods", 1, {rec, dt, shortPeriods, zeta}, 9, 1, 2000, 9),
      returns("zero_damping", 1, {rec, dt, few, scalar(0.0)}, 1, 5, 2000, 5),
      returns("negative_zero_damping", 1, {rec, dt, few, scalar(-0.0)}, 1, 5, 2000, 5),
      returns("critical_damping", 1, {rec, dt, few, scalar(1.0)}, 1, 5, 2000, 5),
      returns("overdamped", 1, {rec, dt, few, scalar(2.5)}, 1, 5, 2000, 5),
      returns("signed_zero_and_negative_periods", 1, {rec, dt, row({-0.0, 0.0, -0.5, 0.5}), zeta},
              1, 4, 2000, 4),
      returns("nan_period", 1, {rec, dt, row({0.5, kNaN, 1.0}), zeta}, 1, 3, 2000, 3),
      returns("long_periods", 1, {rec, dt, row({10.0, 100.0, 1.0e6}), zeta}, 1, 3, 2000, 3),
      returns("zero_period_record_peak", 1,
              {row({0.1, -0.7, 0.3, 0.2}), dt, scalar(0.0), zeta}, 1, 1, 4, 1),

      // Period lists: the output has their first two dimensions; nT is the
      // larger of those, clamped to the elements that exist.
      returns("single_period", 1, {rec, dt, scalar(0.5), zeta}, 1, 1, 2000, 1),
      returns("periods_3x4_matrix", 1, {rec, dt, doubles({3, 4}, {0.1, 0.2, 0.3, 0.4}), zeta}, 3,
              4, 2000, 4),
      returns("periods_4x3_matrix", 1,
              {rec, dt, doubles({4, 3}, std::vector<double>(block.begin(), block.begin() + 12)),
               zeta},
              4, 3, 2000, 4),
      returns("periods_2x3x4", 1, {rec, dt, doubles({2, 3, 4}, block), zeta}, 2, 3, 2000, 3),
      returns("periods_1x1x5", 1, {rec, dt, doubles({1, 1, 5}, {0.2, 0.4, 0.6, 0.8, 1.0}), zeta},
              1, 1, 2000, 1),
      // With no period nothing else is read: a bad sample, empty or bad dt and zeta.
      returns("periods_0x0_empty_dt_zeta", 1,
              {withSample(rec, 1, kNaN), emptyDouble(), emptyDouble(), emptyDouble()}, 0, 0, 0, 0),
      returns("periods_2x0_nothing_checked", 1,
              {row({kInf, kNaN}), scalar(-1.0), doubles({2, 0}), scalar(kNaN)}, 2, 0, 0, 0),
      returns("periods_1x0", 1, {rec, dt, doubles({1, 0}), zeta}, 1, 0, 0, 0),
      returns("periods_0x5", 1, {rec, dt, doubles({0, 5}), zeta}, 0, 5, 0, 0),
      returns("periods_3x4x0", 1, {rec, dt, doubles({3, 4, 0}), zeta}, 3, 4, 0, 0),
      returns("periods_largest_x0", 1, {rec, dt, doubles({kLargest, 0}), zeta}, kLargest, 0, 0,
              0),
      returns("periods_0x_largest", 1, {rec, dt, doubles({0, kLargest}), zeta}, 0, kLargest, 0,
              0),

      // Records: n is the larger of the first two dimensions, clamped to the
      // elements that exist; later samples are neither read nor checked.
      returns("record_column", 1, {column(record), dt, few, zeta}, 1, 5, 2000, 5),
      returns("record_2x1000_matrix", 1, {doubles({2, 1000}, record), dt, few, zeta}, 1, 5, 1000,
              5),
      returns("record_30x8", 1, {recordUsingFirst({30, 8}, 30), dt, few, zeta}, 1, 5, 30, 5),
      returns("record_8x30", 1, {recordUsingFirst({8, 30}, 30), dt, few, zeta}, 1, 5, 30, 5),
      returns("record_4x20x3", 1, {recordUsingFirst({4, 20, 3}, 20), dt, few, zeta}, 1, 5, 20, 5),
      returns("record_10x20x3", 1, {doubles({10, 20, 3}, groundRecord(600, 3)), dt, few, zeta}, 1,
              5, 20, 5),
      returns("record_0x0", 1, {emptyDouble(), dt, few, zeta}, 1, 5, 0, 5),
      returns("record_0x5", 1, {doubles({0, 5}), dt, few, zeta}, 1, 5, 0, 5),
      returns("record_5x0", 1, {doubles({5, 0}), dt, few, zeta}, 1, 5, 0, 5),
      returns("record_3x4x0", 1, {doubles({3, 4, 0}), dt, few, zeta}, 1, 5, 0, 5),
      returns("record_largest_x0", 1, {doubles({kLargest, 0}), dt, few, zeta}, 1, 5, 0, 5),
      returns("zero_period_record_0x0", 1, {emptyDouble(), dt, row({0.0, 0.5}), zeta}, 1, 2, 0, 2),
      returns("samples_beyond_n_unchecked", 1,
              {doubles({2, 3}, {1.0, -2.0, 0.5, kNaN, kInf, 4.0}), dt, row({0.0, 0.05}), zeta}, 1,
              2, 3, 2),
      // Only dt(1) and zeta(1) are read.
      returns("extra_dt_zeta_elements_ignored", 1,
              {rec, row({0.01, kNaN, -1.0}), few, doubles({2, 2}, {0.05, kInf, kNaN, 0.0})}, 1, 5,
              2000, 5),

      // Outputs: sa also with none asked for, sv and sd when asked for.
      returns("no_output_asked", 0, {rec, dt, few, zeta}, 1, 5, 2000, 5),
      returns("two_outputs", 2, {rec, dt, few, zeta}, 1, 5, 2000, 5),
      returns("three_outputs", 3, {rec, dt, few, zeta}, 1, 5, 2000, 5),
      returns("three_outputs_2x3", 3,
              {column(groundRecord(300, 5)), dt, doubles({2, 3}, {0.5, 0.0, 1.5, 0.05, 9.9, 9.9}),
               zeta},
              2, 3, 300, 3),

      // Errors.
      raises("no_inputs", 1, {}, "kavrimo:inputCount", "got 0"),
      raises("one_input", 1, {rec}, "kavrimo:inputCount", "got 1"),
      raises("two_inputs", 1, {rec, dt}, "kavrimo:inputCount", "got 2"),
      raises("three_inputs", 1, {rec, dt, per}, "kavrimo:inputCount", "got 3"),
      raises("five_inputs", 1, {rec, dt, per, zeta, zeta}, "kavrimo:inputCount", "got 5"),
      raises("four_outputs", 4, {rec, dt, per, zeta}, "kavrimo:outputCount", "4 were asked"),
      raises("five_outputs", 5, {rec, dt, per, zeta}, "kavrimo:outputCount", "5 were asked"),
      // The class is checked also when there is no period.
      raises("struct_record_without_periods", 1,
             {withFlags(rec, standinStruct, false, false), dt, emptyDouble(), zeta},
             "kavrimo:notDouble", "record (argument 1)"),
      raises("cell_dt_without_periods", 0,
             {rec, withFlags(emptyDouble(), standinCell, false, false), emptyDouble(), zeta},
             "kavrimo:notDouble", "dt (argument 2)"),
      raises("empty_dt", 1, {rec, emptyDouble(), per, zeta}, "kavrimo:empty", "dt (argument 2)"),
      raises("empty_zeta", 1, {rec, dt, per, doubles({1, 0})}, "kavrimo:empty",
             "zeta (argument 4)"),
      raises("zero_dt", 1, {rec, scalar(0.0), per, zeta}, "kavrimo:timeStep", "dt (argument 2)"),
      raises("negative_zero_dt", 1, {rec, scalar(-0.0), per, zeta}, "kavrimo:timeStep",
             "dt (argument 2)"),
      raises("negative_dt", 1, {rec, scalar(-0.01), per, zeta}, "kavrimo:timeStep",
             "dt (argument 2)"),
      // NaN and Inf spelled alike on every C runtime.
      raises("infinite_dt", 1, {rec, scalar(kInf), per, zeta}, "kavrimo:timeStep",
             "dt (argument 2) must be positive and finite, got Inf"),
      raises("negative_infinite_dt", 1, {rec, scalar(-kInf), per, zeta}, "kavrimo:timeStep",
             "dt (argument 2) must be positive and finite, got -Inf"),
      raises("nan_dt", 1, {rec, scalar(kNaN), per, zeta}, "kavrimo:timeStep",
             "dt (argument 2) must be positive and finite, got NaN"),
      raises("nan_zeta", 1, {rec, dt, per, scalar(kNaN)}, "kavrimo:damping",
             "zeta (argument 4) must be finite and not negative, got NaN"),
      raises("infinite_zeta", 1, {rec, dt, per, scalar(-kInf)}, "kavrimo:damping",
             "zeta (argument 4) must be finite and not negative, got -Inf"),
      raises("positive_infinite_zeta", 1, {rec, dt, per, scalar(kInf)}, "kavrimo:damping",
             "zeta (argument 4) must be finite and not negative, got Inf"),
      raises("negative_zeta", 1, {rec, dt, per, scalar(-0.01)}, "kavrimo:damping",
             "zeta (argument 4)"),
      raises("negative_denormal_zeta", 1,
             {rec, dt, per, scalar(-std::numeric_limits<double>::denorm_min())}, "kavrimo:damping",
             "zeta (argument 4)"),
      // Non-finite samples, named by the first bad one's 1-based index.
      raises("nan_only_sample", 1, {row({kNaN}), dt, per, zeta}, "kavrimo:nonFiniteSample",
             "record (argument 1) sample 1 is NaN"),
      raises("infinite_sample_before_nan", 1, {row({0.1, 0.2, kInf, kNaN}), dt, per, zeta},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 3 is Inf"),
      raises("negative_infinite_fifth_sample", 1, {row({0.1, 0.2, 0.3, 0.4, -kInf}), dt, per, zeta},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 5 is -Inf"),
      raises("nan_sample", 1, {withSample(rec, 4, kNaN), dt, per, zeta}, "kavrimo:nonFiniteSample",
             "record (argument 1) sample 5 is NaN"),
      raises("infinite_last_sample", 1, {withSample(rec, 1999, kInf), dt, per, zeta},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 2000 is Inf"),
  };

  // Every input position holding an array that is not a real, full double.
  struct BadClass {
    // First half of the case name, joined to the position as in "complex_dt".
    const char* name;
    StandinClass classId;
    bool isComplex;
    bool isSparse;
    // The error expected in each of the four positions alike: the kind of array decides the
    // identifier, the position only the message.
    const char* identifier;
  };
  // The complex and sparse rows keep the class double, so that the flag alone is what the call can
  // refuse. The other rows have both flags off, so that the class alone is.
  static constexpr BadClass kBadClasses[] = {
      {"single", standinSingle, false, false, "kavrimo:notDouble"},
      {"int32", standinInt32, false, false, "kavrimo:notDouble"},
      {"logical", standinLogical, false, false, "kavrimo:notDouble"},
      {"char", standinChar, false, false, "kavrimo:notDouble"},
      {"cell", standinCell, false, false, "kavrimo:notDouble"},
      {"struct", standinStruct, false, false, "kavrimo:notDouble"},
      {"complex", standinDouble, true, false, "kavrimo:complex"},
      {"sparse", standinDouble, false, true, "kavrimo:sparse"},
  };
  // The first text goes into the case name, the second has to appear in the error message. The
  // order is that of the arguments, because the index also picks the input to replace.
  static constexpr const char* kPositions[4][2] = {{"record", "record (argument 1)"},
                                                   {"dt", "dt (argument 2)"},
                                                   {"periods", "periods (argument 3)"},
                                                   {"zeta", "zeta (argument 4)"}};
  // Eight kinds in four positions add 32 cases to the table.
  for (const BadClass& bad : kBadClasses) {
    for (std::size_t position = 0; position < 4; ++position) {
      // A fresh valid set for each pass: one argument at a time is bad, so the error can come only
      // from it, and the list can be moved into the case below.
      std::vector<InputArray> inputs = {rec, dt, per, zeta};
      inputs[position] = withFlags(inputs[position], bad.classId, bad.isComplex, bad.isSparse);
      cases.push_back(raises(std::string(bad.name) + "_" + kPositions[position][0], 1,
                             std::move(inputs), bad.identifier, kPositions[position][1]));
    }
  }
  return cases;
}

// Two forms, told apart by their inputs: five (record, h, periods, zetas, job) or seven (even,
// odd, n, h, periods, zetas, jobs). The columns follow from the zetas: with five of them 3 x 5 =
// 15 for jobs 0 and 1, 9 x 5 = 45 for job 2, and 2 x 15 = 30 for the paired records.
std::vector<MexCase> spectraMexCases() {
  const InputArray rec = column(groundRecord(1500, 5));
  const InputArray h = scalar(0.0025);
  // Seven periods, which set the rows of the outputs and the length that the list of jobs must
  // have. They run from 0 over values close to the step of 0.0025 up to 4 s.
  const InputArray per = row({0.0, 0.004, 0.01, 0.05, 0.3, 1.0, 4.0});
  const InputArray zetas = row({0.0, 0.02, 0.05, 0.2, 0.9});
  // Job 0 takes the peaks at the samples, job 1 also between them; job 2, written out where it is
  // used, adds the samples and signs of the peaks.
  const InputArray atSamples = scalar(0.0);
  const InputArray between = scalar(1.0);
  // 600 x 2 makes room for 1200 samples, of which the paired cases use 1199. A count of 1200 is
  // refused, as paired_count_too_large expects.
  const InputArray even = doubles({600, 2}, groundRecord(1200, 5));
  const InputArray odd = doubles({600, 2}, groundRecord(1200, 6));
  // One job for each of the seven periods, with both kinds mixed in one call. The case
  // paired_jobs_one_short leaves off the last and has to fail.
  const InputArray jobs = row({0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0});
  // An empty list only empties its own side of the output: no periods give 0 x 15, no zetas 7 x 0,
  // and an empty record still gives the full 7 x 15. withSample counts from 0 and the messages
  // from 1, so a NaN put at 700 is reported as sample 701, and one at 900 of odd as sample 901.
  return {
      // The spectra, bit for bit: nT x 3 nZ.
      returns("peaks_at_samples", 1, {rec, h, per, zetas, atSamples}, 7, 15, 1500, 7),
      returns("peaks_between_samples", 1, {rec, h, per, zetas, between}, 7, 15, 1500, 7),
      // The peaks at the samples with their samples and signs: nT x 9 nZ.
      returns("peak_times", 1, {rec, h, per, zetas, scalar(2.0)}, 7, 45, 1500, 7),
      returns("row_record_column_periods", 1,
              {row(groundRecord(400, 9)), scalar(0.01), column(periodRange(12, 0.1)),
               scalar(0.05), between},
              12, 3, 400, 12),
      returns("no_output_asked", 0, {rec, h, per, zetas, between}, 7, 15, 1500, 7),
      returns("empty_record", 1, {emptyDouble(), h, per, zetas, between}, 7, 15, 0, 7),
      returns("empty_periods", 1, {rec, h, emptyDouble(), zetas, between}, 0, 15, 1500, 0),
      returns("empty_zetas", 1, {rec, h, per, doubles({1, 0}), between}, 7, 0, 1500, 7),
      // An array with no element is an empty list whatever its shape.
      returns("empty_record_0x3x2", 1, {doubles({0, 3, 2}), h, per, zetas, between}, 7, 15, 0, 7),
      returns("empty_periods_0x2x2", 1, {rec, h, doubles({0, 2, 2}), zetas, between}, 0, 15, 1500,
              0),

      // Errors.
      raises("four_inputs", 1, {rec, h, per, zetas}, "kavrimo:inputCount", "got 4"),
      raises("two_outputs", 2, {rec, h, per, zetas, between}, "kavrimo:outputCount", "2"),
      raises("single_record", 1,
             {withFlags(rec, standinSingle, false, false), h, per, zetas, between},
             "kavrimo:notDouble", "record (argument 1)"),
      raises("complex_periods", 1,
             {rec, h, withFlags(per, standinDouble, true, false), zetas, between},
             "kavrimo:complex", "periods (argument 3)"),
      raises("sparse_job", 1,
             {rec, h, per, zetas, withFlags(between, standinDouble, false, true)},
             "kavrimo:sparse", "job (argument 5)"),
      raises("matrix_record", 1, {doubles({2, 750}, groundRecord(1500, 5)), h, per, zetas, between},
             "kavrimo:record", "record (argument 1)"),
      // A vector has two dimensions: 1 x 1 x 3 is not one.
      raises("record_1x1x3", 1, {doubles({1, 1, 3}, {0.1, 0.2, 0.3}), h, per, zetas, between},
             "kavrimo:record", "record (argument 1) must be a vector"),
      raises("periods_1x2x2", 1, {rec, h, doubles({1, 2, 2}, {0.1, 0.2, 0.3, 0.4}), zetas, between},
             "kavrimo:period", "periods (argument 3) must be a vector"),
      raises("nan_sample", 1, {withSample(rec, 700, kNaN), h, per, zetas, between},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 701 is NaN"),
      raises("negative_infinite_first_sample", 1, {withSample(rec, 0, -kInf), h, per, zetas, between},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 1 is -Inf"),
      raises("infinite_h", 1, {rec, scalar(kInf), per, zetas, between}, "kavrimo:timeStep",
             "h (argument 2) must be positive and finite, got Inf"),
      raises("nan_job", 1, {rec, h, per, zetas, scalar(kNaN)}, "kavrimo:job", "got NaN"),
      raises("infinite_job", 1, {rec, h, per, zetas, scalar(-kInf)}, "kavrimo:job", "got -Inf"),
      raises("zero_h", 1, {rec, scalar(0.0), per, zetas, between}, "kavrimo:timeStep",
             "h (argument 2)"),
      raises("negative_period", 1, {rec, h, row({0.1, -0.1}), zetas, between}, "kavrimo:period",
             "element 2"),
      raises("zeta_one", 1, {rec, h, per, scalar(1.0), between}, "kavrimo:damping",
             "zetas (argument 4)"),
      raises("job_three", 1, {rec, h, per, zetas, scalar(3.0)}, "kavrimo:job", "job (argument 5)"),

      // The second form: two records of 1199 samples held in pairs by the
      // real and imaginary parts of a 600 x 2 transform, a job per period.
      returns("paired_records", 1, {even, odd, scalar(1199.0), h, per, zetas, jobs}, 7, 30, 1199, 7),
      raises("paired_count_too_large", 1, {even, odd, scalar(1200.0), h, per, zetas, jobs},
             "kavrimo:count", "n (argument 3)"),
      raises("paired_odd_of_another_size", 1,
             {even, doubles({600, 1}, groundRecord(600, 6)), scalar(1199.0), h, per, zetas, jobs},
             "kavrimo:record", "odd (argument 2)"),
      raises("paired_nan_in_odd", 1, {even, withSample(odd, 900, kNaN), scalar(1199.0), h, per, zetas, jobs},
             "kavrimo:nonFiniteSample", "odd (argument 2) sample 901 is NaN"),
      raises("paired_jobs_one_short", 1,
             {even, odd, scalar(1199.0), h, per, zetas, row({0.0, 1.0, 1.0, 0.0, 1.0, 0.0})},
             "kavrimo:job", "jobs (argument 7)"),
  };
}

// kavrimo_rotd_mex(pair, h, periods, zetas, percentiles): one output of
// nT x 2 nZ nP.
std::vector<MexCase> rotdMexCases() {
  // Samples in each component; the pair is n x 2.
  constexpr int n = 1200;
  std::vector<double> samples = groundRecord(n, 5);
  const std::vector<double> second = groundRecord(n, 6);
  // Arrays are stored column by column, so appending the second record after the first makes it
  // column 2 of the pair.
  samples.insert(samples.end(), second.begin(), second.end());
  const InputArray pair = doubles({n, 2}, samples);
  std::vector<double> polarised(samples.begin(), samples.begin() + n);
  // The second component is -0.5 times the first, so the motion runs along one straight line. The
  // loop reads from samples and not from the vector it appends to, whose storage may move as it
  // grows.
  for (int i = 0; i < n; ++i) polarised.push_back(-0.5 * samples[static_cast<std::size_t>(i)]);
  const InputArray h = scalar(0.005);
  const InputArray per = row({0.0, 0.004, 0.05, 0.3, 1.0, 4.0});
  const InputArray zetas = row({0.0, 0.05, 0.2});
  // Four percentiles, deliberately not in ascending order. With three zetas the first output has 2
  // x 3 x 4 = 24 columns.
  const InputArray pct = row({0.0, 50.0, 100.0, 12.5});
  // With the maximum directions, 6 x 3.
  MexCase withAngles = returns("rotd_pair_with_angles", 2, {pair, h, per, zetas, pct}, 6, 24, n, 6);
  // From the second output on the shape is 6 x 3, a row for each period and a column for each
  // zeta; the first output keeps the 6 x 24 given above.
  withAngles.laterRows = 6;
  withAngles.laterColumns = 3;
  // With the peaks at every angle too, 6 x 540.
  MexCase withPeaks = returns("rotd_pair_with_angle_peaks", 3, {pair, h, per, zetas, pct}, 6, 24, n, 6);
  withPeaks.laterRows = 6;
  withPeaks.laterColumns = 3;
  // The third output has a shape of its own, which takes precedence over the later one. 540
  // columns are 180 for each of the three zetas.
  withPeaks.thirdRows = 6;
  withPeaks.thirdColumns = 540;
  // The column lists have 2 periods, 1 zeta and 2 percentiles, hence 2 x 4. A sample error names
  // the component and the sample within it: the NaN goes to n + 17 = 1217, counted from 0, which
  // is sample 18 of component 2. The shape cases hold the pair to two dimensions with exactly two
  // columns, also where it has no elements, while 0 x 2 is a valid empty pair.
  return {
      // The RotD spectra, bit for bit.
      returns("rotd_pair", 1, {pair, h, per, zetas, pct}, 6, 24, n, 6),
      withAngles,
      withPeaks,
      returns("polarised_pair_column_lists", 1,
              {doubles({n, 2}, polarised), h, column({0.1, 0.7}), column({0.05}),
               column({50.0, 100.0})},
              2, 4, n, 2),
      returns("no_output_asked", 0, {pair, h, per, zetas, pct}, 6, 24, n, 6),
      returns("empty_pair", 1, {doubles({0, 2}), h, per, zetas, pct}, 6, 24, 0, 6),
      returns("empty_periods", 1, {pair, h, emptyDouble(), zetas, pct}, 0, 24, n, 0),
      returns("empty_percentiles", 1, {pair, h, per, zetas, doubles({1, 0})}, 6, 0, n, 6),

      // Errors.
      raises("four_inputs", 1, {pair, h, per, zetas}, "kavrimo:inputCount", "got 4"),
      raises("four_outputs", 4, {pair, h, per, zetas, pct}, "kavrimo:outputCount", "4"),
      raises("logical_percentiles", 1,
             {pair, h, per, zetas, withFlags(pct, standinLogical, false, false)},
             "kavrimo:notDouble", "percentiles (argument 5)"),
      raises("one_component", 1, {column(second), h, per, zetas, pct}, "kavrimo:record", "n x 2"),
      raises("three_components", 1, {doubles({400, 3}, groundRecord(n, 5)), h, per, zetas, pct},
             "kavrimo:record", "n x 2"),
      // An empty array of more than two dimensions is no n x 2 pair.
      raises("pair_0x2x2", 1, {doubles({0, 2, 2}), h, per, zetas, pct}, "kavrimo:record", "n x 2"),
      raises("pair_0x2x0", 1, {doubles({0, 2, 0}), h, per, zetas, pct}, "kavrimo:record", "n x 2"),
      raises("pair_0x2x0x0x2", 1, {doubles({0, 2, 0, 0, 2}), h, per, zetas, pct}, "kavrimo:record",
             "n x 2"),
      raises("pair_1x2x2", 1, {doubles({1, 2, 2}, {1.0, 2.0, 3.0, 4.0}), h, per, zetas, pct},
             "kavrimo:record", "n x 2"),
      raises("infinite_in_component_1", 1, {withSample(pair, 0, kInf), h, per, zetas, pct},
             "kavrimo:nonFiniteSample", "pair (argument 1) sample 1 of component 1 is Inf"),
      raises("nan_in_component_2", 1, {withSample(pair, n + 17, kNaN), h, per, zetas, pct},
             "kavrimo:nonFiniteSample", "sample 18 of component 2 is NaN"),
      raises("nan_h", 1, {pair, scalar(kNaN), per, zetas, pct}, "kavrimo:timeStep", "got NaN"),
      raises("infinite_period", 1, {pair, h, row({0.1, kInf}), zetas, pct}, "kavrimo:period",
             "element 2 is Inf"),
      raises("negative_zeta", 1, {pair, h, per, scalar(-0.05), pct}, "kavrimo:damping",
             "zetas (argument 4)"),
      raises("percentile_above_100", 1, {pair, h, per, zetas, row({50.0, 100.5})},
             "kavrimo:percentile", "element 2 is 100.5"),
      raises("nan_percentile", 1, {pair, h, per, zetas, scalar(kNaN)}, "kavrimo:percentile",
             "is NaN"),
      raises("percentile_matrix", 1, {pair, h, per, zetas, doubles({2, 2}, {0.0, 50.0, 100.0, 50.0})},
             "kavrimo:percentile", "vector"),
  };
}

// kavrimo_inelastic_mex: the spectra form (record, h, periods, zetas, alpha,
// target, targets, tolerance; nT x 7 nZ nV values and nT x 6 nZ nV
// energies) and the history form (record, h, period, zeta, alpha, fy; n x 10
// history and e x 2 events, e counted here by the core itself).
std::vector<MexCase> inelasticMexCases() {
  // Rows of a history output, and the samples used by the cases with the full record.
  constexpr int n = 600;
  const InputArray rec = column(groundRecord(n, 7));
  const InputArray h = scalar(0.01);
  const InputArray per = row({0.05, 0.3, 1.0});
  // Two dampings, one of them zero. With three targets the values take 7 x 2 x 3 = 42 columns and
  // the energies 6 x 2 x 3 = 36.
  const InputArray zetas = row({0.05, 0.0});
  const InputArray alpha = scalar(0.0);
  // The selector says what the targets are, and with that their limits and the error they raise: a
  // ductility of 0.9, a strength of 0 and a reduction factor of -2 are each refused under a
  // different identifier.
  const InputArray ductility = scalar(0.0), strength = scalar(1.0), reduction = scalar(2.0);
  const InputArray mus = row({1.0, 2.0, 6.0});
  const InputArray tol = scalar(1e-4);
  // With two outputs asked for, the second one holds the energies and needs its own shape, set in
  // the next two lines.
  MexCase withEnergy = returns("ductility_with_energies", 2, {rec, h, per, zetas, alpha, ductility, mus, tol}, 3,
                               42, n, 3);
  withEnergy.laterRows = 3;
  withEnergy.laterColumns = 36;
  // Six inputs in place of eight make this the history form. Its output has a row for each sample,
  // so 600 x 10, whatever the number of yield events.
  MexCase history = returns("yielding_history", 1, {rec, h, scalar(0.3), scalar(0.05), scalar(0.1),
                                                         scalar(0.05)}, n, 10, n, 1);
  // One zeta and two targets give 7 x 1 x 2 = 14 columns, as do two zetas and one target. No
  // targets leave 3 x 0, and an empty record still gives 3 x 42. The history form takes an
  // infinite fy, for a system that stays elastic, but no zero one. With h = 0.01 the shortest
  // period is 1e-4, so 1e-5 is refused as below h / 100.
  return {
      returns("ductility", 1, {rec, h, per, zetas, alpha, ductility, mus, tol}, 3, 42, n, 3),
      withEnergy,
      returns("strength_hardening", 1, {rec, h, per, scalar(0.02), scalar(0.05), strength, row({0.02, 0.1}), tol},
              3, 14, n, 3),
      returns("reduction_factor", 1, {rec, h, column({0.5}), zetas, alpha, reduction, column({4.0}), tol}, 1, 14,
              n, 1),
      returns("empty_record", 1, {emptyDouble(), h, per, zetas, alpha, ductility, mus, tol}, 3, 42, 0, 3),
      returns("no_targets", 1, {rec, h, per, zetas, alpha, ductility, emptyDouble(), tol}, 3, 0, n, 3),
      history,
      returns("elastic_history", 1, {rec, h, scalar(0.3), scalar(0.05), alpha, scalar(kInf)}, n, 10, n, 1),

      raises("seven_inputs", 1, {rec, h, per, zetas, alpha, ductility, mus}, "kavrimo:inputCount", "got 7"),
      raises("three_outputs", 3, {rec, h, per, zetas, alpha, ductility, mus, tol}, "kavrimo:outputCount", "3"),
      raises("zero_period", 1, {rec, h, row({0.1, 0.0}), zetas, alpha, ductility, mus, tol}, "kavrimo:period",
             "periods (argument 3) element 2 is 0"),
      // A step and period so short that 2 pi / T overflows: 2^30 substeps a sample.
      raises("history_period_whose_frequency_overflows", 1,
             {rec, scalar(5e-324), scalar(5e-324), scalar(0.05), alpha, scalar(0.1)}, "kavrimo:period",
             "2 pi / T is finite"),
      raises("period_below_the_shortest", 1, {rec, h, scalar(1e-5), zetas, alpha, ductility, mus, tol},
             "kavrimo:period", "at least h / 100"),
      raises("ductility_below_one", 1, {rec, h, per, zetas, alpha, ductility, row({2.0, 0.9}), tol},
             "kavrimo:ductility", "targets (argument 7) element 2 is 0.9"),
      raises("zero_strength", 1, {rec, h, per, zetas, alpha, strength, scalar(0.0), tol}, "kavrimo:strength",
             "targets (argument 7) element 1 is 0"),
      raises("negative_reduction_factor", 1, {rec, h, per, zetas, alpha, reduction, scalar(-2.0), tol},
             "kavrimo:reductionFactor", "element 1 is -2"),
      raises("alpha_one", 1, {rec, h, per, zetas, scalar(1.0), ductility, mus, tol}, "kavrimo:hardening",
             "alpha (argument 5) must be 0 <= alpha < 1, got 1"),
      raises("negative_alpha", 1, {rec, h, per, zetas, scalar(-0.1), ductility, mus, tol}, "kavrimo:hardening",
             "got -0.1"),
      raises("target_three", 1, {rec, h, per, zetas, alpha, scalar(3.0), mus, tol}, "kavrimo:target",
             "target (argument 6)"),
      raises("zero_tolerance", 1, {rec, h, per, zetas, alpha, ductility, mus, scalar(0.0)}, "kavrimo:tolerance",
             "tolerance (argument 8)"),
      raises("nan_sample", 1, {withSample(rec, 41, kNaN), h, per, zetas, alpha, ductility, mus, tol},
             "kavrimo:nonFiniteSample", "record (argument 1) sample 42 is NaN"),
      raises("zeta_one", 1, {rec, h, per, scalar(1.0), alpha, ductility, mus, tol}, "kavrimo:damping",
             "zetas (argument 4)"),
      raises("history_zero_strength", 1, {rec, h, scalar(0.3), scalar(0.05), alpha, scalar(0.0)},
             "kavrimo:strength", "fy (argument 6) must be > 0"),
      raises("history_two_periods", 1, {rec, h, row({0.3, 0.4}), scalar(0.05), alpha, scalar(0.1)},
             "kavrimo:period", "period (argument 3) must be a scalar"),
      raises("history_negative_period", 1, {rec, h, scalar(-0.3), scalar(0.05), alpha, scalar(0.1)},
             "kavrimo:period", "period (argument 3) element 1 is -0.3"),
  };
}

// kavrimo_read_mex(path): values (n x 1), table (c x 18) and text (1 x t) of
// small files written for the case.
std::vector<MexCase> readMexCases() {
  // Four header lines with CR LF ends, then three values over two lines with unequal blanks,
  // numbers without a leading zero, and two Ctrl-Z bytes at the end. The expected arrays below are
  // written out for exactly this content, so a change here has to be made there too.
  const std::string at2 =
      "T\r\nEV, 1/2/3, ST, 90\r\nACCELERATION TIME SERIES IN UNITS OF G\r\n"
      "NPTS= 3, DT= .0100 SEC\r\n  .1 -.2\r\n  .3\r\n\x1a\x1a";
  // The text output holds character codes as doubles. The cast through unsigned char keeps bytes
  // above 127 positive where char is signed.
  const auto codes = [](const std::vector<std::string>& texts) {
    std::vector<double> out;
    for (const std::string& t : texts)
      for (const char c : t) out.push_back(static_cast<unsigned char>(c));
    return out;
  };
  const std::vector<double> text =
      codes({"AT2", "g", "", "90", "90", "EV", "", "", "1/2/3, ST", "", "", "", "T", "EV, 1/2/3, ST, 90",
             "ACCELERATION TIME SERIES IN UNITS OF G", "NPTS= 3, DT= .0100 SEC"});
  // Counts, dt, factor, magnitude, flags, header lines and pairs (none); no
  // coordinates, the component's azimuth, not vertical, no distances.
  const std::vector<double> table = {3.0,  0.01, 1.0,  kNaN, 1.0,  0.0, 4.0,  0.0, kNaN,
                                     kNaN, kNaN, kNaN, kNaN, kNaN, 90.0, 0.0, kNaN, kNaN};
  // A case that reads the content above from a file of the given name. All three outputs are
  // written down whatever the count asked for, since expectationFailure compares just those that
  // were made. The name is used both for the argument and for the file, so the two cannot drift
  // apart.
  const auto reads = [&](std::string name, int outputCount, std::string file) {
    MexCase c = returns(std::move(name), outputCount, {bytesRow(file)}, 3, 1, 0, 0);
    c.exact = {{3, 1, {0.1, -0.2, 0.3}}, {1, 18, table},
               {1, static_cast<int>(text.size()), text}};
    // runCase writes the file just before the call and removes it after.
    c.files = {{file, at2}};
    return c;
  };
  // A case that has to fail in reading. Empty content means that no file is written, which is what
  // the cases of a missing file and of a directory need; an empty file cannot be asked for this
  // way.
  const auto fails = [](std::string name, std::string file, std::string content,
                        const char* identifier, const char* part) {
    MexCase c = raises(std::move(name), 1, {bytesRow(file)}, identifier, part);
    if (!content.empty()) c.files = {{file, content}};
    return c;
  };
  // ctest runs each case in its own process, side by side in one working
  // directory: every case that writes a file names it after itself.
  const InputArray path = bytesRow("case_record.AT2");
  // No case writes case_record.AT2, so the cases that pass it whole have to be refused for their
  // arguments: if the reading came first, they would end in kavrimo:readOpen and fail. The name
  // with a NUL inside is built with its length, 15 characters, the NUL and an x, because a string
  // made from the literal alone would stop at the NUL.
  return {
      // Reads, the name in ASCII and in UTF-8 (two- and three-byte characters).
      reads("at2_three_outputs", 3, "case_three_outputs.AT2"),
      reads("at2_one_output", 1, "case_one_output.AT2"),
      reads("at2_no_output_asked", 0, "case_no_output_asked.AT2"),
      reads("utf8_name", 3, "case_r\xc3\xa9" "cord_\xe2\x82\xac" ".AT2"),
      // Read as a format named by the caller, whatever the content says.
      [&] {
        // A lambda called in place, because the extra argument has to be added to a finished case
        // inside the initialiser list. The extension .txt says nothing of the format, which comes
        // from the second argument.
        MexCase c = reads("as_named_format", 3, "case_named.txt");
        c.inputs.push_back(bytesRow("AT2"));
        return c;
      }(),
      [&] {
        MexCase c = fails("unknown_format", "case_unknown_format.AT2", at2, "kavrimo:readFormat",
                          "'XYZ' is no format read here");
        // The content is a valid AT2 file, so only the unknown format name can be what makes the
        // call fail.
        c.inputs.push_back(bytesRow("XYZ"));
        return c;
      }(),
      // A file that ends within the named format's header: its own reason,
      // which kavrimo_read_at2 renames.
      [&] {
        // Two lines where the format has four in its header. Since the format is named, the file
        // is not refused as being of no known format but for its length.
        MexCase c = fails("short_named_header", "case_short_header.txt", "title\nevent\n",
                          "kavrimo:readShort", "fewer than the four header lines");
        c.inputs.push_back(bytesRow("AT2"));
        return c;
      }(),

      // The reading's own errors.
      fails("no_such_file", "case_missing.AT2", "", "kavrimo:readOpen", "no regular file"),
      fails("a_directory", ".", "", "kavrimo:readOpen", "no regular file at '.'"),
      fails("no_record_format", "case_text.txt", "hello\n", "kavrimo:readFormat",
            "of no record format"),
      fails("fewer_values_than_npts", "case_short.AT2",
            "T\nEV, 1/2/3, ST, 90\nACCELERATION IN G\nNPTS= 5, DT= .01\n1 2 3\n",
            "kavrimo:readCount", "its NPTS is 5"),

      // Arguments.
      raises("no_input", 1, {}, "kavrimo:inputCount", "got 0"),
      // A resampling step, which an evenly sampled record does not use; an
      // empty format is recognised.
      [&] {
        MexCase c = reads("even_record_resample_unused", 3, "case_resample_unused.AT2");
        // The arguments go by position, so an empty format has to hold the second place for the
        // step to be the third.
        c.inputs.push_back(bytesRow(""));
        c.inputs.push_back(scalar(0.005));
        return c;
      }(),
      raises("four_inputs", 1, {path, bytesRow("AT2"), scalar(0.01), path}, "kavrimo:inputCount", "got 4"),
      raises("resample_negative", 1, {path, bytesRow(""), scalar(-0.01)}, "kavrimo:resample", "resample (argument 3)"),
      raises("resample_nan", 1, {path, bytesRow(""), scalar(kNaN)}, "kavrimo:resample", "positive, finite"),
      raises("resample_pair", 1, {path, bytesRow(""), row({0.01, 0.02})}, "kavrimo:resample", "scalar"),
      raises("resample_uint8", 1, {path, bytesRow(""), bytesRow("1")}, "kavrimo:resample", "double"),
      raises("format_as_double", 1, {path, row({65.0})}, "kavrimo:format", "format (argument 2)"),
      raises("five_outputs", 5, {path}, "kavrimo:outputCount", "5 were"),
      raises("double_path", 1, {row({97.0, 98.0})}, "kavrimo:path", "path (argument 1)"),
      raises("char_path", 1, {withFlags(path, standinChar, false, false)}, "kavrimo:path", "uint8"),
      raises("complex_path", 1, {withFlags(path, standinUint8, true, false)}, "kavrimo:path",
             "uint8 row"),
      raises("matrix_path", 1,
             {InputArray{standinUint8, false, false, {2, 2}, {}, {97, 98, 99, 100}}},
             "kavrimo:path", "row"),
      raises("empty_path", 1, {bytesRow("")}, "kavrimo:readOpen", "no regular file"),
      raises("nul_in_path", 1, {bytesRow(std::string("case_record.AT2\0x", 17))},
             "kavrimo:readOpen", "no regular file"),
  };
}

// The base of the other double helpers. The values are in column order and may be fewer than the
// dimensions ask for: runCase copies those given, and allValues fills the rest with zeros.
InputArray doubles(std::vector<int> dims, std::vector<double> values) {
  return {standinDouble, false, false, std::move(dims), std::move(values), {}};
}
// The width counts bytes and not characters, so a two-byte UTF-8 character takes two columns. The
// bytes are copied as they are, a NUL included.
InputArray bytesRow(const std::string& text) {
  return {standinUint8, false, false, {1, static_cast<int>(text.size())}, {},
          std::vector<unsigned char>(text.begin(), text.end())};
}
// Only the extents change places: a vector has the same order in memory as a row or as a column.
InputArray bytesColumn(const std::string& text) {
  InputArray array = bytesRow(text);
  std::swap(array.dims[0], array.dims[1]);
  return array;
}
InputArray scalar(double value) { return doubles({1, 1}, {value}); }
InputArray emptyDouble() { return doubles({0, 0}); }
InputArray row(std::vector<double> values) {
  // The count is taken before the move. Within one call the order in which the arguments are
  // evaluated is not fixed, so the size could be read from a vector already emptied.
  const int count = static_cast<int>(values.size());
  return doubles({1, count}, std::move(values));
}
InputArray column(std::vector<double> values) {
  // Taken before the move for the same reason as in row.
  const int count = static_cast<int>(values.size());
  return doubles({count, 1}, std::move(values));
}
// Works on its own copy, so the caller's array keeps its class and values. The dimensions stay,
// and with them the number of elements.
InputArray withFlags(InputArray array, StandinClass classId, bool isComplex, bool isSparse) {
  array.classId = classId;
  array.isComplex = isComplex;
  array.isSparse = isSparse;
  // runCase copies values as doubles into the new array; left in place they would be written into
  // an array of another class.
  if (classId != standinDouble) array.values.clear();  // only doubles hold values
  if (classId != standinUint8) array.bytes.clear();    // and only uint8 arrays bytes
  return array;
}
// A bare call for callers that judge the outcome themselves. It sets no expectation worth
// checking: given to expectationFailure it would ask for outputs of 0 x 0.
MexCase callOf(int outputCount, std::vector<InputArray> inputs) {
  return {"call", outputCount, std::move(inputs), nullptr, "", 0, 0, 0, 0};
}
// The index counts from 0 through the columns one after the other, and must be below the number of
// values given, since it is not checked. In a 600 x 2 array index 900 is row 301 of column 2.
InputArray withSample(InputArray array, std::size_t index, double value) {
  array.values[index] = value;
  return array;
}

// One 64 x 3 array with the templates stacked, rows 0 to 23 for the first and 24 to 63 for the
// second. The columns hold the pattern, the envelope, and tau times the envelope. matchSpans has
// to agree with this split.
InputArray matchShapes() {
  // Two templates of 24 and 40 rows: a cosine-like pattern from the ground
  // record's values, an envelope and tau times it, all from exact operations.
  const std::vector<double> noise = groundRecord(64, 21);
  std::vector<double> values(3 * 64);
  for (int k = 0; k < 64; ++k) {
    // The distance in samples from the template's own centre: -12 to 11 in the first, -20 to 19 in
    // the second.
    const int d = k < 24 ? k - 12 : k - 24 - 20;
    // 1 at the centre and falling to both sides. The factor 1/16 is exact in binary, so the
    // denominator is too: d = 4 gives 1 / (1 + 1) = 0.5.
    const double envelope = 1.0 / (1.0 + 0.0625 * d * d);
    values[static_cast<std::size_t>(k)] = noise[static_cast<std::size_t>(k)] * envelope;
    // The columns follow one another in memory, so column 2 starts at 64 and column 3 at 128.
    values[static_cast<std::size_t>(64 + k)] = envelope;
    // Tau is d steps of 0.01, the h of the cases, and so negative before the centre.
    values[static_cast<std::size_t>(128 + k)] = 0.01 * d * envelope;
  }
  return doubles({64, 3}, std::move(values));
}
// Stored by columns: the starts -14 and -25 relative to a wavelet's place, then the lengths 24 and
// 40, which add up to the 64 rows of the shapes. At place 5 the first template would start at -9,
// and at 395 the second would run to 395 - 25 + 40 = 410, beyond a record of 400.
InputArray matchSpans() { return doubles({2, 2}, {-14.0, -25.0, 24.0, 40.0}); }

// The first input is the job and decides the rest of the call: job 0 takes 10 inputs and gives
// responses, job 1 takes 6 and adds wavelets to a record, job 2 takes 4 and gives a damped step.
std::vector<MexCase> matchMexCases() {
  const InputArray shapes = matchShapes();
  const InputArray spans = matchSpans();
  const InputArray n = scalar(400.0);
  const InputArray h = scalar(0.01);
  const InputArray zeta = scalar(0.05);
  const InputArray per = row({0.2, 0.5, 1.0});
  // One place for each period, inside the record of 400 samples. The case at_past_the_record puts
  // 401 here.
  const InputArray at = row({100.0, 150.0, 390.0});
  // Template 1 at 120, template 2 at 395 (cut by the end), template 1 at 5
  // (cut by the start).
  const InputArray columns = doubles({3, 2}, {1.0, 2.0, 1.0, 120.0, 395.0, 5.0});
  const InputArray record = column(groundRecord(400, 22));
  // One amplitude for each row of columns, so three; the case amplitudes_one_short gives two.
  const InputArray amplitudes = row({0.5, -0.25, 1.0});
  // Symmetric, so it reads the same by rows as by columns.
  const InputArray C = doubles({3, 3}, {4.0, 1.0, 0.5, 1.0, 3.0, 0.25, 0.5, 0.25, 2.0});
  // The responses are periods by wavelets, here 3 x 3. In spans_too_long the lengths add up to 24
  // + 41 = 65, one more than the rows of the shapes. The NaN at index 70 of the shapes is 64 + 6,
  // so it sits in the envelope and not in the pattern. The column that names template 3 fails
  // because there are only two.
  return {
      returns("responses_pseudo", 1, {scalar(0.0), n, h, zeta, scalar(0.0), shapes, spans, per, at, columns}, 3, 3,
              0, 0),
      returns("responses_absolute", 1, {scalar(0.0), n, h, zeta, scalar(1.0), shapes, spans, per, at, columns}, 3,
              3, 0, 0),
      returns("wavelets_added", 1, {scalar(1.0), record, shapes, spans, columns, amplitudes}, 400, 1, 0, 0),
      returns("damped_step", 1, {scalar(2.0), C, row({1.0, -2.0, 0.5}), scalar(1e-3)}, 3, 1, 0, 0),
      raises("no_job", 1, {}, "kavrimo:inputCount", "no input"),
      raises("job_three", 1, {scalar(3.0)}, "kavrimo:job", "job (argument 1)"),
      raises("responses_one_short", 1, {scalar(0.0), n, h, zeta, scalar(0.0), shapes, spans, per, at},
             "kavrimo:inputCount", "job 0 expects 10"),
      raises("quantity_two", 1, {scalar(0.0), n, h, zeta, scalar(2.0), shapes, spans, per, at, columns},
             "kavrimo:quantity", "quantity (argument 5)"),
      raises("spans_too_long", 1,
             {scalar(0.0), n, h, zeta, scalar(0.0), shapes, doubles({2, 2}, {-14.0, -25.0, 24.0, 41.0}), per, at,
              columns},
             "kavrimo:wavelet", "spans (argument 7)"),
      raises("at_past_the_record", 1,
             {scalar(0.0), n, h, zeta, scalar(0.0), shapes, spans, per, row({100.0, 401.0, 3.0}), columns},
             "kavrimo:at", "at (argument 9) element 2"),
      raises("column_names_no_template", 1,
             {scalar(0.0), n, h, zeta, scalar(0.0), shapes, spans, per, at, doubles({1, 2}, {3.0, 10.0})},
             "kavrimo:wavelet", "columns (argument 10) row 1"),
      raises("zero_period", 1,
             {scalar(0.0), n, h, zeta, scalar(0.0), shapes, spans, row({0.2, 0.0, 1.0}), at, columns},
             "kavrimo:period", "periods (argument 8) element 2"),
      raises("nan_in_shapes", 1,
             {scalar(1.0), record, withSample(shapes, 70, kNaN), spans, columns, amplitudes},
             "kavrimo:nonFiniteSample", "shapes (argument 3)"),
      raises("amplitudes_one_short", 1, {scalar(1.0), record, shapes, spans, columns, row({0.5, 1.0})},
             "kavrimo:amplitude", "amplitudes (argument 6)"),
      raises("step_not_square", 1, {scalar(2.0), doubles({3, 2}, {1, 2, 3, 4, 5, 6}), row({1.0, 2.0, 3.0}),
                                    scalar(1e-3)},
             "kavrimo:matrix", "C (argument 2)"),
      raises("step_mu_zero", 1, {scalar(2.0), C, row({1.0, -2.0, 0.5}), scalar(0.0)}, "kavrimo:damping",
             "mu (argument 4)"),
  };
}

// Picks the table by the name of the gateway. An unknown name gives an empty table and no error,
// so a caller that needs cases has to check for that.
std::vector<MexCase> mexCasesOf(const std::string& module) {
  if (module == "kavrimo") return mexCases();
  if (module == "kavrimo_spectra_mex") return spectraMexCases();
  if (module == "kavrimo_rotd_mex") return rotdMexCases();
  if (module == "kavrimo_read_mex") return readMexCases();
  if (module == "kavrimo_match_mex") return matchMexCases();
  if (module == "kavrimo_inelastic_mex") return inelasticMexCases();
  return {};
}

// Makes one call as the host would and records all that can be seen of it: outputs or error, and
// in problem any broken rule about memory, inputs or output slots. It does not judge the result
// itself; that is left to expectationFailure. The arrays it creates are destroyed here, on the
// error path as well.
MexOutcome runCase(const MexCase& mexCase, StandinMexFunction mexFunction) {
  MexOutcome outcome{};
  // Counted before the first input is created, so that the comparison at the end covers every
  // array of this call.
  const int liveBefore = standinLiveArrays();

  std::vector<mxArray*> arrays;
  for (const InputArray& input : mexCase.inputs) {
    mxArray* array = standinCreateArray(input.classId, input.isComplex, input.isSparse,
                                        static_cast<int>(input.dims.size()), input.dims.data());
    // Copies the values given, which may be fewer than the elements. They must not be more, and
    // the array must be of class double, which withFlags sees to by clearing the values of other
    // classes.
    if (!input.values.empty())
      std::memcpy(standinData(array), input.values.data(), input.values.size() * sizeof(double));
    if (!input.bytes.empty()) std::memcpy(standinBytes(array), input.bytes.data(), input.bytes.size());
    arrays.push_back(array);
  }
  // The function takes pointers to const, while the arrays must stay reachable as non-const for
  // their destruction.
  std::vector<const mxArray*> inputs(arrays.begin(), arrays.end());
  // Five slots, as many as the largest count that the tables ask for. All start null, so that a
  // slot set without being asked for can be told from an untouched one.
  mxArray* outputs[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};

  // Binary mode keeps the line ends and control bytes as written. The stream is a temporary that
  // closes at the end of its statement, so the content is on disk before the call.
  for (const CaseFile& file : mexCase.files)
    std::ofstream(utf8Path(file.name), std::ios::binary | std::ios::trunc) << file.content;
  outcome.returned = standinCall(mexFunction, mexCase.outputCount, outputs,
                                 static_cast<int>(inputs.size()), inputs.data());
  for (const CaseFile& file : mexCase.files) {
    // With an error code the removal does not throw; a file that is already gone is no failure of
    // the case.
    std::error_code ignored;
    std::filesystem::remove(utf8Path(file.name), ignored);
  }

  // Not the same as the count asked for: a call that asks for no output still makes the first one.
  const int made = outputsMade(mexCase.outputCount);
  // Holds one text only. A later check overwrites an earlier one, so the last problem found is the
  // one reported.
  std::string& problem = outcome.problem;
  if (outcome.returned) {
    for (int k = 0; k < made; ++k) {
      mxArray* out = outputs[k];
      if (out == nullptr) {
        problem = "returned without setting outputs[" + std::to_string(k) + "]";
        // Leaves the slot out of outcome.outputs, which is then shorter than the number to be
        // made.
        continue;
      }
      const int* dims = standinDimensions(out);
      MexOutput output{dims[0], dims[1], {}};
      const double* data = standinData(out);
      // The values are copied out, since the array is destroyed a few lines below and the outcome
      // outlives it.
      output.values.assign(data, data + standinNumberOfElements(out));
      if (standinNumberOfDimensions(out) != 2) problem = "an output is not two-dimensional";
      if (!mxIsDouble(out) || mxIsComplex(out) || mxIsSparse(out))
        problem = "an output is not a real, full double array";
      if (!standinGuardsIntact(out)) problem = "a guard element of an output was written";
      outcome.outputs.push_back(std::move(output));
      // The caller owns the outputs. Without this they would be counted as arrays that were not
      // handed out.
      standinDestroyArray(out);
    }
  } else {
    outcome.identifier = standinErrorIdentifier();
    outcome.message = standinErrorMessage();
    // An error has to come before any output is set, since the host would not take over an array
    // left in a slot.
    if (outputs[0] != nullptr) problem = "raised an error after setting outputs[0]";
  }
  // After a return the slots past the outputs made must be null. After an error the check starts
  // at 1, because slot 0 has just been looked at.
  for (std::size_t k = outcome.returned ? static_cast<std::size_t>(made) : 1; k < 5; ++k)
    if (outputs[k] != nullptr) problem = "set an output slot that was not asked for";

  for (std::size_t k = 0; k < arrays.size(); ++k) {
    // Inputs belong to the host and must come back untouched. The comparison is by bytes, so a
    // changed sign of zero shows and a NaN matches itself; the guard elements catch writes just
    // outside the data.
    const InputArray& input = mexCase.inputs[k];
    if (!standinGuardsIntact(arrays[k]) ||
        (!input.values.empty() && std::memcmp(standinData(arrays[k]), input.values.data(),
                                              input.values.size() * sizeof(double)) != 0) ||
        (!input.bytes.empty() &&
         std::memcmp(standinBytes(arrays[k]), input.bytes.data(), input.bytes.size()) != 0))
      problem = "input " + std::to_string(k + 1) + " was changed";
    standinDestroyArray(arrays[k]);
  }
  // Inputs and handed-out outputs are gone by now, so a difference is an array that the function
  // made and kept. It has to come after the loops that destroy them.
  if (standinLiveArrays() != liveBefore) problem = "an array made by the call was not handed out";
  if (standinReclaimedBlocks() != 0) problem = "the call left mxMalloc memory for the host to free";
  return outcome;
}

// The outcome as one line that can be compared as text. Values are written as their bits, so equal
// lines mean results equal bit for bit: a 1 x 1 output of 1.0 is "ok 1x1 3ff0000000000000", and
// further outputs follow after " ;". The problem is not part of the line and has to be checked
// separately.
std::string outcomeText(const MexOutcome& outcome) {
  if (!outcome.returned) return "error " + outcome.identifier + " " + outcome.message;
  std::string text = "ok";
  for (std::size_t k = 0; k < outcome.outputs.size(); ++k) {
    const MexOutput& output = outcome.outputs[k];
    if (k > 0) text += " ;";
    text += ' ';
    text += std::to_string(output.rows);
    text += 'x';
    text += std::to_string(output.columns);
    for (double value : output.values) {
      text += ' ';
      appendHex(text, std::bit_cast<std::uint64_t>(value));
    }
  }
  return text;
}

// Empty when the outcome is as the case says, else the first difference found. A broken rule noted
// by runCase comes before everything else, even where the expected error was raised.
std::string expectationFailure(const MexCase& mexCase, const MexOutcome& outcome) {
  if (!outcome.problem.empty()) return outcome.problem;
  if (mexCase.errorIdentifier != nullptr) {
    if (outcome.returned) return std::string("returned instead of raising ") + mexCase.errorIdentifier;
    if (outcome.identifier != mexCase.errorIdentifier)
      return "raised " + outcome.identifier + " (" + outcome.message + "), not " +
             mexCase.errorIdentifier;
    // Only a part has to match, which leaves the rest of the wording free; an empty part would
    // match any message.
    if (outcome.message.find(mexCase.messagePart) == std::string::npos)
      return "message \"" + outcome.message + "\" lacks \"" + mexCase.messagePart + "\"";
    return "";
  }
  if (!outcome.returned) return "raised " + outcome.identifier + ": " + outcome.message;
  // Checked before the loops below, which go over the outputs present and would not notice a
  // missing one.
  if (outcome.outputs.size() != static_cast<std::size_t>(outputsMade(mexCase.outputCount)))
    return std::to_string(outcome.outputs.size()) + " outputs made";
  if (!mexCase.exact.empty()) {
    // Stops at the shorter of the two lists: a call that asks for one output is compared with the
    // first expected array only.
    for (std::size_t k = 0; k < outcome.outputs.size() && k < mexCase.exact.size(); ++k) {
      const MexOutput& got = outcome.outputs[k];
      const MexOutput& want = mexCase.exact[k];
      // The sizes are compared before the bytes, so that memcmp stays inside both arrays. Bytes
      // also let the expected NaN entries match, which == would not.
      if (got.rows != want.rows || got.columns != want.columns ||
          (!got.values.empty() && (got.values.size() != want.values.size() ||
                                   std::memcmp(got.values.data(), want.values.data(),
                                               got.values.size() * sizeof(double)) != 0)))
        return "output " + std::to_string(k + 1) + " is not as the case says";
    }
    // The exact arrays have settled the shapes already, so the rows and columns of the case are
    // not looked at.
    return "";
  }
  for (std::size_t k = 0; k < outcome.outputs.size(); ++k) {
    const MexOutput& output = outcome.outputs[k];
    // A negative laterRows or thirdRows means that no such shape was set, while 0 is a shape.
    // Without them each output has the shape of the first, as the three 1 x 5 outputs of
    // three_outputs do.
    const bool later = k > 0 && mexCase.laterRows >= 0;
    const bool third = k > 1 && mexCase.thirdRows >= 0;
    // The most specific shape wins. For rotd_pair_with_angle_peaks the three outputs are checked
    // as 6 x 24, 6 x 3 and 6 x 540.
    const int rows = third ? mexCase.thirdRows : later ? mexCase.laterRows : mexCase.rows;
    const int columns = third ? mexCase.thirdColumns : later ? mexCase.laterColumns : mexCase.columns;
    if (output.rows != rows || output.columns != columns)
      return "an output is " + std::to_string(output.rows) + "x" + std::to_string(output.columns) +
             ", not " + std::to_string(rows) + "x" + std::to_string(columns);
  }
  return "";
}

}  // namespace kavrimo::testing
