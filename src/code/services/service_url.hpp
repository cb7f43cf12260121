#pragma once
// Addresses of the online clients.
#include <string>
#include <string_view>

namespace game {

// Percent-escapes an id or token for one segment of a URL path: letters, digits and "-._~" pass,
// every other byte becomes "%" and two upper-case hex digits (so "/", "?", "#", "%" and spaces
// cannot change which resource is asked for).
std::string escapePathSegment(std::string_view text);

// A base address ("https://host:port", with or without a trailing "/") joined to a path that
// starts with "/".
std::string joinUrl(std::string_view base, std::string_view path);

}  // namespace game
