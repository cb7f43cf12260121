/*
 * Wraps POSIX calls and std::filesystem so that file errors come back as return values and
 * messages. The filesystem calls take an error_code for this reason. Writing has a single path,
 * through a temporary file and a rename, and copying is a whole-file read followed by that write.
 */
#include "engine/io/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace eng {
namespace fs = std::filesystem;
namespace {

// Returns false in every case, so functions returning bool can return it directly; the others call
// it and then return nullopt.
bool fail(std::string* error, const std::string& what, const std::string& path, const std::string& why) {
  if (error) *error = what + " '" + path + "': " + why;
  return false;
}

// Call it right after the failing call, before another one can change errno.
std::string errnoText() { return std::strerror(errno); }

// write may take fewer bytes than offered, so the loop offers the rest again. EINTR means a signal
// came before anything was written, and the same bytes are retried.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Flushes the directory entry of a rename; a failure here does not undo the write.
void syncDirectory(const fs::path& dir) {
  // A bare file name has an empty parent path, which stands for the working directory.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool fileExists(const std::string& path) {
  std::error_code ec;
  const auto st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool directoryExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool makeDirectories(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // Judged by the outcome, because create_directories also returns false when the directory was
  // already there.
  if (directoryExists(path)) return true;
  return fail(error, "cannot make directory", path, ec ? ec.message() : "a file is in the way");
}

bool deleteFile(const std::string& path, std::string* error) {
  // This test also refuses directories; fs::remove alone would delete an empty one.
  if (!fileExists(path)) return fail(error, "cannot delete", path, "no such file");
  std::error_code ec;
  if (!fs::remove(path, ec)) return fail(error, "cannot delete", path, ec.message());
  return true;
}

// Holds the whole file in memory. A failed read ends here, before the target is touched.
bool copyFile(const std::string& from, const std::string& to, std::string* error) {
  auto bytes = readFile(from, error);
  return bytes && writeFileAtomic(to, *bytes, error);
}

std::optional<std::string> readFile(const std::string& path, std::string* error) {
  // Opening a directory for reading can succeed on POSIX systems, so it is refused by name first.
  if (directoryExists(path)) {
    fail(error, "cannot read", path, "it is a directory");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(error, "cannot read", path, errnoText());
    return std::nullopt;
  }
  std::ostringstream out;
  // For an empty file this sets the fail bit of out, not the bad bit of in, so the result is an
  // empty string and no error.
  out << in.rdbuf();
  if (in.bad()) {
    fail(error, "cannot read", path, "read error");
    return std::nullopt;
  }
  return std::move(out).str();
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error) {
  const fs::path target(path);
  if (directoryExists(path)) return fail(error, "cannot write", path, "it is a directory");
  // The temporary file sits in the target's folder because rename cannot cross file systems.
  // "save.dat" gives ".save.dat.tmp-" and six characters that mkostemp fills in.
  // removeAtomicWriteLeftovers looks for the same pattern, so change both together.
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot write", path, errnoText());
  // The data must reach the disk before the rename; otherwise a crash could leave the new name on
  // incomplete contents.
  bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
  std::string why = ok ? "" : errnoText();
  // Closed after a failure too, to release the descriptor, but its error counts only when nothing
  // failed earlier.
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errnoText();
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    why = errnoText();
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error, "cannot write", path, why);
  }
  syncDirectory(target.parent_path());
  return true;
}

void removeAtomicWriteLeftovers(const std::string& path) {
  const fs::path target(path);
  const std::string prefix = "." + target.filename().string() + ".tmp-";
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Matches the prefix plus exactly six characters: for "a" the prefix has 7, so only names of
    // 13 characters qualify.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) fs::remove(it->path(), ec);
  }
}

std::optional<std::vector<std::string>> listDirectory(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::directory_iterator it(path, ec);
  if (ec) {
    fail(error, "cannot list", path, ec.message());
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      fail(error, "cannot list", path, ec.message());
      return std::nullopt;
    }
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace eng
