#pragma once
// The cannon (`gameplay-cannon`): the rig the player touches to shoot. A barrel with the wolf in
// it, a plunger and a spring that the drag pulls back, a power meter, the shots digit above, an
// entry ring that marks a cannon the flying wolf may enter, a camera anchor, and the tutorial
// cards the map gives it. The theme rigs load it with their art; the play machine drives it
// through its states (idle, occupied, aiming, firing).
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/state_fwd.hpp"
#include "rigs/level/cannon_aim.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/level_object.hpp"

namespace game {

class CameraAnchor;
class CameraFitter;
class Layer;
class Sprite;
class Sound;
class TouchField;

struct CannonPicture {
  std::string deck = "gameplay";
  int index = 0;
  double x = 0, y = 0;  // the offset the theme gives it
};

// What carries a cannon about (the moving cannon's platform): the motion settings the map gives
// the cannon go to it, and its place is the cannon's place.
class CannonCarrier {
 public:
  virtual ~CannonCarrier() = default;
  virtual eng::Vec2 carrierLoc() const = 0;
  virtual bool setDistance(double d) = 0;
  virtual bool setVector(double x, double y) = 0;
};

struct CannonDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  std::shared_ptr<CameraFitter> fitter;
  CannonPicture barrel, plunger, spring;
  bool lowEndDevice = true;  // the bigger pull field (unset counts as true)
};

class GameplayCannon : public Group, public LevelObject, public LevelCannon, public CameraCannon {
 public:
  enum class Phase { Idle, Occupied, Aiming, Firing };

  GameplayCannon();

  // LevelObject
  Element& element() override { return *this; }
  LevelCannon* asCannon() override { return this; }
  bool hasProperties() const override { return true; }
  // Taken by the carrier, when one carries the cannon; refused otherwise.
  bool setDistance(double d) override { return carrier && carrier->setDistance(d); }
  bool setVector(double x, double y) override { return carrier && carrier->setVector(x, y); }
  std::shared_ptr<CannonCarrier> carrier;
  // The cannon's place: the carrier's while one carries it, else the group's.
  eng::Vec2 place() const { return carrier ? carrier->carrierLoc() : getLoc(); }

  // LevelCannon
  void setUses(int n) override;
  int getRemaining() const override { return shots_; }
  void setDirection(std::optional<double> degrees) override;
  void pushTutorial(int tutorial) override { tutorials_.push(tutorial); }
  void reset() override;
  void activateSingleMode() override;
  void gotoOccupiedState() override;
  void resetCostume(const std::string& costume) override;

  // CameraCannon
  std::shared_ptr<CameraAnchor> getAnchor() override { return anchor_; }
  void expandAnchor(double s) override;
  std::optional<int> cannonId() const override { return id; }

  // false at the most shots, else one more.
  bool addUse();
  std::optional<int> getTutorial() { return tutorials_.next(); }
  void gotoAimingState();
  // Frame by frame while the cannon is aiming.
  eng::Task<> waitForAim();
  // The aim angle (degrees) and power (0 to 1) of the last aiming frame.
  std::pair<double, double> getShotData() const { return {aim_.aimAngle, aim_.power}; }
  // Whether the point lies on what the player pulls: the pull field around the plunger or the
  // barrel's picture.
  bool insidePull(double x, double y) const;
  // Whether the point lies in the pull field around the plunger itself.
  bool onPlunger(double x, double y) const;
  // Where the finger took hold (a point insidePull accepted): held on the barrel away from the
  // plunger, the aim follows the finger's moves from there, as if it had taken the plunger.
  void grabAt(double x, double y);
  bool inRange(double x, double y) const;
  bool isOpen() const { return open_; }
  void setIsOpen(bool on) { open_ = on; }
  void animateNumber();
  eng::Vec2 getIconLoc() const { return {place().x, place().y + iconRaise}; }
  eng::Vec2 getNumberLoc() const;
  // The launch point: the wolf's own offset carried through the barrel into the world.
  eng::Vec2 getWolfStartLoc(eng::Vec2 wolfOffset = {}) const;
  void setCountLoc(double x, double y);
  Phase phase() const { return phase_; }
  double barrelRotation() const;
  // The hook a theme may set; run at every shot.
  std::function<void()> emitSpecialParticles;
  // A stand's placement: the group drops this much at spawn (the anchor stays at the footprint's
  // centre), and the power-up icon sits this far above the group, where the barrel is.
  double standDrop = 0, iconRaise = 0;
  void adjustLoc() override;

  bool single() const { return single_; }
  // The state bodies' steps.
  void orientNow();
  void aimNow() { aimFrame(); }
  // The touch was released while aiming: keep the pull for the recoil and fire.
  void release();

  // The parts, for the theme rigs and tests.
  std::shared_ptr<Sprite> barrel, plunger, spring, digit, arrow, meter, ring, pant, annoyed, blink;
  std::shared_ptr<TouchField> pullField;

 private:
  friend std::shared_ptr<GameplayCannon> loadGameplayCannon(Environment& env, const CannonDef& def);
  void enter(Phase p);
  void showShots();
  void showAll(bool on);
  void orient(double rot);
  void face(cannon::Face f);
  void aimFrame();
  void fire();

  std::weak_ptr<Environment> env_;
  std::shared_ptr<CameraAnchor> anchor_;
  std::shared_ptr<CameraFitter> fitter_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> idle_, occupied_, aiming_, firing_;
  std::shared_ptr<Sound> fireSound_;
  cannon::TutorialStack tutorials_;
  cannon::Aim aim_;
  eng::Vec2 grab_{0, 0};  // the finger's offset from the plunger it stands for
  double releasedPull_ = 0, releasedSpring_ = 0;
  std::optional<double> direction_;
  Phase phase_ = Phase::Idle;
  int shots_ = cannon::kNewCannonShots;
  bool open_ = true;
  bool single_ = false;
  double ringTurn_ = 0;
};

std::shared_ptr<GameplayCannon> loadGameplayCannon(Environment& env, const CannonDef& def);

}  // namespace game
