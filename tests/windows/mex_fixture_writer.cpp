// Writes the outcomes that the Linux build of the gateway gives for the
// Windows test's table of cases (mex_cases.h), one line per case:
//   NAME OUTCOME
// The Windows host running kavrimo.mexw64 under Wine must reproduce every line.
//   kavrimo_mex_fixture_writer FILE
#include "mex_cases.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
  int problems = 0;
  for (const auto& mexCase : kavrimo::windows_test::mexCases()) {
    std::string problem;
    const std::string outcome = kavrimo::windows_test::runCase(mexCase, mexFunction, problem);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", mexCase.name, problem.c_str());
      ++problems;
    }
    file << mexCase.name << ' ' << outcome << '\n';
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return problems == 0 ? 0 : 1;
}
