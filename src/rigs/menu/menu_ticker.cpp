/*
 * Fetches a list of news items over HTTP and scrolls them along a bar one after another, running
 * an item's action when it is tapped. start launches a per-frame loop that goes from REQUEST
 * through WAITING to SCROLLING; the HTTP callback stores the items and sets gotCallback, which
 * lets the loop leave WAITING. From then on scrollAction sets the pace: taps are read while it is
 * busy, a finished one leads to showNext, and an empty one starts the next slide. A request that
 * cannot be sent or used ends the loop, and start has to be called again.
 */
#include "rigs/menu/menu_ticker.hpp"

#include <algorithm>
#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "code/util/url.hpp"
#include "engine/anim/attr_tween.hpp"
#include "engine/engine.hpp"
#include "engine/io/json.hpp"
#include "engine/log.hpp"
#include "engine/net/http_client.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

// The platform tag of the request; none on desktop hosts.
std::optional<std::string> platformTag() {
  auto* c = GameContext::current();
  if (!c) return std::nullopt;
  // The first match wins, and the two optional flags count as false when unset.
  if (c->flags.DEVICE) return "ios";
  if (c->flags.ANDROID_DEVICE.value_or(false)) return "android";
  if (c->flags.KINDLE_DEVICE.value_or(false)) return "amazon";
  return std::nullopt;
}

constexpr std::size_t kMaxItemChars = 140;

}  // namespace

void MenuTicker::setParent(const std::shared_ptr<Group>& g) {
  if (group) group->setGroup(g);
}

void MenuTicker::setVisible(bool v) {
  if (group) group->setVisible(v);
}

void MenuTicker::start() {
  // Calling start on a running ticker changes nothing. A stopped one begins again with a new
  // request, even if it still has items.
  if (started) return;
  if (thread) thread->stop();
  curState = REQUEST;
  if (thread) thread->run(loop(weak_from_this()));
  started = true;
}

void MenuTicker::stop() {
  if (thread) thread->stop();
  // Zero means no request is pending. Cancelling keeps a late reply from reaching a ticker that
  // has been stopped.
  if (request_) {
    if (auto* h = menu::http()) h->cancel(request_);
    request_ = 0;
  }
  started = false;
}

// A failed or unusable reply stops the ticker; the next start asks the service again.
void MenuTicker::failed() { stop(); }

std::string MenuTicker::requestUrl() const {
  std::vector<std::pair<std::string, std::string>> q;
  if (auto tag = platformTag()) q.emplace_back("tags", *tag);
  std::string base, key;
  if (auto* o = menu::online()) {
    base = o->settings.value(setting::kTickerBaseUrl);
    key = o->settings.value(setting::kCloudClientKey);
  }
  q.emplace_back("clientkey", key);
  return base + "/osmer/ticker/news?" + url::encode(q);
}

bool MenuTicker::takeReply(const std::string& body) {
  auto json = eng::parseJson(body);
  // Items are gathered in a local list, so an unusable reply leaves the current news untouched.
  // Entries that are not objects are skipped, and one without a text is kept with an empty text.
  std::vector<NewsItem> items;
  if (json && json->is_array()) {
    for (const auto& e : *json) {
      if (!e.is_object()) continue;
      NewsItem item;
      if (auto t = e.find("text"); t != e.end() && t->is_string())
        item.text = menu::serverText(t->get<std::string>(), kMaxItemChars);
      if (auto a = e.find("action"); a != e.end() && a->is_string()) item.action = a->get<std::string>();
      // A value that is not a string is kept as its JSON text, so the number 5 becomes "5"; null
      // or a missing field leaves it unset.
      if (auto v = e.find("value"); v != e.end() && !v->is_null())
        item.value = v->is_string() ? v->get<std::string>() : v->dump();
      items.push_back(std::move(item));
    }
  }
  // An empty list is well formed and is not logged, yet it still returns false below because there
  // is nothing to scroll.
  if (!json || !json->is_array() || (items.empty() && !json->empty()))
    eng::logLine("ticker: the news reply is not a list of items");
  if (items.empty()) return false;
  newsItems = std::move(items);
  gotCallback = true;
  // Resumes at the item remembered in the game state, counted from 1. With 5 items, a remembered 3
  // is taken, while 7 is ignored and nextItem keeps its value.
  if (auto* gs = menu::state();
      gs && gs->nextTicker && *gs->nextTicker >= 1 && *gs->nextTicker <= static_cast<double>(newsItems.size()))
    nextItem = static_cast<int>(*gs->nextTicker);
  return true;
}

