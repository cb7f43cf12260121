#pragma once
// Shared by the resource, deck, flipbook and tile-map tests: an engine with actions, a content
// interpreter, a game context with a navigator and a scene, and a temporary folder for fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/image.hpp"
#include "lua/runtime.hpp"
#include "shell/shell_context.hpp"
#include "support/fixed_step_context.hpp"
#include "support/temp_dir.hpp"

namespace restest {

inline const std::string kRoot = PELLOQUIN_SOURCE_DIR;

struct ResFixture : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  lua::Runtime lua;
  game::ShellContext ctx;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::Scene> scene;
  testsupport::TempDir tmp{"res"};
  std::filesystem::path dir = tmp.fsPath();

  ResFixture() {
    testsupport::installFixedStepContext(ctx, engine, {&actions, nullptr, &lua, nav});
    scene = game::Scene::create(nav.get());
  }
  ~ResFixture() override {
    scene->cleanUp();
    nav->flashAnimTable.clear();
    game::res().runGarbageCollector();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }

  game::Environment& env() { return scene->env(); }
  // Writes a fixture file and returns its path (with "/" separators, as content names paths).
  std::string write(const std::string& name, const std::string& text) {
    const auto p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.generic_string();
  }
  std::string writePng(const std::string& name, int w, int h) {
    const auto p = (dir / name).generic_string();
    eng::Image img(w, h);
    img.fill(255, 255, 255, 255);
    eng::savePng(img, p);
    return p;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

// The generated content is there (scripts/build-content has run).
inline bool haveGeneratedContent() { return std::filesystem::exists(kRoot + "/resources/build"); }

// Runs the test body from the repository root (content paths are relative to it).
struct InRoot {
  std::filesystem::path previous = std::filesystem::current_path();
  InRoot() { std::filesystem::current_path(kRoot); }
  ~InRoot() { std::filesystem::current_path(previous); }
};

}  // namespace restest
