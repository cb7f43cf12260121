/*
 * Runs the overworld map as a state machine whose states are coroutines. Enter or FlyIn first
 * settles saved progress: a mansion crumbles, new nodes are revealed, completion is marked and the
 * result is saved. Idle then polls touches and hands over to Walk, Pan, Recenter, Unlock, TooPoor,
 * Boards or GotoLevel, most of which lead back to it. The states share the scene's currentNode,
 * currentDirection and chosenDifficulty, and a script returns right after it asks the machine for
 * another state. makeOverworldStates has to run before the first transition, since the states
 * reach one another through the scene's fields.
 */
#include "scenes/overworld/overworld_states.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "engine/gfx/drawn_box.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "rigs/overworld/overworld_congratulations.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/overworld/overworld_mansions.hpp"
#include "rigs/overworld/overworld_pigs.hpp"
#include "rigs/overworld/overworld_transition.hpp"
#include "rigs/overworld/overworld_wolf.hpp"
#include "scenes/overworld/overworld_texts.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/online.hpp"

namespace game {

using namespace overworld;
using eng::Ease;
using S = eng::Owned<OverworldScene>;

namespace {

// The touch of this frame, in map and UI coordinates: none unless the map is the current scene
// and no popup of it holds its input, or the hold in force is `owner`'s.
struct FrameTouch {
  bool pressed = false, released = false, held = false;
  eng::Vec2 map, ui;
};

FrameTouch touchNow(const OverworldScene& s, const void* owner = nullptr) {
  FrameTouch t;
  const eng::TouchSensor* touch = ctx().touch;
  if (!touch || !menu::takesTouch(s.selfScene(), owner)) return t;
  t.pressed = touch->down();
  t.released = touch->up();
  t.held = touch->isDown();
  const auto p = touch->position();
  // The same window point is converted through both layers, because map controls are tested in map
  // coordinates while dialogs and the HUD are tested in UI coordinates.
  t.map = s.objectLayer->wndToWorld(p.x, p.y);
  t.ui = s.uiLayer->wndToWorld(p.x, p.y);
  return t;
}

GameState* state() { return gameState(); }
void save() { saveGameNow(); }
double coins() { return state() ? state()->coins : 0; }
bool isLevel(const MapNodePtr& n) { return n && n->type == OVERWORLD_NODE_TYPE_LEVEL; }

// Eases the camera to (x, y) and lands it there exactly.
eng::Task<> easeCamera(S s, double x, double y, double time, Ease ease) {
  // The tween's end value is then set outright, so later checks of the camera's position do not
  // depend on rounding in the easing.
  co_await eng::waitFor(seekLoc(s->camera, x, y, time, ease));
  s->camera->setLoc(x, y);
}

eng::Task<> easeCameraToWolf(S s) {
  const auto t = s->wolfCameraTarget();
  const auto at = s->clampCamera(t.x, t.y);
  co_await easeCamera(s, at.x, at.y, 0.5, Ease::SoftEaseIn);
}

void hideArrows(OverworldScene& s) {
  for (auto& a : s.arrows) a.sprite->setVisible(false);
}

// With `empty` the words are cleared as well, as Walk does on leaving a node; otherwise the lines
// are just hidden.
void hideTitles(OverworldScene& s, bool empty) {
  for (auto& t : {s.title, s.titleShadow, s.score, s.scoreShadow}) {
    if (empty) t->setText("");
    t->setVisible(false);
  }
  s.titlePlate->setVisible(false);
}

bool visible(const std::shared_ptr<Sprite>& sp) { return sp->isVisible().value_or(false); }

const std::optional<worlds::WorldLink>& linkOf(const worlds::MapNode& n, int dir) {
  switch (dir) {
    case OVERWORLD_DIR_LEFT: return n.nodeLeft;
    case OVERWORLD_DIR_RIGHT: return n.nodeRight;
    case OVERWORLD_DIR_UP: return n.nodeUp;
    default: return n.nodeDown;
  }
}

// The waypoint table: the links tried, in order, for a direction of travel.
std::array<int, 3> waypointLinks(int dir) {
  // The link opposite to the travel is left out of each row, so a waypoint does not send the wolf
  // back. Going up, the side links come before up: a waypoint with links right and up turns the
  // wolf right.
  switch (dir) {
    case OVERWORLD_DIR_LEFT: return {OVERWORLD_DIR_LEFT, OVERWORLD_DIR_UP, OVERWORLD_DIR_DOWN};
    case OVERWORLD_DIR_RIGHT: return {OVERWORLD_DIR_RIGHT, OVERWORLD_DIR_UP, OVERWORLD_DIR_DOWN};
    case OVERWORLD_DIR_UP: return {OVERWORLD_DIR_LEFT, OVERWORLD_DIR_RIGHT, OVERWORLD_DIR_UP};
    default: return {OVERWORLD_DIR_LEFT, OVERWORLD_DIR_RIGHT, OVERWORLD_DIR_DOWN};
  }
}

// The waypoint's onward link for the direction of travel, with its direction.
std::optional<std::pair<worlds::WorldLink, int>> waypointLeg(const worlds::MapNode& n, std::optional<int> dir) {
  if (!dir) return std::nullopt;
  // The first existing link wins. Its direction is returned too, because it becomes the direction
  // of travel for the next waypoint.
  for (int d : waypointLinks(*dir))
    if (const auto& l = linkOf(n, d)) return std::pair{*l, d};
  return std::nullopt;
}

MapNodePtr nodeOf(const OverworldScene& s, int id) {
  auto it = s.nodes.find(id);
  return it == s.nodes.end() ? nullptr : it->second;
}

// --- The yes/no dialog ---

eng::Task<> popDialog(S s, std::string message) {
  auto& d = s->dialog;
  d.text->setText(message);
  // The hold is taken before the box grows, so the map stops reacting at once. It is keyed by the
  // dialog's address, which dialogChoice passes as the owner to read touches in spite of the hold.
  d.hold = menu::holdInput(s.lock(), &d);
  d.box->setScl(0.25, 0.25);
  d.box->setVisible(true);
  seekScl(d.box, 1.4, 1.4, 0.2, Ease::EaseIn);
  co_await eng::waitSeconds(0.2);
  for (auto& p : {d.ok, d.no}) p->setVisible(true);
  d.text->setVisible(true);
  // This last settling of the box is not awaited, so the caller can already read a choice while it
  // runs.
  seekScl(d.box, 1.3, 1.2, 0.15, Ease::EaseOut);
}

// Dropping the hold gives touches back to the map, so a dialog that was opened has to be closed
// through here.
void hideDialog(OverworldScene::Dialog& d) {
  for (auto& p : {d.box, d.ok, d.no}) p->setVisible(false);
  d.text->setVisible(false);
  d.hold.reset();
}

// OK (true) or NO (false) when this frame's release lies on one of them.
std::optional<bool> dialogChoice(const OverworldScene& s, const OverworldScene::Dialog& d) {
  const FrameTouch t = touchNow(s, &d);
  if (!t.released) return std::nullopt;
  if (d.ok->inside(t.ui.x, t.ui.y)) return true;
  if (d.no->inside(t.ui.x, t.ui.y)) return false;
  return std::nullopt;
}

// --- The lid reveal and the collapse ---

eng::Task<> revealNewNodes(S s) {
  Environment& env = s->env();
  s->lid = flipbookSprite(env, {{90, 98}}, kWorldMapFlipbook, s->objectLayer, 26);
  s->lid->flash->setSpeed(2);
  s->lid->setVisible(false);
  effectToLayer(env, "lid_smoke1", s->objectLayer);
  effectToLayer(env, "lid_smoke2", s->objectLayer);
  auto poof1 = loadedSound(env, "resources/sound/Poof_3.L.wav", 0.25);
  auto poof2 = loadedSound(env, "resources/sound/Poof_4.L.wav", 0.25);
  std::vector<MapNodePtr> reveal;
  // Ids are scanned from 1 up to the first one missing, so a gap would hide the nodes after it.
  // With new nodes 4 and 6, newestNewNode ends as 6; a node with hideCover counts for this too but
  // gets no lid.
  for (int id = 1;; ++id) {
    auto n = nodeOf(*s, id);
    if (!n) break;
    if (!n->isNew) continue;
    n->isNew = false;
    s->newestNewNode = id;
    if (!n->hideCover) reveal.push_back(n);
  }
  for (const auto& n : reveal) {
    const auto c = s->clampCamera(n->x, n->y);
    co_await easeCamera(s, c.x, c.y + 104, 0.5, Ease::SoftEaseIn);
    // Negative when the wolf stands left of the node or level with it. The second smoke then rises
    // on the far side: wolf at 100 and node at 300 put it at 300 + 32 = 332.
    const double sgn = s->wolf->getLoc().x <= n->x ? -1 : 1;
    s->lid->setScl(sgn < 0 ? -1 : 1, 1);
    emitEffect(env, "lid_smoke1", n->x, n->y + 64);
    poof1->play();
    co_await eng::waitSeconds(0.25);
    s->lid->setLoc(n->x, n->y + 12);
    s->lid->flash->setMode(eng::PlayMode::Once);
    s->lid->flash->setAnimSpan(1, 9);
    s->lid->setVisible(true);
    // coverID counts from 1. A node without a matching icon still gets its smoke and lid.
    const std::size_t icon = static_cast<std::size_t>(n->coverID - 1);
    if (icon < s->icons.size() && s->icons[icon]) {
      s->icons[icon]->setIndex(SD_OVERWORLD_NODE_ICON_PIG);
      s->icons[icon]->setPriority(0);
    }
    s->lid->flash->start();
    co_await eng::waitSeconds(1.25);
    emitEffect(env, "lid_smoke2", n->x - 32 * sgn, n->y + 80);
    poof2->play();
    co_await eng::waitSeconds(0.25);
    s->lid->setVisible(false);
    co_await eng::waitSeconds(0.25);
  }
}

// Returns null when the world has no such mansion; among several of one type the last one wins.
std::shared_ptr<Mansion> mansionOfType(const OverworldScene& s, const std::string& type) {
  std::shared_ptr<Mansion> found;
  for (const auto& m : s.mansions)
    if (m->getType() == type) found = m;
  return found;
}

eng::Task<> shakeCamera(S s) {
  // A relative move. Each bump up is followed by an equal one down, so the camera ends where it
  // started. The swing grows from 1 to 5, stays at 5 for ten rounds and dies down: 40 moves of
  // 0.05 seconds, about 2 seconds.
  auto bump = [&](double a) { return moveLoc(s->camera, 0, a, 0.05, Ease::Flat); };
  for (int a = 1; a <= 5; ++a) {
    co_await eng::waitFor(bump(a));
    co_await eng::waitFor(bump(-a));
  }
  for (int i = 0; i < 10; ++i) {
    co_await eng::waitFor(bump(5));
    co_await eng::waitFor(bump(-5));
  }
  for (int a = 5; a >= 1; --a) {
    co_await eng::waitFor(bump(a));
    co_await eng::waitFor(bump(-a));
  }
}

// Handles at most one mansion per call: the first whose saved node has destroyMe, or whose type is
// the forced one. The callers save afterwards, which is what makes the cleared flag last.
eng::Task<> crumblePendingMansion(S s) {
  const std::optional<std::string> forced = mansionCrumble();
  std::shared_ptr<Mansion> m;
  for (const auto& c : s->mansions) {
    NodeProgress* n = s->savedNode(c->getNodeID());
    if ((n && n->destroyMe) || (forced && *forced == c->getType())) {
      m = c;
      break;
    }
  }
  if (!m) co_return;
  s->wolf->intermission();
  // Gives nullopt when the world has no mansion of that type, and the pigs then flee without a
  // destination.
  auto place = [&](const char* type) -> std::optional<eng::Vec2> {
    auto it = s->mansionPlaces.find(type);
    return it == s->mansionPlaces.end() ? std::nullopt : std::optional<eng::Vec2>(it->second);
  };
  const std::string type = m->getType();
  const auto from = place(type.c_str()).value_or(eng::Vec2{});
  // The pigs are addressed by position: 0 straw, 1 stick, 2 brick. Those already driven out flee
  // to the next mansion, whose own pig taunts. When the third mansion falls there is nowhere left,
  // so the three flee and the congratulations become due.
  auto& straw = s->pigs[0];
  auto& stick = s->pigs[1];
  auto& brick = s->pigs[2];
  if (type == "straw") {
    straw->flee(from.x, from.y, place("stick"), true);
    if (auto to = place("stick")) stick->taunt(to->x, to->y);
  } else if (type == "stick") {
    straw->flee(from.x, from.y, place("brick"), true);
    stick->flee(from.x, from.y, place("brick"), false);
    if (auto to = place("brick")) brick->taunt(to->x, to->y);
  } else {
    straw->flee(from.x, from.y, std::nullopt, true);
    stick->flee(from.x, from.y, std::nullopt, false);
    brick->flee(from.x, from.y, std::nullopt, false);
    s->showCongratulations = true;
  }
  m->crumble();
  if (NodeProgress* n = s->savedNode(m->getNodeID())) n->destroyMe = false;
  co_await shakeCamera(s);
  const char* next = type == "straw" ? "stick" : type == "stick" ? "brick" : nullptr;
  if (next) {
    if (auto nm = mansionOfType(*s, next)) {
      // The next mansion's door stands open for 5.5 seconds while the pigs run, then shuts with
      // the wood sound.
      nm->setDoor(true);
      co_await eng::waitSeconds(5.5);
      s->woodSound->play();
      nm->setDoor(false);
      co_await eng::waitSeconds(1);
    }
  } else {
    co_await eng::waitSeconds(5);
  }
}

// --- States ---

eng::Task<> goCongratulationsOrIdle(S s) {
  // The flag is cleared before the transition, so the congratulations do not come up again on a
  // later pass.
  if (s->showCongratulations) {
    s->showCongratulations = false;
    s->machine->goTo(s->stCongratulations);
    co_return;
  }
  s->music->play();
  if (isLevel(s->currentNode)) s->playFlag->show();
  s->hud->disableMenus(false);
  s->machine->goTo(s->stIdle, std::nullopt, true);
}

// The saved `completed` flag limits the congratulations to the first time a world reaches 100. The
// caller has to save.
void markCompletion(OverworldScene& s) {
  WorldProgress* w = s.savedWorld();
  if (w && s.completion[s.worldName] >= 100 && !w->completed) {
    s.showCongratulations = true;
    w->completed = true;
  }
}

eng::Task<> enterState(S s) {
  s->hud->disableMenus(true);
  WorldProgress* w = s->savedWorld();
  // A fly-in is handed over before the iris opens, because FlyIn reveals the nodes first and opens
  // the iris itself. The menus stay disabled across the transition.
  if (w && w->flyIn) {
    s->machine->goTo(s->stFlyIn);
    co_return;
  }
  s->iris->holeOpen();
  co_await eng::waitSeconds(1);
  NodeProgress* here = s->savedNode(s->currentNode->id);
  s->hud->updateScore(here && here->highScore ? *here->highScore : 0);
  co_await crumblePendingMansion(s);
  s->wolf->idle();
  co_await revealNewNodes(s);
  markCompletion(*s);
  // One save after the crumbling, the reveal and the completion mark, so it stores what these
  // three changed.
  save();
  if (s->showCongratulations) {
    s->showCongratulations = false;
    s->machine->goTo(s->stCongratulations);
    co_return;
  }
  s->music->play();
  // With new nodes the camera stays where the last reveal left it and Idle walks the wolf to the
  // newest one. Without them the camera returns to the wolf, and the play flag shows if it stands
  // on a level.
  if (!s->newestNewNode) {
    co_await easeCameraToWolf(s);
    if (isLevel(s->currentNode)) s->playFlag->show();
  }
  s->hud->disableMenus(false);
  s->machine->goTo(s->stIdle, s->newestNewNode, true);
}

eng::Task<> flyInState(S s) {
  co_await revealNewNodes(s);
  WorldProgress* w = s->savedWorld();
  // Cleared here and stored by the save after the crumbling, so the next entry takes the ordinary
  // way.
  if (w) w->flyIn = false;
  s->iris->holeOpen();
  co_await eng::waitSeconds(1);
  s->iris->setLoc(s->iris->getLoc().x, -20);
  co_await crumblePendingMansion(s);
  save();
  const auto t = s->wolfCameraTarget();
  // Kept in a variable because the tour to the straw mansion below returns to this same place.
  const auto target = s->clampCamera(t.x, t.y);
  s->bombSound->play();
  co_await easeCamera(s, target.x, target.y, 0.5, Ease::SoftEaseIn);
  co_await eng::waitSeconds(0.5);
  s->wolf->newWorld();
  co_await eng::waitSeconds(0.5);
  // The landing jolt: paired moves fading from 5 to 1, about a quarter of a second in total, with
  // no net shift of the camera.
  for (int a = 5; a >= 1; --a) {
    co_await eng::waitFor(moveLoc(s->camera, 0, a, 0.025, Ease::Flat));
    co_await eng::waitFor(moveLoc(s->camera, 0, -a, 0.025, Ease::Flat));
  }
  co_await eng::waitSeconds(1.25);
  if (w && s->completion[s->worldName] >= 100 && !w->completed) {
    s->showCongratulations = true;
    w->completed = true;
    save();
  }
  // On the first visit the camera shows the straw mansion and its pig, then comes back. A world
  // without that mansion skips the tour, but isNew is cleared and saved either way.
  if (w && w->isNew) {
    auto straw = mansionOfType(*s, "straw");
    auto place = s->mansionPlaces.find("straw");
    if (straw && place != s->mansionPlaces.end()) {
      straw->setDoor(true);
      s->pigs[0]->taunt(place->second.x, place->second.y);
      co_await easeCamera(s, place->second.x, place->second.y + 64, 0.5, Ease::SoftEaseIn);
      co_await eng::waitSeconds(2.5);
      straw->setDoor(false);
      s->woodSound->play();
      co_await eng::waitSeconds(1);
      co_await easeCamera(s, target.x, target.y, 0.5, Ease::SoftEaseIn);
    }
    w->isNew = false;
    save();
  }
  co_await goCongratulationsOrIdle(s);
}

// The room, in window pixels, that the title's plate takes around its words.
double titlePlatePad() { return 16 * ctx().screen.logical.uiScaleX; }

// A node near the map's edge, where the camera cannot centre it, would push its title lines off
// the screen or under the HUD's store sign in the bottom left corner: slide them sideways, both
// alike, just far enough to be read whole on their plate.
void fitNodeTitle(OverworldScene& s) {
  const double margin = titlePlatePad() + 6 * ctx().screen.logical.uiScaleX;
  // Starting from opposite infinities, lo stays above hi when neither line has a drawn box, and
  // the function then leaves the titles alone.
  double lo = INFINITY, hi = -INFINITY;
  for (const auto& t : {s.title, s.score})
    if (auto box = eng::drawnBox(*t, *s.objectLayer)) {
      lo = std::min(lo, box->xMin());
      hi = std::max(hi, box->xMax());
    }
  if (lo > hi) return;
  double left = margin, right = ctx().screen.width - margin;
  if (s.hud && s.hud->storeSign)
    if (auto sign = eng::drawnBox(*s.hud->storeSign, *s.uiLayer)) left = std::max(left, sign->xMax() + margin);
  // The left limit wins when the words are too wide for both. With limits 100 and 900, words from
  // 300 to 1000 move by -100; words from 150 to 1000 move by just -50, so their start stays
  // readable.
  double shift = 0;
  if (lo < left)
    shift = left - lo;
  else if (hi > right)
    shift = std::max(right - hi, left - lo);
  if (shift == 0) return;
  // The shift is in window pixels. Subtracting two converted points leaves the length in map units
  // without the camera's offset.
  const double dx = s.objectLayer->wndToWorld(shift, 0).x - s.objectLayer->wndToWorld(0, 0).x;
  for (const auto& t : {s.title, s.titleShadow, s.score, s.scoreShadow}) {
    const auto at = t->getLoc();
    t->setLoc(at.x + dx, at.y);
  }
}

// Expects currentNode to be set. A node without a name shows no title, and a missing high score
// gets its own text.
void showNodeTitle(OverworldScene& s) {
  const auto& n = *s.currentNode;
  if (!n.name) {
    hideTitles(s, false);
    return;
  }
  NodeProgress* saved = s.savedNode(n.id);
  const std::string scoreLine = saved && saved->highScore ? text::highScore(*saved->highScore) : text::kHighScoreNone;
  auto put = [](const std::shared_ptr<Textbox>& t, double x, double y, const std::string& str) {
    t->setLoc(x, y);
    t->setText(str);
    t->setVisible(true);
  };
  put(s.title, n.x + 270, n.y - 200, *n.name);
  put(s.titleShadow, n.x + 272, n.y - 202, *n.name);
  put(s.score, n.x + 270, n.y - 290, scoreLine);
  put(s.scoreShadow, n.x + 272, n.y - 292, scoreLine);
  // Fitted after put has reset the positions, so shifts do not add up between calls, and before
  // the plate is sized, since the plate follows the lines' final places.
  fitNodeTitle(s);
  const double pad = s.objectLayer->wndToWorld(titlePlatePad(), 0).x - s.objectLayer->wndToWorld(0, 0).x;
  fitPlateUnder(*s.titlePlate, {s.title.get(), s.score.get()}, pad);
  s.titlePlate->setVisible(true);
}

// The difficulty picker flow; Idle's script ends after it.
eng::Task<> pickDifficulty(S s) {
  if (!s->cameraAtTarget()) co_await easeCameraToWolf(s);
  // The callbacks hold the scene weakly: the picker belongs to it, and a strong capture would keep
  // both alive in a cycle.
  std::weak_ptr<OverworldScene> weak = s.weak();
  const bool clicks = s->cameraAtTarget();
  s->picker->setBackSelectCallback([weak](DifficultyPicker&) {
    if (auto sc = weak.lock()) {
      sc->clickSound->play();
      sc->hud->disableMenus(false);
      sc->machine->goTo(sc->stIdle, std::nullopt, false);
    }
  });
  auto choose = [weak, clicks](const char* d) {
    // Capturing the bare pointer is enough because the callers pass string literals, which live as
    // long as the program.
    return [weak, clicks, d](DifficultyPicker&) {
      if (auto sc = weak.lock()) {
        if (clicks) sc->clickSound->play();
        sc->chosenDifficulty = d;
        sc->hud->disableMenus(false);
        sc->machine->goTo(sc->stRecenter, [](OverworldScene& m) { m.machine->goTo(m.stGotoLevel); });
      }
    };
  };
  s->picker->setEasySelectCallback(choose("easy"));
  s->picker->setMediumSelectCallback(choose("medium"));
  s->picker->setHardSelectCallback(choose("hard"));
  NodeProgress* saved = s->savedNode(s->currentNode->id);
  // A node without a saved state is offered as unlocked.
  s->picker->spawn(saved && saved->state ? *saved->state : LEVEL_STATE_UNLOCKED);
  // The menus stay disabled while the picker is up; the back and difficulty callbacks enable them
  // again before they change state.
  s->hud->disableMenus(true);
}

// Walk sets the camera to the wolf's target frame by frame, so starting it from a panned view
// would make the picture jump. Recenter eases the camera there first and then runs the
// continuation, which carries the target.
void goWalkOrRecenter(OverworldScene& s, const MapNodePtr& target) {
  if (s.cameraAtTarget())
    s.machine->goTo(s.stWalk, target, false);
  else
    s.machine->goTo(s.stRecenter, [target](OverworldScene& m) { m.machine->goTo(m.stWalk, target, false); });
}

void goLevelOrRecenter(OverworldScene& s) {
  if (s.cameraAtTarget())
    s.machine->goTo(s.stGotoLevel);
  else
    s.machine->goTo(s.stRecenter, [](OverworldScene& m) { m.machine->goTo(m.stGotoLevel); });
}

eng::Task<> tooPoorFeedback(S s) {
  // A material without a price tag skips the blink, and the script goes straight on to the log and
  // TooPoor.
  auto it = s->priceTags.find(s->materialOf(s->currentNode->id));
  if (it != s->priceTags.end()) {
    auto& tag = it->second;
    tag.text->setColor(1, 0.5f, 0.5f, 1);
    co_await eng::waitFor(moveScl(tag.coin, 0.1, 0.1, 0.1, Ease::SoftEaseIn));
    co_await eng::waitFor(moveScl(tag.coin, -0.1, -0.1, 0.1, Ease::SoftEaseOut));
    tag.text->setColor(1, 1, 1, 1);
  }
  NodeProgress* saved = s->savedNode(s->currentNode->id);
  s->logEvent(text::kTooPoor, nlohmann::json{{"mansion", saved ? levelText(*saved) : ""}});
  s->machine->goTo(s->stTooPoor);
}

// Whether a press at the touch lies on one of the map's controls.
bool onControl(const OverworldScene& s, const FrameTouch& t) {
  // Idle starts a pan when a press hits none of these. A locked arrow does not count, so a press
  // on it pans; other nodes count even when locked, so a press on them waits for its release.
  if (s.playFlag->isVisible() && s.playFlag->inside(t.map.x, t.map.y)) return true;
  for (const auto& a : s.arrows)
    if (visible(a.sprite) && !a.locked && a.field->inside(t.map.x, t.map.y)) return true;
  for (const auto& [id, n] : s.nodes)
    if (n != s.currentNode && n->touchfield->inside(t.map.x, t.map.y)) return true;
  return s.hud->menuInside(t.ui.x, t.ui.y) || s.hud->storeButtonInside(t.ui.x, t.ui.y) ||
         s.hud->getCoinsButtonInside(t.ui.x, t.ui.y);
}

// With walkTo the arrows and title are left alone, because the first free frame tries to walk on.
// Without it the screen is set up for the current node, after the camera has returned to kZoom if
// zoomBack asks for it.
eng::Task<> idleState(S s, std::optional<int> walkTo, bool zoomBack) {
  s->ticker->start();
  s->ticker->clickable = true;
  if (!walkTo) {
    if (zoomBack) {
      const auto t = s->wolfCameraTarget();
      // Clamped for the zoom the camera is about to have, not its present one, since the two
      // tweens run together.
      const auto at = s->clampCamera(t.x, t.y, OverworldScene::kZoom);
      auto loc = seekLoc(s->camera, at.x, at.y, 0.5);
      co_await eng::waitFor(seekScl(s->camera, OverworldScene::kZoom, OverworldScene::kZoom, 0.5));
      co_await eng::waitFor(loc);
      s->camera->setScl(OverworldScene::kZoom, OverworldScene::kZoom);
      s->camera->setLoc(at.x, at.y);
    }
    const auto& n = *s->currentNode;
    updateArrow(*s, s->arrows[0], n.nodeLeft, OVERWORLD_DIR_LEFT);
    updateArrow(*s, s->arrows[1], n.nodeRight, OVERWORLD_DIR_RIGHT);
    updateArrow(*s, s->arrows[2], n.nodeUp, OVERWORLD_DIR_UP);
    updateArrow(*s, s->arrows[3], n.nodeDown, OVERWORLD_DIR_DOWN);
    showNodeTitle(*s);
  }
  bool dragging = false;
  eng::Vec2 pressPoint;
  std::optional<int> swipe;
  bool wolfTap = false;
  // The wait for the next frame sits in the loop's step, so `continue` yields a frame as well
  // instead of spinning.
  for (;; co_await eng::nextFrame()) {
    if (s->hud->isStoreOpen()) continue;
    s->hud->updateCoins(coins());
    if (walkTo) {
      const int id = *walkTo;
      // Cleared before the attempt, so a target without a route is tried just once.
      walkTo.reset();
      if (auto leg = routeTo(*s, id)) {
        s->machine->goTo(s->stWalk, leg, true);
        co_return;
      }
    }
    if (s->hud->triggerBoards()) {
      s->hud->resetBoardTrigger();
      s->machine->goTo(s->stBoards);
      co_return;
    }
    const FrameTouch t = touchNow(*s);
    if (dragging && t.released) {
      // The gesture that began on the wolf is judged at its release. Up to 10 map units on both
      // axes is a tap; otherwise the longer axis decides, horizontal on a tie. A move of -40
      // across and 15 up is a swipe to the left.
      const double dx = t.map.x - pressPoint.x, dy = t.map.y - pressPoint.y;
      if (std::abs(dx) <= 10 && std::abs(dy) <= 10)
        wolfTap = true;
      else if (std::abs(dx) >= std::abs(dy))
        swipe = dx < 0 ? OVERWORLD_DIR_LEFT : OVERWORLD_DIR_RIGHT;
      else
        swipe = dy < 0 ? OVERWORLD_DIR_DOWN : OVERWORLD_DIR_UP;
      dragging = false;
    }
    const bool menusFree = s->hud->isMenuHidden() && !s->hud->isGCActive();
    if (t.pressed && menusFree) {
      // A press on the wolf waits for its release to tell a tap from a swipe. A press on bare map
      // goes to Pan at once.
      if (s->wolf->inside(t.map.x, t.map.y) && !dragging && !swipe) {
        dragging = true;
        pressPoint = t.map;
      } else if (!dragging && !wolfTap && !onControl(*s, t)) {
        s->machine->goTo(s->stPan, t.map);
        co_return;
      }
    }
    if ((t.released || swipe || wolfTap) && menusFree && (!dragging || wolfTap)) {
      const auto& n = *s->currentNode;
      // A tap on the wolf plays the current level just as the flag does. A swipe that happens to
      // end on the flag does not, and goes on to the arrows.
      if (s->playFlag->isVisible() && ((s->playFlag->inside(t.map.x, t.map.y) && !swipe) || wolfTap)) {
        NodeProgress* saved = s->savedNode(n.id);
        // No saved price means nothing to pay, so the level opens directly.
        const double price = saved ? saved->price.value_or(0) : 0;
        if (price == 0) {
          s->clickSound->play();
          s->ticker->clickable = false;
          const worlds::WorldNode* def = s->world.node(n.id);
          // A node holding a set of levels asks for the difficulty first; the picker's callbacks
          // then continue, not this script.
          if (def && def->level && std::holds_alternative<worlds::LevelSet>(*def->level)) {
            co_await pickDifficulty(s);
            co_return;
          }
          s->chosenDifficulty.reset();
          goLevelOrRecenter(*s);
          co_return;
        }
        if (coins() >= price) {
          s->machine->goTo(s->stUnlock, price);
          co_return;
        }
        co_await tooPoorFeedback(s);
        co_return;
      }
      MapNodePtr target;
      for (auto& a : s->arrows) {
        const auto& link = linkOf(n, a.dir);
        // A hidden or locked arrow takes neither tap nor swipe, so a swipe cannot go where the
        // arrow would not lead.
        if (!link || !visible(a.sprite) || a.locked) continue;
        if (a.field->inside(t.map.x, t.map.y) || swipe == a.dir) {
          s->currentDirection = a.dir;
          target = nodeOf(*s, link->goto_);
          if (target) target->anim = link->anim;
        }
      }
      // Tapping a node directly is tried after the arrows and just for a plain tap. A node that
      // routeTo refuses leaves the target null, and the search goes on.
      if (!target && !swipe && !wolfTap)
        for (const auto& [id, other] : s->nodes)
          if (other != s->currentNode && other->touchfield->inside(t.map.x, t.map.y))
            if ((target = routeTo(*s, id))) break;
      if (target) {
        goWalkOrRecenter(*s, target);
        co_return;
      }
    }
    // Both gestures last for one pass. If the menus block them in that frame they are dropped, not
    // acted on later.
    swipe.reset();
    wolfTap = false;
  }
}

eng::Task<> panState(S s, eng::Vec2 p) {
  s->hud->disableMenus(true);
  bool releasedBefore = false;
  for (;; co_await eng::nextFrame()) {
    // Idle is entered one frame after the release. Otherwise it could read the same release and
    // take the end of the pan for a tap on a node.
    if (releasedBefore) {
      s->hud->disableMenus(false);
      s->machine->goTo(s->stIdle, std::nullopt, false);
      co_return;
    }
    const FrameTouch t = touchNow(*s);
    if (t.pressed) p = t.map;
    if (t.held) {
      const auto at = s->camera->getLoc();
      // p is the map point first grabbed. With p at 480 and the finger now over 500, the camera
      // moves by -20 and 480 lies under the finger again. The camera's height is kept, so panning
      // is horizontal.
      const auto c = s->clampCamera(at.x - (t.map.x - p.x), at.y);
      s->camera->setLoc(c.x, at.y);
    }
    if (t.released) releasedBefore = true;
  }
}

// Carries on with `then` once the camera has arrived. The scene is handed to it as a parameter, so
// the callback need not hold a reference of its own.
eng::Task<> recenterState(S s, std::function<void(OverworldScene&)> then) {
  hideArrows(*s);
  s->playFlag->hide();
  s->shopFlag->hide();
  co_await easeCameraToWolf(s);
  then(*s);
}

eng::Task<> walkState(S s, MapNodePtr target, bool holdCamera) {
  hideArrows(*s);
  hideTitles(*s, true);
  s->playFlag->hide();
  s->shopFlag->hide();
  s->hud->setHighScoreVisible(false);
  s->wolf->move(target->x, target->y, target->anim);
  for (;;) {
    co_await eng::nextFrame();
    // An empty isMoving counts as standing still and ends the walk.
    if (!s->wolf->isMoving.value_or(false)) break;
    if (!holdCamera) {
      const auto t = s->wolfCameraTarget();
      const auto at = s->clampCamera(t.x, t.y);
      s->camera->setLoc(at.x, at.y);
    }
  }
  // The current node changes on arrival, not at the start, because the waypoint test and Idle work
  // from where the wolf now stands.
  s->setCurrentNode(target, false);
  if (target->type == OVERWORLD_NODE_TYPE_WAYPOINT) {
    // At a waypoint the walk goes on in the direction of travel, and the camera follows from here
    // even if the first leg held it. Without an onward link the wolf stops and Idle takes over.
    if (auto leg = waypointLeg(*target, s->currentDirection)) {
      if (auto next = nodeOf(*s, leg->first.goto_)) {
        next->anim = leg->first.anim;
        s->currentDirection = leg->second;
        s->machine->goTo(s->stWalk, next, false);
        co_return;
      }
    }
  }
  s->machine->goTo(s->stIdle, std::nullopt, true);
}

eng::Task<> gotoLevelState(S s) {
  s->ticker->stop();
  s->playFlag->hide();
  s->shopFlag->hide();
  s->wolf->beginLevel();
  s->iris->holeClose();
  // The one second fade ends well within the 2.5 second wait, so the music is already silent when
  // it is stopped.
  s->music->seekVolume(0, 1);
  s->hud->disableMenus(true);
  co_await eng::waitSeconds(2.5);
  s->music->stop();
  // The level, node and difficulty are filled in before the event is raised, so they are in place
  // for its receiver.
  s->level = s->world.table.field("nodes").at(s->currentNode->id).field("level");
  s->node = s->currentNode;
  s->difficulty = s->chosenDifficulty;
  s->navEvent(OverworldScene::EVENT_GOTO_LEVEL);
}

// Idle enters with a price the player can pay, so the coins are not checked again here.
eng::Task<> unlockState(S s, double price) {
  co_await popDialog(s, text::unlockQuestion(static_cast<int>(price)));
  for (;; co_await eng::nextFrame()) {
    const auto choice = dialogChoice(*s, s->dialog);
    if (!choice) continue;
    NodeProgress* saved = s->savedNode(s->currentNode->id);
    const std::string level = saved ? levelText(*saved) : "";
    if (*choice) {
      s->logEvent(text::kBuyMansion, nlohmann::json{{"mansion", level}});
      s->purchaseSound->play();
      // The coins are taken and the price set to 0 before one save, so the stored state holds the
      // payment and the unlocked node together.
      if (auto* gs = state()) gs->coins -= price;
      if (saved) saved->price = 0;
      save();
      hideDialog(s->dialog);
      for (const auto& m : s->mansions)
        if (m->getNodeID() == s->currentNode->id) {
          m->unlock();
          m->setState();
          auto tag = s->priceTags.find(s->materialOf(m->getNodeID()));
          if (tag != s->priceTags.end()) tag->second.group->setVisible(false);
        }
      // A bought mansion starts without a chosen difficulty; a value left from an earlier level
      // must not carry over.
      s->chosenDifficulty.reset();
      goLevelOrRecenter(*s);
    } else {
      s->logEvent(text::kDenyMansion, nlohmann::json{{"mansion", level}});
      s->clickSound->play();
      hideDialog(s->dialog);
      s->machine->goTo(s->stIdle, std::nullopt, true);
    }
    co_return;
  }
}

// Pushes a coin popup over the map and waits for its event; the event it raised.
eng::Task<std::optional<int>> coinPopup(std::string file, bool asPopup) {
  Navigator& nav = *ctx().nav;
  auto popup = nav.loadScene(file, file == "scene-menu-store-coins" ? Args{lua::Value(0), lua::Value(0)} : Args{});
  if (asPopup)
    nav.pushPopup(popup);
  else
    nav.pushScene(popup);
  co_await popup->waitEvent();
  // The event is read before the pop, while the local handle still holds the popup. It can be
  // empty, and then it matches none of the events the callers compare with.
  const auto ev = popup->lastEvent;
  nav.popScene();
  co_return ev;
}

eng::Task<> tooPoorState(S s) {
  s->hud->disableMenus(true);
  // Kindle devices get the map's own yes/no dialog and then the coin store as a full scene.
  // Elsewhere a popup offers the choices, and its event decides whether free coins or the store
  // follows; another event leads straight back to the map.
  if (ctx().flags.KINDLE_DEVICE.value_or(false)) {
    co_await popDialog(s, text::kNotEnoughCoins);
    for (;; co_await eng::nextFrame()) {
      const auto choice = dialogChoice(*s, s->dialog);
      if (!choice) continue;
      hideDialog(s->dialog);
      if (*choice) {
        co_await coinPopup(std::string("scene-menu-store-coins"), false);
        if (ctx().nav->runGarbageCollector) ctx().nav->runGarbageCollector();
      } else {
        s->clickSound->play();
      }
      break;
    }
  } else {
    constexpr int EVENT_FREE_COINS = 2, EVENT_BUY_COINS = 3;
    const auto ev = co_await coinPopup(std::string("scene-menu-poor"), true);
    if (ev == EVENT_FREE_COINS) co_await coinPopup(std::string("scene-menu-free-coins"), true);
    if (ev == EVENT_BUY_COINS) co_await coinPopup(std::string("scene-menu-store-coins"), true);
  }
  s->hud->disableMenus(false);
  s->machine->goTo(s->stIdle, std::nullopt, true);
}

eng::Task<> boardsState(S s) {
  s->hud->disableMenus(true);
  GameState* gs = state();
  bool wantName = false;
  // The nickname is asked for just when none is stored. Declining skips the keyboard, and the
  // boards still open.
  if (gs && !gs->currentPlayerName) {
    auto& d = s->nickname;
    d.hold = menu::holdInput(s.lock(), &d);
    for (auto& p : {d.box, d.ok, d.no}) p->setVisible(true);
    d.text->setVisible(true);
    co_await eng::waitFor(moveScl(d.box, 0.1, 0.1, 0.1, Ease::SoftEaseIn));
    co_await eng::waitFor(moveScl(d.box, -0.1, -0.1, 0.1, Ease::SoftEaseOut));
    for (;; co_await eng::nextFrame())
      if (const auto choice = dialogChoice(*s, d)) {
        wantName = *choice;
        break;
      }
    hideDialog(d);
  }
  if (wantName) {
    co_await s->keyboard->init();
    while (!s->keyboard->hasName()) co_await eng::nextFrame();
    co_await s->keyboard->dismiss();
    // The game state is fetched again after the waits instead of trusting the pointer from before
    // them.
    if ((gs = state())) gs->currentPlayerName = s->keyboard->getName();
  }
  // A stored nickname without a cloud id is registered first (no wait when nothing was sent).
  gs = state();
  if (gs && gs->currentPlayerName &&
      (!gs->currentPlayerUniqueID || *gs->currentPlayerUniqueID == "CLOUD_UNAVAILABLE")) {
    OnlineServices* o = menu::online();
    const bool sent = o && o->cloudscores && o->cloudscores->addUser(*gs->currentPlayerName);
    // Waits at least one frame, then until an id is present or the game state is gone. The pointer
    // is renewed on each pass.
    if (sent) do
        co_await eng::nextFrame();
      while ((gs = state()) && !gs->currentPlayerUniqueID);
  }
  s->boards->activate();
  while (s->boards->isActive()) co_await eng::nextFrame();
  s->hud->disableMenus(false);
  s->machine->goTo(s->stIdle, std::nullopt, true);
}

eng::Task<> congratulationsState(S s) {
  co_await s->congratulations->animate();
  for (;; co_await eng::nextFrame())
    if (touchNow(*s, s->congratulations.get()).released && !s->congratulations->isAnimating()) break;
  s->congratulations->dismiss();
  co_await popDialog(s, text::kChangeWorlds);
  s->logEvent(text::kChangeWorldOpen);
  for (;; co_await eng::nextFrame()) {
    const auto choice = dialogChoice(*s, s->dialog);
    if (!choice) continue;
    if (*choice) {
      save();
      hideDialog(s->dialog);
      s->iris->screenFade();
      co_await eng::waitSeconds(0.5);
      s->navEvent(OverworldScene::EVENT_CHANGE_WORLD);
      s->logEvent(text::kChangeWorldYes);
    } else {
      // The music starts here because Enter and FlyIn come to this state before they would have
      // played it. The flag and menus are restored for the same reason.
      s->music->play();
      s->clickSound->play();
      hideDialog(s->dialog);
      if (isLevel(s->currentNode)) s->playFlag->show();
      s->hud->disableMenus(false);
      s->machine->goTo(s->stIdle, std::nullopt, true);
      s->logEvent(text::kChangeWorldNo);
    }
    co_return;
  }
}

// A state of the map that takes Args: its body runs fn with the scene, on a thread bound to it, when
// the scene is live.
template <class... Args, class F>
std::shared_ptr<StateOf<Args...>> mapState(OverworldScene& s, F fn) {
  // The scene owns its machine and states, so the script holds it weakly to avoid a cycle.
  std::weak_ptr<OverworldScene> weak = std::static_pointer_cast<OverworldScene>(s.selfScene());
  auto st = s.machine->newState<Args...>();
  // A plain lambda that returns the task fn creates. The arguments are moved into that coroutine,
  // which therefore does not depend on this lambda's captures. A scene that is gone gets a task
  // that ends at once.
  st->script([weak, fn](Args... a) -> eng::Task<> {
    if (!lockLive(weak)) return []() -> eng::Task<> { co_return; }();
    return eng::boundTo(weak, fn(weak, std::move(a)...));
  });
  return st;
}

}  // namespace

namespace overworld {

// Follows waypoints to the place where a walk would end. Going right into a waypoint whose up link
// leads to level 6 gives level 6; a waypoint without an onward link is itself the end. A null node
// gives null.
MapNodePtr resolveWaypoints(const OverworldScene& s, const MapNodePtr& n, std::optional<int> dir) {
  MapNodePtr at = n;
  // A ring of waypoints would never end; the walk stops after as many legs as there are nodes.
  for (std::size_t guard = 0; at && at->type == OVERWORLD_NODE_TYPE_WAYPOINT && guard <= s.nodes.size(); ++guard) {
    auto leg = waypointLeg(*at, dir);
    if (!leg) return at;
    auto next = nodeOf(s, leg->first.goto_);
    if (!next) return at;
    at = next;
    dir = leg->second;
  }
  return at;
}

void updateArrow(OverworldScene& s, OverworldScene::Arrow& a, const std::optional<worlds::WorldLink>& link, int dir) {
  // Without a link the arrow keeps its state; Walk and Recenter have already hidden the arrows
  // before the wolf reaches another node.
  if (!link) return;
  auto target = resolveWaypoints(s, nodeOf(s, link->goto_), dir);
  if (!target) return;
  if (target->type == OVERWORLD_NODE_TYPE_LEVEL) {
    NodeProgress* saved = s.savedNode(target->id);
    // A level without saved state has its arrow hidden. One below unlocked shows the locked
    // picture and takes no taps; other kinds of node count as open.
    if (!saved || !saved->state) {
      a.sprite->setVisible(false);
      a.locked = true;
      return;
    }
    const bool open = *saved->state >= LEVEL_STATE_UNLOCKED;
    a.sprite->setIndex(static_cast<unsigned>(open ? a.unlockedIndex : a.lockedIndex));
    a.locked = !open;
  } else {
    a.sprite->setIndex(static_cast<unsigned>(a.unlockedIndex));
    a.locked = false;
  }
  a.sprite->setVisible(true);
}

// Returns the first leg towards the tapped node, not the node itself. With a waypoint 4 to the
// right whose up link leads to 7, tapping 7 returns 4 and sets the direction to right; Walk then
// goes on from 4. A waypoint or a locked node is refused with null.
MapNodePtr routeTo(OverworldScene& s, int id) {
  auto tapped = nodeOf(s, id);
  if (!tapped || tapped->type == OVERWORLD_NODE_TYPE_WAYPOINT) return nullptr;
  if (NodeProgress* saved = s.savedNode(id); saved && saved->state == LEVEL_STATE_LOCKED) return nullptr;
  MapNodePtr leg;
  const auto& here = *s.currentNode;
  // The search does not stop at a match, so when several directions lead there the last in this
  // order wins.
  for (int dir : {OVERWORLD_DIR_LEFT, OVERWORLD_DIR_RIGHT, OVERWORLD_DIR_UP, OVERWORLD_DIR_DOWN}) {
    const auto& link = linkOf(here, dir);
    if (!link) continue;
    auto next = nodeOf(s, link->goto_);
    if (!next) continue;
    if (link->goto_ == id || resolveWaypoints(s, next, dir) == tapped) {
      leg = next;
      leg->anim = link->anim;
      s.currentDirection = dir;
    }
  }
  if (leg) return leg;
  // No single link leads there, so the wolf goes straight to the node with the flip move.
  // currentDirection stays as it was.
  tapped->anim = OVERWORLD_MOVE_TYPE_FLIP;
  return tapped;
}

}  // namespace overworld

void makeOverworldStates(OverworldScene& s) {
  // The machine comes first because mapState creates its states on it. The template arguments fix
  // what goTo must pass for a state: Idle takes an optional node id and the zoom flag, Walk the
  // target and whether the camera holds still.
  s.machine = makeStateMachine(s.env());
  s.stEnter = mapState(s, &enterState);
  s.stFlyIn = mapState(s, &flyInState);
  s.stIdle = mapState<std::optional<int>, bool>(s, &idleState);
  s.stPan = mapState<eng::Vec2>(s, &panState);
  s.stRecenter = mapState<std::function<void(OverworldScene&)>>(s, &recenterState);
  s.stWalk = mapState<MapNodePtr, bool>(s, &walkState);
  s.stGotoLevel = mapState(s, &gotoLevelState);
  s.stUnlock = mapState<double>(s, &unlockState);
  s.stTooPoor = mapState(s, &tooPoorState);
  s.stBoards = mapState(s, &boardsState);
  s.stCongratulations = mapState(s, &congratulationsState);
}

}  // namespace game
