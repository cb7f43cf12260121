/*
 * Builds a modal box, pops it open and lets one coroutine turn touches or time into an answer.
 * build creates the art hidden, open takes the scene's input, shows the box and then starts either
 * the answer loop or the endless pulse on the box's own thread. The outcome is left in result or
 * done for the caller to poll. Code can await the loader until the box is open, while the
 * registered rig gets its handle before the pop has ended.
 */
#include "rigs/menu/menu_dialog_popup.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/util/util.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {

// The match is exact, including case. The rig below turns nullopt into a box with a single OK
// button.
std::optional<PopupBoxKind> popupBoxKind(const std::string& n) {
  if (n == "confirmDeny") return PopupBoxKind::ConfirmDeny;
  if (n == "dismissOnly") return PopupBoxKind::DismissOnly;
  if (n == "timer") return PopupBoxKind::Timer;
  if (n == "forever") return PopupBoxKind::Forever;
  return std::nullopt;
}

void PopupBox::closeBox() {
  // Group and thread are tested because a box may lack either; the thread is set only after the
  // pop.
  if (group) group->setVisible(false);
  if (thread) thread->stop();
  hold.reset();
}

namespace {

// Does what closeBox does except stop the thread. answerLoop calls it from that very thread and
// then ends by returning.
void hide(PopupBox& b) {
  if (b.group) b.group->setVisible(false);
  b.hold.reset();
}

eng::Task<> answerLoop(std::weak_ptr<PopupBox> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto b = weak.lock();
    if (!b) co_return;
    auto t = menu::touch();
    // While something else holds the input, the touch is replaced by an empty one, so no release
    // counts. A timer box still counts down in that time.
    if (!menu::holdsInput(b->scene.lock(), b.get())) t = {};
    if (b->kind == PopupBoxKind::Timer) {
      // The test comes before the decrement: a countdown of 2 drops to 1 and then 0 on the first
      // two looks and closes on the third. A countdown of 0 closes on the first.
      if (b->countdown <= 0 || t.released) {
        hide(*b);
        b->done = true;
        co_return;
      }
      --b->countdown;
      continue;
    }
    if (!t.released) continue;
    const auto p = menu::pointOn(*b->layer);
    // The answer is stored before the box is hidden, so a caller never finds it closed by a button
    // without a result. A release that hits no button is ignored and the loop goes on.
    if (b->ok && menu::hits(*b->ok, p)) {
      b->result = true;
      hide(*b);
      co_return;
    }
    if (b->kind == PopupBoxKind::ConfirmDeny && b->no && menu::hits(*b->no, p)) {
      b->result = false;
      hide(*b);
      co_return;
    }
  }
}

eng::Task<> pulse(std::weak_ptr<PopupBox> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto b = weak.lock();
    if (!b) co_return;
    // Only the sprite is kept during the two long waits. Dropping the box itself lets it be freed
    // in the middle of a pulse, and the next turn then ends the loop.
    auto box = b->box;
    b.reset();
    co_await menu::seekScl(box, 1.2, 1.2, 3, eng::Ease::Smooth);
    co_await menu::seekScl(box, 1, 1, 3, eng::Ease::Smooth);
  }
}

std::shared_ptr<PopupBox> build(Environment& env, const MenuDialogPopupDef& def) {
  auto b = std::make_shared<PopupBox>();
  b->kind = def.kind;
  b->countdown = def.frames;
  b->layer = def.layer;
  b->scene = env.scene();
  b->group = menu::group(env, def.x, def.y);
  // The box is modal: while it is up, the screen behind it is dimmed under it, so the question
  // is all that reads and nothing behind it looks as if it took a touch.
  b->shade = menu::modalShade(env, def.layer, 980, b->group, {def.x, def.y});
  b->box = menu::picture(env, def.layer, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 990, b->group);
  // The two kinds without buttons show a short notice style: larger, centred text. The kinds with
  // buttons use smaller text set to the left.
  const bool big = def.kind == PopupBoxKind::Timer || def.kind == PopupBoxKind::Forever;
  b->text = menu::text(env, def.layer,
                       menu::textSpec(big ? "happyday22" : "happyday12", 380, 340, 0, -104, 1000,
                                      big ? eng::HAlign::Center : eng::HAlign::Left),
                       b->group);
  b->text->setText(def.text);
  if (def.kind == PopupBoxKind::ConfirmDeny) {
    b->ok = menu::picture(env, def.layer, "popUp", SD_POPUP_DIALOG_OK, -100, -35, 1000, b->group, true);
    b->no = menu::picture(env, def.layer, "popUp", SD_POPUP_DIALOG_NO, 100, -39, 1000, b->group, true);
  } else if (def.kind == PopupBoxKind::DismissOnly) {
    b->ok = menu::picture(env, def.layer, "popUp", 4, 0, -40, 1000, b->group, true);
  }
  menu::pressFeedback(b->ok);
  menu::pressFeedback(b->no);
  b->group->setVisible(false);
  return b;
}

}  // namespace

namespace {
// Shows the box, pops it (0.2 s) and starts its own thread.
eng::Task<> open(std::shared_ptr<PopupBox> b) {
  // The input is held before the box appears, so the screen behind gets no touches during the pop.
  // The answer loop starts only after it, so a release during the pop answers nothing.
  b->hold = menu::holdInput(b->scene.lock(), b.get());
  b->group->setVisible(true);
  // The second move takes back what the first added, so the box ends at its former size. Only the
  // box picture is scaled, not its text or buttons.
  co_await menu::moveScl(b->box, 0.1, 0.1, 0.1, eng::Ease::SoftEaseIn);
  co_await menu::moveScl(b->box, -0.1, -0.1, 0.1, eng::Ease::SoftEaseOut);
  // The pop keeps the box alive through its strong pointer, but the thread gets a weak one: the
  // box owns that thread, and a strong pointer would tie them together.
  std::weak_ptr<PopupBox> weak = b;
  b->thread = util::runInThread(b->kind == PopupBoxKind::Forever ? pulse(weak) : answerLoop(weak));
}
}  // namespace

// The definition is taken by value so that the coroutine has its own copy, whatever happens to the
// caller's.
eng::Task<std::shared_ptr<PopupBox>> loadMenuDialogPopup(Environment& env, MenuDialogPopupDef def) {
  auto b = build(env, def);
  co_await open(b);
  co_return b;
}

namespace {
// Content callers: the box is built at once; its pop and answer loop run on a thread of their own.
const bool registered = [] {
  // Runs while static objects are set up, so the rig is known by name without any call; the
  // constant exists only to trigger this.
  Registry::instance().addRig("menu-dialog-popup", [](Environment& env, const Args& a) -> Results {
    MenuDialogPopupDef d;
    d.layer = menu::layerArg(a, 0);
    d.text = menu::textArg(a, 1).value_or("");
    d.kind = popupBoxKind(menu::textArg(a, 2).value_or("")).value_or(PopupBoxKind::DismissOnly);
    // The cast drops any fraction: 90.7 becomes 90 frames.
    d.frames = static_cast<int>(menu::numberArg(a, 3));
    d.x = menu::numberArg(a, 4);
    d.y = menu::numberArg(a, 5);
    auto b = build(env, d);
    util::runInThread(open(b));
    return {lua::Handle::of("menu-dialog-popup", b)};
  });
  return true;
}();
}  // namespace

}  // namespace game
