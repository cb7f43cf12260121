#pragma once
// The play machine's three cheat states: CHEAT_MENU makes the wheel's offer and takes the payment,
// SPIN runs the wheel and its re-spins, CHEAT_RUN records the cheat's first use and runs its
// effect. A payment is taken only when the player holds a coupon or enough coins: with too few the
// not-enough-coins path opens, the offer stays open, and no cheat runs.
#include <memory>
#include <string>

#include "engine/io/json.hpp"
#include "engine/task.hpp"

namespace game {

class GameplayScene;

namespace cheat {

// The three values every analytics event of the cheat menu carries.
eng::Json eventData(const GameplayScene& s);

// What a payment takes: a coupon first, else the price in coins; nothing (and false) when the
// player holds neither a coupon nor enough coins. Coins never go below 0.
enum class Paid { Coupon, Coins, No };
Paid pay(double& coins, double& coupons, int price, bool couponOffered);
// The coupons a player holds (whole ones; a malformed count holds none).
int couponsHeld(double spins);

}  // namespace cheat

eng::Task<> cheatMenuState(std::weak_ptr<GameplayScene> scene);
eng::Task<> spinState(std::weak_ptr<GameplayScene> scene, int wheel);
eng::Task<> cheatRunState(std::weak_ptr<GameplayScene> scene, std::string key);

}  // namespace game
