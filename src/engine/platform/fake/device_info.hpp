#pragma once
// A device whose every answer is a field a test can set. Identifiers count up so tests can tell
// them apart: the n-th is formatGuid(0, n).
#include "engine/platform/device_info.hpp"

namespace eng {

class FakeDeviceInfo final : public DeviceInfo {
 public:
  std::optional<std::string> id = "fake-device-id";
  std::optional<std::string> os, version, model, lang = "en", land = "US";
  std::string app = "0.0";
  std::optional<PixelSize> pixels;
  bool retina = false;
  std::optional<AndroidBuild> build;
  std::optional<Carrier> network;

  std::optional<std::string> deviceId() const override { return id; }
  std::string newIdentifier() override { return formatGuid(0, ++issued_); }
  std::optional<std::string> osName() const override { return os; }
  std::optional<std::string> osVersion() const override { return version; }
  std::string appVersion() const override { return app; }
  std::optional<std::string> deviceModel() const override { return model; }
  std::optional<std::string> language() const override { return lang; }
  std::optional<std::string> country() const override { return land; }
  std::optional<PixelSize> pixelSize() const override { return pixels; }
  bool highResolution() const override { return retina; }
  std::optional<AndroidBuild> androidBuild() const override { return build; }
  std::optional<Carrier> carrier() const override { return network; }

 private:
  std::uint64_t issued_ = 0;
};

}  // namespace eng
