/*
 * Turns a table of nine cannon looks into level rigs. Static initialisation registers one factory
 * per row; when called, it reads the level-rig arguments and passes the row to loadThemedCannon,
 * which copies it into a CannonDef, builds the cannon and then adds the count position, the stand
 * and the shot's particles. The table is constant, so the references and pointers handed out into
 * it stay valid while the program runs.
 */
#include "rigs/gameplay/gameplay_cannon_themes.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sprite.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_level.hpp"
#include "rigs/physics/level_rig_args.hpp"

namespace game {
namespace {

constexpr int kPlainStandDrop = 60, kWorldStandDrop = 48;
// The power-up icon of a standing cannon sits where the barrel is.
constexpr double kStandIconRaise = 100;

// After the three picture indices come the barrel's offset, the optional count height, the two
// stand pictures, the stand's drop, and the flags leaves and returnsAnchor. A standBack of 0 means
// no stand. For example, gameplay-cannon-stand has its barrel at (-3, 100), no count height of its
// own, two stand pictures, a drop of 60 and both flags false. The table must stay above the
// registration at the end of the file, which walks it during static initialisation, in order of
// definition.
const std::vector<CannonTheme> kThemes = {
    {"gameplay-cannon-float", "gameplay", SD_GAMEPLAY_CANNON_BARREL, SD_GAMEPLAY_CANNON_PULL, SD_GAMEPLAY_CANNON_SPRING,
     0, 0, 200, 0, 0, 0, false, true},
    {"gameplay-cannon-float-left", "gameplay", SD_GAMEPLAY_CANNON_BARREL, SD_GAMEPLAY_CANNON_PULL,
     SD_GAMEPLAY_CANNON_SPRING, 0, 0, std::nullopt, 0, 0, 0, false, true},
    {"gameplay-cannon-float-forest", "gameplayForest", SD_GAMEPLAYFOREST_CANNON_BARREL, SD_GAMEPLAYFOREST_CANNON_PULL,
     SD_GAMEPLAYFOREST_CANNON_SPRING, 0, 0, 200, 0, 0, 0, true, false},
    {"gameplay-cannon-float-cave", "gameplayCave", SD_GAMEPLAYCAVE_CANNON_BARREL, SD_GAMEPLAYCAVE_CANNON_PULL,
     SD_GAMEPLAYCAVE_CANNON_SPRING, 0, 0, 200, 0, 0, 0, false, false},
    {"gameplay-cannon-float-city", "gameplayCity", SD_GAMEPLAYCITY_CANNON_BARREL, SD_GAMEPLAYCITY_CANNON_PULL,
     SD_GAMEPLAYCITY_CANNON_SPRING, 0, 0, std::nullopt, 0, 0, 0, false, false},
    {"gameplay-cannon-stand", "gameplay", SD_GAMEPLAY_CANNON_BARREL, SD_GAMEPLAY_CANNON_PULL, SD_GAMEPLAY_CANNON_SPRING,
     -3, 100, std::nullopt, SD_GAMEPLAY_CANNON_STAND_BACK, SD_GAMEPLAY_CANNON_STAND_FRONT, kPlainStandDrop, false,
     false},
    {"gameplay-cannon-stand-forest", "gameplayForest", SD_GAMEPLAYFOREST_CANNON_BARREL, SD_GAMEPLAYFOREST_CANNON_PULL,
     SD_GAMEPLAYFOREST_CANNON_SPRING, 0, 100, std::nullopt, SD_GAMEPLAYFOREST_CANNON_STAND_BACK,
     SD_GAMEPLAYFOREST_CANNON_STAND_FRONT, kWorldStandDrop, true, false},
    {"gameplay-cannon-stand-cave", "gameplayCave", SD_GAMEPLAYCAVE_CANNON_BARREL, SD_GAMEPLAYCAVE_CANNON_PULL,
     SD_GAMEPLAYCAVE_CANNON_SPRING, 0, 100, std::nullopt, SD_GAMEPLAYCAVE_CANNON_STAND_BACK,
     SD_GAMEPLAYCAVE_CANNON_STAND_FRONT, kWorldStandDrop, false, false},
    {"gameplay-cannon-stand-city", "gameplayCity", SD_GAMEPLAYCITY_CANNON_BARREL, SD_GAMEPLAYCITY_CANNON_PULL,
     SD_GAMEPLAYCITY_CANNON_SPRING, 0, 100, std::nullopt, SD_GAMEPLAYCITY_CANNON_STAND_BACK,
     SD_GAMEPLAYCITY_CANNON_STAND_FRONT, kWorldStandDrop, false, false},
};

// A stand sprite of the theme's deck, a child of the cannon group, so it hides and shows with it.
void standPart(Environment& env, GameplayCannon& c, const char* deck, int index, double x, double y, int priority) {
  auto s = makeSprite(env);
  s->setDeck(spriteDeck(deck));
  s->setIndex(static_cast<unsigned>(index));
  s->setLayer(c.getLayer());
  s->setPriority(priority);
  c.insertChild(s);
  s->setLoc(x, y);
}

}  // namespace

const std::vector<CannonTheme>& cannonThemes() { return kThemes; }

const CannonTheme* findCannonTheme(std::string_view rig) {
  // The rig name must match exactly; an unknown one gives null. The pointer refers to the table's
  // own row, so the caller must not free it.
  for (const auto& t : kThemes)
    if (t.rig == rig) return &t;
  return nullptr;
}

std::shared_ptr<GameplayCannon> loadThemedCannon(Environment& env, const CannonTheme& t, const ThemedCannonDef& def) {
  CannonDef d;
  d.layer = def.layer;
  d.x = def.x;
  d.y = def.y;
  d.fitter = def.fitter;
  d.barrel = {t.deck, t.barrel, t.barrelX, t.barrelY};
  d.plunger = {t.deck, t.pull};
  d.spring = {t.deck, t.spring};
  d.lowEndDevice = ctx().flags.LOW_END_DEVICE;
  auto c = loadGameplayCannon(env, d);
  // Without a height in the row, the count stays where loadGameplayCannon put it, which is why the
  // field is optional and not simply 0.
  if (t.countY) c->setCountLoc(0, *t.countY);
  if (t.standBack) {
    standPart(env, *c, t.deck, t.standBack, 15, 10, 1);
    standPart(env, *c, t.deck, t.standFront, 0, 0, 4);
    c->standDrop = t.drop;
    c->iconRaise = kStandIconRaise;
  }
  // The world themes define the shot's extra: the forest's leaves at the group (a stand's base),
  // nothing in the cave and the city. The plain ones define none.
  if (t.deck != std::string_view("gameplay")) {
    // The callback is stored in the cannon, so a strong pointer here would make the cannon keep
    // itself alive. The leaves flag is copied, so the callback does not need t to outlive this
    // call.
    std::weak_ptr<GameplayCannon> weak = c;
    std::weak_ptr<Environment> weakEnv = env.weak_from_this();
    const bool leaves = t.leaves;
    c->emitSpecialParticles = [weak, weakEnv, leaves] {
      auto cannon = weak.lock();
      auto e = weakEnv.lock();
      if (!leaves || !cannon || !e) return;
      // The location is read at the moment of the shot, so the leaves appear where the cannon is
      // then, not where it was loaded.
      if (auto* level = gameplayLevelOf(*e)) level->emitEffect("leaves", cannon->getLoc().x, cannon->getLoc().y);
    };
  }
  if (t.leaves)
    if (auto* level = gameplayLevelOf(env)) level->setEffectLayer("leaves", def.layer);
  return c;
}

namespace {
const bool registered = [] {
  // Every theme as a level rig: (world layer, world, x, y, fitter, wolf, coin counter).
  for (const auto& theme : kThemes)
    Registry::instance().addRig(std::string(theme.rig), [&theme](Environment& env, const Args& a) -> Results {
      const auto r = LevelRigArgs::from(a);
      auto c = loadThemedCannon(env, theme, {r.layer, r.x, r.y, r.fitter});
      Results out{levelObjectHandle(c)};
      // Only gameplay-cannon-float and gameplay-cannon-float-left return this second value; the
      // other rigs return the cannon alone.
      if (theme.returnsAnchor) out.push_back(lua::Value(lua::Handle::of("CameraAnchor", c->getAnchor())));
      return out;
    });
  return true;
}();
}  // namespace

}  // namespace game
