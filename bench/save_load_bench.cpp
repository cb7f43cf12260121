// Cost of writing and reading the save file's bytes for a fresh game state (three worlds of
// eighteen nodes): serialise, compile, base64, deflate — and back through the data-only reader.
#include <benchmark/benchmark.h>

#include "shell/game_state.hpp"
#include "shell/game_state_store.hpp"
#include "shell/save_file.hpp"

namespace {

lua::Value freshStateTree() {
  game::GameStateStore store;
  game::InitGamestate(store, false);
  return game::toTree(*store.gamestate);
}

void BM_EncodeSave(benchmark::State& state) {
  const lua::Value tree = freshStateTree();
  for (auto _ : state) benchmark::DoNotOptimize(game::encodeSaveFile(tree));
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
  const auto bytes = game::encodeSaveFile(freshStateTree());
  for (auto _ : state) benchmark::DoNotOptimize(game::decodeSaveFile(*bytes));
}
BENCHMARK(BM_DecodeSave);

}  // namespace
