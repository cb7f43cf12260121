#pragma once
// System dialogs: a title, a message and buttons; the callback gets the index of the button the
// player chose. show() answers whether a dialog was shown; when none is, the callback never runs.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class DialogButtonRole { Positive, Neutral, Negative };

struct DialogButton {
  std::string label;
  DialogButtonRole role = DialogButtonRole::Neutral;
};

struct DialogRequest {
  std::string title;
  std::string message;
  std::vector<DialogButton> buttons;
  bool cancelable = false;
};

class SystemDialogs {
 public:
  using Callback = std::function<void(std::size_t buttonIndex)>;
  virtual ~SystemDialogs() = default;
  virtual bool available() const = 0;
  virtual bool show(const DialogRequest& request, Callback onChoice) = 0;
};

class DesktopSystemDialogs final : public SystemDialogs {
 public:
  bool available() const override { return false; }
  bool show(const DialogRequest&, Callback) override { return false; }
};

}  // namespace eng
