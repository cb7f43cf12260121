/*
 * Builds the world map scene from a world file and a start node, and answers its questions about
 * camera, current node and saved progress. buildOverworld reads the world definition, loads the
 * tiles, makes nodes from the map's objects, then lays icons, mansions and price tags over them
 * from the saved game. The builders share one OverworldScene and rely on what earlier steps left
 * there: nodes need the world height and the mansions, icons need the nodes. Saved progress is
 * looked up by world name, so it can be found only after the definition is read.
 */
#include "scenes/overworld/scene_overworld.hpp"

#include <cmath>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/error.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/runtime.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "rigs/overworld/overworld_congratulations.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/overworld/overworld_mansions.hpp"
#include "rigs/overworld/overworld_pigs.hpp"
#include "rigs/overworld/overworld_transition.hpp"
#include "rigs/overworld/overworld_wolf.hpp"
#include "rigs/particles/particle_table.hpp"
#include "rigs/sound/sound_ambient.hpp"
#include "scenes/overworld/overworld_states.hpp"
#include "scenes/overworld/overworld_texts.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/worlds/game_state_worlds.hpp"

namespace game {

using namespace overworld;

namespace {

constexpr const char* kBledTilesets = "resources/build/bled-tilesets/";

std::shared_ptr<Layer> newLayer(Environment& env) { return makeLayer(env); }

// The raw entry of a node in the world file's table (its level and callbacks as the file gave them).
const lua::Value& rawNode(const worlds::WorldDefinition& w, int id) { return w.table.field("nodes").at(id); }

// The map objects of the visible object layers that carry a whole-number "id".
std::vector<worlds::MapNodeObject> nodeObjects(const TiledMap& map, const std::string& tiledFile) {
  std::vector<worlds::MapNodeObject> out;
  int index = 0;
  for (const lua::Value& o : map.getMapObjects()) {
    // Counted before any object is skipped, so the logged number matches the object's place in the
    // full list.
    ++index;
    const lua::Value& idText = o.field("properties").field("id");
    std::optional<int> id;
    if (idText.isString()) {
      char* end = nullptr;
      const long v = std::strtol(idText.asString().c_str(), &end, 10);
      // The whole text must be a number: "12" passes, while "12a" leaves end on the "a" and is
      // refused. The test for emptiness is needed because strtol reads nothing from an empty text
      // and still leaves end on the terminator, which would pass as id 0.
      if (end && *end == '\0' && !idText.asString().empty()) id = static_cast<int>(v);
    } else if (idText.isNumber() && std::floor(idText.asNumber()) == idText.asNumber()) {
      id = static_cast<int>(idText.asNumber());
    }
    if (!id) {
      eng::logLine(text::objectWithoutId(tiledFile, index));
      continue;
    }
    // A place or size that is absent or not a number becomes 0 instead of dropping the object.
    auto num = [&](const char* k) { return o.field(k).isNumber() ? o.field(k).asNumber() : 0.0; };
    out.push_back({*id, num("x"), num("y"), num("width"), num("height")});
  }
  return out;
}

// The arrows are children of the wolf, so their places are offsets from it and they travel with
// it; the wolf must therefore exist first. Each touch field is in turn a child of its arrow and
// follows the bob as well.
void makeArrows(OverworldScene& s, Environment& env) {
  struct Row {
    double x, y, w, h, bx, by;
    int unlocked, locked, dir;
  };
  // Each row has exactly one of bx and by other than zero. That choice picks both the bob's
  // distance and its axis: the left arrow has bx -5 and swings along x, the up arrow has by 5 and
  // swings along y.
  const std::array<Row, 4> rows = {{
      {-200, 5, 182, 61, -5, 0, SD_OVERWORLD_ARROW_LEFT, 64, OVERWORLD_DIR_LEFT},
      {200, 5, 182, 61, 5, 0, SD_OVERWORLD_ARROW_RIGHT, 66, OVERWORLD_DIR_RIGHT},
      {0, 220, 61, 182, 0, 5, SD_OVERWORLD_ARROW_UP, 65, OVERWORLD_DIR_UP},
      {0, -180, 61, 182, 0, -5, SD_OVERWORLD_ARROW_DOWN, 67, OVERWORLD_DIR_DOWN},
  }};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    auto& a = s.arrows[i];
    a.sprite = deckSprite(env, "overworld", r.unlocked, s.objectLayer, 102);
    a.sprite->setLoc(r.x, r.y);
    s.wolf->insertChild(a.sprite);
    a.field = makeTouchField(env, r.w, r.h);
    a.field->setParent(a.sprite);
    a.unlockedIndex = r.unlocked;
    a.lockedIndex = r.locked;
    a.dir = r.dir;
    // The bob: a linear loop of 0.5 s added to the arrow's place.
    auto curve = std::make_shared<eng::AnimCurve>();
    // The curve ends on the value it starts with, so the loop has no jump. For the left arrow the
    // offset goes from 0 to -5 at 0.25 s and back to 0 at 0.5 s.
    curve->addKey(0, 0, eng::Ease::Linear);
    curve->addKey(0.25, r.bx != 0 ? r.bx : r.by, eng::Ease::Linear);
    curve->addKey(0.5, 0, eng::Ease::Linear);
    auto bob = makeAnim(env);
    bob->addLink(curve, std::weak_ptr<eng::AttrTarget>(a.sprite), r.bx != 0 ? eng::Attr::XLoc : eng::Attr::YLoc, true);
    bob->setMode(eng::PlayMode::Loop);
    bob->start();
    a.sprite->setVisible(false);
  }
}

// Each text is made twice, a black copy at priority 101 under the coloured one at 102, with the
// plate at 100 beneath both. All of them start hidden, and their places are not set here.
void makeTitleTexts(OverworldScene& s, Environment& env) {
  auto line = [&](const char* font, int priority, bool black) {
    auto t = textBox(env, font, 960, 220, s.objectLayer, priority);
    if (black) t->setColor(0, 0, 0, 1);
    t->setVisible(false);
    return t;
  };
  // The node's name and high score stand on a dark plate, so they read on the light map.
  s.titlePlate = deckSprite(env, "overworld", OverworldScene::kTitlePlate, s.objectLayer, 100);
  s.titlePlate->setVisible(false);
  s.titleShadow = line("screebie32", 101, true);
  s.title = line("screebie32", 102, false);
  s.scoreShadow = line("screebie26", 101, true);
  s.score = line("screebie26", 102, false);
}

// Works in two passes, because a link can be judged only when all the nodes are in s.nodes: node 1
// may link to node 2, which comes later in the objects.
void buildNodes(OverworldScene& s, const std::vector<worlds::MapNodeObject>& objects) {
  for (const auto& o : objects) {
    worlds::MapNode made;
    // Only a WorldFileError is caught, which costs the map that one node. Any other exception
    // leaves the function and stops the set-up.
    try {
      made = worlds::makeMapNode(s.world, o, s.worldHeight);
    } catch (const worlds::WorldFileError& e) {
      eng::logLine(std::string("error: ") + e.what());
      continue;
    }
    auto n = std::make_shared<worlds::MapNode>(std::move(made));
    n->touchfield = makeTouchField(s.env(), n->width, n->height);
    n->touchfield->setLoc(n->x, n->y);
    // A mansion stands on this node, so buildIcons will hide its state icon. This reads
    // s.mansions, which must be filled before the nodes are built.
    for (const auto& m : s.mansions)
      if (m->getNodeID() == n->id) n->hideCover = true;
    // If two objects carry the same id, the later one replaces the earlier.
    s.nodes[n->id] = n;
  }
  // Links to nodes that are not on the map are reported and dropped, so the wolf stays on the path.
  for (auto& [id, n] : s.nodes) {
    // The id is copied by an init capture because a structured binding could not be captured
    // directly before C++20.
    auto check = [&, id = id](std::optional<worlds::WorldLink>& link, const char* dir) {
      if (link && !s.nodes.count(link->goto_)) {
        eng::logLine(text::linkToMissingNode(s.worldFile, id, dir, link->goto_));
        link.reset();
      }
    };
    check(n->nodeLeft, "left");
    check(n->nodeRight, "right");
    check(n->nodeUp, "up");
    check(n->nodeDown, "down");
  }
  // Nodes that the world file counts but the map lacks are only logged; for a count of 5 the ids 1
  // to 5 are looked up.
  for (int id = 1; id <= s.world.nodeCount(); ++id)
    if (!s.nodes.count(id)) eng::logLine(text::nodeNotOnMap(s.worldFile, id));
}

// Walks the ids upwards from 1 and stops at the first one that is not on the map. Each node
// visited adds one entry to s.icons, null when it has no saved state, and coverID is that entry's
// place counted from 1, so a node's icon is icons[coverID - 1]. Leaving out the null entries would
// shift all later icons.
void buildIcons(OverworldScene& s, Environment& env) {
  WorldProgress* saved = s.savedWorld();
  int k = 1;
  for (int id = 1;; ++id) {
    auto it = s.nodes.find(id);
    if (it == s.nodes.end()) break;
    auto& n = *it->second;
    std::optional<int> state;
    if (NodeProgress* p = saved ? saved->node(id) : nullptr) {
      state = p->state;
      // The flag moves to the map node and is cleared in the saved progress, so later builds from
      // the same progress do not treat the node as new again.
      n.isNew = p->isNew;
      p->isNew = false;
    }
    if (state) {
      if (!s.world.nodeLayerIndex) raise(text::kNoNodeLayerIndex);
      auto icon = deckSprite(env, "overworld", SD_OVERWORLD_NODE_ICON_PIG, s.objectLayer, 0);
      icon->setLoc(n.x, n.y + 12);
      // A new node still gets the lock, whatever its saved state, so that there is a lid for the
      // reveal to open. States not named in this chain keep the pig icon the sprite was made with.
      if (n.isNew || *state == LEVEL_STATE_LOCKED) {
        icon->setIndex(SD_OVERWORLD_NODE_ICON_LOCK);
        icon->setPriority(25);
      } else if (*state == LEVEL_STATE_COMPLETED_EASY) {
        icon->setIndex(SD_OVERWORLD_NODE_ICON_EASY_DONE);
      } else if (*state == LEVEL_STATE_COMPLETED_MEDIUM) {
        icon->setIndex(SD_OVERWORLD_NODE_ICON_MEDIUM_DONE);
      } else if (*state == LEVEL_STATE_COMPLETED_HARD) {
        icon->setIndex(SD_OVERWORLD_NODE_ICON_HARD_DONE);
      }
      if (n.hideCover) icon->setVisible(false);
      s.icons.push_back(icon);
    } else {
      s.icons.push_back(nullptr);
    }
    n.coverID = k++;
  }
}

// Puts the mansions on their nodes, then loads the pigs and one price tag for each material.
// Mansions whose node is not on the map are passed over, and so they get no entry in
// mansionPlaces.
void placeMansions(OverworldScene& s, Environment& env) {
  const std::optional<std::string> crumble = mansionCrumble();
  for (const auto& m : s.mansions) {
    auto it = s.nodes.find(m->getNodeID());
    if (it == s.nodes.end()) continue;
    const auto& n = *it->second;
    m->setPosition(n.x, n.y);
    NodeProgress* saved = s.savedNode(n.id);
    // A mansion of the type given by mansionCrumble gets true whatever is saved. Otherwise the
    // saved destroyMe decides, and a node without saved progress gives false.
    m->setState(crumble == m->getType() ? true : saved && saved->destroyMe);
    // A missing price counts as 0, so such a mansion is unlocked and the event is logged on each
    // build. Without saved progress it is neither unlocked here nor given a price tag below.
    if (saved && saved->price.value_or(0) == 0) {
      m->unlock();
      s.logEvent(text::kMansionUnlock, nlohmann::json{{"mansion", levelText(*saved)}});
    }
    s.mansionPlaces[m->getType()] = {n.x, n.y};
  }
  const PigKind kinds[3] = {PigKind::Straw, PigKind::Stick, PigKind::Brick};
  for (int i = 0; i < 3; ++i)
    s.pigs[static_cast<std::size_t>(i)] = loadMapPig(env, MapPigDef{s.objectLayer, s.camera, kinds[i]});

  struct TagRow {
    const char* material;
    double dx, dy;
  };
  for (const TagRow& r : {TagRow{"straw", 50, 225}, TagRow{"stick", 50, 193}, TagRow{"brick", 47, 201}}) {
    OverworldScene::PriceTag tag;
    tag.group = makeMapGroup(env);
    tag.coin = flipbookSprite(env, {{55, 61}}, kWorldMapFlipbook, s.objectLayer, 23);
    tag.coin->flash->setAnimFrame(6);
    tag.coin->setScl(0.8, 0.8);
    tag.coin->setLoc(-100, 20);
    tag.text = textBox(env, "screebie22", 160, 80, s.objectLayer, 23);
    tag.text->setLoc(10, 14);
    tag.shadow = textBox(env, "screebie22", 160, 80, s.objectLayer, 22);
    tag.shadow->setColor(0, 0, 0, 1);
    tag.shadow->setLoc(12, 12);
    tag.plate = deckSprite(env, "overworld", OverworldScene::kPricePlate, s.objectLayer, 21);
    // The casts give the list one common element type, since the plate, coin and texts are of
    // different classes. Once they are in the group, moving or hiding it affects all four.
    for (auto& p : {std::static_pointer_cast<Element>(tag.plate), std::static_pointer_cast<Element>(tag.coin),
                    std::static_pointer_cast<Element>(tag.text), std::static_pointer_cast<Element>(tag.shadow)})
      tag.group->insertChild(p);
    tag.group->setVisible(false);
    // For now this is only the offset from a node; the loop below adds the node's place for a tag
    // that is used.
    tag.group->setLoc(r.dx, r.dy);
    s.priceTags[r.material] = tag;
  }
  for (const auto& m : s.mansions) {
    NodeProgress* saved = s.savedNode(m->getNodeID());
    auto it = s.nodes.find(m->getNodeID());
    if (!saved || it == s.nodes.end() || saved->price.value_or(0) <= 0) continue;
    // The material is read from the node's saved level path, not from the mansion's type. A path
    // that names none of the three finds no tag, and the mansion is skipped.
    auto tagIt = s.priceTags.find(s.materialOf(m->getNodeID()));
    if (tagIt == s.priceTags.end()) continue;
    auto& tag = tagIt->second;
    const auto offset = tag.group->getLoc();
    // Turns the offset into a place on the map: with the node at (300, 400), the straw tag's (50,
    // 225) becomes (350, 625). It holds for one pass only, as a second would add the node's place
    // again.
    tag.group->setLoc(it->second->x + offset.x, it->second->y + offset.y);
    const std::string price = std::to_string(static_cast<long long>(*saved->price));
    tag.text->setText(price);
    tag.shadow->setText(price);
    // Comes after the price is set, so that the plate is fitted to the new text and not to the
    // empty one.
    fitPlateUnder(*tag.plate, {tag.coin.get(), tag.text.get()}, 10);
    tag.group->setVisible(true);
  }
}

// Makes a hidden dialog whose text and buttons sit one priority above its box. Callers therefore
// need to keep two priorities free for each: the nickname prompt takes 1000 and 1001, the yes/no
// dialog 1005 and 1006, which keeps the two from mixing.
OverworldScene::Dialog makeDialog(Environment& env, const std::shared_ptr<Layer>& layer, int priority, double sx,
                                  double sy, const char* textFont, double tw, double th, double ty, double buttonsY) {
  OverworldScene::Dialog d;
  d.box = deckSprite(env, "popUp", SD_POPUP_DIALOG_BOX, layer, priority);
  d.box->setScl(sx, sy);
  d.text = textBox(env, textFont, tw, th, layer, priority + 1, true);
  d.text->setLoc(0, ty);
  d.ok = deckSprite(env, "popUp", SD_POPUP_DIALOG_OK, layer, priority + 1);
  d.ok->setLoc(-120, buttonsY);
  d.no = deckSprite(env, "popUp", SD_POPUP_DIALOG_NO, layer, priority + 1);
  d.no->setLoc(120, buttonsY);
  for (auto& p : {d.box, d.ok, d.no}) p->setVisible(false);
  d.text->setVisible(false);
  return d;
}

}  // namespace

