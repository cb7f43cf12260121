/*
 * Logs each share as title, subject and text in that order, on an absent bridge too; only
 * available tells the two cases apart.
 */
#pragma once
#include "engine/platform/call_log.hpp"
#include "engine/platform/share_sheet.hpp"

namespace eng {

class FakeShareSheet final : public ShareSheet, public FakeBridge {
 public:
  explicit FakeShareSheet(bool isPresent = true) : FakeBridge(isPresent) {}
  bool available() const override { return present; }
  void share(const std::string& title, const std::string& subject, const std::string& text) override {
    calls.record("share", {title, subject, text});
  }
};

}  // namespace eng
