// The tables of mexFunction calls, one per MEX module, that the Windows
// modules must answer exactly as the Linux build does. Compiled into two programs: the Linux fixture
// writer (mex_fixture_writer.cpp), which runs every case through the Linux
// gateway and the stand-in matrix interface and writes the outcomes, and the
// Windows host (mex_host.cpp), which runs every case through kavrimo.mexw64
// under Wine and compares its outcomes with that fixture, text for text.
//
// Every input is made from integer arithmetic and exact IEEE operations, so
// both programs build bit-identical arrays without reading any data file.
#pragma once

#include "standin.h"

#include <string>
#include <vector>

namespace kavrimo::windows_test {

// How an input's elements are filled (in storage order, the rest left 0).
struct InputArray {
  StandinClass classId = standinDouble;
  bool isComplex = false;
  bool isSparse = false;
  std::vector<int> dims;
  std::vector<double> values;
};

struct MexCase {
  const char* name;  // one word per case (no spaces): the fixture's key
  int outputCount;
  std::vector<InputArray> inputs;
  // What the gateway is expected to do, checked by the host beside the
  // fixture: the error identifier, or nullptr and the output's dimensions.
  const char* errorIdentifier;
  int rows;
  int columns;
};

// A module's table: its name (the module's file name without the suffix;
// the fixture's lines are "MODULE.CASE OUTCOME"), the most outputs a call
// makes, and its cases in a fixed order.
struct MexModule {
  const char* name;
  int maxOutputs;
  std::vector<MexCase> (*cases)();
};

// The module of that name, or nullptr.
const MexModule* findMexModule(const std::string& name);

// Runs one case through mexFunction (the stand-in's standinCall) and returns
// its outcome as one line of text without the name:
//   "ok ROWSxCOLUMNS HEX..."  each output's dimensions and every element's bits
//   "error IDENTIFIER MESSAGE"
// Sets problem to a description when the call broke a rule that holds for
// every case (outputs[0] set by a call that raised an error or not set by one
// that returned, a guard element written, an array leaked); empty otherwise.
std::string runCase(const MexModule& module, const MexCase& mexCase,
                    StandinMexFunction mexFunction, std::string& problem);

}  // namespace kavrimo::windows_test