// A level is either one path or a set by difficulty. For a set only the easy path stands for it,
// and a node without a level, or a set without an easy path, gives an empty text.
std::string levelText(const NodeProgress& n) {
  if (!n.level) return "";
  if (const auto* path = std::get_if<std::string>(&*n.level)) return *path;
  const auto& set = std::get<LevelPaths>(*n.level);
  return set.easy.value_or("");
}

// The record's callbacks are taken from the raw world table by the id of the chosen node. With no
// node chosen, only the world, level and difficulty are filled in.
MapRecord OverworldScene::mapRecord() const {
  MapRecord r;
  r.worldName = worldName;
  r.level = level;
  r.difficulty = difficulty;
  if (node) {
    MapRecord::Node n;
    n.id = node->id;
    n.name = node->name.value_or("");
    n.onWin = rawNode(world, node->id).field("onWin");
    n.onSecret = rawNode(world, node->id).field("onSecret");
    r.node = n;
  }
  return r;
}

// Keeps the view inside the world by holding the centre half a view from each edge. With a view
// 960 wide at scale 1.5 the half is 720, so in a world 3000 wide x stays between 720 and 2280. The
// far edge is applied last and wins if the world is smaller than the view. Passing a scale clamps
// for a zoom the camera does not have yet.
eng::Vec2 OverworldScene::clampCamera(double x, double y, std::optional<double> scale) const {
  const auto& logical = ctx().screen.logical;
  const double sx = scale ? *scale : camera->getScl().x, sy = scale ? *scale : camera->getScl().y;
  const double hw = logical.unitsX / 2 * sx, hh = logical.unitsY / 2 * sy;
  x = std::max(x, hw);
  x = std::min(x, worldWidth - hw);
  y = std::max(y, hh);
  y = std::min(y, worldHeight - hh);
  return {x, y};
}

