// Checks the level content: run from the repository root, without arguments every definition and
// level map, or the files named (definitions under game-levels/, maps under
// resources/build/tilemap-lua-files/, or map sources under levels/, which are exported first as the
// content build does). One line per fault, naming the file and what is at fault, then a summary;
// the exit status is 1 when there is any fault. The checks: tools/lib/level_check.hpp.
//   levelcheck [FILE ...]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/level_check.hpp"
#include "lib/tmx_export.hpp"

int main(int argc, char** argv) {
  levelcheck::Checker checker(".");
  std::vector<std::string> exportFaults;
  if (argc <= 1) checker.checkAll();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 4 && a.substr(a.size() - 4) == ".tmx") {
      // A map source: export it where the content build puts it, then check the export.
      try {
        const std::string out = tmx::exportPathFor(a);
        const std::string lua = tmx::exportMap(a, ".");
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        std::ofstream(out, std::ios::binary) << lua;
        checker.checkMap(out);
      } catch (const std::exception& e) {
        exportFaults.push_back(e.what());
      }
    } else if (a.rfind("game-levels/", 0) == 0) {
      checker.checkDefinition(a);
    } else {
      checker.checkMap(a);
    }
  }
  const auto& r = checker.report();
  for (const auto& f : exportFaults) std::printf("%s\n", f.c_str());
  for (const auto& f : r.faults) std::printf("%s\n", f.line().c_str());
  for (const auto& n : r.notes) std::printf("note: %s\n", n.c_str());
  const std::size_t faults = r.faults.size() + exportFaults.size();
  std::printf("levelcheck: %d definitions, %d test lists, %d maps: %zu fault%s\n", r.definitions, r.lists, r.maps,
              faults, faults == 1 ? "" : "s");
  return faults == 0 ? 0 : 1;
}