bool MenuTicker::sendRequest() {
  // False means that nothing was sent and no callback will come, so the loop must not go on to
  // WAITING.
  if (!menu::connected()) return false;
  auto* h = menu::http();
  if (!h) return false;
  std::weak_ptr<MenuTicker> weak = weak_from_this();
  request_ = h->get(requestUrl(), [weak](const eng::HttpResponse& r) {
    auto self = weak.lock();
    if (!self) return;
    // Cleared first: the request is over, and stop, reached through failed, must not try to cancel
    // it.
    self->request_ = 0;
    // The tests short-circuit, so the body is parsed only for a successful reply with a 2xx
    // status.
    const bool usable = r.ok() && r.status >= 200 && r.status < 300 && self->takeReply(r.body);
    if (!usable) self->failed();
  });
  return true;
}

void MenuTicker::showNext() {
  // Emptying the action makes the loop start a new slide on its next pass, after the group has
  // been put back at the start below.
  scrollAction.reset();
  for (auto& f : figures) {
    if (!f->flash || !f->flash->loaded()) continue;
    f->flash->stop();
    f->flash->setMode(eng::PlayMode::Loop);
    // Each figure draws for itself, so the figures can show different clips during the same item.
    if (Random::instance().uniform() < 0.5)
      f->flash->setAnimSpan(6, 10);
    else
      f->flash->setAnimSpan(11, 15);
    f->flash->start();
  }
  if (newsItems.empty()) return;
  // Positions count from 1. One that no longer fits the list falls back to the first item, which
  // keeps the lookup below in range.
  if (nextItem < 1 || nextItem > static_cast<int>(newsItems.size())) nextItem = 1;
  curItem = nextItem;
  text->setText(newsItems[static_cast<std::size_t>(*curItem - 1)].text);
  group->setLoc(kStartX, rowY);
  // Wraps after the last item: with 3 items, 3 is followed by 1. The result also goes into the
  // game state, where takeReply looks for it.
  nextItem = nextItem >= static_cast<int>(newsItems.size()) ? 1 : nextItem + 1;
  if (auto* gs = menu::state()) gs->nextTicker = nextItem;
}

eng::Task<> MenuTicker::loop(std::weak_ptr<MenuTicker> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto self = weak.lock();
    if (!self) co_return;
    if (self->curState == REQUEST) {
      // Reset before sending, so a reply from an earlier run cannot end the new wait.
      self->gotCallback = false;
      if (!self->sendRequest()) {
        self->stop();
        co_return;
      }
      self->curState = WAITING;
    } else if (self->curState == WAITING) {
      if (self->gotCallback) self->curState = SCROLLING;
    } else if (self->scrollAction && self->scrollAction->isBusy()) {
      // Taps: a touch that goes down on the bar arms; its release on the bar, while the ticker's
      // scene is current and it is clickable, runs the item on the bar.
      auto layer = self->bar->getLayer();
      if (!layer) continue;
      if (auto p = menu::wentDownOn(*layer); p && menu::hits(*self->bar, *p)) self->armed_ = true;
      if (auto p = menu::releasedOn(*layer); p && menu::takesTouch(self->scene.lock())) {
        // curItem is empty until showNext has run, so a tap during the slide made at creation has
        // no item to act on.
        const bool act = self->armed_ && menu::hits(*self->bar, *p) && self->clickable && self->curItem;
        // Disarmed whether or not the release hit the bar, so each action needs a new press on it.
        self->armed_ = false;
        if (act && menu::claimTap()) {
          // A copy, because the action below may outlast the ticker or its list. The strong
          // reference is dropped before the wait for the same reason.
          const NewsItem item = self->newsItems[static_cast<std::size_t>(*self->curItem - 1)];
          eng::Json data;
          data["action"] = item.action;
          data["data"] = item.value ? eng::Json(*item.value) : eng::Json();
          menu::logEvent("tickerClicked", data);
          auto cb = self->costumeCallback_;
          self.reset();
          co_await menu::runRemoteAction(item.action, item.value, "ticker", cb);
        }
      }
    } else if (!self->scrollAction) {
      // Linear easing keeps the text at an even speed, and the current y is reused so the bar
      // moves sideways only.
      self->scrollAction =
          menu::startSeekLoc(self->group, kEndX, self->group->getLoc().y, kSlideSeconds, eng::Ease::Linear);
    } else {
      self->showNext();
    }
  }
}

