// A flipbook file: its fps, texture and frames, and its deck.
#include "code/res/flash.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::beginInput();
  fuzzsupport::InputFile file(data, size);
  try {
    const game::flash::FlipbookData d = game::flash::readFlipbook(fuzzsupport::runtime(), file.path());
    eng::QuadListDeck deck;
    game::flash::buildDeck(deck, d.file.field("spriteDeck"), file.path());
    for (const auto& f : d.frames) (void)deck.bounds(f.id);
  } catch (const std::exception&) {
  }
  return 0;
}
