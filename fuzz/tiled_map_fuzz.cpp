// A Tiled map export, read by the map loader in its empty environment.
#include "code/res/tiled.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::beginInput();
  fuzzsupport::InputFile file(data, size);
  try {
    (void)game::tiled::loadFile(fuzzsupport::runtime(), file.path());
  } catch (const std::exception&) {
  }
  return 0;
}
