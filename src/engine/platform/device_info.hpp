#pragma once
// What the game may ask about the device and the app. Answers the host does not have are nullopt.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

struct PixelSize {
  int width = 0;
  int height = 0;
};

// The extra build fields an Android device reports.
struct AndroidBuild {
  std::string abi, brand, device, manufacturer, model, product;
};

// The mobile carrier a phone reports (the network it is registered on).
struct Carrier {
  std::string name;               // "Example Mobile"
  std::string isoCountryCode;     // "us"
  std::string mobileCountryCode;  // "310"
  std::string mobileNetworkCode;  // "410"
};

class DeviceInfo {
 public:
  virtual ~DeviceInfo() = default;
  virtual std::optional<std::string> deviceId() const = 0;
  // A fresh GUID ("8-4-4-4-12" upper-case hexadecimal digits) at each call.
  virtual std::string newIdentifier() = 0;
  virtual std::optional<std::string> osName() const = 0;
  virtual std::optional<std::string> osVersion() const = 0;
  virtual std::string appVersion() const = 0;
  virtual std::optional<std::string> deviceModel() const = 0;
  virtual std::optional<std::string> language() const = 0;  // e.g. "en"
  virtual std::optional<std::string> country() const = 0;   // e.g. "US"
  virtual std::optional<PixelSize> pixelSize() const = 0;
  virtual bool highResolution() const = 0;
  virtual std::optional<AndroidBuild> androidBuild() const = 0;
  // None on a device without a mobile network (a tablet on Wi-Fi, a desktop).
  virtual std::optional<Carrier> carrier() const { return std::nullopt; }
};

// 64 random bits per call; the bundle passes the game's generator so runs can be reproduced.
using RandomBits = std::function<std::uint64_t()>;

std::string formatGuid(std::uint64_t high, std::uint64_t low);

// The desktop: the running system's name and version and the locale from the environment; no
// device id, model or screen of its own (desktop windows are sized by the configuration).
class DesktopDeviceInfo final : public DeviceInfo {
 public:
  DesktopDeviceInfo(std::string appVersion, RandomBits random);
  std::optional<std::string> deviceId() const override { return std::nullopt; }
  std::string newIdentifier() override { return formatGuid(random_(), random_()); }
  std::optional<std::string> osName() const override { return osName_; }
  std::optional<std::string> osVersion() const override { return osVersion_; }
  std::string appVersion() const override { return appVersion_; }
  std::optional<std::string> deviceModel() const override { return std::nullopt; }
  std::optional<std::string> language() const override { return language_; }
  std::optional<std::string> country() const override { return country_; }
  std::optional<PixelSize> pixelSize() const override { return std::nullopt; }
  bool highResolution() const override { return false; }
  std::optional<AndroidBuild> androidBuild() const override { return std::nullopt; }

 private:
  std::string appVersion_;
  RandomBits random_;
  std::optional<std::string> osName_, osVersion_, language_, country_;
};

// Splits a POSIX locale name ("en_US.UTF-8", "de_AT@euro") into language and country; "C",
// "POSIX" and "" give neither.
struct LocaleParts {
  std::optional<std::string> language, country;
};
LocaleParts splitLocale(const std::string& name);

}  // namespace eng
