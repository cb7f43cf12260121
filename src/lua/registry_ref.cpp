/*
 * Ties registry slots to the Core that owns the interpreter. The Core's address is stored in the
 * registry, which coroutines share, so their states lead to it too. attachCore must run before
 * references are made, since a slot without a Core cannot be pushed.
 */
#include "lua/registry_ref.hpp"

#include <lua.hpp>

namespace lua::detail {

namespace {
const char* const kCoreKey = "pelloquin.core";
}

void attachCore(lua_State* L, Core* c) {
  lua_pushlightuserdata(L, c);
  lua_setfield(L, LUA_REGISTRYINDEX, kCoreKey);
}

Core* coreOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kCoreKey);
  auto* c = static_cast<Core*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return c;
}

std::shared_ptr<Core> sharedCoreOf(lua_State* L) {
  Core* c = coreOf(L);
  return c ? c->self.lock() : nullptr;
}

RegistryRef RegistryRef::fromStack(lua_State* L, int idx) {
  RegistryRef r;
  lua_pushvalue(L, idx);
  r.slot_ = std::make_shared<Slot>(sharedCoreOf(L), luaL_ref(L, LUA_REGISTRYINDEX));
  return r;
}

RegistryRef::Slot::~Slot() {
  auto c = core.lock();
  // The weak pointer lets a reference outlive the interpreter; the slot is then left alone.
  if (c && c->L && !c->closing) luaL_unref(c->L, LUA_REGISTRYINDEX, ref);
}

std::shared_ptr<Core> RegistryRef::core() const {
  if (!slot_) return nullptr;
  auto c = slot_->core.lock();
  return c && c->L && !c->closing ? c : nullptr;
}

bool RegistryRef::push(lua_State* L) const {
  if (!core()) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
  return true;
}

}  // namespace lua::detail
