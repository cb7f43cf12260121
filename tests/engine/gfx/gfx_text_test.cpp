// Text boxes: the colour markup, line breaking and alignment (with a font of known metrics), the
// font file round trip, and a TTF-built font drawn with a colour span.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/gfx/font_builder.hpp"
#include "engine/gfx/plain_data.hpp"
#include "engine/gfx/text_box.hpp"
#include "engine/gfx/texture.hpp"
#include "support/gfx_test_support.hpp"

namespace {

using eng::Color;
using eng::TextSpan;

TEST(GfxTextMarkup, SplitsIntoColourSpans) {
  const Color yellow{1, 1, 0.6f, 1}, red{170 / 255.0f, 0, 0, 1};
  struct Case {
    const char* text;
    std::vector<TextSpan> spans;
  } cases[] = {
      {"plain", {{"plain", {}}}},
      {"", {}},
      {"Use <c:FF9>100 coins<c> to unlock?", {{"Use ", {}}, {"100 coins", yellow}, {" to unlock?", {}}}},
      {"<c:A00>Warning!!\nProceed?<c>", {{"Warning!!\nProceed?", Color{10 / 15.0f, 0, 0, 1}}}},
      {"<c:aa0000>x", {{"x", red}}},                                // six digits, lower case, left open
      {"a<c:F00><c:0F0>b", {{"a", {}}, {"b", Color{0, 1, 0, 1}}}},  // an empty span is dropped
      {"<c:XYZ>a<b>c<c:FF>", {{"<c:XYZ>a<b>c<c:FF>", {}}}},         // not markup: kept as text
      {"1 < 2 <c", {{"1 < 2 <c", {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(eng::parseTextMarkup(c.text), c.spans) << c.text;
}

// A font with even metrics: every glyph 10 units wide with an advance of 10, 10 high, standing on
// the baseline; ascent 10, line height 12. It has no glyph for 'Q'.
eng::BitmapFont evenFont() {
  eng::BitmapFont f;
  f.size = 12;
  f.lineHeight = 12;
  f.ascent = 10;
  f.descent = 2;
  for (char c = 'a'; c <= 'z'; ++c) f.addGlyph({static_cast<std::uint32_t>(c), 10, 0, 10, 10, 10, 0, 0, 1, 1});
  f.addGlyph({' ', 10, 0, 0, 0, 0, 0, 0, 0, 0});
  return f;
}

eng::TextLayout lay(const char* text, eng::TextStyle style) {
  static const eng::BitmapFont font = evenFont();
  return eng::layoutText(font, eng::parseTextMarkup(text), style);
}

TEST(GfxTextLayout, WrapsAtSpacesAndBreaksLongWords) {
  eng::TextStyle s;
  s.rect = {0, 0, 55, 100};
  auto l = lay("ab cd efg", s);  // "ab cd" is 50 wide; "efg" goes on
  EXPECT_EQ(l.lineWidths, (std::vector<double>{50, 30}));
  l = lay("abcdefgh", s);  // wider than the line: broken between letters
  EXPECT_EQ(l.lineWidths, (std::vector<double>{50, 30}));
  l = lay("ab\n\ncd", s);  // explicit breaks, an empty line kept
  EXPECT_EQ(l.lineWidths, (std::vector<double>{20, 0, 20}));
  s.wordWrap = false;
  l = lay("ab cd efg", s);
  EXPECT_EQ(l.lineWidths, (std::vector<double>{90}));
  l = lay("aQb", s);  // a code without a glyph takes no room and draws nothing
  EXPECT_EQ(l.lineWidths, (std::vector<double>{20}));
  EXPECT_EQ(l.glyphs.size(), 2u);
}

TEST(GfxTextLayout, AlignsLinesAndTheBlockInTheRectangle) {
  struct Case {
    eng::HAlign h;
    eng::VAlign v;
    double firstX, firstTop, secondX;
  } cases[] = {
      {eng::HAlign::Left, eng::VAlign::Top, -50, -50, -50},
      {eng::HAlign::Center, eng::VAlign::Top, -20, -50, -10},
      {eng::HAlign::Right, eng::VAlign::Bottom, 10, 50 - 24, 30},
      {eng::HAlign::Center, eng::VAlign::Center, -20, -12, -10},
  };
  for (const auto& c : cases) {
    eng::TextStyle s;
    s.rect = {-50, 50, 50, -50};  // corners in any order
    s.hAlign = c.h;
    s.vAlign = c.v;
    const auto l = lay("abcd\nef", s);  // lines 40 and 20 wide, two lines of 12
    ASSERT_EQ(l.glyphs.size(), 6u);
    EXPECT_DOUBLE_EQ(l.glyphs[0].box.x0, c.firstX);
    EXPECT_DOUBLE_EQ(l.glyphs[0].box.y0, c.firstTop);  // y grows downward: the top is the smaller y
    EXPECT_DOUBLE_EQ(l.glyphs[4].box.x0, c.secondX);
    EXPECT_DOUBLE_EQ(l.glyphs[4].box.y0, c.firstTop + 12);
  }
}

TEST(GfxTextLayout, TextSizeScalesAndSpansKeepTheirColours) {
  eng::TextStyle s;
  s.rect = {0, 0, 1000, 100};
  s.size = 24;  // twice the font's 12
  s.lineSpacing = 1.5;
  const auto l = lay("a<c:0F0>b<c>c\nd", s);
  ASSERT_EQ(l.glyphs.size(), 4u);
  EXPECT_DOUBLE_EQ(l.glyphs[1].box.x0, 20);
  EXPECT_DOUBLE_EQ(l.glyphs[1].box.x1 - l.glyphs[1].box.x0, 20);
  EXPECT_DOUBLE_EQ(l.glyphs[3].box.y0 - l.glyphs[0].box.y0, 36);  // 12 * 2 * 1.5
  EXPECT_FALSE(l.glyphs[0].color);
  EXPECT_EQ(l.glyphs[1].color, (Color{0, 1, 0, 1}));
  EXPECT_FALSE(l.glyphs[2].color);
}

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kGameGlyphs = " !\"#$%'(),-./0123456789:;?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

TEST(GfxBitmapFont, BuildsFromTtfAndRoundTripsThroughItsFile) {
  std::string err;
  auto font = eng::buildFontFromTtf(kDejaVu, 36, kGameGlyphs, &err);
  ASSERT_TRUE(font) << err;
  EXPECT_EQ(font->scale(), 36);
  EXPECT_EQ(font->glyphs().size(), std::string(kGameGlyphs).size());
  EXPECT_FALSE(font->glyph('&'));
  const auto* a = font->glyph('A');
  ASSERT_TRUE(a);
  EXPECT_GT(a->advance, 10);
  EXPECT_GT(font->lineHeight, font->ascent);

  const std::string dir = "out/test-fonts";
  ASSERT_TRUE(font->save(dir + "/dejavu36.lua", &err)) << err;
  EXPECT_TRUE(std::filesystem::exists(dir + "/dejavu36.png"));
  auto back = eng::BitmapFont::load(dir + "/dejavu36.lua", &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->size, font->size);
  EXPECT_FLOAT_EQ(back->lineHeight, font->lineHeight);
  ASSERT_EQ(back->glyphs().size(), font->glyphs().size());
  const auto* b = back->glyph('A');
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(b->advance, a->advance);
  EXPECT_FLOAT_EQ(b->u1, a->u1);
  ASSERT_TRUE(back->texture());
  EXPECT_EQ(back->texture()->width(), font->atlas().width);
  EXPECT_EQ(back->texture()->filter(), eng::TextureFilter::Trilinear);

  EXPECT_FALSE(eng::BitmapFont::load(dir + "/missing.lua", &err));
  EXPECT_FALSE(eng::buildFontFromTtf("/nonexistent.ttf", 12, "a", &err));
}

TEST(GfxPlainData, ReadsTheFontFileSubsetAndRejectsTheRest) {
  auto v = eng::readPlainData("-- note\nreturn { a = 1.5, s = \"x\\\"y\", { 1, -2; 3e2 }, }\n");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->field("a")->number, 1.5);
  EXPECT_EQ(v->field("s")->text, "x\"y");
  ASSERT_EQ(v->items.size(), 1u);
  EXPECT_EQ(v->items[0].items[2].number, 300);
  std::string err;
  EXPECT_FALSE(eng::readPlainData("return { a = os.exit() }", &err));
  EXPECT_NE(err.find("line 1"), std::string::npos) << err;
  EXPECT_FALSE(eng::readPlainData("x = 1", &err));
  EXPECT_FALSE(eng::readPlainData("return { 1 } junk", &err));
  EXPECT_FALSE(eng::readPlainData("return { \"open", &err));
}

TEST(GfxTextBox, DrawsATtfFontWithAColourSpan) {
  eng::Window* win = gfxtest::window(128, 128);
  ASSERT_NE(win, nullptr);
  std::string err;
  auto font = eng::buildFontFromTtf(kDejaVu, 18, kGameGlyphs, &err);
  ASSERT_TRUE(font) << err;
  auto box = std::make_shared<eng::TextBox>();
  box->setFont(font);
  box->setRect(-60, -60, 60, 60);
  box->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  box->setText("Use <c:FF9>100 coins<c> to unlock?");
  box->setScl(1, -1);  // as the element factory makes text boxes
  auto shadow = std::make_shared<eng::TextBox>();
  shadow->setFont(font);
  shadow->setRect(-60, -60, 60, 60);
  shadow->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  shadow->setText(box->text());
  shadow->setScl(1, -1);
  shadow->setLoc(1, -1);
  shadow->setColor(0, 0, 0, 1);  // the shadow stays black under the markup
  shadow->setPriority(-1);
  auto layer = gfxtest::pixelLayer();
  layer->insertProp(box);
  layer->insertProp(shadow);
  eng::Renderer renderer(win);
  renderer.setClearColor({0.2f, 0.3f, 0.5f, 1});
  renderer.addRenderPass(layer);
  renderer.drawFrame();
  const eng::Image img = win->readPixels();
  EXPECT_EQ(box->layout().lineWidths.size(), 3u);  // "Use 100" / "coins to" / "unlock?"
  // Some pixels are white and some light yellow (the span), none anything brighter in blue than red.
  int white = 0, yellow = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const auto* p = img.at(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      if (p[0] > 240 && p[1] > 240 && p[2] > 140 && p[2] < 170) ++yellow;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(yellow, 20);
  EXPECT_TRUE(gfxtest::matchesGolden(img, "text_colour_span", 8));
}

}  // namespace
