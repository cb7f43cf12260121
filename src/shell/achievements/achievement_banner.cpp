/*
 * Draws the banner as a board with an icon and an optional text on one layer, and moves them as a
 * unit. The board is the parent of the other two, so sliding it alone carries everything. A banner
 * goes through show, then slideTo, then hide; before a show there is no board to slide. Both show
 * and the destructor go through hide, so the layer holds the pieces of at most one banner per
 * object.
 */
#include "shell/achievements/achievement_banner.hpp"

#include <utility>

#include "code/res/fonts.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/text_box.hpp"

namespace game {

AchievementBannerArt registryBannerArt() {
  AchievementBannerArt art;
  // The lookup runs at each show, so art made before the registry is filled still finds its deck
  // later.
  art.boards = []() -> std::shared_ptr<eng::Deck> { return res().has("spritedeck") ? spriteDeck("boards") : nullptr; };
  art.font = []() -> std::shared_ptr<eng::BitmapFont> { return res().has("font") ? font("happyday12") : nullptr; };
  return art;
}

FrameLayerBanner::FrameLayerBanner(std::shared_ptr<eng::Layer> frameLayer, eng::ActionManager& actions,
                                   AchievementBannerArt art)
    : layer_(std::move(frameLayer)), actions_(&actions), art_(std::move(art)) {}

FrameLayerBanner::~FrameLayerBanner() { hide(); }

void FrameLayerBanner::show(const std::string& text, std::optional<unsigned> icon) {
  hide();
  std::shared_ptr<eng::Deck> deck = art_.boards ? art_.boards() : nullptr;

  board_ = std::make_shared<eng::Prop>();
  board_->setDeck(deck);
  board_->setIndex(kBoardPicture);
  board_->setLoc(0, Achievements::kBannerHiddenY);
  board_->setPriority(100);

  icon_ = std::make_shared<eng::Prop>();
  icon_->setDeck(deck);
  icon_->setIndex(icon.value_or(0));  // 0 draws nothing
  // From here the icon's location counts from the board: 240 units to its left.
  icon_->setParent(board_);
  icon_->setLoc(-240, 0);
  icon_->setPriority(101);

  layer_->insertProp(board_);
  layer_->insertProp(icon_);

  if (auto f = art_.font ? art_.font() : nullptr) {
    text_ = std::make_shared<eng::TextBox>();
    text_->setFont(f);  // at its own size
    text_->setAlignment(eng::HAlign::Center);
    text_->setRect(-240, -60, 240, 60);
    text_->setColor(0, 0, 0, 1);
    text_->setParent(board_);
    text_->setLoc(60, -20);
    text_->setScl(1, -1);  // text lays out downwards; the layer's y is up
    text_->setPriority(101);
    text_->setText(text);
    layer_->insertProp(text_);
  }
}

std::shared_ptr<const eng::Waitable> FrameLayerBanner::slideTo(double y, double seconds, eng::Ease ease) {
  if (!board_) return nullptr;
  return eng::seekLoc(*actions_, board_, 0, y, seconds, ease);
}

void FrameLayerBanner::hide() {
  // Pieces that were never made, such as the text without a font, are skipped; a second hide in a
  // row finds all three null and does nothing.
  for (const eng::Prop* p : {static_cast<const eng::Prop*>(board_.get()), static_cast<const eng::Prop*>(icon_.get()),
                             static_cast<const eng::Prop*>(text_.get())})
    if (p) layer_->removeProp(p);
  board_.reset();
  icon_.reset();
  text_.reset();
}

}  // namespace game
