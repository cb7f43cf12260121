// The save file as the start reads it: inflate, base64, the data-only chunk reader, and the game
// state made from the tree.
#include "fuzz_support.hpp"
#include "shell/game_state.hpp"
#include "shell/save_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  if (size > game::kMaxSaveFileBytes) return 0;
  std::string why;
  if (auto tree = game::decodeSaveFile(std::string_view(reinterpret_cast<const char*>(data), size), &why)) {
    const game::GameState s = game::fromTree(*tree);
    (void)game::toTree(s);
  }
  return 0;
}
