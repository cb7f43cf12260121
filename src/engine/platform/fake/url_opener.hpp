/*
 * Logs the address before answering, so an open refused by an absent bridge still shows in the
 * log.
 */
#pragma once
#include "engine/platform/call_log.hpp"
#include "engine/platform/url_opener.hpp"

namespace eng {

class FakeUrlOpener final : public UrlOpener, public FakeBridge {
 public:
  explicit FakeUrlOpener(bool isPresent = true) : FakeBridge(isPresent) {}
  bool available() const override { return present; }
  bool open(const std::string& url) override {
    calls.record("open", {url});
    return present;
  }
};

}  // namespace eng
