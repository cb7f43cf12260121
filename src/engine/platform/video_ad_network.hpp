#pragma once
// The bridge to the video-ad network: videos by zone (a zone is the network's id for a placement,
// "1" and "2" on iOS, vendor ids on Android), with began and ended listeners.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng {

class VideoAdNetwork {
 public:
  using ZoneListener = std::function<void(const std::string& zone)>;
  virtual ~VideoAdNetwork() = default;

  virtual bool available() const = 0;
  // appId is needed on Android only.
  virtual void start(const std::optional<std::string>& appId, const std::vector<std::string>& zones) = 0;
  virtual bool isVideoReady(const std::string& zone) const = 0;
  // The game passes both flags false.
  virtual void playVideo(const std::string& zone, bool showPrePopup, bool showPostPopup) = 0;
  // The network's id of this device; nullopt where it has none.
  virtual std::optional<std::string> deviceId() const = 0;
  virtual void setVideoBeganListener(ZoneListener fn) = 0;
  virtual void setVideoEndedListener(ZoneListener fn) = 0;
};

class DesktopVideoAdNetwork final : public VideoAdNetwork {
 public:
  bool available() const override { return false; }
  void start(const std::optional<std::string>&, const std::vector<std::string>&) override {}
  bool isVideoReady(const std::string&) const override { return false; }
  void playVideo(const std::string&, bool, bool) override {}
  std::optional<std::string> deviceId() const override { return std::nullopt; }
  void setVideoBeganListener(ZoneListener) override {}
  void setVideoEndedListener(ZoneListener) override {}
};

}  // namespace eng
