#pragma once
// The wolf (`physics-wolf`): the level's one projectile. Between shots it waits hidden in the
// current cannon; the play machine launches it with an impulse; it flies leaving a trail of dots,
// falls, crashes into the level (one EVENT_IMPACT a shot) and ends each shot dizzy or celebrating.
// While it flies it carries the camera anchor the camera follows.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/kinds/sprite.hpp"
#include "code/kinds/state_fwd.hpp"
#include "code/mixins/event_publisher.hpp"
#include "engine/host_options.hpp"
#include "engine/io/json.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/physics/wolf_rules.hpp"

namespace eng {
class Prop;
}

namespace game {

class Bomb;
class CameraAnchor;
class CameraFitter;
class GameplayCannon;
class GameplayWorld;
class Layer;
class Sound;

// What the powers reach outside the level: analytics, the achievement report and the save. Unset
// members go to the running game's services (nothing when it has none).
struct WolfServices {
  std::function<void(const std::string& name, const eng::Json& data)> logEvent;
  std::function<void(const std::string& id)> reportAchievementStatus;
  std::function<void()> saveGame;
};

struct WolfDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<CameraFitter> fitter;  // none: acquireFitter hands it over later
  std::shared_ptr<GameplayWorld> world;
};

class Wolf : public Sprite, public EventPublisher, public CameraFollowed {
 public:
  static constexpr int EVENT_IMPACT = 0;
  static constexpr int EVENT_FALL = 1;
  static constexpr std::size_t kMaxDots = 256;
  enum class Phase { None, Halt, InCannon, Fire, Flight, Impact, Dizzy, Celebratory };

  Wolf();

  int power = 0;
  bool onMovingPlatform = false;
  bool starsEmitted = false;
  double initShotVelX = 0, initShotVelY = 0;
  // The per-shot power flags: the one tap of shock and of teleport used, the steering animation
  // running, the no-power pass of this shot done.
  bool shocked = false, poofed = false, flapping = false, nopowerpass = false;
  std::shared_ptr<Sprite> powerIcon, balloon;
  std::shared_ptr<PhysicsFixture> mainFixture, ballFixture;
  // The bombs the bomb and multi-bomb powers drop, built parked with the wolf.
  std::shared_ptr<Bomb> bigBomb;
  std::vector<std::shared_ptr<Bomb>> smallBombs;

  // The powers' constants.
  static constexpr double kRestitution = 0.3, kCaffeineRestitution = 1.25;
  static constexpr double kBaseInertia = 0.6;
  static constexpr int kSteeringLimit = 480;
  static constexpr double kRocketBoost = 500;
  static constexpr double kBalloonLift = 8, kBalloonCeiling = 2000;
  static constexpr double kVolleySpeed = 1000;

  // What the power step reads of the touch this frame, the point on the wolf's layer.
  struct PowerTouch {
    bool wentDown = false, held = false;
    eng::Vec2 point;
  };

  void gotoHaltState(const std::shared_ptr<GameplayCannon>& cannon);
  void gotoInCannonState(const std::shared_ptr<GameplayCannon>& cannon, bool force = false);
  void gotoFireState(const std::shared_ptr<GameplayCannon>& cannon, double ix, double iy);
  void gotoDizzyState();
  void gotoCelebratoryState();
  bool isInCannon() const { return phase_ == Phase::InCannon; }
  Phase phase() const { return phase_; }
  // Keeps the camera fitter and hands it to the bombs.
  void acquireFitter(const std::shared_ptr<CameraFitter>& f);
  void setDidFireCallback(std::function<void()> fn) { didFire_ = std::move(fn); }
  // Loads a power (a POWER_ value, 0 for none) for the next shot.
  void doPowerup(int kind);
  WolfServices services;
  // The power step of one flight frame (the flight runs it with the frame's touch).
  void powerStep(const PowerTouch& touch);
  // For scripts and tools that use the power the way a player does: whether a touch now would set
  // the loaded power off (or, for the balloon and steering, act while held), and the window point
  // of the wolf, which a tap for shock must hit (any point serves the tap-anywhere powers;
  // teleport goes to the point touched, steering turns towards it).
  bool powerReady() const;
  eng::Vec2 powerTouchPoint() const;
  // The scripted touch that uses the power: down at `frame` on the window point (the wolf's own
  // when none is given) and up `holdFrames` later (a held touch acts on every frame in between).
  std::vector<eng::ScriptedInput> powerTouches(std::uint64_t frame, std::uint64_t holdFrames = 1,
                                               std::optional<eng::Vec2> at = std::nullopt) const;
  eng::Vec2 windowPointOf(eng::Vec2 world) const;
  int bigBombsLeft() const { return bigBombsLeft_; }
  int volleysLeft() const { return volleysLeft_; }
  bool rocketSpent() const { return rocketSpent_; }
  int steeringFrames() const { return steeringFrames_; }
  std::optional<double> baseMass() const { return baseMass_; }
  // The trail the player wears (`trail` of the game state): its effect follows each flight.
  void changeTrail();
  const std::optional<std::string>& trailEffect() const { return trailKey_; }
  std::size_t dotCount() const;