eng::Vec2 OverworldScene::wolfCameraTarget() const { return wolf->getCameraTargetLoc(); }

bool OverworldScene::cameraAtTarget() const {
  const auto t = wolfCameraTarget();
  const auto c = clampCamera(t.x, t.y);
  const auto at = camera->getLoc();
  // The comparison is exact, with no tolerance: the camera has to be set to the clamped target
  // itself, and one that merely comes close never counts as arrived.
  return at.x == c.x && at.y == c.y;
}

// Moves the wolf, the iris and the matching flag to the node and saves the game at once when there
// is one. The node must not be null. With quiet set, the play flag is placed but not shown; a
// shop's flag is shown regardless. Other node types leave the flags and the high score as they
// were.
void OverworldScene::setCurrentNode(const MapNodePtr& n, bool quiet) {
  currentNode = n;
  iris->setNodeLoc(n->x, n->y, objectLayer);
  if (auto* gs = gameState()) {
    gs->wolfWorldNodeId = n->id;
    saveGameNow();
  }
  wolf->setLoc(n->x, n->y);
  if (n->type == OVERWORLD_NODE_TYPE_LEVEL) {
    playFlag->setLoc(n->x, n->y);
    if (!quiet) playFlag->show();
    hud->setHighScoreVisible(true);
  } else if (n->type == OVERWORLD_NODE_TYPE_STORE) {
    shopFlag->setLoc(n->x, n->y);
    shopFlag->show();
    hud->setHighScoreVisible(false);
  }
}

