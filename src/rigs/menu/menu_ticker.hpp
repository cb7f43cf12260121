#pragma once
// The news ticker "menu-ticker": a bar that slides across the title screen and the world map, one
// news line a pass, with four animated figures riding on it. The lines come from the news service
// (a GET of the ticker address with the platform tag and the client key) as a JSON list of news
// items {text, action, value}; a tap on the bar runs the item's remote action. The next item's
// number is kept in the game state's nextTicker.
//
// A request that fails, or a reply that holds no items, stops the ticker; a caller that calls start
// again each frame is then answered only after a pause that doubles with each failure in a row (5 s
// of game time, then 10, 20 ... up to 5 minutes), so a failing service is never asked every frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "rigs/menu/remote_actions.hpp"

namespace eng {
class AttrTween;
}

namespace game {

class Environment;
class Scene;
class Textbox;
class Thread;

struct NewsItem {
  std::string text;
  std::string action;                // a remote action's name; "" when the item has none
  std::optional<std::string> value;  // its argument (a JSON value other than a text is sent as JSON)
};

struct MenuTickerDef {
  std::shared_ptr<Layer> layer;
  double y = 0;              // the row's height, design units
  std::string deck;          // the deck of the bar picture
  unsigned baseIndex = 0;    // the bar is picture baseIndex + 4
  std::string flipbookFile;  // the figures' flipbook
  int firstFrame = 1;        // the figures play frames firstFrame .. firstFrame + 29
  menu::CostumeCallback costumeCallback;
};

class MenuTicker : public std::enable_shared_from_this<MenuTicker> {
 public:
  enum State { REQUEST = 1, WAITING = 2, SCROLLING = 3 };
  static constexpr double kStartX = 1280, kEndX = -2480, kSlideSeconds = 35;

  void setParent(const std::shared_ptr<Group>& g);
  void setScene(const std::shared_ptr<Scene>& s) { scene = s; }
  void setVisible(bool v);
  void start();
  void stop();

  // The ticker's record.
  std::vector<NewsItem> newsItems;
  int curState = REQUEST;
  std::shared_ptr<Thread> thread;
  bool gotCallback = false;
  std::shared_ptr<eng::AttrTween> scrollAction;
  int nextItem = 1;
  std::optional<int> curItem;
  bool clickable = true;
  std::weak_ptr<Scene> scene;
  bool started = false;
  double rowY = 0;  // design units

  // Its pictures.
  std::shared_ptr<Group> group;
  std::shared_ptr<Sprite> bar;
  std::shared_ptr<Textbox> text;
  std::vector<std::shared_ptr<Sprite>> figures;

  // Reads a reply body: true when it held news items.
  bool takeReply(const std::string& body);
  // The request's address (service address, path and query).
  std::string requestUrl() const;

 private:
  friend std::shared_ptr<MenuTicker> loadMenuTicker(Environment&, const MenuTickerDef&);
  static eng::Task<> loop(std::weak_ptr<MenuTicker> weak);
  bool sendRequest();
  void failed();
  void showNext();
  menu::CostumeCallback costumeCallback_;
  bool armed_ = false;
  std::uint64_t request_ = 0;
};

std::shared_ptr<MenuTicker> loadMenuTicker(Environment& env, const MenuTickerDef& def);

}  // namespace game
