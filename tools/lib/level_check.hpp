#pragma once
// The content checker: reads level definitions and level maps the way the game's loader reads them
// and checks what the loader trusts the content to keep, and more: the file loads; its map (and its
// background) exists; every anchor and cannon id that its preview group names exists; a cannon of
// id 1; cannons asking for 1 to 5 shots; at least one enemy; every tile kind is in the catalogue
// with a rig; tileset ranges and the drawn-tileset rule; no visible layer draws from a tileset kept
// in its own file; polygons convex with 3 to 8 points; objects and the boxes of marked cells inside
// the map; property values that parse; the mansions' drawn layers named as their backgrounds list
// them.
#include <string>
#include <vector>

namespace levelcheck {

struct Fault {
  std::string file, where, what;  // where: the object, layer or key at fault (may be empty)
  std::string line() const { return file + ": " + (where.empty() ? "" : where + ": ") + what; }
};

struct Report {
  int definitions = 0, maps = 0, lists = 0;
  std::vector<Fault> faults;
  std::vector<std::string> notes;  // what was not checked, and why
};

class Checker {
 public:
  explicit Checker(std::string root = ".");
  ~Checker();
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // A level definition (game-levels/*.lua), its map and its background; a test level list.
  void checkDefinition(const std::string& path);
  // A level map on its own (resources/build/tilemap-lua-files/...); big: 64-pixel mansion rules.
  void checkMap(const std::string& path);
  // Everything: every definition and list under game-levels/, every map under levels-small/ and
  // levels-big/ (each map once).
  void checkAll();

  const Report& report() const { return report_; }

 private:
  struct Impl;
  Impl* impl_;
  Report report_;
};

}  // namespace levelcheck
