// What vtstore's commands told on the error output (see ToldProblems.h).
#include "tools/vtstore/ToldProblems.h"

#include <cstdio>
#include <vector>

namespace vtstore_cli {

namespace {

std::vector<std::string>& Told() {
  static std::vector<std::string> told;
  return told;
}

}  // namespace

void TellProblem(const std::string& text) {
  std::fprintf(stderr, "vtstore: %s\n", text.c_str());
  Told().push_back(text);
}

bool ProblemTold(const std::string& words) {
  for (const std::string& text : Told())
    if (text.find(words) != std::string::npos) return true;
  return false;
}

}  // namespace vtstore_cli
