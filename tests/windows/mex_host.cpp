// A stand-in for MATLAB on Windows: loads a module (kavrimo.mexw64, ...) with
// LoadLibrary, finds mexFunction with GetProcAddress and runs the module's
// table of cases (tests/mex_cases/mex_cases.h, chosen by the module's file
// name) through it, with the stand-in libmx.dll and libmex.dll beside
// this program serving the module's imports. Each outcome must match, text
// for text, the line that the Linux build wrote for the same case into the
// fixture (its lines "MODULE.NAME OUTCOME"), and what the table expects (the error identifier and a part of
// its message, or the outputs' dimensions). Each case runs twice: the module keeps nothing between calls.
//   kavrimo_mex_host MODULE FIXTURE
// Prints one line per case and "N passed, N failed"; exits 0 when all passed.
#include "mex_cases.h"

#include <windows.h>

#include <bit>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using kavrimo::testing::MexCase;
using kavrimo::testing::MexOutcome;

// NAME -> OUTCOME, from the fixture's lines "MODULE.NAME OUTCOME" of the module.
std::map<std::string, std::string> readFixture(const char* path, const std::string& module) {
  std::map<std::string, std::string> outcomes;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  const std::string prefix = module + ".";
  while (std::getline(file, line)) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos && line.compare(0, prefix.size(), prefix) == 0)
      outcomes[line.substr(prefix.size(), space - prefix.size())] = line.substr(space + 1);
  }
  return outcomes;
}

// The module's name: its file name without directory and suffix.
std::string moduleName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Where two outcomes first differ, with a little of each.
std::string difference(const std::string& got, const std::string& expected) {
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "differs at character " + std::to_string(at) + ":\n    got      ..." +
         got.substr(from, 100) + "\n    expected ..." + expected.substr(from, 100);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MODULE FIXTURE\n", argv[0]);
    return 2;
  }
  const std::string name = moduleName(argv[1]);
  const std::vector<MexCase> cases = kavrimo::testing::mexCasesOf(name);
  if (cases.empty()) {
    std::fprintf(stderr, "no table of cases for the module %s\n", name.c_str());
    return 1;
  }
  const std::map<std::string, std::string> fixture = readFixture(argv[2], name);
  if (fixture.empty()) {
    std::fprintf(stderr, "no cases of %s in the fixture %s\n", name.c_str(), argv[2]);
    return 1;
  }

  HMODULE module = LoadLibraryA(argv[1]);
  if (module == nullptr) {
    std::fprintf(stderr, "LoadLibrary(%s) failed: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  FARPROC entry = GetProcAddress(module, "mexFunction");
  if (entry == nullptr) {
    std::fprintf(stderr, "%s exports no mexFunction\n", argv[1]);
    return 1;
  }
  const auto mexFunction = std::bit_cast<StandinMexFunction>(entry);

  int passed = 0;
  int failed = 0;
  for (const MexCase& mexCase : cases) {
    const MexOutcome first = kavrimo::testing::runCase(mexCase, mexFunction);
    const MexOutcome second = kavrimo::testing::runCase(mexCase, mexFunction);
    const std::string outcome = kavrimo::testing::outcomeText(first);
    const std::string again = kavrimo::testing::outcomeText(second);
    const auto expected = fixture.find(mexCase.name);

    std::string failure = kavrimo::testing::expectationFailure(mexCase, first);
    if (failure.empty()) failure = kavrimo::testing::expectationFailure(mexCase, second);
    if (failure.empty()) {
      if (expected == fixture.end())
        failure = "not in the fixture";
      else if (outcome != expected->second)
        failure = "not as on Linux: " + difference(outcome, expected->second);
      else if (again != outcome)
        failure = "the second call " + difference(again, outcome);
    }

    if (failure.empty()) {
      ++passed;
      std::printf("ok     %s\n", mexCase.name.c_str());
    } else {
      ++failed;
      std::printf("FAILED %s: %s\n", mexCase.name.c_str(), failure.c_str());
    }
  }
  if (cases.size() != fixture.size()) {
    ++failed;
    std::printf("FAILED the fixture holds %s cases, the table %s\n",
                std::to_string(fixture.size()).c_str(),
                std::to_string(cases.size()).c_str());
  }

  if (FreeLibrary(module) == 0) {
    ++failed;
    std::printf("FAILED FreeLibrary: error %lu\n", GetLastError());
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  std::fflush(stdout);
  return failed == 0 ? 0 : 1;
}
