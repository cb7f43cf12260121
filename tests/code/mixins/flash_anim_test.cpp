// Sprite-deck files into engine decks, the flipbook player's timeline and cache, and every deck and
// flipbook of the generated content.
#include "code/mixins/flash_anim.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "code/error.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "code/log.hpp"
#include "code/res/flash.hpp"
#include "code/res/resource_texts.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "support/res_fixture.hpp"

namespace {

using Quad = eng::QuadListDeck::Quad;

std::vector<std::pair<double, double>> pts(const Quad& q) {
  std::vector<std::pair<double, double>> out;
  for (const auto& v : q) out.emplace_back(v.x, v.y);
  return out;
}

using Pts = std::vector<std::pair<double, double>>;

const char* kDeckTable = R"({
    uvRects = {
      { x0 = 0.25, y0 = 0.5, x1 = 0.75, y1 = 1 },
      { x0 = 0.1, y0 = 0.2, x1 = 0.3, y1 = 0.6, r = true },
    },
    quads = {
      { x0 = -10, y0 = -77, x1 = 10, y1 = 77 },
      { v0 = { x = -1, y = 2 }, v1 = { x = 3, y = 4 }, v2 = { x = 5, y = -6 }, v3 = { x = -7, y = -8 } },
      { x0 = 20, y0 = -5, x1 = -20, y1 = 5 },
    },
    prims = { { uv = 1, q = 1 }, { uv = 2, q = 2 }, { uv = 1, q = 3 }, { uv = 2, q = 1 }, { uv = 1, q = 2 }, { uv = 2, q = 3 } },
    sprites = { { base = 1, size = 1 }, { base = 2, size = 1 }, { base = 5, size = 2 }, { base = 7, size = 0 } },
  })";

struct FlashDeck : restest::ResFixture {};

TEST_F(FlashDeck, DeckTablesBecomeQuadListDecks) {
  writePng("atlas.png", 8, 8);
  const auto path = write(
      "Two.fla.lua", std::string("return { texture = \"atlas.png\",\n") + kDeckTable + ",\n" + kDeckTable + ",\n}\n");
  auto decks = game::flash::loadSpriteDecks(lua, game::res(), path);
  ASSERT_EQ(decks.size(), 2u);
  EXPECT_EQ(game::flash::loadSpriteDeck(lua, game::res(), path)->pictureCount(), 4u);
  // Both decks of the file share the registry's texture of the file's folder plus its name.
  EXPECT_EQ(decks[0]->texture(), decks[1]->texture());
  EXPECT_EQ(decks[0]->texture(), game::resTexture(game::flash::folderOf(path) + "atlas.png"));
  EXPECT_EQ(decks[0]->texture()->width(), 8);

  const auto& d = *decks[0];
  EXPECT_EQ(d.pictureCount(), 4u);
  struct Case {
    unsigned picture;
    std::size_t pair;
    Pts uv, pos;
  } cases[] = {
      // A rectangle with y0 -77 and y1 77 spans from 77 above to 77 below the registration point;
      // corners run bottom-left, bottom-right, top-right, top-left.
      {1, 0, {{0.25, 1}, {0.75, 1}, {0.75, 0.5}, {0.25, 0.5}}, {{-10, -77}, {10, -77}, {10, 77}, {-10, 77}}},
      // A turned picture gets (x0, y0), (x0, y1), (x1, y1), (x1, y0); a quadrilateral has each y negated.
      {2, 0, {{0.1, 0.2}, {0.1, 0.6}, {0.3, 0.6}, {0.3, 0.2}}, {{-1, -2}, {3, -4}, {5, 6}, {-7, 8}}},
      // Sprite 3 is prims 5 and 6 (base 5, size 2), drawn in that order; prim 6's quad is mirrored.
      {3, 0, {{0.25, 1}, {0.75, 1}, {0.75, 0.5}, {0.25, 0.5}}, {{-1, -2}, {3, -4}, {5, 6}, {-7, 8}}},
      {3, 1, {{0.1, 0.2}, {0.1, 0.6}, {0.3, 0.6}, {0.3, 0.2}}, {{20, -5}, {-20, -5}, {-20, 5}, {20, 5}}},
  };
  for (const auto& c : cases) {
    Quad uv, pos;
    ASSERT_TRUE(d.pairCorners(c.picture, c.pair, uv, pos)) << c.picture;
    EXPECT_EQ(pts(uv), c.uv) << "picture " << c.picture << " pair " << c.pair;
    EXPECT_EQ(pts(pos), c.pos) << "picture " << c.picture << " pair " << c.pair;
  }
  Quad uv, pos;
  EXPECT_FALSE(d.pairCorners(3, 2, uv, pos));
  EXPECT_FALSE(d.pairCorners(4, 0, uv, pos));  // an empty sprite draws nothing

  EXPECT_THROW(game::flash::loadSpriteDecks(lua, game::res(), (dir / "none.fla.lua").generic_string()), std::exception);
}

