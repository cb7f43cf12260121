// Lua tables read into C++ values, as every content reader (maps, decks, settings) reads them: the
// input runs as a chunk in an empty environment and what it returns is converted.
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::beginInput();
  lua::Runtime& rt = fuzzsupport::runtime();
  try {
    (void)rt.runString(std::string_view(reinterpret_cast<const char*>(data), size), "input", rt.newEmptyEnvironment());
  } catch (const std::exception&) {
  }
  return 0;
}