WorldProgress* OverworldScene::savedWorld() const {
  GameState* gs = gameState();
  return gs ? gs->world(worldName) : nullptr;
}

// Null means no game state, no progress for this world or no progress for this node; callers must
// test for it before use.
NodeProgress* OverworldScene::savedNode(int id) const {
  WorldProgress* w = savedWorld();
  return w ? w->node(id) : nullptr;
}

std::string OverworldScene::materialOf(int id) const {
  NodeProgress* n = savedNode(id);
  const std::string path = n ? levelText(*n) : std::string();
  // The words are tried in this order and the first found in the path wins; the result is empty
  // when none occurs.
  for (const char* word : {"straw", "stick", "brick"})
    if (path.find(word) != std::string::npos) return word;
  return "";
}

bool OverworldScene::isCurrent() const {
  auto* c = GameContext::current();
  return c && c->nav && c->nav->currentScene().get() == this;
}

void OverworldScene::logEvent(const std::string& name, const std::optional<nlohmann::json>& data) const {
  // The qualifier is needed: inside the class a plain logEvent would find this method first and
  // call itself without end.
  overworld::logEvent(name, data);
}

void buildOverworld(OverworldScene& s, const Args& args) {
  Environment& env = s.env();
  GameContext& c = ctx();
  // 1. Arguments, events, the analytics of the visit.
  s.worldFile = textArg(args, 0);
  const int startId = static_cast<int>(numberArg(args, 1, 1));
  s.logEvent(text::kEnter, nlohmann::json{{"name", s.worldFile}, {"startNode", startId}});

  // 2. Layers and the effects.
  s.mapLayer = newLayer(env);
  s.objectLayer = newLayer(env);
  s.uiLayer = newLayer(env);
  s.topLayer = newLayer(env);
  s.particleTable = buildParticleTable(env, kOverworldParticleEffects);

  // 3. The iris.
  s.iris = loadIris(env, IrisDef{s.topLayer});

  // 4. The world definition.
  if (!eng::fileExists(s.worldFile)) raise(text::missingWorldFile(s.worldFile));
  // The bindings are filled before the world file is read, because they are handed to the reader.
  // Without a shell state the node setter stays unset, and the clear colour looks up the renderer
  // when called, doing nothing if there is none.
  worlds::WorldBindings bindings;
  if (auto* sh = ShellContext::current(); sh && sh->state)
    bindings.setAnyNodeGameState = worlds::nodeStateSetter(*sh->state);
  bindings.setClearColor = [](double r, double g, double b, double a) {
    if (auto* rd = ctx().renderer)
      rd->setClearColor(
          eng::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)});
  };
  s.world = worlds::readWorldDefinition(*c.lua, s.worldFile, bindings);
  s.worldName = s.world.name;
  // Must follow the line that sets worldName, which savedWorld uses as its key.
  WorldProgress* saved = s.savedWorld();
  const bool flyIn = saved && saved->flyIn;

  // 5. The iris's height.
  s.iris->setLoc(0, flyIn ? -50 : -20);

  // 6, 7. The world-cleared popup and every world's completion.
  s.congratulations = loadWorldClearedPopup(env, WorldClearedDef{s.uiLayer, s.worldName});
  for (const char* w : {"forest", "cave", "city"})
    s.completion[w] = static_cast<int>(std::ceil(achievementProgress(std::string(w) + "Complete")));

  // 8. The wolf.
  s.wolf = loadMapWolf(env, MapWolfDef{s.objectLayer, flyIn});
  // The callback given to the ticker and the HUD holds the wolf weakly, so neither keeps it alive,
  // and a call after it is gone does nothing.
  std::weak_ptr<MapWolf> weakWolf = s.wolf;
  auto changeCostume = [weakWolf] {
    if (auto w = weakWolf.lock()) w->changeCostume();
  };

  // 9. The ticker.
  MenuTickerDef ticker;
  ticker.layer = s.uiLayer;
  ticker.y = 155;
  ticker.deck = "overworld";
  ticker.baseIndex = 89;
  ticker.flipbookFile = kWorldMapFlipbook;
  ticker.firstFrame = 258;
  ticker.costumeCallback = [changeCostume](const std::string&) { changeCostume(); };
  // Made before the HUD, which receives the ticker in its definition.
  s.ticker = loadMenuTicker(env, ticker);
  s.ticker->setScene(s.selfScene());
  s.ticker->clickable = true;

  // 10. The HUD and the difficulty picker.
  s.hud = loadMapHud(env, MapHudDef{s.uiLayer, s.iris, changeCostume, s.selfScene(), s.ticker});
  s.picker = loadMenuDifficulty(env, MenuDifficultyDef{s.uiLayer});

  // 11. Sounds and music.
  s.clickSound = loadedSound(env, "resources/sound/Button_Click_1.wav");
  s.purchaseSound = loadedSound(env, "resources/sound/Purchase_1.L.wav");
  s.woodSound = loadedSound(env, "resources/sound/Wolf_Impact_Wood_3.L.wav", 1);
  s.bombSound = loadedSound(env, "resources/sound/Bomb_Falling_2.L.wav", 0.5);
  s.music = loadedSound(env, s.world.musicFile, 0.5, true, true);
  if (s.world.ambientSounds)
    s.ambient = loadAmbientSound(env, ambientChannelsFrom(s.world.table.field("ambientSounds")));

  // 12. The world map's tiles, through one remapper of 256 slots.
  if (!eng::fileExists(s.world.tiledFile)) raise(text::missingTiledFile(s.world.tiledFile, s.worldFile));
  s.map = makeTiledMap(env);
  s.map->load(*c.lua, s.world.tiledFile);
  // The map's sprites share this remapper, and step 13 passes the same one to the tile loops, so
  // those loops act on the tiles already placed here.
  s.remapper = makeDeckRemapper(env);
  s.remapper->reserve(256);
  for (const auto& sprite :
       s.map->makeProps(true, [](const std::string& file) { return resTexture(std::string(kBledTilesets) + file); })) {
    sprite->setRemapper(s.remapper);
    sprite->setLayer(s.mapLayer);
  }
  // The size is tiles times tile size: 40 tiles of 64 give 2560. Both values are needed before
  // nodes are made and before the camera is clamped.
  s.worldWidth = s.map->loaded().width() * s.map->loaded().tileWidth();
  s.worldHeight = s.map->loaded().height() * s.map->loaded().tileHeight();

  // 13. The world's objects and tile loops, in the scene's environment.
  for (const lua::Value& v :
       worlds::runInitObjects(s.world, env.contentEnvironment(), lua::Value(contentHandle(s.objectLayer))))
    if (v.kind() == lua::Value::Kind::Handle)
      if (auto m = v.asHandle().as<Mansion>("Mansion")) s.mansions.push_back(m);
  worlds::runInitTileAnimation(s.world, env.contentEnvironment(), lua::Value(contentHandle(s.remapper)));

  // 14. The camera.
  s.camera = makeCamera(env);
  // Only the map and object layers follow the camera; the UI and top layers are given none here,
  // so scrolling and zooming the map leaves them in place.
  s.mapLayer->setCamera(s.camera);
  s.objectLayer->setCamera(s.camera);

  // 15. Arrows, flags, the node titles.
  makeArrows(s, env);
  s.playFlag = loadNodeFlag(env, NodeFlagDef{s.objectLayer, FlagKind::Play});
  s.shopFlag = loadNodeFlag(env, NodeFlagDef{s.objectLayer, FlagKind::Shop});
  makeTitleTexts(s, env);

  // 16. The nodes, and the wolf's node (node 1 when the saved one is not on the map).
  buildNodes(s, nodeObjects(*s.map, s.world.tiledFile));
  auto start = s.nodes.find(startId);
  if (start == s.nodes.end()) {
    eng::logLine(text::savedNodeOutside(s.worldFile, startId));
    start = s.nodes.find(1);
    // With no node 1 either, the map opens at the first entry of s.nodes; only a map without a
    // single node raises the error below.
    if (start == s.nodes.end()) start = s.nodes.begin();
  }
  if (start == s.nodes.end()) raise(text::nodeNotOnMap(s.worldFile, 1));
  s.setCurrentNode(start->second, true);

  // 17, 18. State icons; mansions, price tags and pigs.
  buildIcons(s, env);
  placeMansions(s, env);

  // 19. The yes/no dialog, the state machine, the leaderboard panel, the keyboard, the prompt.
  s.dialog = makeDialog(env, s.uiLayer, 1005, 1.3, 1.2, "screebie16", 480, 120, 10, -30);
  makeOverworldStates(s);
  s.boards = loadMenuBoards(env, MenuBoardsDef{s.topLayer});
  s.keyboard = loadMenuNameEnter(env, MenuNameEnterDef{s.topLayer});
  // The prompt covers most of the screen: drawn above the HUD, as every popup is.
  s.nickname = makeDialog(env, s.uiLayer, 1000, 1.6, 1.6, "screebie16", 600, 240, -14, -80);
  s.nickname.text->setText(text::kNicknamePrompt);

  // 20. Hooks and layers.
  std::weak_ptr<OverworldScene> weak = std::static_pointer_cast<OverworldScene>(s.selfScene());
  auto backKey = [weak] {
    if (!ctx().touch) return;
    ctx().touch->setBackHandler([weak] {
      auto sc = lockLive(weak);
      if (!sc) return false;
      // Escape on the desktop: not from under a popup (the phones' popups install their own key).
      if (isDesktop(ctx().host) && ctx().nav && ctx().nav->currentScene() != sc) return false;
      sc->clickSound->play();
      sc->navEvent(OverworldScene::EVENT_MAIN_MENU);
      return true;
    });
  };
  // Installed again on each focus, because a popup may have put its own handler in place
  // meanwhile.
  s.onFocus = backKey;
  s.start = [weak, backKey] {
    if (auto sc = weak.lock()) sc->machine->goTo(sc->stEnter);
    backKey();
  };
  for (const auto& l : {s.mapLayer, s.objectLayer, s.uiLayer, s.topLayer}) s.pushLayer(l);

  // 21–23. Loaded; the camera on the wolf.
  s.navEvent(OverworldScene::EVENT_LOADED);
  if (s.ambient) s.ambient->play();
  // The zoom has to be set first: clampCamera is called without a scale and reads the camera's
  // own, so the other order would clamp for the previous zoom.
  s.camera->setScl(OverworldScene::kZoom, OverworldScene::kZoom);
  const auto t = s.wolfCameraTarget();
  const auto at = s.clampCamera(t.x, t.y);
  s.camera->setLoc(at.x, at.y);
}

namespace {
// The constant exists for its initialiser, which registers the scene's name and builder during
// static initialisation, before the scene can be asked for by name.
const bool registered = [] {
  Registry::instance().addScene<OverworldScene>("scene-overworld", buildOverworld);
  return true;
}();
}  // namespace

}  // namespace game