// A flipbook of `count` frames whose frame i has start step * (i - 1) and id i.
std::string flipbookText(int fps, int count, int step = 1) {
  return "local frames = {}\nfor i = 1, " + std::to_string(count) +
         " do frames[i] = { start = " + std::to_string(step) +
         " * (i - 1), id = i } end\nreturn { texture = \"fb.png\", fps = " + std::to_string(fps) +
         ", width = 550, height = 400, name = \"Scene 1\", length = " + std::to_string(count) +
         ",\n  spriteDeck = " + kDeckTable + ",\n  frames = frames }\n";
}

struct Flipbook : restest::ResFixture {
  std::string fb15, fb5, gapped;
  Flipbook() {
    writePng("fb.png", 4, 4);
    fb15 = write("APlayFlipbook.fla.lua", flipbookText(15, 520));
    fb5 = write("BSlowFlipbook.fla.lua", flipbookText(5, 10));
    gapped = write("CGapFlipbook.fla.lua", flipbookText(15, 10, 2));
  }
  std::shared_ptr<game::Sprite> sprite() { return game::makeSpriteWithAnim(env()); }
  std::vector<double> starts(const game::FlashAnim& a) {
    std::vector<double> out;
    for (const auto& f : a.frames()) out.push_back(f.start);
    return out;
  }
};

