#pragma once
// The wolf's per-shot contact bookkeeping: which crash sprite a crash shows, and whether a contact
// publishes the shot's one EVENT_IMPACT.
#include <optional>

namespace game::wolf {

// The costume's crash sprites "crash1" to "crash4": the first crash of a shot shows crash 4; later
// crashes change it only on every third begin contact, never to the sprite of the last change.
class CrashSprites {
 public:
  // A crash at the shot's begin-contact count; `draw` is a number drawn from 1 to 4. Returns the
  // crash sprite to show, or nothing when the picture stays.
  std::optional<int> crash(int beginContacts, int draw);
  void clearShown() { shown_ = false; }
  void clear() { shown_ = false, lastPick_ = 0; }
  bool shown() const { return shown_; }

 private:
  bool shown_ = false;
  int lastPick_ = 0;
};

// One EVENT_IMPACT between two in-cannon states, at the first contact with a hard obstacle, an
// enemy or a boundary.
class ImpactLatch {
 public:
  // True when this contact publishes the event.
  bool contact(bool hardOrEnemy, bool boundary);
  void clear() { hard_ = boundary_ = false; }
  bool boundaryPublished() const { return boundary_; }
  // Whether this shot's one event has been published (by either kind of contact).
  bool published() const { return hard_ || boundary_; }

 private:
  bool hard_ = false, boundary_ = false;
};

}  // namespace game::wolf
