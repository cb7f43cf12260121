/*
 * Compresses and decompresses whole buffers in memory with zlib. Compression is one call into a
 * buffer sized for the worst case. Decompression loops over a fixed chunk, because the output size
 * is not known beforehand. Compression reports failure by throwing, decompression by nullopt and
 * an optional message.
 */
#include "engine/io/deflate.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace eng {
namespace {

std::nullopt_t fail(std::string* error, const char* why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::string deflateBytes(std::string_view bytes, int level) {
  if (level < -1 || level > 9) throw std::invalid_argument("deflate level must be -1 to 9");
  // The bound covers the worst case for this length, so compress2 cannot run out of room. It then
  // overwrites size with the real length, to which the string is cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                           static_cast<uLong>(bytes.size()), level);
  if (rc != Z_OK) throw std::runtime_error("deflate failed");  // out of memory only
  out.resize(size);
  return out;
}

std::optional<std::string> inflateBytes(std::string_view bytes, std::size_t maxSize, std::string* error) {
  // zlib counts its input in a 32-bit uInt, so the cast below would cut a larger size short.
  if (bytes.size() > 0xffffffffu) return fail(error, "inflate: the data is larger than allowed");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return fail(error, "inflate: cannot start zlib");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof buf - z.avail_out;
    // Tested before the append, so out never grows past maxSize.
    if (out.size() + produced > maxSize) {
      inflateEnd(&z);
      return fail(error, "inflate: the data is larger than allowed");
    }
    out.append(buf, produced);
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) {
      inflateEnd(&z);
      return fail(error, "inflate: corrupt data");
    }
    // Z_OK with the input used up but output produced goes round again, since zlib may still hold
    // decoded bytes.
    if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && produced == 0)) {
      inflateEnd(&z);
      return fail(error, "inflate: truncated data");
    }
  }
  const bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) return fail(error, "inflate: bytes after the end of the data");
  return out;
}

}  // namespace eng
