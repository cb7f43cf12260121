// Service replies as JSON: the decoder every online client reads its replies with.
#include "engine/io/json.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  if (auto j = eng::parseJson(std::string(reinterpret_cast<const char*>(data), size))) (void)j->dump();
  return 0;
}
