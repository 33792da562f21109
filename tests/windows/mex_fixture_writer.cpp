// Writes the outcomes that the Linux build of one module's gateway (the one
// this program is linked with) gives for that module's table of cases
// (mex_cases.h), one line per case:
//   MODULE.NAME OUTCOME
// The Windows host running MODULE.mexw64 under Wine must reproduce every line.
//   <module>_mex_fixture_writer MODULE FILE
#include "mex_cases.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE FILE\n", argv[0]);
    return 2;
  }
  const kavrimo::windows_test::MexModule* module = kavrimo::windows_test::findMexModule(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "no table of cases for the module %s\n", argv[1]);
    return 2;
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  int problems = 0;
  for (const auto& mexCase : module->cases()) {
    std::string problem;
    const std::string outcome =
        kavrimo::windows_test::runCase(*module, mexCase, mexFunction, problem);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", mexCase.name, problem.c_str());
      ++problems;
    }
    file << module->name << '.' << mexCase.name << ' ' << outcome << '\n';
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return problems == 0 ? 0 : 1;
}
