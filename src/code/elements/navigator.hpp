#pragma once
// The navigator: loads scenes, keeps the stack of scenes on screen, decides which layers are drawn
// and in which order (the render passes), tells a scene when it becomes current, and caches
// flipbooks for the sprites that play them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/elements/registry.hpp"

namespace game {

class Layer;
class Scene;
struct FlipbookCacheEntry;

class Navigator {
 public:
  using LayerList = std::vector<std::shared_ptr<Layer>>;

  Navigator() = default;
  Navigator(const Navigator&) = delete;
  Navigator& operator=(const Navigator&) = delete;

  // Builds the scene of the file in a fresh environment, without showing it.
  std::shared_ptr<Scene> loadScene(std::string_view file, const Args& args = {});
  void gotoScene(const std::shared_ptr<Scene>& s);
  void pushScene(const std::shared_ptr<Scene>& s);
  void pushPopup(const std::shared_ptr<Scene>& s);
  void popScene();
  void swapPopup(const std::shared_ptr<Scene>& s);
  void clearStack();
  std::shared_ptr<Scene> currentScene() const { return current_; }
  const std::vector<std::shared_ptr<Scene>>& stack() const { return stack_; }

  // The render passes: drawn in order each frame, the first at the back.
  const LayerList& renderPasses() const { return passes_; }
  // Goes up by one whenever the render passes change, so a renderer copies them only then.
  std::uint64_t renderPassesVersion() const { return passesVersion_; }
  // The layer drawn after the current scene's (the achievement banner's).
  void setFrameLayer(std::shared_ptr<Layer> l) { frameLayer_ = std::move(l); }
  const std::shared_ptr<Layer>& frameLayer() const { return frameLayer_; }

  // The flipbook cache, by file name exactly as the sprites pass it; emptied with the stack.
  std::map<std::string, std::shared_ptr<FlipbookCacheEntry>> flashAnimTable;

  // What clearStack runs last (the resource registry's collection).
  std::function<void()> runGarbageCollector;

 private:
  void refreshRenderStack(const std::shared_ptr<Scene>& s);
  void addPasses(const Scene& s);

  std::vector<std::shared_ptr<Scene>> stack_;
  std::shared_ptr<Scene> current_;
  LayerList passes_;
  std::uint64_t passesVersion_ = 0;
  std::shared_ptr<Layer> frameLayer_;
};

}  // namespace game
