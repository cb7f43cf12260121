// Lua tables read into C++ values, as every content reader (maps, decks, settings) reads them: the
// input runs as a chunk in an empty environment and what it returns is converted, once entry by
// entry and once with number lists packed, as the map reader reads tile data.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::beginInput();
  lua::Runtime& rt = fuzzsupport::runtime();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)rt.runString(text, "input", rt.newEmptyEnvironment());
  } catch (const std::exception&) {
  }
  try {
    lua::ReadOptions packed;
    packed.packNumberListsFrom = 4;
    (void)rt.readTable(rt.compileString(text, "input"), rt.newEmptyEnvironment(), "input", "map", packed);
  } catch (const std::exception&) {
  }
  return 0;
}
