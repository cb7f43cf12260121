#pragma once
// The system share sheet: a chooser with a title, offering a subject and a text to other apps.
#include <string>

namespace eng {

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual bool available() const = 0;
  virtual void share(const std::string& chooserTitle, const std::string& subject, const std::string& text) = 0;
};

class DesktopShareSheet final : public ShareSheet {
 public:
  bool available() const override { return false; }
  void share(const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace eng
