// Checks the level content: run from the repository root, without arguments every definition and
// level map, or the files named (definitions under game-levels/, maps under
// resources/build/tilemap-lua-files/). One line per fault, naming the file and what is at fault,
// then a summary; the exit status is 1 when there is any fault. The checks: tools/lib/level_check.hpp.
//   levelcheck [FILE ...]
#include <cstdio>
#include <string>

#include "lib/level_check.hpp"

int main(int argc, char** argv) {
  levelcheck::Checker checker(".");
  if (argc <= 1) checker.checkAll();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("game-levels/", 0) == 0) checker.checkDefinition(a);
    else checker.checkMap(a);
  }
  const auto& r = checker.report();
  for (const auto& f : r.faults) std::printf("%s\n", f.line().c_str());
  for (const auto& n : r.notes) std::printf("note: %s\n", n.c_str());
  std::printf("levelcheck: %d definitions, %d test lists, %d maps: %zu fault%s\n", r.definitions, r.lists, r.maps,
              r.faults.size(), r.faults.size() == 1 ? "" : "s");
  return r.faults.empty() ? 0 : 1;
}
