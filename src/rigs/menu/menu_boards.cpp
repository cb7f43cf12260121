/*
 * Builds a hidden two-tab panel once, then shows, fills and scrolls it on demand. activate takes
 * the scene's input, starts two fetches and enters the list state; list and drag hand control back
 * and forth until the back button or dismiss leads to the closed state, which hides everything and
 * lets the input go. Replies come in through callbacks, are parsed into row structs and are
 * written over a fixed set of row art. Coroutines and callbacks keep only weak pointers to the
 * panel across a wait, so each one ends quietly once the panel is gone.
 */
#include "rigs/menu/menu_boards.hpp"

#include <algorithm>
#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "engine/io/json.hpp"
#include "engine/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/number_text.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

// Ids, ranks and scores may come as JSON strings or as numbers; both become text here, so the
// callers handle one form. Null, booleans, arrays and objects give nullopt.
std::optional<std::string> asText(const eng::Json& j) {
  if (j.is_string()) return j.get<std::string>();
  if (j.is_number()) return eng::numberText(j.get<double>());
  return std::nullopt;
}

// std::stod throws when the text starts with no number or the value overflows a double; both cases
// end as nullopt. An empty string therefore counts as no number.
std::optional<double> asNumber(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  try {
    return std::stod(*s);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An id the achievements table does not know gets index 0, the same index the icons are built
// with.
unsigned iconOf(const std::string& id) {
  const auto* a = achievements::find(id);
  return a ? a->icon : 0;
}

constexpr std::size_t kMaxName = 24, kMaxTitle = 40, kMaxDescription = 80;

}  // namespace

// Only visibility and tab pictures change here. Each list is its own group and keeps its scroll
// position while the other one is shown.
void BoardsPanel::showList(bool boards) {
  leaderboardList->setVisible(boards);
  achievementList->setVisible(!boards);
  boardsTab->setIndex(boards ? SD_BOARD_LEADERBOARDS_TAB_ACTIVE : SD_BOARD_LEADERBOARDS_TAB_INACTIVE);
  achievementsTab->setIndex(boards ? SD_BOARD_ACHIEVEMENTS_TAB_INACTIVE : SD_BOARD_ACHIEVEMENTS_TAB_ACTIVE);
}

// Once a reply has filled the rows this does nothing, so a failed fetch on a later opening keeps
// the older scores on screen. Otherwise the text goes into the first row and the placeholders in
// the others are cleared.
void BoardsPanel::showOffline(const std::string& text) {
  if (filled_) return;
  for (std::size_t i = 0; i < kRows; ++i) {
    boardRows[i].rank->setText("");
    boardRows[i].name->setText(i == 0 ? text : "");
  }
}

// The panel always opens on the leaderboard. The lists are not shown here: the list state does
// that when it starts, because they do not follow the root's visibility.
void BoardsPanel::activate() {
  hold_ = menu::holdInput(scene_.lock(), this);
  root->setVisible(true);
  active = true;
  boardsFetch_->run(fetchBoards(self_));
  achievementsFetch_->run(fetchAchievements(self_));
  machine_->goTo(list_, true);
  auto* gs = menu::state();
  // The connection test comes first, so at most one of the two messages is pushed per opening.
  if (menu::onDevice() && !menu::connected()) {
    // No request goes out: the rows say so instead of waiting for a reply that never comes.
    showOffline(menu::texts::kBoardsOffline);
    menu::pushMessage(std::string(menu::texts::kNetworkRequired));
  } else if (!gs || !gs->currentPlayerUniqueID || *gs->currentPlayerUniqueID == "CLOUD_UNAVAILABLE")
    menu::pushMessage(std::string(menu::texts::kNicknameForAchievements));
}

// Stopping the threads ends a fetch that still waits for its turn or for a player id. Hiding the
// panel and freeing the input are left to the closed state.
void BoardsPanel::dismiss() {
  boardsFetch_->stop();
  achievementsFetch_->stop();
  machine_->goTo(closed_);
}

void BoardsPanel::updateLeaderboards(const std::vector<LeaderboardRow>& rows) {
  for (std::size_t i = 0; i < kRows; ++i) {
    auto& art = boardRows[i];
    // Every row goes back to the plain box and the base priorities, since the row highlighted by
    // an earlier reply may now belong to someone else.
    art.box->setIndex(SD_BOARD_LEADERBOARDS_BOX);
    art.box->setPriority(90);
    art.rank->setPriority(91);
    art.name->setPriority(91);
    // A short reply blanks the rows it does not reach, so no entry of an earlier, longer reply
    // stays behind.
    if (i >= rows.size()) {
      art.rank->setText("");
      art.name->setText("");
      continue;
    }
    const auto& r = rows[i];
    // A missing rank shows as "#####": the sign plus four fillers. A score of 1234.2 is rounded up
    // to 1235, and one that is missing or not numeric shows as six signs.
    art.rank->setText("#" + r.rank.value_or("####"));
    const auto score = asNumber(r.score);
    art.name->setText((r.name.empty() ? std::string(menu::texts::kNoNickname) : menu::serverText(r.name, kMaxName)) +
                      "\nOverall: " + (score ? eng::numberText(std::ceil(*score)) : std::string("######")));
  }
  highlighted.reset();
}

// Rows past the end of the reply are left as they were, unlike in updateLeaderboards. Entries past
// the last art row are dropped.
void BoardsPanel::updateAchievements(const std::vector<AchievementRow>& rows) {
  for (std::size_t i = 0; i < kRows && i < rows.size(); ++i) {
    auto& art = achievementRows[i];
    const auto& r = rows[i];
    art.icon->setIndex(r.index);
    art.title->setText(menu::serverText(r.name, kMaxTitle));
    art.description->setText(menu::serverText(r.description, kMaxDescription));
    // The test is at least 100, so a value above 100 still counts as done. Anything less dims the
    // box to half and turns the icon black.
    const bool done = r.completion >= 100;
    if (done) {
      art.box->setColor(1, 1, 1, 1);
      art.icon->setColor(1, 1, 1, 1);
    } else {
      art.box->setColor(0.5f, 0.5f, 0.5f, 1);
      art.icon->setColor(0, 0, 0, 1);
    }
  }
}

// An empty list is a valid reply: it blanks all rows and sets filled_. Only a body that is not a
// list takes the offline path.
void BoardsPanel::takeLeaderboardReply(const std::string& body) {
  auto json = eng::parseJson(body);
  if (!json || !json->is_array()) {
    eng::logLine("boards: the leaderboard reply is not a list");
    showOffline(menu::texts::kBoardsOffline);
    return;
  }
  std::vector<LeaderboardRow> rows;
  for (const auto& e : *json) {
    if (!e.is_object()) continue;
    LeaderboardRow r;
    // A missing or unusable field does not drop the entry. Name and user id become empty, while
    // rank and score stay nullopt and get fillers when drawn.
    if (auto v = e.find("username"); v != e.end()) r.name = asText(*v).value_or("");
    if (auto v = e.find("userid"); v != e.end()) r.userid = asText(*v).value_or("");
    if (auto v = e.find("rank"); v != e.end()) r.rank = asText(*v);
    if (auto v = e.find("score"); v != e.end()) r.score = asText(*v);
    rows.push_back(std::move(r));
  }
  // By rank as a number; rows without one go last, in reply order.
  std::stable_sort(rows.begin(), rows.end(), [](const LeaderboardRow& a, const LeaderboardRow& b) {
    // Ranks are texts, so they are turned into numbers first: "9" comes before "10", where a text
    // comparison would put it after. Two rows without a rank compare as equal, which lets the
    // stable sort keep their order.
    const auto ra = asNumber(a.rank), rb = asNumber(b.rank);
    if (!ra || !rb) return ra.has_value() && !rb.has_value();
    return *ra < *rb;
  });
  // This must come before the highlighting below, because it resets the boxes, the priorities and
  // highlighted.
  updateLeaderboards(rows);
  filled_ = true;
  auto* gs = menu::state();
  if (!gs || !gs->currentPlayerUniqueID) return;
  // The search stops at the first match and looks only at rows that have art, so a player ranked
  // below them gets no highlight. Priorities 92 and 93 lift the row above its neighbours' 90 and
  // 91.
  for (std::size_t i = 0; i < rows.size() && i < kRows; ++i) {
    if (rows[i].userid != *gs->currentPlayerUniqueID) continue;
    auto& art = boardRows[i];
    art.box->setIndex(SD_BOARD_LEADERBOARDS_BOX_HIGHLIGHT);
    art.box->setPriority(92);
    art.rank->setPriority(93);
    art.name->setPriority(93);
    highlighted = static_cast<int>(i);
    break;
  }
}

// A body that is not a list is only logged; the rows keep their placeholders or earlier contents.
void BoardsPanel::takeAchievementReply(const std::string& body) {
  auto json = eng::parseJson(body);
  if (!json || !json->is_array()) {
    eng::logLine("boards: the achievement reply is not a list");
    return;
  }
  std::vector<AchievementRow> rows;
  for (const auto& e : *json) {
    if (!e.is_object()) continue;
    AchievementRow r;
    // Missing and unusable fields both become an empty string. For "completed" that turns into no
    // number and then 0, so such an achievement shows as locked.
    auto text = [&](const char* k) {
      auto v = e.find(k);
      return v == e.end() ? std::string() : asText(*v).value_or("");
    };
    r.completion = asNumber(text("completed")).value_or(0);
    r.index = iconOf(text("achievementid"));
    // The same limit of 100 decides the texts here and the colours in updateAchievements; change
    // both together. An unfinished entry hides its title and shows the description meant for
    // before completion.
    if (r.completion >= 100) {
      r.name = text("title");
      r.description = text("postdescription");
    } else {
      r.name = menu::texts::kLocked;
      r.description = text("predescription");
    }
    rows.push_back(std::move(r));
  }
  updateAchievements(rows);
}

// Makes one attempt and ends without a request if the online service is absent. The callback
// carries its own weak pointer, since the reply may arrive after this coroutine has finished.
eng::Task<> BoardsPanel::fetchBoards(std::weak_ptr<BoardsPanel> weak) {
  co_await eng::nextFrame();
  auto* o = menu::online();
  if (!o || !o->cloudscores) co_return;
  o->cloudscores->getScores(0, 0, [weak](const eng::HttpResponse& r) {
    if (auto p = weak.lock()) p->takeLeaderboardReply(r.body);
  });
}

eng::Task<> BoardsPanel::fetchAchievements(std::weak_ptr<BoardsPanel> weak) {
  for (;;) {
    co_await eng::nextFrame();
    auto* gs = menu::state();
    // The player id may turn up after the panel has opened, so this looks again every frame and
    // sends its single request once there is one. The leaderboard needs no id and does not wait.
    if (!gs || !gs->currentPlayerUniqueID) continue;
    auto* o = menu::online();
    if (!o || !o->cloudscores) co_return;
    o->cloudscores->getAchievements([weak](const eng::HttpResponse& r) {
      if (auto p = weak.lock()) p->takeAchievementReply(r.body);
    });
    co_return;
  }
}

// The state's start applies the tab again, so coming back from a drag shows the same list as
// before it.
eng::Task<> BoardsPanel::list(std::weak_ptr<BoardsPanel> weak, bool boards) {
  if (auto p = weak.lock()) p->showList(boards);
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& p) -> const eng::Layer& { return *p->layer_; },
        [boards](const std::shared_ptr<BoardsPanel>& p) {
          if (!menu::takesTouch(p->scene_.lock(), p.get())) return menu::ReleaseStep::Skip;
          // A press inside the scroll field becomes a drag at once, without waiting for the
          // release. It hands over the starting y and the current tab, which drag needs to move
          // the right list and to return to it.
          if (auto at = menu::wentDownOn(*p->layer_); at && p->scrollField->inside(at->x, at->y)) {
            p->machine_->goTo(p->drag_, at->y, boards);
            return menu::ReleaseStep::Stop;
          }
          return menu::ReleaseStep::Look;
        });
    // No release means that a drag has taken over or the panel is gone; either way this state has
    // nothing left to do.
    if (!r.released()) co_return;
    auto& p = r.owner;
    if (menu::hits(*p->back, r.at)) {
      p->machine_->goTo(p->closed_);
      co_return;
    }
    // The local flag must change along with the picture. The lambda above copies it anew on each
    // turn of the loop, so the next drag moves the list now shown.
    if (menu::hits(*p->boardsTab, r.at)) boards = true, p->showList(true);
    if (menu::hits(*p->achievementsTab, r.at)) boards = false, p->showList(false);
  }
}

