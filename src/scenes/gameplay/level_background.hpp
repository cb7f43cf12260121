#pragma once
// A level's background: the background map split into parallax layers as its definition says,
// the shared deck remapper, the three shade colours and the three mask colours with their mask
// shaders, and what the background script returned. The world layer takes the main entry's place
// in the layer list.
#include <memory>
#include <string>
#include <vector>

#include "lua/value.hpp"
#include "shell/levels/background_definition.hpp"

namespace eng {
class ColorNode;
class Shader;
}  // namespace eng

namespace game {

class DeckRemapper;
class Environment;
class Layer;
class MapLayerSprite;
class Sprite;
class TiledMap;

struct LevelBackground {
  levels::BackgroundDefinition definition;
  std::string where;    // the file named in messages
  std::string mapFile;  // the background map
  std::shared_ptr<TiledMap> map;
  std::vector<std::shared_ptr<MapLayerSprite>> props;
  // Entry i (from 1) at [i - 1]: the layer made for it, the world layer at the main entry.
  std::vector<std::shared_ptr<Layer>> layers;
  int mainNumber = 0;
  int effectsInsert = 0;
  std::shared_ptr<DeckRemapper> remapper;
  std::shared_ptr<eng::ColorNode> skyMask, backMask, nearMask;
  std::shared_ptr<eng::Shader> skyShader, backShader, nearShader;
  std::shared_ptr<eng::ColorNode> skyColor, ambientColor, nearColor;
  lua::Value gradient;
  std::vector<std::shared_ptr<Sprite>> clouds, spotlights;
  std::shared_ptr<eng::ColorNode> clearColor;
};

// Builds the background (definition chosen, map loaded and moved, layers made and matched by
// name, colours linked, the script run in the scene's content environment). Missing files and a
// layer that does not match raise the load's messages.
LevelBackground buildLevelBackground(Environment& env, const levels::BackgroundDefinition& definition,
                                     const std::string& where, const std::string& mapFile,
                                     const std::shared_ptr<Layer>& worldLayer);

}  // namespace game
