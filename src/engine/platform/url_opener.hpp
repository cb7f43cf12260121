#pragma once
// Opening an address outside the game: a web page in the browser or the game's page in the app
// store. open() answers whether the address was handed to the system.
#include <string>

namespace eng {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool available() const = 0;
  virtual bool open(const std::string& url) = 0;
};

// Desktop hosts open nothing: the address is written to the log so a developer can follow it by
// hand. (Headless runs and tests must not start a browser.)
class DesktopUrlOpener final : public UrlOpener {
 public:
  bool available() const override { return false; }
  bool open(const std::string& url) override;
};

}  // namespace eng
