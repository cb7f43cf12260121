#pragma once
// Keeps a secret (the social network's session token) out of the save in clear text: AES-256-GCM
// under a random key made once per installation and kept in a file of its own, readable by its
// owner only. Each protection uses a fresh 12-byte nonce; the protected text is the base64 of
// nonce || ciphertext || 16-byte tag.
#include <optional>
#include <string>
#include <string_view>

namespace game {

class TokenVault {
 public:
  explicit TokenVault(std::string keyPath) : keyPath_(std::move(keyPath)) {}

  // Makes the key file first when there is none or it is not a key. Fails (nullopt, reason in
  // *error) when no key can be made or written.
  std::optional<std::string> protect(std::string_view secret, std::string* error = nullptr) const;

  // The secret, or nullopt when there is no key, the text is not one this key protected, or it
  // was changed. Never makes a key.
  std::optional<std::string> recover(std::string_view protectedText, std::string* error = nullptr) const;

  const std::string& keyPath() const { return keyPath_; }

 private:
  std::optional<std::string> readKey(std::string* error) const;
  std::string keyPath_;
};

}  // namespace game
