/*
 * Maps profiles to names and back by searching one table, so the two directions cannot disagree.
 */
#include "engine/platform/host_profile.hpp"

#include <array>
#include <utility>

namespace eng {
namespace {

constexpr std::array<std::pair<HostProfile, std::string_view>, 7> kNames{{
    {HostProfile::Linux, "linux"},
    {HostProfile::Osx, "osx"},
    {HostProfile::Windows, "windows"},
    {HostProfile::IPhone, "iphone"},
    {HostProfile::IPad, "ipad"},
    {HostProfile::Android, "android"},
    {HostProfile::Amazon, "amazon"},
}};

}  // namespace

std::optional<HostProfile> parseHostProfile(std::string_view name) {
  // The match is exact and case-sensitive: "ipad" is found, "iPad" gives nullopt.
  for (const auto& [p, n] : kNames)
    if (n == name) return p;
  return std::nullopt;
}

std::string_view hostProfileName(HostProfile p) {
  for (const auto& [q, n] : kNames)
    if (q == p) return n;
  return "";
}

bool isDeviceProfile(HostProfile p) {
  // Tests by exclusion, so a new enumerator counts as a device unless it is listed here.
  return p != HostProfile::Linux && p != HostProfile::Osx && p != HostProfile::Windows;
}

}  // namespace eng
