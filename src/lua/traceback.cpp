/*
 * Renders a Lua call stack as text lines, joins or logs such lines, and turns a single value into
 * text. tracebackLines walks from the given level outwards and has frameLine format each frame it
 * lists; the lines then suit joinLines or logContentError. pushAsText stands apart from that path
 * and leaves its result on the Lua stack.
 */
#include "lua/traceback.hpp"

#include <lua.hpp>

#include "engine/log.hpp"

namespace lua::detail {
namespace {

constexpr int kFirstLevels = 12;  // frames shown before the elision
constexpr int kLastLevels = 10;   // frames shown after it

std::string frameLine(lua_State* L, lua_Debug& ar) {
  // Needs ar filled by lua_getstack. A native frame has current line -1, so it prints as "[C]:"
  // without a number.
  lua_getinfo(L, "Snl", &ar);
  std::string s = "\t";
  s += ar.short_src;
  s += ":";
  if (ar.currentline > 0) s += std::to_string(ar.currentline) + ":";
  if (ar.namewhat && *ar.namewhat)
    s += std::string(" in function '") + (ar.name ? ar.name : "?") + "'";
  else if (*ar.what == 'm')
    s += " in main chunk";
  else if (*ar.what == 'C' || *ar.what == 't')
    s += " ?";
  else
    s += std::string(" in function <") + ar.short_src + ":" + std::to_string(ar.linedefined) + ">";
  return s;
}

}  // namespace

std::vector<std::string> tracebackLines(lua_State* L, int level) {
  std::vector<std::string> lines{"stack traceback:"};
  lua_Debug ar;
  bool elided = false;
  while (lua_getstack(L, level, &ar)) {
    // From level 1 with 40 the outermost, levels 1 to 12 are listed, level 13 finds 23 present,
    // and the walk resumes at 31 for the last ten. Without a level 23 nothing is elided.
    if (!elided && level > kFirstLevels) {
      lua_Debug probe;
      if (lua_getstack(L, level + kLastLevels, &probe)) {
        // Jump to the last frames.
        int last = level + kLastLevels;
        while (lua_getstack(L, last + 1, &probe)) ++last;
        lines.emplace_back("\t...");
        level = last - kLastLevels + 1;
        elided = true;
        continue;
      }
    }
    lines.push_back(frameLine(L, ar));
    ++level;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) {
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

void logContentError(const std::string& message, const std::vector<std::string>& traceback) {
  eng::logLine("error: " + message);
  eng::logLine("");  // the trace's heading, which is empty
  for (const auto& l : traceback) eng::logLine(l);
}

void pushAsText(lua_State* L, int idx) {
  // The pushes below would shift what a negative index refers to, so it is made absolute first.
  if (idx < 0) idx = lua_gettop(L) + idx + 1;
  switch (lua_type(L, idx)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
      lua_pushvalue(L, idx);
      lua_tostring(L, -1);  // converts the copy, never the original
      return;
    case LUA_TBOOLEAN: lua_pushstring(L, lua_toboolean(L, idx) ? "true" : "false"); return;
    case LUA_TNIL: lua_pushliteral(L, "nil"); return;
    default:
      if (luaL_callmeta(L, idx, "__tostring")) {
        if (lua_isstring(L, -1)) return;
        lua_pop(L, 1);  // a __tostring that gave no text: the plain form below
      }
      lua_pushfstring(L, "%s: %p", luaL_typename(L, idx), lua_topointer(L, idx));
  }
}

}  // namespace lua::detail
