// The tables of mexFunction calls shared by the Linux fixture writers and the
// Windows host (see mex_cases.h).
#include "mex_cases.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace kavrimo::windows_test {
namespace {

// A ground-motion-like record of n samples: white noise in steps of 1/512
// from a 64-bit linear congruential generator, smoothed by a first-order
// filter, under an envelope that builds up over the first tenth and then
// decays linearly to 0.
std::vector<double> groundRecord(int n, std::uint64_t seed) {
  std::vector<double> record(static_cast<std::size_t>(n));
  std::uint64_t state = seed;
  double smooth = 0.0;
  // Dividing by 10.0 keeps the length of the build-up fractional: 2000 samples give 200.0 and 1005
  // give 100.5. An integer division would move the peak of the envelope.
  const double rise = n / 10.0;
  for (int i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps modulo 2^64, which is defined behaviour and serves as the
    // generator's modulus. The state advances before it is used, so the first sample comes from
    // the first step, not from the seed itself.
    state = state * 6364136223846793005u + 1442695040888963407u;
    // The shift keeps the top 11 bits, 0 to 2047. Subtracting 1024 as a signed number gives -1024
    // to 1023, so the noise runs from -2.0 to 1.998046875 and every value is an exact double.
    // Without the signed cast, values below 1024 would wrap to huge positive numbers.
    const double noise = static_cast<double>(static_cast<std::int64_t>(state >> 53) - 1024) / 512.0;
    // The two weights add up to 1, so the smoothed value stays within the noise's range of -2 to
    // 2.
    smooth = 0.75 * smooth + 0.25 * noise;
    // For n = 2000 the rise is 200: sample 100 gets 100 / 200 = 0.5, sample 200 gets 1800 / 1800 =
    // 1 and sample 1100 gets 900 / 1800 = 0.5. The last sample gets 1 / 1800, so the record ends
    // just short of 0.
    const double envelope = i < rise ? i / rise : (n - i) / (n - rise);
    record[static_cast<std::size_t>(i)] = 3.0 * envelope * smooth;
  }
  return record;
}

// Periods 0, step, 2 step, ... count - 1 steps.
std::vector<double> periodRange(int count, double step) {
  std::vector<double> periods(static_cast<std::size_t>(count));
  // Each period is a single product rather than a running sum, so rounding errors do not build up
  // along the list. With 101 periods and a step of 0.04 the last one is 100 * 0.04.
  for (int i = 0; i < count; ++i) periods[static_cast<std::size_t>(i)] = i * step;
  return periods;
}

// The values may be fewer than the elements, as with 4 values for a 3x4 list, but must never be
// more: runCase copies all of them into an array sized by dims alone. Leaving them out gives
// zeros, or no elements at all when a dimension is 0.
InputArray doubles(std::vector<int> dims, std::vector<double> values = {}) {
  return {standinDouble, false, false, std::move(dims), std::move(values)};
}
InputArray scalar(double value) { return doubles({1, 1}, {value}); }
InputArray emptyDouble() { return doubles({0, 0}); }
InputArray row(std::vector<double> values) {
  // The count is read before the vector is moved from, as its size cannot be relied on afterwards.
  const int count = static_cast<int>(values.size());
  return doubles({1, count}, std::move(values));
}
InputArray column(std::vector<double> values) {
  const int count = static_cast<int>(values.size());
  return doubles({count, 1}, std::move(values));
}
// The array is taken by value, so the caller's copy stays as it was and one base input can serve
// many cases. The dimensions survive a change of class, but the values go, so runCase neither
// copies doubles into such an array nor compares them after the call.
InputArray withFlags(InputArray array, StandinClass classId, bool isComplex, bool isSparse) {
  array.classId = classId;
  array.isComplex = isComplex;
  array.isSparse = isSparse;
  if (classId != standinDouble) array.values.clear();  // only doubles hold values
  return array;
}
// Changes one element of a copy. The index counts from 0 in storage order and is not checked, so
// it must be below the number of listed values: 1999 is the last sample of a 2000-sample record.
InputArray withSample(InputArray array, std::size_t index, double value) {
  array.values[index] = value;
  return array;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void appendHex(std::string& text, std::uint64_t bits) {
  constexpr char kDigits[] = "0123456789abcdef";
  char digits[16];
  // Digits are filled from the last to the first because the lowest four bits come off first. All
  // 16 places are written, leading zeros included, so 1.0 becomes 3ff0000000000000 and 0.0 becomes
  // sixteen zeros.
  for (int i = 15; i >= 0; --i, bits >>= 4) digits[i] = kDigits[bits & 0xF];
  // The length is passed explicitly because the digits have no terminating null.
  text.append(digits, sizeof digits);
}

std::vector<MexCase> kavrimoCases() {
  // The length is tied to cases further down: 2000 samples fill the 2x1000 matrix exactly, and
  // index 1999 must be the last sample. A new length needs both changed with it.
  const std::vector<double> record = groundRecord(2000, 1);
  const InputArray rec = row(record);
  const InputArray dt = scalar(0.01);
  const InputArray zeta = scalar(0.05);
  const std::vector<double> periods = periodRange(101, 0.04);  // 0 to 4 s
  const InputArray per = row(periods);
  // Natural periods near and below the time step, where one step per sample
  // is no longer stable (dt / T > sqrt(3) / pi).
  const InputArray shortPeriods =
      column({0.0005, 0.001, 0.002, 0.005, 0.0057, 0.0058, 0.01, 0.02, 0.05});
  const InputArray few = row({0.0, 0.1, 0.3, 1.0, 3.0});

  // A 2x3x4 and a 1x1x5 period list, filled with nonzero periods.
  std::vector<double> block(24);
  // Counting from i + 1 keeps a zero period out of the block: the values run from 0.05 to 1.2.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = 0.05 * static_cast<double>(i + 1);

  // Inputs are in the order record, time step, periods, damping. A success expects the first two
  // dimensions of the period list, so 2x3x4 gives 2x3; an error case has 0, 0 there. Some cases
  // pin the order of the checks: empty periods with an empty time step and damping succeed with
  // 0x0, while a struct record with empty periods must still raise notDouble.
  std::vector<MexCase> cases = {
      // The spectrum, bit for bit.
      {"spectrum_1x101", 1, {rec, dt, per, zeta}, nullptr, 1, 101},
      {"spectrum_column_longer_record", 1,
       {column(groundRecord(6000, 7)), scalar(0.005), column(periodRange(60, 0.1)), scalar(0.02)},
       nullptr, 60, 1},
      {"short_periods", 1, {rec, dt, shortPeriods, zeta}, nullptr, 9, 1},
      {"zero_damping", 1, {rec, dt, few, scalar(0.0)}, nullptr, 1, 5},
      {"critical_damping", 1, {rec, dt, few, scalar(1.0)}, nullptr, 1, 5},
      {"overdamped", 1, {rec, dt, few, scalar(2.5)}, nullptr, 1, 5},
      {"negative_zero_damping", 1, {rec, dt, few, scalar(-0.0)}, nullptr, 1, 5},
      {"signed_zero_and_negative_periods", 1, {rec, dt, row({-0.0, 0.0, -0.5, 0.5}), zeta},
       nullptr, 1, 4},
      {"nan_period", 1, {rec, dt, row({0.5, kNaN, 1.0}), zeta}, nullptr, 1, 3},
      {"long_periods", 1, {rec, dt, row({10.0, 100.0, 1.0e6}), zeta}, nullptr, 1, 3},

      // Shapes.
      {"single_period", 1, {rec, dt, scalar(0.5), zeta}, nullptr, 1, 1},
      {"periods_3x4_matrix", 1, {rec, dt, doubles({3, 4}, {0.1, 0.2, 0.3, 0.4}), zeta}, nullptr, 3,
       4},
      {"periods_2x3x4", 1, {rec, dt, doubles({2, 3, 4}, block), zeta}, nullptr, 2, 3},
      {"periods_1x1x5", 1, {rec, dt, doubles({1, 1, 5}, {0.2, 0.4, 0.6, 0.8, 1.0}), zeta}, nullptr,
       1, 1},
      {"periods_0x0_empty_dt_zeta", 1, {rec, emptyDouble(), emptyDouble(), emptyDouble()}, nullptr,
       0, 0},
      {"periods_1x0", 1, {rec, dt, doubles({1, 0}), zeta}, nullptr, 1, 0},
      {"record_0x0", 1, {emptyDouble(), dt, few, zeta}, nullptr, 1, 5},
      {"zero_period_record_0x0", 1, {emptyDouble(), dt, row({0.0, 0.5}), zeta}, nullptr, 1, 2},
      {"samples_beyond_n_unchecked", 1,
       {doubles({2, 3}, {1.0, -2.0, 0.5, kNaN, kInf, 4.0}), dt, row({0.0, 0.05}), zeta}, nullptr,
       1, 2},
      {"record_2x1000_matrix", 1, {doubles({2, 1000}, record), dt, few, zeta}, nullptr, 1, 5},
      {"record_10x20x3", 1, {doubles({10, 20, 3}, groundRecord(600, 3)), dt, few, zeta}, nullptr, 1,
       5},
      {"extra_dt_zeta_elements_ignored", 1, {rec, row({0.01, 7.0}), few, row({0.05, 9.0})},
       nullptr, 1, 5},
      {"no_output_asked", 0, {rec, dt, few, zeta}, nullptr, 1, 5},
      {"two_outputs", 2, {rec, dt, few, zeta}, nullptr, 1, 5},
      {"three_outputs", 3, {rec, dt, few, zeta}, nullptr, 1, 5},

      // Errors.
      {"no_inputs", 1, {}, "kavrimo:inputCount", 0, 0},
      {"three_inputs", 1, {rec, dt, per}, "kavrimo:inputCount", 0, 0},
      {"five_inputs", 1, {rec, dt, per, zeta, zeta}, "kavrimo:inputCount", 0, 0},
      {"four_outputs", 4, {rec, dt, per, zeta}, "kavrimo:outputCount", 0, 0},
      {"single_record", 1, {withFlags(rec, standinSingle, false, false), dt, per, zeta},
       "kavrimo:notDouble", 0, 0},
      {"logical_dt", 1, {rec, withFlags(dt, standinLogical, false, false), per, zeta},
       "kavrimo:notDouble", 0, 0},
      {"struct_record_without_periods", 1,
       {withFlags(rec, standinStruct, false, false), dt, emptyDouble(), zeta}, "kavrimo:notDouble",
       0, 0},
      {"int32_zeta", 1, {rec, dt, per, withFlags(zeta, standinInt32, false, false)},
       "kavrimo:notDouble", 0, 0},
      {"cell_periods", 1, {rec, dt, withFlags(per, standinCell, false, false), zeta},
       "kavrimo:notDouble", 0, 0},
      {"complex_periods", 1, {rec, dt, withFlags(per, standinDouble, true, false), zeta},
       "kavrimo:complex", 0, 0},
      {"sparse_dt", 1, {rec, withFlags(dt, standinDouble, false, true), per, zeta},
       "kavrimo:sparse", 0, 0},
      {"empty_dt", 1, {rec, emptyDouble(), per, zeta}, "kavrimo:empty", 0, 0},
      {"empty_zeta", 1, {rec, dt, per, emptyDouble()}, "kavrimo:empty", 0, 0},
      {"zero_dt", 1, {rec, scalar(0.0), per, zeta}, "kavrimo:timeStep", 0, 0},
      {"negative_dt", 1, {rec, scalar(-0.01), per, zeta}, "kavrimo:timeStep", 0, 0},
      {"infinite_dt", 1, {rec, scalar(kInf), per, zeta}, "kavrimo:timeStep", 0, 0},
      {"nan_dt", 1, {rec, scalar(kNaN), per, zeta}, "kavrimo:timeStep", 0, 0},
      {"nan_zeta", 1, {rec, dt, per, scalar(kNaN)}, "kavrimo:damping", 0, 0},
      {"infinite_zeta", 1, {rec, dt, per, scalar(-kInf)}, "kavrimo:damping", 0, 0},
      {"negative_zeta", 1, {rec, dt, per, scalar(-0.01)}, "kavrimo:damping", 0, 0},
      {"nan_sample", 1, {withSample(rec, 4, kNaN), dt, per, zeta}, "kavrimo:nonFiniteSample", 0, 0},
      {"infinite_last_sample", 1, {withSample(rec, 1999, kInf), dt, per, zeta},
       "kavrimo:nonFiniteSample", 0, 0},
  };
  return cases;
}

// kavrimo_spectra_mex(record, h, periods, zetas, job): one output of
// nT x 3 nZ.
std::vector<MexCase> spectraCases() {
  // The matrix_record case reshapes the same 1500 samples to 2x750, so the two lengths must change
  // together.
  const InputArray rec = column(groundRecord(1500, 5));
  const InputArray h = scalar(0.0025);
  const InputArray per = row({0.0, 0.004, 0.01, 0.05, 0.3, 1.0, 4.0});
  // Five dampings with three columns each make the 15 columns expected below, and the seven
  // periods make the 7 rows. A period or damping added here changes those numbers in every case
  // that uses the list.
  const InputArray zetas = row({0.0, 0.02, 0.05, 0.2, 0.9});
  const InputArray atSamples = scalar(0.0);
  const InputArray between = scalar(1.0);
  // An empty list empties only its own dimension: no periods gives 0x15 and no dampings gives 7x0.
  // An empty record still gives the full 7x15.
  return {
      // The spectra, bit for bit.
      {"peaks_at_samples", 1, {rec, h, per, zetas, atSamples}, nullptr, 7, 15},
      {"peaks_between_samples", 1, {rec, h, per, zetas, between}, nullptr, 7, 15},
      {"row_record_column_periods", 1,
       {row(groundRecord(400, 9)), scalar(0.01), column(periodRange(12, 0.1)), scalar(0.05),
        between},
       nullptr, 12, 3},
      {"no_output_asked", 0, {rec, h, per, zetas, between}, nullptr, 7, 15},
      {"empty_record", 1, {emptyDouble(), h, per, zetas, between}, nullptr, 7, 15},
      {"empty_periods", 1, {rec, h, emptyDouble(), zetas, between}, nullptr, 0, 15},
      {"empty_zetas", 1, {rec, h, per, doubles({1, 0}), between}, nullptr, 7, 0},

      // Errors.
      {"four_inputs", 1, {rec, h, per, zetas}, "kavrimo:inputCount", 0, 0},
      {"two_outputs", 2, {rec, h, per, zetas, between}, "kavrimo:outputCount", 0, 0},
      {"single_record", 1, {withFlags(rec, standinSingle, false, false), h, per, zetas, between},
       "kavrimo:notDouble", 0, 0},
      {"complex_periods", 1, {rec, h, withFlags(per, standinDouble, true, false), zetas, between},
       "kavrimo:complex", 0, 0},
      {"sparse_job", 1, {rec, h, per, zetas, withFlags(between, standinDouble, false, true)},
       "kavrimo:sparse", 0, 0},
      {"matrix_record", 1, {doubles({2, 750}, groundRecord(1500, 5)), h, per, zetas, between},
       "kavrimo:record", 0, 0},
      {"nan_sample", 1, {withSample(rec, 700, kNaN), h, per, zetas, between},
       "kavrimo:nonFiniteSample", 0, 0},
      {"zero_h", 1, {rec, scalar(0.0), per, zetas, between}, "kavrimo:timeStep", 0, 0},
      {"negative_period", 1, {rec, h, row({0.1, -0.1}), zetas, between}, "kavrimo:period", 0, 0},
      {"zeta_one", 1, {rec, h, per, scalar(1.0), between}, "kavrimo:damping", 0, 0},
      {"job_two", 1, {rec, h, per, zetas, scalar(2.0)}, "kavrimo:job", 0, 0},
  };
}

// kavrimo_rotd_mex(pair, h, periods, zetas, percentiles): one output of
// nT x 2 nZ nP.
std::vector<MexCase> rotdCases() {
  constexpr int n = 1200;
  std::vector<double> samples = groundRecord(n, 5);
  const std::vector<double> second = groundRecord(n, 6);
  // Arrays are stored column by column, so appending the second record after the first makes it
  // column 2 of the n x 2 pair. Index n + 17 in the nan_in_component_2 case is therefore sample 17
  // of the second component, counted from 0.
  samples.insert(samples.end(), second.begin(), second.end());
  const InputArray pair = doubles({n, 2}, samples);
  std::vector<double> polarised(samples.begin(), samples.begin() + n);
  // The second component is -0.5 times the first, sample by sample, so the motion stays on one
  // straight line through the origin.
  for (int i = 0; i < n; ++i) polarised.push_back(-0.5 * samples[static_cast<std::size_t>(i)]);
  const InputArray h = scalar(0.005);
  const InputArray per = row({0.0, 0.004, 0.05, 0.3, 1.0, 4.0});
  const InputArray zetas = row({0.0, 0.05, 0.2});
  // The percentiles are deliberately out of ascending order and include both ends of the range.
  // Four of them with three dampings make 2 * 3 * 4 = 24 columns.
  const InputArray pct = row({0.0, 50.0, 100.0, 12.5});
  return {
      // The RotD spectra, bit for bit.
      {"rotd_pair", 1, {pair, h, per, zetas, pct}, nullptr, 6, 24},
      {"polarised_pair_column_lists", 1,
       {doubles({n, 2}, polarised), h, column({0.1, 0.7}), column({0.05}), column({50.0, 100.0})},
       nullptr, 2, 4},
      {"no_output_asked", 0, {pair, h, per, zetas, pct}, nullptr, 6, 24},
      {"empty_pair", 1, {doubles({0, 2}), h, per, zetas, pct}, nullptr, 6, 24},
      {"empty_periods", 1, {pair, h, emptyDouble(), zetas, pct}, nullptr, 0, 24},
      {"empty_percentiles", 1, {pair, h, per, zetas, doubles({1, 0})}, nullptr, 6, 0},

      // Errors.
      {"four_inputs", 1, {pair, h, per, zetas}, "kavrimo:inputCount", 0, 0},
      {"two_outputs", 2, {pair, h, per, zetas, pct}, "kavrimo:outputCount", 0, 0},
      {"logical_percentiles", 1, {pair, h, per, zetas, withFlags(pct, standinLogical, false, false)},
       "kavrimo:notDouble", 0, 0},
      {"one_component", 1, {column(second), h, per, zetas, pct}, "kavrimo:record", 0, 0},
      {"three_components", 1, {doubles({400, 3}, groundRecord(n, 5)), h, per, zetas, pct}, "kavrimo:record",
       0, 0},
      {"nan_in_component_2", 1, {withSample(pair, n + 17, kNaN), h, per, zetas, pct},
       "kavrimo:nonFiniteSample", 0, 0},
      {"nan_h", 1, {pair, scalar(kNaN), per, zetas, pct}, "kavrimo:timeStep", 0, 0},
      {"infinite_period", 1, {pair, h, row({0.1, kInf}), zetas, pct}, "kavrimo:period", 0, 0},
      {"negative_zeta", 1, {pair, h, per, scalar(-0.05), pct}, "kavrimo:damping", 0, 0},
      {"percentile_above_100", 1, {pair, h, per, zetas, row({50.0, 100.5})}, "kavrimo:percentile",
       0, 0},
      {"nan_percentile", 1, {pair, h, per, zetas, scalar(kNaN)}, "kavrimo:percentile", 0, 0},
      {"percentile_matrix", 1, {pair, h, per, zetas, doubles({2, 2}, {0.0, 50.0, 100.0, 50.0})},
       "kavrimo:percentile", 0, 0},
  };
}

// The tables are held as function pointers, so this array can be constexpr and a table's records
// are built only when its function is called. The middle number is the cap that runCase puts on
// the outputs it expects.
constexpr MexModule kModules[] = {
    {"kavrimo", 3, kavrimoCases},
    {"kavrimo_spectra_mex", 1, spectraCases},
    {"kavrimo_rotd_mex", 1, rotdCases},
};

}  // namespace

// The match is exact, including case. The pointer refers to the static table, so it stays valid
// for the whole run and the caller must not delete it.
const MexModule* findMexModule(const std::string& name) {
  for (const MexModule& module : kModules)
    if (name == module.name) return &module;
  return nullptr;
}

// Builds the inputs, makes the call, turns the outputs or the error into text, then checks and
// destroys the inputs. The problem string holds a single finding, and a later check overwrites an
// earlier one.
std::string runCase(const MexModule& module, const MexCase& mexCase,
                    StandinMexFunction mexFunction, std::string& problem) {
  problem.clear();
  // Taken before any input is created, so that the count at the end can be compared with it once
  // everything has been destroyed.
  const int liveBefore = standinLiveArrays();

  std::vector<mxArray*> arrays;
  for (const InputArray& input : mexCase.inputs) {
    mxArray* array = standinCreateArray(input.classId, input.isComplex, input.isSparse,
                                        static_cast<int>(input.dims.size()), input.dims.data());
    if (!input.values.empty())
      std::memcpy(standinData(array), input.values.data(), input.values.size() * sizeof(double));
    arrays.push_back(array);
  }
  // A vector of mutable pointers does not convert to one of const pointers, so the pointers are
  // copied. The mutable ones are kept for destroying the arrays.
  std::vector<const mxArray*> inputs(arrays.begin(), arrays.end());
  // The null slots let the checks below tell which outputs the call set. Four slots match the
  // largest outputCount in the tables; a case asking for more needs a larger array and a higher
  // limit in the loop over unused slots.
  mxArray* outputs[4] = {nullptr, nullptr, nullptr, nullptr};

  const bool returned = standinCall(mexFunction, mexCase.outputCount, outputs,
                                    static_cast<int>(inputs.size()), inputs.data());

  // The outputs the call makes: the first always, the others when asked for.
  const int made = mexCase.outputCount < 1 ? 1
                   : (mexCase.outputCount > module.maxOutputs ? module.maxOutputs
                                                              : mexCase.outputCount);
  std::string outcome;
  if (returned) {
    outcome = "ok";
    // An outputCount of 0 still reads one output. With a maximum of 3, a count of 2 reads two and
    // a count of 4 reads three.
    for (int k = 0; k < made; ++k) {
      mxArray* out = outputs[k];
      if (k > 0) outcome += " ;";
      if (out == nullptr) {
        problem = "returned without setting outputs[" + std::to_string(k) + "]";
        outcome += " none";
        continue;
      }
      const int* dims = standinDimensions(out);
      outcome += " " + std::to_string(dims[0]) + "x" + std::to_string(dims[1]);
      const double* data = standinData(out);
      const std::size_t count = static_cast<std::size_t>(dims[0]) * static_cast<std::size_t>(dims[1]);
      for (std::size_t i = 0; i < count; ++i) {
        outcome += ' ';
        // Writing the bits instead of a decimal number keeps 0.0 apart from -0.0 and one NaN
        // pattern from another, and loses nothing to rounding. A 1x1 output holding 1.0 reads "ok
        // 1x1 3ff0000000000000".
        appendHex(outcome, std::bit_cast<std::uint64_t>(data[i]));
      }
      // The guards have to be checked before the next line destroys the array.
      if (!standinGuardsIntact(out)) problem = "a guard element of an output was written";
      standinDestroyArray(out);
    }
  } else {
    outcome = std::string("error ") + standinErrorIdentifier() + " " + standinErrorMessage();
    if (outputs[0] != nullptr) problem = "raised an error after setting outputs[0]";
  }
  // After a normal return the slots from made onwards must still be null. After an error the check
  // starts at slot 1, because slot 0 was tested above.
  for (std::size_t k = returned ? static_cast<std::size_t>(made) : 1; k < 4; ++k)
    if (outputs[k] != nullptr) problem = "set an output slot that was not asked for";

  for (std::size_t k = 0; k < arrays.size(); ++k) {
    const InputArray& input = mexCase.inputs[k];
    // The bytes are compared, not the numbers, so an untouched NaN sample counts as equal and a
    // change from 0.0 to -0.0 is noticed. The message counts inputs from 1.
    if (!standinGuardsIntact(arrays[k]) ||
        (!input.values.empty() && std::memcmp(standinData(arrays[k]), input.values.data(),
                                              input.values.size() * sizeof(double)) != 0))
      problem = "input " + std::to_string(k + 1) + " was changed";
    standinDestroyArray(arrays[k]);
  }
  // This has to come after both the outputs and the inputs are destroyed, or they would be counted
  // as leaked.
  if (standinLiveArrays() != liveBefore) problem = "an array made by the call was not handed out";
  return outcome;
}

}  // namespace kavrimo::windows_test
