// The tables of mexFunction calls and the runner shared by three kinds of
// program:
//   - the gateway tests (gateway_test, spectra_gateway_test, ...), which run
//     their module's table or calls of their own through this build's
//     gateway and check each outcome against the core called directly;
//   - the Linux fixture writer (tests/windows/mex_fixture_writer.cpp), which
//     writes every case's outcome as text;
//   - the Windows host (tests/windows/mex_host.cpp), which runs every case
//     through kavrimo.mexw64 under Wine and compares its outcomes with that
//     fixture, text for text.
// Each program brings its own stand-in matrix interface (a static library on
// Linux, libmx.dll on Windows).
//
// Every input of the tables is made from integer arithmetic and exact IEEE
// operations, so every program builds bit-identical arrays without reading
// any data file.
#pragma once

#include "standin.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kavrimo::testing {

// How an input's elements are filled (in storage order, the rest left 0).
struct InputArray {
  StandinClass classId = standinDouble;
  bool isComplex = false;
  bool isSparse = false;
  std::vector<int> dims;
  std::vector<double> values;
  std::vector<unsigned char> bytes;  // a uint8 array's elements

  std::size_t elements() const;
  // Every element in storage order, the unfilled ones 0 (doubles only).
  std::vector<double> allValues() const;
};

// Inputs for the tables and for tests that make their own calls: a real
// double array of the dimensions holding the values (the rest 0), a 1 x 1,
// a 0 x 0, a row or column vector; another class or flags (a class other
// than double holds no values); one value changed.
InputArray doubles(std::vector<int> dims, std::vector<double> values = {});
InputArray scalar(double value);
InputArray emptyDouble();
InputArray row(std::vector<double> values);
InputArray column(std::vector<double> values);
InputArray withFlags(InputArray array, StandinClass classId, bool isComplex = false,
                     bool isSparse = false);
InputArray withSample(InputArray array, std::size_t index, double value);
// A uint8 row or column vector holding the text's bytes.
InputArray bytesRow(const std::string& text);
InputArray bytesColumn(const std::string& text);

// One output of a call.
struct MexOutput {
  int rows;
  int columns;
  std::vector<double> values;  // rows x columns elements, in storage order
};

// A file that a case's call reads: written (name in UTF-8, relative to the
// working directory) before the call and removed after it.
struct CaseFile {
  std::string name;
  std::string content;
};

struct MexCase {
  std::string name;  // one word per case (no spaces): the fixture's key
  int outputCount;
  std::vector<InputArray> inputs;
  // What the gateway is expected to do. An error: its identifier and a part
  // of its message (the argument it names, the count or the sample). A
  // return: the outputs' dimensions and how many record samples (n) and
  // periods (nT) the spectrum uses; the rest of each output is 0.
  const char* errorIdentifier;  // nullptr when the call returns
  const char* messagePart;
  int rows;
  int columns;
  int samplesUsed;
  int periodsUsed;
  // The dimensions of the outputs after the first where they differ from it
  // (kavrimo_rotd_mex's nT x nZ directions); -1: the first's.
  int laterRows = -1;
  int laterColumns = -1;
  // The third output's where it differs from the second (kavrimo_rotd_mex's
  // nT x 180 nZ peaks at every angle); -1: the second's.
  int thirdRows = -1;
  int thirdColumns = -1;
  // When not empty, every output exactly (dimensions and bits, in order);
  // rows and columns are then not used.
  std::vector<MexOutput> exact = {};
  // Files the call reads (kavrimo_read_mex's cases).
  std::vector<CaseFile> files = {};
};

// A call that expects nothing of its own, for a test that checks the outcome
// itself: runCase still reports in the outcome's problem whatever breaks a
// rule of every call.
MexCase callOf(int outputCount, std::vector<InputArray> inputs);

// kavrimo's cases, in a fixed order.
std::vector<MexCase> mexCases();

// kavrimo_spectra_mex's cases (record, h, periods, zetas, job; one nT x 3 nZ
// output; and the second form, even, odd, n, h, periods, zetas, jobs; one
// nT x 3 nZ c output), in a fixed order. A returned case asks for at most one output, so
// outputsMade below holds for it too.
std::vector<MexCase> spectraMexCases();

// kavrimo_read_mex's cases (a file name's UTF-8 bytes; values, table and
// text), each returned one with its exact outputs, in a fixed order.
std::vector<MexCase> readMexCases();

// kavrimo_rotd_mex's cases (pair, h, periods, zetas, percentiles; one
// nT x 2 nZ nP output), in a fixed order; samplesUsed is the samples of each
// component. A returned case with two outputs also gets the nT x nZ
// maximum directions (laterRows x laterColumns), one with three the nT x
// 180 nZ peaks at every angle (thirdRows x thirdColumns).
std::vector<MexCase> rotdMexCases();

// kavrimo_match_mex's cases (job 0: the responses, nO x nC; job 1: the
// record with wavelets added, n x 1; job 2: the damped step, a column), in a
// fixed order.
std::vector<MexCase> matchMexCases();

// The templates the cases of kavrimo_match_mex place: two wavelets, L x 3
// [values envelope tau.*envelope] and their spans [offset length].
InputArray matchShapes();
InputArray matchSpans();

// kavrimo_inelastic_mex's cases (the spectra form, nT x 7 nZ nV values and,
// asked for two outputs, nT x 6 nZ nV energies; the history form, n x 10),
// in a fixed order.
std::vector<MexCase> inelasticMexCases();

// The cases of the MEX module of that name (kavrimo, kavrimo_spectra_mex,
// kavrimo_rotd_mex, kavrimo_read_mex, kavrimo_inelastic_mex, kavrimo_match_mex);
// none for another name.
std::vector<MexCase> mexCasesOf(const std::string& module);

// The outputs a returned call makes: sa always (also when no output is asked
// for, as MATLAB then sets ans), sv and sd when asked for. More than three
// outputs are an error.
constexpr int outputsMade(int outputCount) {
  return outputCount <= 1 ? 1 : (outputCount > 3 ? 3 : outputCount);
}

// What one call did.
struct MexOutcome {
  bool returned;
  std::string identifier;  // of the error, when not returned
  std::string message;
  std::vector<MexOutput> outputs;  // outputsMade(outputCount) when returned
  // Set when the call broke a rule that holds for every case: outputs[0] set
  // by a call that raised an error or a made output not set by one that
  // returned, a slot set that was not asked for, a guard element or an
  // input written, an array leaked. Empty otherwise.
  std::string problem;
};

// Runs one case through mexFunction (the stand-in's standinCall).
MexOutcome runCase(const MexCase& mexCase, StandinMexFunction mexFunction);

// The outcome as one line of text:
//   "ok ROWSxCOLUMNS HEX... [; ROWSxCOLUMNS HEX...]"  every output's
//        dimensions and every element's bits
//   "error IDENTIFIER MESSAGE"
std::string outcomeText(const MexOutcome& outcome);

// How the outcome departs from what the case expects (its problem, the error
// identifier and message part, or the outputs' number and dimensions); empty
// when it does not.
std::string expectationFailure(const MexCase& mexCase, const MexOutcome& outcome);

}  // namespace kavrimo::testing
