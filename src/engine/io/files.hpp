#pragma once
// Files: checks, directories, whole-file reads and atomic whole-file writes.
// Functions that can fail return false or nullopt and, when given one, put a message naming the
// path and the reason into *error.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Whether something other than a directory exists at the path (a file the game can open).
bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

// Makes the directory and its missing parents; true when it exists afterwards.
bool makeDirectories(const std::string& path, std::string* error = nullptr);

// Removes one file (never a directory); false when there was none or it could not be removed.
bool deleteFile(const std::string& path, std::string* error = nullptr);

// Copies a file's bytes to another path, replacing it atomically (as writeFileAtomic).
bool copyFile(const std::string& from, const std::string& to, std::string* error = nullptr);

// The whole file as bytes.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr);

// Replaces the file with the bytes, all or nothing: the bytes go to a temporary file beside it,
// which is flushed to disk and then renamed over the path. When anything fails the old file stays
// as it was and no temporary file is left. The new file is readable by its owner only.
bool writeFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Removes the temporary files that writes of this path left when the process was killed during
// them (the target itself is never touched). Call it when nothing is writing the path.
void removeAtomicWriteLeftovers(const std::string& path);

// The names in a directory (no "." or ".."), sorted; nullopt when it cannot be read.
std::optional<std::vector<std::string>> listDirectory(const std::string& path, std::string* error = nullptr);

}  // namespace eng
