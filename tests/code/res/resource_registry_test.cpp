// The resource registry: building on first use, the strong cache and its collection, the log lines,
// kinds and their registration, textures by path, and the thirteen fonts (drawn into a golden
// frame when the generated fonts are there).
#include "code/res/resource_registry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "code/error.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/log.hpp"
#include "code/res/fonts.hpp"
#include "code/res/resource_texts.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "support/gfx_test_support.hpp"
#include "support/res_fixture.hpp"

namespace {

using game::Resource;
using game::ResourceFactory;

struct Thing {
  int serial;
  std::shared_ptr<Thing> holds;
};

// The log switch is global, so the destructor turns it off again and later tests stay quiet.
struct ResRegistry : restest::ResFixture {
  game::ResourceRegistry reg;
  int builds = 0;
  ResRegistry() { game::log::setResLogsEnabled(true); }
  ~ResRegistry() override { game::log::setResLogsEnabled(false); }
  // The factories share one counter, which is raised before use: the first object built has serial
  // 1, whatever its name. They capture the fixture and must not be called after it is gone.
  ResourceFactory counting() {
    return [this] { return Resource::of(std::make_shared<Thing>(Thing{++builds, nullptr})); };
  }
};

TEST_F(ResRegistry, CachesUntilACollectionFindsNothingElseHoldingIt) {
  reg.resources(
      {{"spritedeck", std::map<std::string, ResourceFactory>{{"gameplay", counting()}, {"cheat", counting()}}}});
  eng::LogCapture log;
  auto a = reg.get<Thing>("spritedeck", "gameplay");
  // A weak pointer watches the object without counting as a holder, so it cannot itself prevent
  // the collection.
  std::weak_ptr<Thing> seen = a;
  a.reset();
  // Nothing holds it, but without a collection the same object comes back.
  auto b = reg.get<Thing>("spritedeck", "gameplay");
  EXPECT_EQ(b, seen.lock());
  EXPECT_EQ(builds, 1);
  auto held = reg.get<Thing>("spritedeck", "cheat");
  // From here the cache is the only holder of the gameplay object, while held still refers to the
  // cheat one. The collection has to tell these two apart.
  b.reset();
  reg.runGarbageCollector();
  EXPECT_TRUE(seen.expired());
  EXPECT_FALSE(reg.isCached("spritedeck.gameplay"));
  EXPECT_TRUE(reg.isCached("spritedeck.cheat"));  // a live holder keeps it
  EXPECT_EQ(reg.get<Thing>("spritedeck", "cheat"), held);
  // Serial 1 was the first gameplay object and 2 the cheat one, so 3 proves a new build and shows
  // that cheat was not built again.
  EXPECT_EQ(reg.get<Thing>("spritedeck", "gameplay")->serial, 3);  // rebuilt
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "res:\tusing new \"spritedeck.gameplay\"",
                             "res:\tusing cached \"spritedeck.gameplay\"",
                             "res:\tusing new \"spritedeck.cheat\"",
                             "res:\tcollecting garbage",
                             "res:\tusing cached \"spritedeck.cheat\"",
                             "res:\tusing new \"spritedeck.gameplay\"",
                         }));
  // Without the switch, no lines.
  game::log::setResLogsEnabled(false);
  // Emptied first, so that any line found below comes from the next get, which would otherwise log
  // a cached use.
  log.clear();
  reg.get("spritedeck", "cheat");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResRegistry, OneCollectionDropsWhatOnlyDroppedResourcesHeld) {
  reg.set("texture.png", counting());
  // The factory calls back into the registry while its own resource is being built. The result
  // keeps t in holds, so the texture has a holder besides the cache for as long as the deck lives.
  reg.resources({{"deck", [this] {
                    auto t = reg.get<Thing>("texture.png");
                    return Resource::of(std::make_shared<Thing>(Thing{100, t}));
                  }}});
  reg.get("deck");
  EXPECT_EQ(reg.cacheSize(), 2u);
  // Dropping the deck releases its hold on the texture, which only then becomes collectable. A
  // single pass that met the texture first would leave it cached, with a size of 1.
  reg.runGarbageCollector();
  EXPECT_EQ(reg.cacheSize(), 0u);
}

