#pragma once
// The world map (`scene-overworld`): built from scratch at every visit from the saved world file
// and the wolf's node; shows the world's nodes with their state icons, the wolf, the mansions and
// their pigs, the HUD, the ticker and the flags, and runs everything the player does there in one
// state machine: entering (with or without the wolf's fly-in), walking node to node, dragging the
// map, opening a level with or without the difficulty picker, buying a mansion, the leaderboards
// and the world-cleared popup. It raises EVENT_GOTO_LEVEL, EVENT_CHANGE_WORLD or EVENT_MAIN_MENU.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/kinds/touch_field.hpp"
#include "engine/io/json.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_difficulty.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_ticker.hpp"
#include "shell/game_state.hpp"
#include "shell/scene_events.hpp"
#include "shell/worlds/world_definition.hpp"

namespace game {

class AmbientSoundPlayer;
class Iris;
class MapHud;
class MapPig;
class MapWolf;
class Mansion;
class NodeFlag;
class WorldClearedPopup;

namespace overworld {
inline constexpr int OVERWORLD_DIR_RIGHT = 0;
inline constexpr int OVERWORLD_DIR_LEFT = 1;
inline constexpr int OVERWORLD_DIR_DOWN = 2;
inline constexpr int OVERWORLD_DIR_UP = 3;
}  // namespace overworld

using MapNodePtr = std::shared_ptr<worlds::MapNode>;

class OverworldScene : public Scene, public MapRecordSource {
 public:
  static constexpr int EVENT_LOADED = events::LOADED;
  static constexpr int EVENT_GOTO_LEVEL = events::MAP_GOTO_LEVEL;
  static constexpr int EVENT_CHANGE_WORLD = events::MAP_CHANGE_WORLD;
  static constexpr int EVENT_MAIN_MENU = events::MAP_MAIN_MENU;
  static constexpr double kZoom = 1.25;

  OverworldScene() : Scene("scene-overworld") {}

  // Fields for the scene loop and the level.
  std::string worldName;
  lua::Value level;
  MapNodePtr node;
  std::optional<std::string> difficulty;
  MapRecord mapRecord() const override;

  // Camera helpers.
  eng::Vec2 clampCamera(double x, double y, std::optional<double> scale = std::nullopt) const;
  eng::Vec2 wolfCameraTarget() const;
  bool cameraAtTarget() const;
  void setCurrentNode(const MapNodePtr& n, bool quiet);

  // What the states share.
  struct Arrow {
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<TouchField> field;
    int unlockedIndex = 0, lockedIndex = 0;
    bool locked = true;
    int dir = 0;
  };
  struct PriceTag {
    std::shared_ptr<Group> group;
    std::shared_ptr<Sprite> coin, plate;
    std::shared_ptr<Textbox> text, shadow;
  };
  // The dark plates under the map's words (pictures of the `overworld` deck).
  static constexpr int kTitlePlate = 99, kPricePlate = 100;
  // A yes/no question over the map; while shown it holds the map's input.
  struct Dialog {
    std::shared_ptr<Sprite> box, ok, no;
    std::shared_ptr<Textbox> text;
    menu::InputHold hold;
  };

  std::string worldFile;
  worlds::WorldDefinition world;
  std::shared_ptr<Layer> mapLayer, objectLayer, uiLayer, topLayer;
  std::shared_ptr<Camera> camera;
  std::shared_ptr<Iris> iris;
  std::shared_ptr<WorldClearedPopup> congratulations;
  std::map<std::string, int> completion;
  std::shared_ptr<MapWolf> wolf;
  std::shared_ptr<MenuTicker> ticker;
  std::shared_ptr<MapHud> hud;
  std::shared_ptr<DifficultyPicker> picker;
  std::shared_ptr<BoardsPanel> boards;
  std::shared_ptr<NameKeyboard> keyboard;
  std::shared_ptr<Sound> clickSound, purchaseSound, woodSound, bombSound, music;
  std::shared_ptr<AmbientSoundPlayer> ambient;  // none for a world without ambient sounds
  std::shared_ptr<TiledMap> map;
  std::shared_ptr<DeckRemapper> remapper;
  double worldWidth = 0, worldHeight = 0;
  std::vector<std::shared_ptr<Mansion>> mansions;
  std::map<std::string, eng::Vec2> mansionPlaces;
  std::array<std::shared_ptr<MapPig>, 3> pigs;  // straw, stick, brick
  std::map<std::string, PriceTag> priceTags;    // by material
  std::array<Arrow, 4> arrows;                  // left, right, up, down
  std::shared_ptr<NodeFlag> playFlag, shopFlag;
  std::shared_ptr<Textbox> title, titleShadow, score, scoreShadow;
  std::shared_ptr<Sprite> titlePlate;  // under the title and its high-score line
  std::map<int, MapNodePtr> nodes;
  std::vector<std::shared_ptr<Sprite>> icons;  // by coverID - 1
  Dialog dialog;
  Dialog nickname;
  std::shared_ptr<Sprite> lid;

  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> stFlyIn, stEnter, stGotoLevel, stBoards, stTooPoor, stCongratulations;
  std::shared_ptr<StateOf<std::optional<int>, bool>> stIdle;  // the node to walk to, whether to zoom back
  std::shared_ptr<StateOf<eng::Vec2>> stPan;                  // from the touch's map point
  // The camera eases back to the wolf, then the move it was given is made.
  std::shared_ptr<StateOf<std::function<void(OverworldScene&)>>> stRecenter;
  std::shared_ptr<StateOf<MapNodePtr, bool>> stWalk;  // to the node, holding the camera or not
  std::shared_ptr<StateOf<double>> stUnlock;          // the price

  MapNodePtr currentNode;
  std::optional<int> currentDirection;
  std::optional<std::string> chosenDifficulty;
  bool showCongratulations = false;
  std::optional<int> newestNewNode;

  // The saved progress of this world and of one of its nodes (nullptr when the save has none).
  WorldProgress* savedWorld() const;
  NodeProgress* savedNode(int id) const;
  // The material word of a mansion node's saved level path ("straw", "stick", "brick" or "").
  std::string materialOf(int id) const;
  bool isCurrent() const;
  void logEvent(const std::string& name, const std::optional<nlohmann::json>& data = std::nullopt) const;
};

// A saved node's level path (the easy one of a set); "" without one.
std::string levelText(const NodeProgress& n);

// The scene's builder (registered as "scene-overworld"), for tests that build it directly.
void buildOverworld(OverworldScene& scene, const Args& args);

}  // namespace game
