/*
 * Lays out a fixed column of text rows, then fills them from one asynchronous cloud reply. The
 * build step makes every row and the status line first, because both reply callbacks write into
 * them. A given score selects the upload path and its callback; otherwise the list is only
 * fetched. Both paths meet in refreshScores, while a separate thread polls for the press that
 * closes the scene.
 */
#include "scenes/menu/scene_menu_hiscores.hpp"

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "engine/number_text.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/start/online.hpp"

namespace game {

namespace {
constexpr eng::Color kGrey{0.3f, 0.3f, 0.3f, 1}, kWinnerColour{0.46f, 0.39f, 1, 1};
constexpr std::size_t kMaxName = 24;
}  // namespace

// Codes index kHiscoreStatus directly, so the range test keeps the read inside its six entries.
// Code 5 is an empty text and clears the line after a success.
void MenuHiscoresScene::setStatus(int code) {
  if (code >= 1 && code <= 5) status->setText(menu::texts::kHiscoreStatus[code]);
}

// Rows beyond the end of a short list keep the text they had. A winnerRow of 10 or more marks
// nothing, since the loop ends at row 9.
void MenuHiscoresScene::refreshScores(const std::vector<LegacyScore>& list, std::optional<int> winnerRow) {
  for (int i = 0; i < kRows && i < static_cast<int>(list.size()); ++i) {
    auto& r = rows[static_cast<std::size_t>(i)];
    const auto& e = list[static_cast<std::size_t>(i)];
    const bool winner = winnerRow && *winnerRow == i;
    r.name->setText(menu::serverText(e.name, kMaxName) + (winner ? menu::texts::kWinner : ""));
    r.score->setText(menu::serverText(e.score, kMaxName));
    r.name->setColor(winner ? kWinnerColour : kGrey);
    r.score->setColor(winner ? kWinnerColour : kGrey);
  }
  // The eleventh row exists only when yourScore was given, and it is filled even if the list is
  // empty.
  if (yourScore && rows.size() > static_cast<std::size_t>(kRows)) {
    auto& r = rows.back();
    r.name->setText(menu::texts::kYourScore);
    r.score->setText(eng::numberText(*yourScore));
    r.name->setColor(kWinnerColour);
    r.score->setColor(kWinnerColour);
  }
}

void MenuHiscoresScene::getScoreListCallback(const eng::HttpResponse& reply) {
  if (auto list = Cloud::deserializeScoreList(reply)) {
    refreshScores(*list);
    setStatus(5);
  } else {
    setStatus(2);
  }
}

void MenuHiscoresScene::uploadScoreCallback(const eng::HttpResponse& reply) {
  auto list = Cloud::deserializeScoreList(reply);
  if (!list) {
    setStatus(1);
    return;
  }
  std::optional<int> winner;
  // List entries hold their scores as text, so the sent number is formatted before comparing. The
  // first entry matching both name and score wins; duplicates further down stay grey.
  const std::string sent = score ? eng::numberText(*score) : std::string();
  for (std::size_t i = 0; i < list->size(); ++i)
    if ((*list)[i].name == name && (*list)[i].score == sent) {
      winner = static_cast<int>(i);
      break;
    }
  setStatus(5);
  refreshScores(*list, winner);
}

namespace {

void build(MenuHiscoresScene& scene, const Args& args) {
  auto& env = scene.env();
  if (!args.empty() && args[0].isNumber()) scene.score = args[0].asNumber();
  scene.name = menu::textArg(args, 1).value_or("");
  if (args.size() > 2 && args[2].isNumber()) scene.yourScore = args[2].asNumber();
  scene.layer = makeLayer(env);
  auto& L = scene.layer;
  menu::picture(env, L, "menuDialog", SD_MENU_DIALOG_HISCORE_BACKGROUND, 0, 0, 0);
  scene.close = menu::picture(env, L, "menu", SD_MENU_CLOSE, -410, 250, 10);
  scene.status = menu::text(env, L, menu::textSpec("screebie16", 960, 256, 0, -130, 1, eng::HAlign::Center, kGrey));
  const int count = scene.yourScore ? 11 : 10;
  // Eleven rows start higher to make room: they run from 80 down to -400, ten rows from 64 to
  // -368.
  const double top = scene.yourScore ? 80 : 64;
  for (int i = 0; i < count; ++i) {
    const double y = top - 48 * i;
    MenuHiscoresScene::Row r;
    r.name = menu::text(env, L, menu::textSpec("screebie16", 800, 256, -45, y, 1, eng::HAlign::Left, kGrey));
    r.score = menu::text(env, L, menu::textSpec("screebie16", 576, 256, 150, y, 1, eng::HAlign::Right, kGrey));
    scene.rows.push_back(r);
  }
  auto* o = menu::online();
  scene.cloud = std::make_unique<Cloud>(menu::http(), o ? Cloud::addressFrom(o->settings) : std::string());
  // The replies and the input thread hold the scene weakly, so a late reply does nothing once it
  // is gone.
  std::weak_ptr<MenuHiscoresScene> weak = std::static_pointer_cast<MenuHiscoresScene>(scene.selfScene());
  if (scene.score) {
    scene.cloud->sendScore(*scene.score, scene.name, [weak](const eng::HttpResponse& r) {
      if (auto s = lockLive(weak)) s->uploadScoreCallback(r);
    });
    scene.setStatus(3);
  } else {
    scene.cloud->fetchScores([weak](const eng::HttpResponse& r) {
      if (auto s = lockLive(weak)) s->getScoreListCallback(r);
    });
    scene.setStatus(4);
  }
  // The close button acts on the press.
  auto input = makeThread(env);
  // The weak pointer is a parameter, not a capture: the coroutine frame keeps its own copy, while
  // the temporary lambda dies after this statement.
  input->run([](std::weak_ptr<MenuHiscoresScene> w) -> eng::Task<> {
    for (;;) {
      co_await eng::nextFrame();
      auto s = lockLive(w);
      if (!s) co_return;
      auto at = menu::heldOn(*s->layer);
      if (at && menu::isCurrent(s) && menu::hits(*s->close, *at)) {
        s->close->setIndex(SD_MENU_CLOSE_DOWN);
        s->navEvent(MenuHiscoresScene::EVENT_CLOSE);
        // Ending the thread here means EVENT_CLOSE is raised at most once.
        co_return;
      }
    }
  }(weak));
  scene.pushLayer(L);
}

const bool registered = [] {
  Registry::instance().addScene<MenuHiscoresScene>("scene-menu-hiscores", build);
  return true;
}();

}  // namespace
}  // namespace game
