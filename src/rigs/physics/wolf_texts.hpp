#pragma once
// The analytics events and the achievement the wolf's powers send.
namespace game::wolf::texts {

inline constexpr const char* kPowerCancel = "powCancel";
inline constexpr const char* kPowerChoose = "powChoose";
inline constexpr const char* kItemFire = "itemFire";
inline constexpr const char* kUsedAllPowerups = "usedAllPowerups";

}  // namespace game::wolf::texts