eng::Task<> BoardsPanel::drag(std::weak_ptr<BoardsPanel> weak, double y, bool boards) {
  double previous = y;
  for (;;) {
    co_await eng::nextFrame();
    auto p = weak.lock();
    if (!p) co_return;
    // Losing the input to another holder ends the drag just as lifting the finger does.
    if (!menu::touch().held || !menu::takesTouch(p->scene_.lock(), p.get())) {
      p->machine_->goTo(p->list_, boards);
      co_return;
    }
    const double now = menu::pointOn(*p->layer_).y;
    // The list moves by the finger's change since the last frame. As previous follows the finger
    // even while the list is stopped at a limit, turning back moves the list immediately.
    const double dy = now - previous;
    previous = now;
    auto& l = boards ? p->leaderboardList : p->achievementList;
    const double sy = ctx().screen.logical.uiScaleY;
    // getLoc gives scaled units and setLoc takes unscaled ones. With a scale of 2 the limits are
    // 400 and 3728; a list pulled to 380 is held at 400 and set as 200. At the upper limit the
    // last row, 19 * 112 = 2128 below the list's origin, lies at 1864 - 2128 = -264.
    const double at = l->getLoc().y + dy, lo = kListTop * sy, hi = kListBottom * sy;
    // The list's own place (UI units: the list is a UI object, so its height is given unscaled).
    const double to = at > hi ? hi : at < lo ? lo : at;
    l->setLoc(176, to / sy);
  }
}

