// A world definition file: read with the game's constants in reach, summarised for the game state,
// and its nodes' unlock callbacks run through the checked node setter.
#include "fuzz_support.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/worlds/game_state_worlds.hpp"
#include "shell/worlds/world_definition.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool constants = [] {
    game::installGameConstants(fuzzsupport::runtime());
    return true;
  }();
  (void)constants;
  fuzzsupport::beginInput();
  fuzzsupport::InputFile file(data, size, "world.lua");
  game::worlds::WorldBindings bindings;
  bindings.setAnyNodeGameState = [](const std::string&, int, int, bool) {};
  try {
    const auto w = game::worlds::readWorldDefinition(fuzzsupport::runtime(), "world.lua", bindings,
                                                     {fuzzsupport::InputFile::folder()});
    (void)game::worlds::gameStateWorld(w);
    for (int i = 1; i <= w.nodeCount() && i <= 32; ++i) {
      const auto* n = w.node(i);
      (void)n->onWin.run(std::string("easy"));
      (void)n->onSecret.run(std::nullopt);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