std::shared_ptr<MenuTicker> loadMenuTicker(Environment& env, const MenuTickerDef& def) {
  auto t = std::make_shared<MenuTicker>();
  t->costumeCallback_ = def.costumeCallback;
  t->group = menu::group(env);
  t->group->decorateAsUIObject();
  t->bar = menu::picture(env, def.layer, def.deck, def.baseIndex + 4, 0, 0, 0, t->group);
  // If the picture reports no bounds, a bar of 960 by 40 units centred on the origin stands in,
  // and the text box and figures are laid out from it.
  const auto bounds = t->bar->getBounds().value_or(eng::Rect{-480, -20, 480, 20});
  t->text = menu::text(
      env, def.layer,
      menu::textSpec("happyday16", bounds.width(), bounds.height(), 35, -10, 1, eng::HAlign::Left, {0, 0, 0, 1}),
      t->group);
  t->text->setText("NO TICKER");
  // Offsets from the bar's left edge, 375 apart. With the fallback bounds the first figure stands
  // at -480 + 10 = -470 and the last at -480 + 1135 = 655.
  for (double at : {10.0, 385.0, 760.0, 1135.0}) {
    auto f = makeSpriteWithAnim(env);
    f->setDeck(f->flash->loadFlashFlipbookAnim(def.flipbookFile, def.firstFrame, def.firstFrame + 29).front());
    f->setLoc(bounds.x0 + at, bounds.y1 - 2);
    f->setScl(-1, 1);
    f->setPriority(2);
    f->setLayer(def.layer);
    f->setGroup(t->group);
    // A still frame until showNext first starts the clips.
    f->flash->setAnimFrame(1);
    t->figures.push_back(f);
  }
  t->rowY = def.y;
  t->group->setLoc(MenuTicker::kStartX, def.y);
  t->thread = makeThread(env);
  // The slide of creation: already over at the first scrolling pass, which shows the first item.
  t->scrollAction = menu::startMoveLoc(t->group, 1, 0, 0.1, eng::Ease::Linear);
  return t;
}

namespace {
// Runs during static initialisation. The deck falls back to "menuMain" when no name is given and
// the first frame to 1, while costumeCallback keeps its default because no script argument sets
// it.
const bool registered = [] {
  Registry::instance().addRig("menu-ticker", [](Environment& env, const Args& a) -> Results {
    MenuTickerDef d;
    d.layer = menu::layerArg(a, 0);
    d.y = menu::numberArg(a, 1);
    d.deck = menu::textArg(a, 2).value_or("menuMain");
    d.baseIndex = static_cast<unsigned>(menu::numberArg(a, 3));
    d.flipbookFile = menu::textArg(a, 4).value_or("");
    d.firstFrame = static_cast<int>(menu::numberArg(a, 5, 1));
    return {lua::Handle::of("menu-ticker", loadMenuTicker(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
