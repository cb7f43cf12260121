/*
 * Builds version 4 UUID text from 16 bytes, drawn from OpenSSL or from a caller's generator. Both
 * ways share one formatter, which fixes six bits and leaves 122 as drawn.
 */
#include "engine/io/uuid.hpp"

#include <openssl/rand.h>

#include <array>
#include <random>

#include "engine/io/digest.hpp"

namespace eng {
namespace {

std::string format(std::array<unsigned char, 16> b) {
  // Keeps the low four bits: 0xff becomes 0x4f.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  // The top two bits become 10, so this digit is 8, 9, a or b.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  const std::string hex = toHex(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

}  // namespace

std::string randomUuid() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
    std::random_device rd;
    for (auto& c : b) c = static_cast<unsigned char>(rd());
  }
  return format(b);
}

std::string makeUuid(const std::function<std::uint64_t()>& next) {
  std::array<unsigned char, 16> b{};
  for (int half = 0; half < 2; ++half) {
    std::uint64_t v = next();
    // Takes the low byte first by shifting, so the id does not depend on the machine's byte order.
    for (int i = 0; i < 8; ++i, v >>= 8) b[static_cast<std::size_t>(half * 8 + i)] = static_cast<unsigned char>(v);
  }
  return format(b);
}

}  // namespace eng
