/*
 * Logs each address and returns false, so callers see nothing opened.
 */
#include "engine/platform/url_opener.hpp"

#include "engine/log.hpp"

namespace eng {

bool DesktopUrlOpener::open(const std::string& url) {
  logLine("no browser on this host: " + url);
  return false;
}

}  // namespace eng
