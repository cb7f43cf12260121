/*
 * Logs start and playVideo, answers readiness from a set the test edits, and passes a zone name to
 * the began and ended listeners when the test fires them. These parts are not linked: playing a
 * zone neither checks readyZones nor removes the zone, so it stays ready until the test erases it.
 */
#pragma once
// A scriptable video-ad network: no zone has a video until a test makes one ready; playing a
// video only records the call, the test fires began and ended.
#include <set>

#include "engine/platform/call_log.hpp"
#include "engine/platform/video_ad_network.hpp"

namespace eng {

class FakeVideoAdNetwork final : public VideoAdNetwork, public FakeBridge {
 public:
  explicit FakeVideoAdNetwork(bool isPresent = true) : FakeBridge(isPresent) {}

  std::set<std::string> readyZones;
  std::optional<std::string> networkDeviceId = "fake-video-device";

  bool available() const override { return present; }
  void start(const std::optional<std::string>& appId, const std::vector<std::string>& zones) override {
    // The app id keeps the first place even when it is missing, so zones begin at index 1 and two
    // zones give three arguments.
    std::vector<std::string> args{appId.value_or("")};
    args.insert(args.end(), zones.begin(), zones.end());
    calls.record("start", std::move(args));
  }
  bool isVideoReady(const std::string& zone) const override { return present && readyZones.count(zone) > 0; }
  void playVideo(const std::string& zone, bool pre, bool post) override {
    calls.record("playVideo", {zone, pre ? "true" : "false", post ? "true" : "false"});
  }
  std::optional<std::string> deviceId() const override { return present ? networkDeviceId : std::nullopt; }
  void setVideoBeganListener(ZoneListener fn) override { onBegan_ = std::move(fn); }
  void setVideoEndedListener(ZoneListener fn) override { onEnded_ = std::move(fn); }

  void beginVideo(const std::string& zone) { fire(onBegan_, zone); }
  void endVideo(const std::string& zone) { fire(onEnded_, zone); }

 private:
  void fire(const ZoneListener& fn, const std::string& zone) const {
    if (present && fn) fn(zone);
  }
  ZoneListener onBegan_, onEnded_;
};

}  // namespace eng
