/*
 * Turns a Lua value tree into save bytes and back, each direction a chain of steps that stops at
 * the first failure. Encoding ends by running the decoder on its own output, so the limits that
 * loading applies also decide what may be saved.
 */
#include "shell/save_file.hpp"

#include "engine/io/base64.hpp"
#include "engine/io/deflate.hpp"
#include "lua/data_chunk_reader.hpp"
#include "lua/data_chunk_writer.hpp"

namespace game {

std::optional<std::string> encodeSaveFile(const lua::Value& tree, std::string* error) {
  auto source = lua::dataChunkSource(tree, error);
  if (!source) return std::nullopt;
  auto chunk = lua::compileChunk(*source, error);
  if (!chunk) return std::nullopt;
  std::string bytes = eng::deflateBytes(eng::base64Encode(*chunk), 9);
  // A file the next start would refuse is never written: the old one stays instead.
  std::string why;
  if (!decodeSaveFile(bytes, &why)) {
    if (error) *error = "the save would not read back: " + why;
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::string> saveFileChunk(std::string_view bytes, std::string* error) {
  // Two limits are needed: this one bounds the input, the inflate limit bounds the output, since a
  // small deflated file can expand to many times its size.
  if (bytes.size() > kMaxSaveFileBytes) {
    if (error) *error = "the file is larger than a save can be";
    return std::nullopt;
  }
  auto text = eng::inflateBytes(bytes, kMaxSaveInflatedBytes, error);
  if (!text) return std::nullopt;
  auto chunk = eng::base64Decode(*text);
  // base64Decode is not given `error`, so the reason is set here.
  if (!chunk && error) *error = "not base64 text";
  return chunk;
}

std::optional<lua::Value> decodeSaveFile(std::string_view bytes, std::string* error, std::size_t* droppedTooDeep) {
  auto chunk = saveFileChunk(bytes, error);
  if (!chunk) return std::nullopt;
  return lua::readDataChunk(*chunk, error, {}, droppedTooDeep);
}

}  // namespace game
