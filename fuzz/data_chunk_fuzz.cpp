// The data-only reader of precompiled Lua 5.1 chunks, on raw chunk bytes.
#include "fuzz_support.hpp"
#include "lua/data_chunk_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  std::string why;
  (void)lua::readDataChunk(std::string_view(reinterpret_cast<const char*>(data), size), &why);
  return 0;
}
