// Writes the outcomes that the Linux build of one module's gateway (the one
// this program is linked with) gives for that module's table of cases
// (tests/mex_cases/mex_cases.h), one line per case:
//   MODULE.NAME OUTCOME
// The Windows host running MODULE.mexw64 under Wine must reproduce every line.
//   <module>_mex_fixture_writer MODULE FILE
#include "mex_cases.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE FILE\n", argv[0]);
    return 2;
  }
  const std::string module = argv[1];
  const std::vector<kavrimo::testing::MexCase> cases = kavrimo::testing::mexCasesOf(module);
  if (cases.empty()) {
    std::fprintf(stderr, "no table of cases for the module %s\n", argv[1]);
    return 2;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  int problems = 0;
  for (const auto& mexCase : cases) {
    const kavrimo::testing::MexOutcome outcome = kavrimo::testing::runCase(mexCase, mexFunction);
    const std::string failure = kavrimo::testing::expectationFailure(mexCase, outcome);
    if (!failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", mexCase.name.c_str(), failure.c_str());
      ++problems;
    }
    file << module << '.' << mexCase.name << ' ' << kavrimo::testing::outcomeText(outcome) << '\n';
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return problems == 0 ? 0 : 1;
}
