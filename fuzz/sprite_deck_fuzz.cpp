// A sprite-deck file: its deck tables built into quad-list decks, and every sprite's bounds walked
// (what drawing walks).
#include "code/res/flash.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::beginInput();
  fuzzsupport::InputFile file(data, size);
  lua::Runtime& rt = fuzzsupport::runtime();
  try {
    const lua::TableChunk chunk = rt.readTableFile(file.path(), rt.newContentEnvironment(), "");
    if (!chunk.table.isTable()) return 0;
    for (const lua::Value& t : chunk.table.asTable().array) {
      eng::QuadListDeck deck;
      game::flash::buildDeck(deck, t, file.path());
      for (unsigned i = 1; i <= 64; ++i) (void)deck.bounds(i);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
