#pragma once
// Message digests (OpenSSL): SHA-1 signs the analytics requests, SHA-256 the offer-network ones.
// The raw forms are the digest's bytes; the hex forms are lower-case hexadecimal digits.
#include <string>
#include <string_view>

namespace eng {

std::string sha1(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);
std::string sha256(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

// Lower-case hexadecimal digits of any bytes.
std::string toHex(std::string_view bytes);

}  // namespace eng
