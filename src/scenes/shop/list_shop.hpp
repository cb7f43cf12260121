#pragma once
// What the wear shop and the item shop share: the shop frame, the scrolling list of rows, the
// sounds, and the input loop that keeps the balance current, drags the list, springs it back on
// release and hands a tap to the close button or to the row under it. Each shop fills the rows and
// says what a tap on a row does.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/thread.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"
#include "rigs/shop/shop_frame.hpp"
#include "rigs/shop/shop_list.hpp"
#include "rigs/shop/shop_rows.hpp"

namespace game {

class ListShopScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;

  std::shared_ptr<Layer> layer;
  std::shared_ptr<shop::ShopFrame> frame;
  std::shared_ptr<shop::ShopList> list;
  std::vector<shop::ShopRow> rows;
  std::shared_ptr<Sound> click, purchase;
  std::shared_ptr<Thread> input;
  lua::Value callback;  // the shop's costume or trail callback; nil when not given

  // Shows every row as the game state stands.
  std::function<void(ListShopScene&)> refreshRows;
  // What a tap on row i does, once the click has played. It runs inside the input loop, which
  // waits for it; it takes the scene weakly and holds it only between its waits.
  std::function<eng::Task<>(std::weak_ptr<ListShopScene>, std::size_t)> actOnRow;
};

using WeakListShop = std::weak_ptr<ListShopScene>;

// The frame from the arguments (uvX, uvY, callback), the sounds and an empty list.
void buildListShop(ListShopScene& scene, const Args& args, const std::string& title);
// Appends a row at the list's next place; a plain row shows only its picture and name.
shop::ShopRow& addRow(ListShopScene& scene, unsigned picture, const std::string& text, double price,
                      const std::string& id, bool secondLine = false, bool plain = false);
// Refreshes the rows, starts the input loop and the back key, pushes the layer.
void startListShop(ListShopScene& scene);

// The not-enough-coins flow from the shop's pattern offset.
eng::Task<> offerMoreCoins(WeakListShop weak);

}  // namespace game
