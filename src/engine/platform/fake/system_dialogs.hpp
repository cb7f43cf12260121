#pragma once
// Scriptable system dialogs: a shown dialog stays open until a test presses one of its buttons.
#include <optional>

#include "engine/platform/call_log.hpp"
#include "engine/platform/system_dialogs.hpp"

namespace eng {

class FakeSystemDialogs final : public SystemDialogs, public FakeBridge {
 public:
  explicit FakeSystemDialogs(bool isPresent = true) : FakeBridge(isPresent) {}

  bool available() const override { return present; }
  bool show(const DialogRequest& r, Callback onChoice) override {
    std::vector<std::string> args{r.title, r.message};
    for (const auto& b : r.buttons) args.push_back(b.label);
    calls.record("show", std::move(args));
    if (!present) return false;
    open_ = Open{r, std::move(onChoice)};
    return true;
  }

  // The dialog on screen, if any.
  const DialogRequest* openDialog() const { return open_ ? &open_->request : nullptr; }
  // Presses button i of the open dialog; false when no dialog is open or i is out of range.
  bool press(std::size_t i) {
    if (!open_ || i >= open_->request.buttons.size()) return false;
    auto cb = std::move(open_->callback);
    open_.reset();
    if (cb) cb(i);
    return true;
  }

 private:
  struct Open {
    DialogRequest request;
    Callback callback;
  };
  std::optional<Open> open_;
};

}  // namespace eng