TEST_F(ResRegistry, ErrorsAndRegistration) {
  // This factory succeeds but yields an empty resource, which the registry has to turn into an
  // error.
  reg.resources({{"font", std::map<std::string, ResourceFactory>{{"nothing", [] { return Resource(); }}}}});
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
  } cases[] = {
      {"unknown in a kind", [&] { reg.get("font", "happyday99"); }, "cannot find resource \"font.happyday99\""},
      {"unknown kind", [&] { reg.kind("overworldStraw"); }, "cannot find resource \"overworldStraw\""},
      {"unknown name", [&] { reg.get("nope"); }, "cannot find resource \"nope\""},
      {"factory gives nothing", [&] { reg.get("font", "nothing"); }, "resource function returned a nil value"},
      {"wrong type", [&] { reg.set("t", counting()), reg.get<eng::Texture>("t"); }, ""},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const game::ScriptError& e) {
      // An empty message means that only the error type matters, as in the wrong type case.
      if (!c.message.empty()) {
        EXPECT_EQ(e.what(), c.message) << c.name;
      }
    }
  }
  // A failed build must leave nothing behind, or a later get could return the empty value as
  // cached.
  EXPECT_FALSE(reg.isCached("font.nothing"));

  // A second registration of a kind name changes nothing, and stops the call there.
  reg.resources({{"font", std::map<std::string, ResourceFactory>{{"other", counting()}}}, {"later", counting()}});
  EXPECT_FALSE(reg.kind("font").has("other"));
  EXPECT_FALSE(reg.has("later"));
  // A plain value comes back unchanged, without caching.
  auto value = std::make_shared<Thing>(Thing{7, nullptr});
  // A finished resource is stored here in place of a factory, so there is nothing to build or
  // cache.
  reg.set("plain", Resource::of(value));
  EXPECT_EQ(reg.get<Thing>("plain"), value);
  EXPECT_FALSE(reg.isCached("plain"));
  // Writing a kind's field adds to it.
  reg.kind("font").set("added", counting());
  // Serial 1 went to the wrong type case above, whose factory ran before the type was refused. A 2
  // here also shows that "other" and "later" were never built.
  EXPECT_EQ(reg.get<Thing>("font", "added")->serial, 2);
}

TEST_F(ResRegistry, TexturesAreSharedByPath) {
  const auto path = writePng("t.png", 4, 2);
  // No one registers the path beforehand: the first texture() call adds it under its own name.
  EXPECT_FALSE(reg.has(path));
  auto t = reg.texture(path);
  EXPECT_TRUE(reg.has(path));
  EXPECT_EQ(reg.texture(path), t);
  EXPECT_EQ(t->width(), 4);
  EXPECT_EQ(t->filter(), eng::TextureFilter::Linear);
}

TEST_F(ResRegistry, AGfxQuadTakesTheSharedTextureAndKnowsItsSize) {
  // Without a path the quad has no texture, and its size is an empty optional instead of 0 by 0.
  EXPECT_FALSE(game::makeGfxQuad(env())->getTextureSize().has_value());
  const auto path = writePng("q.png", 8, 4);
  auto plain = game::makeGfxQuad(env(), path);
  EXPECT_EQ(plain->getTextureSize(), std::make_pair(8, 4));
  EXPECT_FALSE(reg.texture(path)->wrap());
  // Wrap is set on the shared texture, so every user of it repeats.
  auto wrapped = game::makeGfxQuad(env(), path, true);
  EXPECT_EQ(wrapped->texture(), plain->texture());
  EXPECT_TRUE(plain->texture()->wrap());
}

TEST_F(ResRegistry, FontFilesThatHoldNoFontOrCannotBeRead) {
  const std::string folder = dir.generic_string() + "/";
  // A file of comments runs without error but returns nothing. That gives an empty resource and a
  // log line, whereas a missing or malformed file throws.
  write("empty.lua", "-- nothing here\n\n");
  eng::LogCapture log;
  EXPECT_FALSE(game::loadSerializedFont("empty", folder));
  EXPECT_TRUE(log.contains("ERROR: unable to find serialized font \"empty.lua\"; try building"));
  EXPECT_THROW(game::loadSerializedFont("absent", folder), game::ScriptError);
  write("broken.lua", "return { format = 1, glyphs = ");
  EXPECT_THROW(game::loadSerializedFont("broken", folder), game::ScriptError);
  // Through the registry, the empty file ends in the nil-value error.
  reg.resources({{"font", std::map<std::string, ResourceFactory>{
                              {"empty", [folder] { return game::loadSerializedFont("empty", folder); }}}}});
  EXPECT_THROW(reg.get("font", "empty"), game::ScriptError);
}

