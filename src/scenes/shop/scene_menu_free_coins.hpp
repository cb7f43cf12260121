#pragma once
// The free-coins popup "scene-menu-free-coins" (x, y, onCoinsChanged), titled "GET FREE COINS!":
// invite friends on the social network (+20 coins), post a tweet (+20, iOS), register with the
// coin service, watch a video and open the offer wall. The invite and tweet rewards are paid here
// and saved; videos and offers pay later as coin gifts.
#include <memory>
#include <optional>

#include "code/elements/scene.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "lua/value.hpp"

namespace game {

class MenuFreeCoinsScene : public Scene {
 public:
  static constexpr int EVENT_DONE = 1;
  static constexpr double kReward = 20;         // an invite or a tweet
  static constexpr double kVideoPause = 18000;  // frames before the resume offer may follow a video

  std::shared_ptr<Layer> layer;
  std::shared_ptr<Group> box, thanks;
  std::shared_ptr<Sprite> invite, tweet, registration, video, offerWall, close, thanksBox;
  std::shared_ptr<Textbox> inviteLabel, tweetLabel, registrationLabel, thanksText;
  std::shared_ptr<Thread> input;
  lua::Value onCoinsChanged;  // nil when not given
  bool videoAvailable = false;
  bool iosHost = false;
};

}  // namespace game
