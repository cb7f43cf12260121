// The registry of scene and rig builders: one builder per name, found by any of the spellings the
// game writes.
#include "code/elements/registry.hpp"

#include <gtest/gtest.h>

#include "code/error.hpp"

namespace {

game::Results noResults(game::Environment&, const game::Args&) { return {}; }

TEST(Registry, RefusesANameRegisteredTwiceUnderAnySpelling) {
  game::Registry r;
  r.addRig("rigs/physics-thing.lua", noResults);
  for (const char* again : {"physics-thing", "rigs/physics-thing", "physics-thing.lua"}) {
    try {
      r.addRig(again, noResults);
      FAIL() << again << " was registered twice";
    } catch (const game::ScriptError& e) {
      EXPECT_STREQ(e.what(), "rig \"physics-thing\" is registered twice");
    }
  }
  r.addScene<game::Scene>("scene-thing", [](game::Scene&, const game::Args&) {});
  try {
    r.addScene<game::Scene>("scene-thing.lua", [](game::Scene&, const game::Args&) {});
    FAIL() << "a scene name was registered twice";
  } catch (const game::ScriptError& e) {
    EXPECT_STREQ(e.what(), "scene \"scene-thing\" is registered twice");
  }
  // A scene and a rig may share a name: they are looked up apart.
  r.addScene<game::Scene>("physics-thing", [](game::Scene&, const game::Args&) {});
  EXPECT_NE(r.findRig("physics-thing"), nullptr);
  EXPECT_NE(r.findScene("physics-thing"), nullptr);
}

}  // namespace
