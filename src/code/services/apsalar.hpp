#pragma once
// The analytics face the game uses: sessions, named events and sends. Every operation does
// nothing unless analytics is on (USE_APSALAR, read once when the module is made, and switched off
// for the run when the host has no documents folder).
#include <memory>
#include <optional>
#include <string>

#include "code/services/apsalar_client.hpp"

namespace game {

class Settings;

// The account key and the API secret that startSession passes to the client.
struct ApsalarKeys {
  std::optional<std::string> apiKey, apiSecret;
};

class Apsalar {
 public:
  // useApsalar: the host switch. When the client cannot load (no documents folder) analytics
  // goes off and *hostSwitch, when given, is cleared so the rest of the game sees it off too.
  Apsalar(bool useApsalar, ApsalarEnvironment env, ApsalarKeys keys, bool* hostSwitch = nullptr);

  // The environment's addresses and the keys from the settings (the caller adds http and device).
  static ApsalarEnvironment environmentFrom(const Settings& s);
  static ApsalarKeys keysFrom(const Settings& s);

  bool enabled() const { return enabled_; }
  // On, and a session was started in this run (events are refused before that).
  bool sessionStarted() const { return enabled_ && client_->sessionStarted(); }

  void startSession();
  void endSession();
  void logEvent(const std::string& name, const std::optional<eng::Json>& data = std::nullopt);
  // Sends count stored events, or all of them; nothing without a network connection.
  void sendEvents(std::optional<long> count = std::nullopt);

  // Levels won since the game file started (the game shell keeps it).
  long levelsCompleted = 0;

  // The client (nullptr while analytics is off).
  ApsalarClient* client() const { return client_.get(); }

 private:
  bool enabled_;
  ApsalarKeys keys_;
  std::function<eng::ConnectionType()> connection_;
  std::unique_ptr<ApsalarClient> client_;
};

}  // namespace game
