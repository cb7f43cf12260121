// Lua tables read into C++ values: a table met twice is shared, and a read whose shared tables
// would multiply into more entries than any content holds is refused, in a map, a deck and the
// settings file alike.
#include <gtest/gtest.h>

#include <fstream>

#include "code/res/tiled.hpp"
#include "code/services/settings.hpp"
#include "lua/error.hpp"
#include "lua/runtime.hpp"
#include "support/temp_dir.hpp"

namespace {

// t = {t, t} nested 26 times: 55 bytes of Lua, 2^27 entries once copied out.
constexpr const char* kDoubling = "local t={} for i=1,26 do t={t,t} end ";

struct TempFile {
  testsupport::TempDir dir{"shared"};
  std::string path = dir.file("content.lua");
  explicit TempFile(const std::string& text) { std::ofstream(path) << text; }
};

TEST(SharedTables, ATableMetTwiceIsShared) {
  lua::Runtime rt;
  auto out = rt.runString("local p = {x = 1} return {a = p, b = {p, p}}", "shared", rt.newEmptyEnvironment());
  ASSERT_EQ(out.size(), 1u);
  const lua::Value& t = out[0];
  EXPECT_EQ(t.field("a").tablePtr(), t.field("b").at(1).tablePtr());
  EXPECT_EQ(t.field("a").tablePtr(), t.field("b").at(2).tablePtr());
  EXPECT_EQ(t.field("a").field("x").asNumber(), 1);
}

TEST(SharedTables, DoublingTablesAreRefusedWherePlayerFilesAreRead) {
  lua::Runtime rt;
  EXPECT_THROW(rt.runString(std::string(kDoubling) + "return t", "doubling", rt.newEmptyEnvironment()), lua::Error);

  TempFile map(std::string(kDoubling) +
               "return {width=1, height=1, tilewidth=16, tileheight=16, tilesets={}, layers={t}}");
  EXPECT_THROW(game::tiled::loadFile(rt, map.path), std::exception);

  TempFile deck(std::string(kDoubling) + "return {texture='x.png', t}");
  EXPECT_THROW(rt.readTableFile(deck.path, rt.newContentEnvironment(), ""), lua::Error);

  TempFile settings(std::string(kDoubling) + "cloud_base_url = t");
  std::string error;
  game::Settings::load(settings.path, &error, [](const std::string&) { return std::nullopt; });
  EXPECT_FALSE(error.empty());
}

}  // namespace