TEST_F(Flipbook, JoinsSegmentsIntoOneTimeline) {
  struct Case {
    const char* name;
    std::vector<game::FlipbookSegment> segments;
    std::vector<double> starts;
    std::vector<unsigned> ids;
  };
  std::vector<Case> cases = {
      {"two ranges of one file",
       {{fb15, 444, 448}, {fb15, 497, 499}},
       {0, 1, 2, 3, 4, 5, 6, 7},
       {444, 445, 446, 447, 448, 497, 498, 499}},
      // Held pictures (gaps in start) keep their gaps; the next segment starts one after the last.
      {"gaps", {{gapped, 1, 3}, {gapped, 2, 3}}, {0, 2, 4, 5, 7}, {1, 2, 3, 2, 3}},
      {"defaults",
       {{gapped, std::nullopt, std::nullopt}},
       {0, 2, 4, 6, 8, 10, 12, 14, 16, 18},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (auto& c : cases) {
    auto s = sprite();
    auto decks = s->flash->loadFlashFlipbookAnim(c.segments);
    EXPECT_EQ(decks.size(), c.segments.size()) << c.name;
    EXPECT_EQ(starts(*s->flash), c.starts) << c.name;
    std::vector<unsigned> ids;
    for (const auto& k : s->flash->curve()->keys()) ids.push_back(static_cast<unsigned>(k.value));
    EXPECT_EQ(ids, c.ids) << c.name;
    EXPECT_EQ(s->flash->getTotalFrames(), static_cast<int>(c.ids.size())) << c.name;
    EXPECT_DOUBLE_EQ(s->flash->frameTime(), 1.0 / 15) << c.name;
  }
  // Defaults are written into the caller's records.
  std::vector<game::FlipbookSegment> seg = {{gapped, std::nullopt, std::nullopt}};
  sprite()->flash->loadFlashFlipbookAnim(std::span<game::FlipbookSegment>(seg));
  EXPECT_EQ(seg[0].startFrame, 1);
  EXPECT_EQ(seg[0].endFrame, 10);
}

TEST_F(Flipbook, FramesAndSpansPlayOnTheSpritesIndex) {
  auto s = sprite();
  auto decks = s->flash->loadFlashFlipbookAnim({{fb15, 444, 448}, {fb15, 497, 499}});
  ASSERT_EQ(decks.size(), 2u);
  EXPECT_EQ(decks[0], decks[1]);  // one deck per file
  s->setDeck(decks[0]);

  s->flash->setAnimFrame(6);
  EXPECT_EQ(s->index(), 497u);
  s->flash->setAnimFrame(8);
  EXPECT_EQ(s->index(), 499u);

  // setAnimSpan(1, 5): from time 0 for four frame times.
  s->flash->setAnimSpan(1, 5);
  const double ft = 1.0 / 15;
  EXPECT_DOUBLE_EQ(s->flash->anim()->spanStart(), 0);
  EXPECT_DOUBLE_EQ(s->flash->anim()->spanEnd(), 4 * ft);
  EXPECT_DOUBLE_EQ(s->flash->anim()->time(), 0);
  s->flash->setMode(eng::PlayMode::Once);
  s->flash->start();
  EXPECT_TRUE(s->flash->isBusy());
  // Steps of 1/60 s: four per frame time; read in the middle of each frame time.
  std::vector<unsigned> shown;
  for (int i = 1; i <= 20; ++i) {
    steps(1);
    if (i % 4 == 2) shown.push_back(s->index());
  }
  EXPECT_EQ(shown, (std::vector<unsigned>{444, 445, 446, 447, 448}));
  EXPECT_FALSE(s->flash->isBusy());

  // A span in the second segment, and setAnimFrame stopping a running anim.
  s->flash->setAnimSpan(6, 8);
  EXPECT_DOUBLE_EQ(s->flash->anim()->spanStart(), 5 * ft);
  s->flash->start();
  steps(2);
  EXPECT_EQ(s->index(), 497u);
  s->flash->setAnimFrame(1);
  EXPECT_FALSE(s->flash->isBusy());
  EXPECT_EQ(s->index(), 444u);
}

TEST_F(Flipbook, FilesAreReadOnceAndEachSpriteKeepsItsTimeline) {
  auto a = sprite();
  a->flash->loadFlashFlipbookAnim(fb15, 444, 448);
  ASSERT_EQ(nav->flashAnimTable.count(fb15), 1u);
  auto cached = nav->flashAnimTable[fb15];
  // The second load runs nothing: the file can even be gone.
  std::filesystem::remove(fb15);
  auto b = sprite();
  auto decks = b->flash->loadFlashFlipbookAnim({{fb15, 1, 2}, {fb15, 444, 448}});
  EXPECT_EQ(decks[0], cached->deck);
  EXPECT_EQ(nav->flashAnimTable.size(), 1u);
  // The first sprite's frames kept their own starts.
  EXPECT_EQ(starts(*a->flash), (std::vector<double>{0, 1, 2, 3, 4}));
  EXPECT_EQ(starts(*b->flash), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
  a->flash->setAnimSpan(1, 5);
  EXPECT_DOUBLE_EQ(a->flash->anim()->spanStart(), 0);
  b->flash->setAnimSpan(3, 7);
  EXPECT_DOUBLE_EQ(b->flash->anim()->spanStart(), 2.0 / 15);
}

TEST_F(Flipbook, ErrorsAndCleanUp) {
  auto s = sprite();
  EXPECT_THROW(s->flash->getTotalFrames(), game::ScriptError);  // nothing loaded yet
  try {
    s->flash->loadFlashFlipbookAnim({{fb5, 1, 2}, {fb15, 1, 2}});
    FAIL() << "no error";
  } catch (const game::ScriptError& e) {
    // The message keeps its words and names the offending (second) file.
    EXPECT_EQ(e.what(), std::string(game::resource::texts::kDifferentFps) + ": " + fb15);
  }
  EXPECT_THROW(s->flash->loadFlashFlipbookAnim(fb5, 1, 11), game::ScriptError);  // past the last frame
  EXPECT_THROW(s->flash->loadFlashFlipbookAnim((dir / "none.fla.lua").generic_string()), std::exception);

  s->flash->loadFlashFlipbookAnim(fb5, 1, 3);
  s->flash->setMode(eng::PlayMode::Loop);
  s->flash->start();
  auto anim = s->flash->anim();
  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  s->cleanUp();
  game::log::setResLogsEnabled(false);
  EXPECT_FALSE(anim->isBusy());
  EXPECT_FALSE(s->flash->loaded());
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"res:\tcleanUp sprite", "res:\t\tcleanUp decorateAsGroupChild",
                                                   "res:\t\tcleanUp decorateAsVisibleObject",
                                                   "res:\t\tcleanUp decorateAsFlashAnim"}));
  EXPECT_EQ(nav->flashAnimTable.size(), 2u);  // the cache keeps the files
}

TEST_F(Flipbook, MixinOrderOfTheAnimFactories) {
  auto button = game::makeSpriteButtonWithAnim(env());
  auto physics = game::makeSpriteWithAnimAndPhysics(env());
  EXPECT_TRUE(button->button && button->flash && !button->physics);
  EXPECT_TRUE(physics->flash && physics->physics && !physics->button);
  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  button->cleanUp();
  physics->cleanUp();
  game::log::setResLogsEnabled(false);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "res:\tcleanUp sprite", "res:\t\tcleanUp decorateAsGroupChild",
                             "res:\t\tcleanUp decorateAsVisibleObject", "res:\t\tcleanUp decorateAsButton",
                             "res:\t\tcleanUp decorateAsFlashAnim", "res:\tcleanUp sprite",
                             "res:\t\tcleanUp decorateAsGroupChild", "res:\t\tcleanUp decorateAsVisibleObject",
                             "res:\t\tcleanUp decorateAsFlashAnim", "res:\t\tcleanUp decorateAsPhysicsObject"}));
}

