#pragma once
// The tutorials carousel "scene-tutorials": the eleven tutorial cards in a ring, the current one in
// the middle and its neighbours at the screen's edges; a horizontal swipe moves the ring by one
// card. Pushed by the map tray and the pause menu, which wait for EVENT_DONE and pop it.
#include <array>
#include <memory>
#include <optional>

#include "code/elements/scene.hpp"

namespace game {

class Group;
class Layer;
class Sprite;
class Textbox;
class Thread;

class TutorialsScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr int kCards = 11;
  static constexpr double kStepSeconds = 0.5, kSwipeUnits = 20;

  // Moves the ring one card: next (the cards move left) or previous (right). The caller waits.
  eng::Task<> step(bool next);
  // Only the middle card's caption shows, so none stands cut by the screen's edges; with `fade`
  // it comes in from transparent.
  void showMiddleCaption(bool fade);

  std::shared_ptr<Layer> layer;
  std::array<std::shared_ptr<Group>, kCards> cards;  // by card number - 1
  // The card in each slot (slot s at index s - 1), card numbers from 1.
  std::array<int, kCards> slotCard{};
  std::shared_ptr<Sprite> panel, close;
  std::shared_ptr<Textbox> title;
  std::array<std::shared_ptr<Sprite>, kCards> pictures;   // by card number - 1
  std::array<std::shared_ptr<Textbox>, kCards> captions;  // by card number - 1
  std::shared_ptr<Thread> input;
};

}  // namespace game
