#include "lua/chunk_loader.hpp"

#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>

#include "lua/error.hpp"

namespace lua::detail {

void loadChunk(lua_State* L, std::string_view text, const std::string& name) {
  if (!text.empty() && text.front() == LUA_SIGNATURE[0])
    throw Error(name + ": precompiled chunks are not accepted (only Lua source text)");
  const std::string chunkName = "@" + name;
  if (luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) != 0) {
    std::size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string message = s ? std::string(s, n) : name + ": cannot be compiled";
    lua_pop(L, 1);
    throw Error(message);
  }
}

std::string readChunkFile(const std::string& path) {
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(path, ec)) in.open(path, std::ios::binary | std::ios::ate);
  if (!in) throw Error("cannot open " + path);
  // A file of known size is read straight into one buffer of that size (a map file is big, and a
  // growing buffer copied again at the end costs its page faults twice over).
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.seekg(0)) {
    in.clear();
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

}  // namespace lua::detail