std::shared_ptr<BoardsPanel> loadMenuBoards(Environment& env, const MenuBoardsDef& def) {
  auto p = std::make_shared<BoardsPanel>();
  // activate passes this pointer to both fetches, so it has to be set before the panel is handed
  // out.
  p->self_ = p;
  p->layer_ = def.layer;
  p->scene_ = env.scene();
  const auto& L = def.layer;
  p->root = menu::group(env);
  p->root->decorateAsUIObject();
  // An opaque backdrop under the rows, so nothing of the screen behind shows between them: the
  // title's sky, darkened to night behind the cream rows, and big enough for any screen's shape.
  p->backdrop = menu::picture(env, L, "menuMain", SD_MENU_MAIN_BACKGROUND, 0, 0, 80, p->root);
  p->backdrop->setScl(1.5, 1.5);
  p->backdrop->setColor(0.14f, 0.22f, 0.34f, 1);
  p->background = menu::picture(env, L, "boards", SD_BOARD_LEADERBOARDS_BG, 0, 0, 100, p->root);
  p->boardsTab = menu::picture(env, L, "boards", SD_BOARD_LEADERBOARDS_TAB_ACTIVE, 40, 280, 100, p->root);
  p->achievementsTab = menu::picture(env, L, "boards", SD_BOARD_ACHIEVEMENTS_TAB_INACTIVE, 310, 280, 100, p->root);
  p->back = menu::picture(env, L, "boards", SD_BOARD_BACKBUTTON, -400, 240, 100, p->root, true);
  menu::pressFeedback(p->back);
  p->arrow = menu::picture(env, L, "boards", SD_BOARD_DRAGARROW, 176, -290, 101, p->root);
  p->arrow->setColor(0.5f, 0.5f, 0.5f, 0.5f);
  // The lists hang from the layer (UI objects of their own), so the root's visibility does not
  // show the list of the other tab.
  p->leaderboardList = menu::group(env, 0, 0);
  p->leaderboardList->decorateAsUIObject();
  p->leaderboardList->setLoc(176, BoardsPanel::kListTop);
  p->achievementList = menu::group(env, 0, 0);
  p->achievementList->decorateAsUIObject();
  p->achievementList->setLoc(176, BoardsPanel::kListTop);
  for (int i = 0; i < BoardsPanel::kRows; ++i) {
    // Rows go downwards from the list's origin: row 3 lies at -336. All their art hangs from the
    // list group, so moving the group scrolls every row.
    const double y = -BoardsPanel::kRowStep * i;
    auto& b = p->boardRows[static_cast<std::size_t>(i)];
    b.box = menu::picture(env, L, "boards", SD_BOARD_LEADERBOARDS_BOX, 0, y, 90, p->leaderboardList);
    b.box->setScl(285.0 / 284, 113.0 / 112);
    b.rank =
        menu::text(env, L, menu::textSpec("happyday22", 100, 120, -220, y - 16, 91, eng::HAlign::Left, {0, 0, 0, 1}),
                   p->leaderboardList);
    b.name =
        menu::text(env, L, menu::textSpec("happyday16", 340, 120, 70, y - 16, 91, eng::HAlign::Center, {0, 0, 0, 1}),
                   p->leaderboardList);
    b.name->setText(menu::texts::kPopulatingBoards);
    auto& a = p->achievementRows[static_cast<std::size_t>(i)];
    a.box = menu::picture(env, L, "boards", SD_BOARD_ACHIEVEMENTS_BOX, 0, y, 90, p->achievementList);
    a.box->setScl(285.0 / 284, 114.0 / 113);
    a.icon = menu::picture(env, L, "boards", 0, -240, y, 91, p->achievementList);
    a.title =
        menu::text(env, L, menu::textSpec("happyday16", 500, 120, 60, y - 14, 91, eng::HAlign::Left, {0, 0, 0, 1}),
                   p->achievementList);
    a.title->setText(menu::texts::kPopulatingAchievements);
    a.description =
        menu::text(env, L, menu::textSpec("happyday12", 500, 60, 80, y - 32, 91, eng::HAlign::Left, {0, 0, 0, 1}),
                   p->achievementList);
    a.description->setText("...");
  }
  p->scrollField = makeTouchField(env, 576, 576);
  // Position and size are multiplied by the UI scale by hand here: with a horizontal scale of 2
  // the centre is at 352 and the field is 1152 wide.
  p->scrollField->setLoc(176 * ctx().screen.logical.uiScaleX, -32 * ctx().screen.logical.uiScaleY);
  p->scrollField->setScl(ctx().screen.logical.uiScaleX, ctx().screen.logical.uiScaleY);
  p->root->setVisible(false);
  p->leaderboardList->setVisible(false);
  p->achievementList->setVisible(false);
  // The arrow bobs without end.
  auto bob = makeThread(env);
  std::weak_ptr<Sprite> arrow = p->arrow;
  // The pointer is passed as a parameter because the coroutine keeps its own copy of it. A capture
  // would live in the temporary lambda and be gone after the first wait.
  bob->run([](std::weak_ptr<Sprite> a) -> eng::Task<> {
    for (;;) {
      auto s = a.lock();
      if (!s) co_return;
      auto t = menu::startMoveLoc(s, 0, -5, 0.25, eng::Ease::Linear);
      // The strong pointer is dropped before each wait, so this endless loop does not keep the
      // arrow alive.
      s.reset();
      co_await eng::waitFor(t);
      s = a.lock();
      if (!s) co_return;
      t = menu::startMoveLoc(s, 0, 5, 0.25, eng::Ease::Linear);
      s.reset();
      co_await eng::waitFor(t);
    }
  }(arrow));
  p->boardsFetch_ = makeThread(env);
  p->achievementsFetch_ = makeThread(env);
  // The panel owns the machine and the machine keeps these scripts; a strong pointer in them would
  // form a cycle and the panel would never be freed.
  std::weak_ptr<BoardsPanel> weak = p;
  p->machine_ = makeStateMachine(env);
  p->list_ = p->machine_->newState<bool>();
  p->list_->script([weak](bool boards) { return BoardsPanel::list(weak, boards); });
  p->drag_ = p->machine_->newState<double, bool>();
  p->drag_->script([weak](double y, bool boards) { return BoardsPanel::drag(weak, y, boards); });
  p->closed_ = p->machine_->newState();
  p->closed_->script([weak]() -> eng::Task<> {
    if (auto q = weak.lock()) {
      // Both lists are hidden by name because they do not hang from the root. Clearing active is
      // what ends the wait of a caller that polls isActive.
      q->root->setVisible(false);
      q->leaderboardList->setVisible(false);
      q->achievementList->setVisible(false);
      q->active = false;
      q->hold_.reset();
    }
    co_return;
  });
  return p;
}

}  // namespace game
