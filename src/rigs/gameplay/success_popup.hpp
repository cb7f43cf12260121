#pragma once
// The success popup (`gameplay-success-popup`): the window over a won level with the score, the
// node's best, the coin balance, the experience bar and three bacons, a column of side buttons
// (NEXT, REPLAY, FACEBOOK, and TWITTER or the share button), a store sign and a nickname prompt.
//
// `scoreBreakdown` runs the win breakdown: it counts the score up through the difficulty and the
// bonuses, turns the coin score into coins, marks a new best, counts the experience up through the
// rank-ups and lights the bacons, with the numbers of the win ledger (shell/results/win_ledger),
// then writes the ledger into the game state, runs the node's win callback, saves, reports to the
// cloud and asks for a nickname from time to time. The buttons only give press feedback: the
// gameplay scene polls the hit tests, which answer false until READY.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "engine/io/json.hpp"
#include "lua/value.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "shell/results/win_ledger.hpp"

namespace game {

class Environment;
class Layer;
class NameKeyboard;

// `levelResult`: the record of a won level, built by the gameplay scene at the win. The breakdown
// changes `score` (to the final score) and `shotsLeft` (cut to `shotsTotal`) in place; the share
// texts made afterwards read the changed values.
struct LevelResultRecord : results::LevelResult {
  GemCounts gems;
  std::string nameText;  // the node's display name
};

struct SuccessPopupDef {
  std::shared_ptr<Layer> layer;
};

class SuccessPopup : public Group {
 public:
  enum class Phase { None, Breakdown, Ready };

  // With a record: the breakdown starts on the next frame; without one nothing happens.
  void scoreBreakdown(std::shared_ptr<LevelResultRecord> result);
  // False unless READY; then whether the layer point lies on the button (visibility not asked).
  bool nextInside(double x, double y) const;
  bool restartInside(double x, double y) const;
  bool storeInside(double x, double y) const;
  bool facebookInside(double x, double y) const;
  bool androidSocialInside(double x, double y) const;
  // The same for TWITTER, and only where the platform can compose a tweet.
  bool twitterInside(double x, double y) const;
  // The press feedback of the five side buttons and the store sign.
  void setClickEnabled(bool on);
  // The balance in "%04d".
  void updateCoins();
  // In READY: the skip flag cleared, the feedback off, the side buttons and the group hidden.
  void dismiss();

  Phase phase = Phase::None;
  bool skip = false;
  std::shared_ptr<LevelResultRecord> result;
  // The ledger of the breakdown running or last run.
  std::optional<results::WinLedger> ledger;
  // The messages the breakdown has shown, in order (for tests and diagnostics).
  std::vector<std::string> messages;

  std::shared_ptr<Layer> layer;
  std::shared_ptr<Sprite> window, scoreLabel, bestLabel, overallLabel, coinIcon, coinBoostIcon, xpBoostIcon, flash;
  std::array<std::shared_ptr<Sprite>, 3> bacons;
  std::shared_ptr<Sprite> storeSign;
  std::shared_ptr<Sprite> next, replay, facebook, share, twitter;
  std::shared_ptr<GfxQuad> xpQuad;
  std::shared_ptr<Sprite> xpFrame, xpFill;
  std::shared_ptr<eng::AttrTween> flashFade, flashGrow;
  std::shared_ptr<Textbox> scoreText, bestText, xpText, messageText, coinText;
  // The nickname prompt.
  std::shared_ptr<Group> prompt;
  std::shared_ptr<Sprite> promptBox, promptOk, promptNo;
  std::shared_ptr<Textbox> promptText;
  std::shared_ptr<NameKeyboard> keyboard;
  std::shared_ptr<Sound> music, tick, coin, purchase, powerTick, click;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> breakdownState, readyState;
  std::shared_ptr<Thread> skipWatcher;
  Environment* env = nullptr;
  // The shared scene flag: true while the nickname prompt is open.
  bool dialogOn = false;

  void showMessage(const std::string& text);
};

// The analytics fields of a won level's record (the breakdown's and the tweet reward's).
eng::Json levelResultData(const results::LevelResult& r);

std::shared_ptr<SuccessPopup> loadSuccessPopup(Environment& env, const SuccessPopupDef& def);

lua::Value successPopupHandle(const std::shared_ptr<SuccessPopup>& p);
std::shared_ptr<SuccessPopup> successPopupOf(const lua::Value& v);

}  // namespace game
