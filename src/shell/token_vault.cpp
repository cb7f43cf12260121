/*
 * Encrypts a secret into a text that can be stored, and turns such a text back into the secret,
 * with OpenSSL's AES-256-GCM. Both directions start from the same key file: protect creates it
 * when it cannot get a usable key, while recover gives up. Both must agree on the nonce size, the
 * tag size and the associated data, since a change to one of them makes texts already stored
 * unrecoverable.
 */
#include "shell/token_vault.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

#include "engine/io/base64.hpp"
#include "engine/io/files.hpp"

namespace game {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// Binds a protected text to its use, so it cannot be moved to another field of ours.
constexpr std::string_view kAssociatedData = "pelloquin social-network token v1";

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Lets a failing step set the reason and return in one statement. A null error pointer means the
// caller does not want the reason.
std::nullopt_t fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

unsigned char* u(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
const unsigned char* u(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::optional<std::string> TokenVault::readKey(std::string* error) const {
  if (!eng::fileExists(keyPath_)) return fail(error, "no key file");
  auto key = eng::readFile(keyPath_, error);
  if (!key) return std::nullopt;
  // AES-256 takes exactly 32 bytes and OpenSSL is given only a pointer, so a shorter key would be
  // read past its end.
  if (key->size() != kKeySize) return fail(error, "the key file does not hold a key");
  return key;
}

std::optional<std::string> TokenVault::protect(std::string_view secret, std::string* error) const {
  // A missing key is no failure here, so its reason is not passed on.
  auto key = readKey(nullptr);
  if (!key) {
    std::string made(kKeySize, '\0');
    if (RAND_bytes(u(made), static_cast<int>(made.size())) != 1) return fail(error, "no random bytes for a key");
    std::string why;
    // The key must be on disk before it encrypts anything, or the text could not be recovered in a
    // later run.
    if (!eng::writeFileAtomic(keyPath_, made, &why)) return fail(error, why);
    key = std::move(made);
  }
  // GCM loses its protection if a nonce repeats under one key, so each call draws a new one.
  std::string nonce(kNonceSize, '\0');
  if (RAND_bytes(u(nonce), static_cast<int>(nonce.size())) != 1) return fail(error, "no random bytes for a nonce");

  Cipher ctx(EVP_CIPHER_CTX_new());
  std::string cipher(secret.size(), '\0');
  std::string tag(kTagSize, '\0');
  int len = 0, tail = 0;
  // The order matters: the cipher is chosen first, the nonce length is set before the nonce is
  // given, the associated data goes in before the secret, and the tag exists only after the final
  // step.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(*key), u(nonce)) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(kAssociatedData), static_cast<int>(kAssociatedData.size())) == 1 &&
      EVP_EncryptUpdate(ctx.get(), u(cipher), &len, u(secret), static_cast<int>(secret.size())) == 1 &&
      EVP_EncryptFinal_ex(ctx.get(), u(cipher) + len, &tail) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), u(tag)) == 1;
  if (!ok) return fail(error, "encryption failed");
  // A 100-byte secret gives 12 + 100 + 16 = 128 bytes before base64.
  return eng::base64Encode(nonce + cipher + tag);
}

std::optional<std::string> TokenVault::recover(std::string_view protectedText, std::string* error) const {
  auto key = readKey(error);
  if (!key) return std::nullopt;
  auto raw = eng::base64Decode(protectedText);
  // At least 28 bytes are needed, which is an empty secret. Anything shorter would make the length
  // subtraction below wrap around.
  if (!raw || raw->size() < kNonceSize + kTagSize) return fail(error, "not a protected text");
  const std::string_view all(*raw);
  const auto nonce = all.substr(0, kNonceSize);
  const auto cipher = all.substr(kNonceSize, all.size() - kNonceSize - kTagSize);
  std::string tag(all.substr(all.size() - kTagSize));

  Cipher ctx(EVP_CIPHER_CTX_new());
  std::string plain(cipher.size(), '\0');
  int len = 0, tail = 0;
  // The final step compares the tag, so the decrypted bytes must not be used until it has
  // succeeded.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(*key), u(nonce)) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(kAssociatedData), static_cast<int>(kAssociatedData.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), u(plain), &len, u(cipher), static_cast<int>(cipher.size())) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), u(tag)) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), u(plain) + len, &tail) == 1;
  if (!ok) return fail(error, "the protected text does not decrypt under this key");
  return plain;
}

}  // namespace game
