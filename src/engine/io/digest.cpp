/*
 * Computes SHA-1 and SHA-256 digests through one OpenSSL helper and writes bytes as hexadecimal.
 */
#include "engine/io/digest.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace eng {
namespace {

// The buffer fits OpenSSL's longest digest, and len cuts the result to the real size: 20 bytes for
// SHA-1, 32 for SHA-256. The explicit length also keeps zero bytes.
std::string digest(const EVP_MD* md, std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, md, nullptr) != 1)
    throw std::runtime_error("digest failed");  // only when OpenSSL itself is broken
  return std::string(reinterpret_cast<const char*>(out), len);
}

}  // namespace

std::string toHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type keeps the shift from giving a negative index: 0xab gives 10 and 11, so "ab".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string sha1(std::string_view bytes) { return digest(EVP_sha1(), bytes); }
std::string sha1Hex(std::string_view bytes) { return toHex(sha1(bytes)); }
std::string sha256(std::string_view bytes) { return digest(EVP_sha256(), bytes); }
std::string sha256Hex(std::string_view bytes) { return toHex(sha256(bytes)); }

}  // namespace eng