// The generated content: every registered deck and every flipbook file loads.
struct FlashContent : restest::ResFixture {};

TEST_F(FlashContent, EveryRegisteredDeckAndFlipbookLoads) {
  if (!restest::haveGeneratedContent()) GTEST_SKIP() << "resources/build is missing (run scripts/build-content)";
  restest::InRoot root;
  game::ResourceRegistry registry;
  registry.resources({{"spritedeck", game::spriteDeckFactories()}});
  for (const auto& spec : game::kSpriteDecks) {
    const std::string name(spec.name);
    if (!std::filesystem::exists(spec.file)) {
      // The `menu` deck comes with a screen that no scene opens: its file is not generated.
      EXPECT_EQ(name, "menu");
      EXPECT_THROW(registry.get("spritedeck", name), std::exception);
      continue;
    }
    auto deck = game::flash::loadSpriteDeck(lua, registry, std::string(spec.file));
    ASSERT_TRUE(deck) << name;
    EXPECT_GT(deck->pictureCount(), 0u) << name;
    ASSERT_TRUE(deck->texture()) << name;
    EXPECT_FALSE(deck->texture()->empty()) << name;
  }
  int flipbooks = 0;
  for (const auto& entry : std::filesystem::directory_iterator("resources")) {
    const std::string file = "resources/" + entry.path().filename().string();
    if (file.find("Flipbook") == std::string::npos || !file.ends_with(".fla.lua")) continue;
    ++flipbooks;
    auto s = game::makeSpriteWithAnim(env());
    auto decks = s->flash->loadFlashFlipbookAnim(file);
    ASSERT_EQ(decks.size(), 1u) << file;
    EXPECT_FALSE(decks[0]->texture()->empty()) << file;
    const auto& data = nav->flashAnimTable.at(file)->data;
    EXPECT_EQ(s->flash->getTotalFrames(), static_cast<int>(data.frames.size())) << file;
    for (const auto& f : data.frames) EXPECT_LE(f.id, decks[0]->pictureCount()) << file;
  }
  EXPECT_EQ(flipbooks, 9);
}

}  // namespace

namespace {

std::string replacedOnce(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

// Numbers of deck and flipbook files that no index or count can hold are refused where they
// enter, naming the file and the field; a sprite run of 1e15 prims no longer hangs drawing.
TEST_F(Flipbook, NumbersThatFitNoFieldAreRefused) {
  const std::string deck = kDeckTable;
  struct Case {
    const char* name;
    std::string text;
    std::string mentions;
  } cases[] = {
      {"huge sprite run",
       flipbookText(5, 3).replace(flipbookText(5, 3).find(deck), deck.size(),
                                  replacedOnce(deck, "base = 7, size = 0", "base = 1, size = 1e15")),
       "sprites[4].size must be a whole number from 0 to 6 (got 1e+15)"},
      {"NaN prim",
       flipbookText(5, 3).replace(flipbookText(5, 3).find(deck), deck.size(),
                                  replacedOnce(deck, "{ uv = 1, q = 1 }", "{ uv = 0/0, q = 1 }")),
       "prims[1].uv must be a whole number"},
      {"infinite corner",
       flipbookText(5, 3).replace(flipbookText(5, 3).find(deck), deck.size(),
                                  replacedOnce(deck, "x0 = 0.25", "x0 = 1/0")),
       "uvRects[1].x0 must be a finite number (got inf)"},
      {"NaN fps", replacedOnce(flipbookText(5, 3), "fps = 5", "fps = 0/0"), "fps must be a number from"},
      {"huge frame id", replacedOnce(flipbookText(5, 3), "id = i", "id = i * 1e300"),
       "frames[1].id must be a whole number"},
  };
  for (const auto& c : cases) {
    const std::string path = write("Bad.fla.lua", c.text);
    try {
      game::flash::readFlipbook(lua, path);
      // The deck is built when a sprite loads the file.
      sprite()->flash->loadFlashFlipbookAnim(path, 1, 3);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(path), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.mentions), std::string::npos) << c.name << ": " << what;
    }
    nav->flashAnimTable.clear();
  }
}

}  // namespace
