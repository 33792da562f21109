// Writes the outcomes that the Linux build of the gateway gives for the
// shared table of cases (tests/mex_cases/mex_cases.h), one line per case:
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
  for (const auto& mexCase : kavrimo::testing::mexCases()) {
    const kavrimo::testing::MexOutcome outcome = kavrimo::testing::runCase(mexCase, mexFunction);
    const std::string failure = kavrimo::testing::expectationFailure(mexCase, outcome);
    if (!failure.empty()) {
      std::fprintf(stderr, "%s: %s\n", mexCase.name.c_str(), failure.c_str());
      ++problems;
    }
    file << mexCase.name << ' ' << kavrimo::testing::outcomeText(outcome) << '\n';
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return problems == 0 ? 0 : 1;
}