TEST(ResFontTable, NamesSizesAndGlyphs) {
  // The pixel size is the point size in the name at 163 dots per inch, rounded.
  for (const auto& f : game::kFonts) {
    // Every digit of the name is joined into one number, so a font name may contain only its point
    // size. A size of 12 gives 12 * 163 / 72 = 27.17, hence 27 pixels.
    std::string digits;
    for (char ch : f.name)
      if (ch >= '0' && ch <= '9') digits += ch;
    EXPECT_EQ(f.pixelSize, static_cast<int>(std::lround(std::stoi(digits) * 163.0 / 72.0))) << f.name;
  }
  EXPECT_EQ(game::kFontGlyphs.size(), 1u + 12 + 10 + 3 + 52);
}

// The generated fonts: each has the glyph set and its pixel size, and draws. The frame shows a
// text in every font, top to bottom.
TEST_F(ResRegistry, EveryFontLoadsAndDraws) {
  // The root is put in front because this check runs before InRoot is set up below.
  if (!std::filesystem::exists(restest::kRoot + "/" + std::string(game::kSerializedFontFolder)))
    GTEST_SKIP() << "no generated fonts (run scripts/build-content)";
  restest::InRoot root;
  game::log::setResLogsEnabled(false);
  reg.resources({{"font", game::fontFactories()}});
  eng::Window* win = gfxtest::window(720, 480);
  ASSERT_NE(win, nullptr);
  auto layer = gfxtest::pixelLayer(720, 480);
  std::vector<std::shared_ptr<eng::TextBox>> boxes;
  // Each column has its own pen height, which moves down by the line height of the font just
  // placed.
  double y[2] = {236, 236};
  for (std::size_t i = 0; i < game::kFonts.size(); ++i) {
    const auto& spec = game::kFonts[i];
    auto font = reg.get<eng::BitmapFont>("font", std::string(spec.name));
    ASSERT_TRUE(font && font->texture()) << spec.name;
    EXPECT_EQ(font->size, static_cast<float>(spec.pixelSize)) << spec.name;
    // The cast matters where char is signed: a code above 127 would otherwise reach the lookup as
    // a negative number.
    for (char ch : game::kFontGlyphs) EXPECT_TRUE(font->glyph(static_cast<unsigned char>(ch))) << spec.name << ch;
    // These two characters are outside the glyph set, and looking them up must report no glyph
    // instead of a substitute.
    EXPECT_FALSE(font->glyph('&')) << spec.name;
    EXPECT_FALSE(font->glyph('*')) << spec.name;
    // Fonts whose name starts with happyday go to the right column at x = 4, the others to the
    // left at x = -356.
    const int column = spec.name.starts_with("happyday") ? 1 : 0;
    auto box = std::make_shared<eng::TextBox>();
    box->setFont(font);
    box->setRect(0, 0, 360, spec.pixelSize * 1.2);
    box->setText("Wolf 42?");
    // The negative y scale turns the box over vertically, to suit a layer in which lower lines
    // have smaller y.
    box->setScl(1, -1);
    box->setLoc(-356 + 360 * column, y[column]);
    y[column] -= font->lineHeight;
    layer->insertProp(box);
    // This keeps every box alive until the frame is drawn, whatever the layer itself holds on to.
    boxes.push_back(box);
  }
  eng::Renderer renderer(win);
  renderer.setClearColor({0.15f, 0.2f, 0.35f, 1});
  renderer.addRenderPass(layer);
  renderer.drawFrame();
  // The pixels are read only after drawFrame(), since the comparison needs the finished picture.
  const eng::Image img = win->readPixels();
  EXPECT_TRUE(gfxtest::matchesGolden(img, "res_fonts", 8));
}

}  // namespace
