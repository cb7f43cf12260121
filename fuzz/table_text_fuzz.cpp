// The legacy high-score service's table text, as a reply would bring it.
#include "code/services/table_text.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  (void)game::table_text::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
