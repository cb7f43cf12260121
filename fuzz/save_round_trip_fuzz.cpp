// The save written back: a chunk read as data becomes the game state, which is written as the
// game saves it and read again; the game can always save what it loaded, the file it writes
// always reads back, and what comes back is the table that was written.
#include <cstdlib>

#include "fuzz_support.hpp"
#include "lua/data_chunk_reader.hpp"
#include "shell/game_state.hpp"
#include "shell/save_file.hpp"

namespace {

// Lua's equality over plain trees: numbers by value, tables entry by entry.
bool same(const lua::Value& a, const lua::Value& b);

bool sameTable(const lua::Table& a, const lua::Table& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.array.size(); ++i)
    if (!a.array[i].isNil() && !same(a.array[i], b.get(static_cast<double>(i + 1)))) return false;
  for (const auto& [k, v] : a.hash) {
    const lua::Value& w =
        std::holds_alternative<std::string>(k) ? b.get(std::get<std::string>(k)) : b.get(std::get<double>(k));
    if (!same(v, w)) return false;
  }
  return true;
}

bool same(const lua::Value& a, const lua::Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case lua::Value::Kind::Nil: return true;
    case lua::Value::Kind::Boolean: return a.asBoolean() == b.asBoolean();
    case lua::Value::Kind::Number: return a.asNumber() == b.asNumber();
    case lua::Value::Kind::String: return a.asString() == b.asString();
    case lua::Value::Kind::Table: return sameTable(a.asTable(), b.asTable());
    default: return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::quietLog();
  auto tree = lua::readDataChunk(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tree) return 0;
  const lua::Value written = game::toTree(game::fromTree(*tree));
  std::string why;
  auto bytes = game::encodeSaveFile(written, &why);
  if (!bytes) {
    std::fprintf(stderr, "a loaded state cannot be saved: %s\n", why.c_str());
    std::abort();
  }
  auto back = game::decodeSaveFile(*bytes, &why);
  if (!back) {
    std::fprintf(stderr, "the written save does not read back: %s\n", why.c_str());
    std::abort();
  }
  if (!same(written, *back)) {
    std::fprintf(stderr, "the save read back differs from what was written\n");
    std::abort();
  }
  // Read again as the game reads it, the state writes the same table.
  if (!same(written, game::toTree(game::fromTree(*back)))) {
    std::fprintf(stderr, "loading the written save changes it\n");
    std::abort();
  }
  return 0;
}