  // CameraFollowed
  std::shared_ptr<CameraAnchor> getAnchor() override { return anchor_; }
  void scaleAnchor(double s) override;
  eng::Vec2 getLoc() const override { return Sprite::getLoc(); }

  // The contact handlers of the two fixtures (begin and end phases).
  void mainContact(eng::ContactPhase phase, PhysicsFixture* other);
  void ballContact(eng::ContactPhase phase, PhysicsFixture* other);

 private:
  friend std::shared_ptr<Wolf> loadWolf(Environment& env, const WolfDef& def);
  // The powers' behaviours, a row per power (wolf_powers.cpp).
  struct Powers;
  void go(Phase p, std::shared_ptr<GameplayCannon> cannon = nullptr, double ix = 0, double iy = 0);
  void powerReset();
  void logEvent(const std::string& name, int powerKind);
  // The body's mass data: the base mass and the base rotational inertia of every shot.
  void setBaseMassData();
  void recordPowerUsed();
  void endOfShotCleanUp();
  void showGameplaySprite(unsigned index);
  void showFlipbook();
  // Starts (following the body) or stops one of the wolf's own effects, "wolf_fire" or "rocket".
  void effect(const char* key, bool on);
  void burst(const char* key, double x, double y);
  void burstBalloon(bool withSound);
  // The body's angle along its velocity (skipped while it does not move).
  void pointAlongFlight();
  // Fixed rotation off for the spin after the first contact; the engine recomputes the mass data
  // from the fixtures then, so the base mass and inertia are set again after it.
  void startSpinning();
  void stopTrail();
  void startTrail();
  void clearDots();
  void pushDot(double x, double y);
  void impactEvent(PhysicsFixture* other);
  friend eng::Task<> wolfFlight(std::weak_ptr<Wolf> w);
  friend eng::Task<> wolfEndOfShot(std::weak_ptr<Wolf> w, bool celebrate);

  std::weak_ptr<Environment> env_;
  std::weak_ptr<Layer> layer_;
  std::shared_ptr<CameraAnchor> anchor_;
  std::shared_ptr<CameraFitter> fitter_;
  std::shared_ptr<StateMachine> machine_;
  // The flight, the celebration, and the phases that run no coroutine of their own.
  std::shared_ptr<State> flying_, celebrating_, idle_;
  std::shared_ptr<Sound> fizzle_, howl_, pant_, balloonPop_, flameLit_, teleport_, ballSound_, rocketSound_;
  std::shared_ptr<eng::Transform> rocketNode_;  // where the rocket effect follows the body
  std::vector<std::shared_ptr<eng::Prop>> dots_;
  std::size_t dotsShown_ = 0;
  std::function<void()> didFire_;
  std::optional<std::string> trailKey_;
  wolf::CrashSprites crash_;
  wolf::ImpactLatch impact_;
  int beginContacts_ = 0;
  // The powers' per-shot counts; the base mass is read at the first power reset of the level.
  std::optional<double> baseMass_;
  int bigBombsLeft_ = 0, volleysLeft_ = 0, steeringFrames_ = 0;
  bool rocketSpent_ = true;
  bool falling_ = false;
  Phase phase_ = Phase::None;
};

std::shared_ptr<Wolf> loadWolf(Environment& env, const WolfDef& def);

inline constexpr const char* kWolfTag = "Wolf";
lua::Value wolfHandle(const std::shared_ptr<Wolf>& w);
std::shared_ptr<Wolf> wolfOf(const lua::Value& v);

}  // namespace game
