#pragma once
// The FlashAnim mixin: a sprite that plays flipbooks exported from the art tool.
//
// loadFlashFlipbookAnim joins one or more ranges of flipbook frames (segments) into one timeline
// of N frames, numbered from 1: one flat key per frame on a curve that drives the sprite's index
// through an anim. A frame's time is (its start - the start of its segment's first frame + the
// segment's offset) frame times; the first segment's offset is 0, each later one is one more than
// the previous segment's last re-based start. Flipbook files and their decks are cached in the
// navigator's flashAnimTable by file name, so every sprite playing a file shares one read and one
// deck; each sprite keeps its own timeline, curve and anim.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/timer.hpp"

namespace game {

class Anim;
class AnimCurve;
class Environment;
class GfxQuadListDeck;
class Sprite;

struct FlipbookSegment {
  std::string filename;
  std::optional<int> startFrame;  // 1 when absent (written back by the load)
  std::optional<int> endFrame;    // the file's last frame when absent (written back by the load)
};

class FlashAnim {
 public:
  using Decks = std::vector<std::shared_ptr<GfxQuadListDeck>>;

  // One frame of the sprite's timeline.
  struct Frame {
    unsigned id = 0;       // its picture
    double start = 0;      // its start on the timeline, in frames
    unsigned firstId = 0;  // the picture of its segment's first frame
    int segmentStart = 0;  // the timeline number (from 1) at which its segment begins
  };

  FlashAnim(Sprite& owner, Environment& env);

  // (file, first frame, last frame), or segment records (their defaults are written into them).
  // Returns the deck of each segment's file in segment order; the sprite draws with the first.
  // Raises "file \"segment.filename\" has a different fps value than the other files" when the
  // files' rates differ; a file that cannot be run raises its loader's error.
  Decks loadFlashFlipbookAnim(const std::string& file, std::optional<int> first = std::nullopt,
                              std::optional<int> last = std::nullopt);
  Decks loadFlashFlipbookAnim(std::span<FlipbookSegment> segments);
  Decks loadFlashFlipbookAnim(std::vector<FlipbookSegment> segments) {
    return loadFlashFlipbookAnim(std::span<FlipbookSegment>(segments));
  }

  // Playback, after a load (before one they raise).
  int getTotalFrames() const;
  // Stops the anim and shows frame k of the timeline.
  void setAnimFrame(int k);
  // Plays from frame a's start for (b - a) frame times; the time goes to the span's start.
  void setAnimSpan(int a, int b);
  bool isBusy() const;
  void setListener(eng::TimerEvent event, std::function<void()> fn);
  void setMode(eng::PlayMode mode);
  void setSpeed(double speed);
  void setTime(double seconds);
  void start();
  void stop();

  bool loaded() const { return anim_ != nullptr; }
  const std::vector<Frame>& frames() const { return frames_; }
  double frameTime() const { return frameTime_; }
  const std::shared_ptr<Anim>& anim() const { return anim_; }
  const std::shared_ptr<AnimCurve>& curve() const { return curve_; }
  const Decks& decks() const { return decks_; }

  // The mixin's clean-up part: stops and forgets the anim, the frame list and the curve (which
  // leave their container).
  void cleanUp();

 private:
  Anim& needAnim(const char* op) const;
  // Stops the anim and lets go of the anim, the curve and the frame list.
  void forget();
  Sprite* owner_;
  std::weak_ptr<Environment> env_;
  std::shared_ptr<Anim> anim_;
  std::shared_ptr<AnimCurve> curve_;
  std::vector<Frame> frames_;
  Decks decks_;
  double frameTime_ = 0;
};

// The sprite factories with the mixin (mixins in this order: GroupChild, VisibleObject, then
// Button and FlashAnim, or FlashAnim and PhysicsObject).
std::shared_ptr<Sprite> makeSpriteWithAnim(Environment& env);
std::shared_ptr<Sprite> makeSpriteButtonWithAnim(Environment& env);
std::shared_ptr<Sprite> makeSpriteWithAnimAndPhysics(Environment& env);

}  // namespace game
