// The nickname keyboard: typing, deleting, the 16-character limit and submitting.
#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "code/util/util.hpp"
#include "rigs/menu/menu_name_enter.hpp"

namespace {

// Types on the nickname keyboard by tapping where its keys are drawn, then checks the text and the
// submitted name. open() must run first: it steps frames until init() finishes, which clears
// hasName(), and enter() sets it again. The key helpers turn characters into positions within the
// keyboard, and key() shifts those to the screen.
struct Keyboard : menutest::MenuFixture {
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  std::shared_ptr<game::NameKeyboard> kb = game::loadMenuNameEnter(scene->env(), {layer});
  Keyboard() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
  }
  void open() {
    bool ready = false;
    game::util::runInThread([](std::shared_ptr<game::NameKeyboard> k, bool* r) -> eng::Task<> {
      co_await k->init();
      *r = true;
    }(kb, &ready));
    ASSERT_TRUE(stepUntil([&] { return ready; }, 60));
  }
  // Key centres on screen: the keyboard's group sits at (-450, 275).
  void key(double x, double y) { tap(x - 450, y + 275); }
  void letter(char c) {
    const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    // Keys are 80 apart from each row's first centre: 'w' is index 1 of the second row, so x is 95
    // + 80 = 175 and y is -305, tapped at (-275, -30).
    const double ys[] = {-225, -305, -385, -464}, x0[] = {63, 95, 63, 159};
    for (int r = 0; r < 4; ++r)
      if (auto i = rows[r].find(c); i != std::string::npos) return key(x0[r] + 80 * static_cast<double>(i), ys[r]);
    FAIL() << c;
  }
  void backspace() { key(811, -385); }
  void enter() { key(752, -464); }
  void space() { key(409, -549); }
};

TEST_F(Keyboard, TypesDeletesAndSubmits) {
  EXPECT_TRUE(kb->hasName());  // before the first init
  EXPECT_EQ(kb->fieldText->text(), "enter nickname");
  open();
  EXPECT_FALSE(kb->hasName());
  backspace();  // nothing to delete
  EXPECT_EQ(kb->fieldText->text(), "");
  space();
  for (char c : std::string("w0lf")) letter(c);
  backspace();
  letter('x');
  EXPECT_EQ(kb->fieldText->text(), " w0lx");
  // Five characters are already in, so eleven of these twelve fit (5 + 11 = 16) and the last is
  // dropped.
  for (int i = 0; i < 12; ++i) letter('a');
  EXPECT_EQ(kb->typed.size(), 16u);
  letter('b');  // a 17th character is not taken
  space();
  EXPECT_EQ(kb->typed, " w0lx" + std::string(11, 'a'));
  enter();
  EXPECT_TRUE(kb->hasName());
  EXPECT_EQ(kb->getName(), kb->typed);
}

TEST_F(Keyboard, EnterWithNothingTypedGivesAnEmptyName) {
  open();
  enter();
  // An empty entry still counts as submitted, so hasName() does not promise a non-empty getName().
  EXPECT_TRUE(kb->hasName());
  EXPECT_EQ(kb->getName(), "");
}

}  // namespace
