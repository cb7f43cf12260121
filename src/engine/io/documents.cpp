/*
 * Keeps one process-wide documents folder and falls back to the working directory while none was
 * chosen.
 */
#include "engine/io/documents.hpp"

#include <filesystem>

namespace eng {
namespace {

// The flag tells a host that chose to have no folder from one that never chose.
struct Setting {
  bool set = false;
  std::optional<std::string> folder;
};

Setting& setting() {
  static Setting s;
  return s;
}

}  // namespace

std::optional<std::string> documentsFolder() {
  if (setting().set) return setting().folder;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  if (ec) return std::nullopt;
  return cwd.string();
}

void setDocumentsFolder(std::optional<std::string> folder) { setting() = {true, std::move(folder)}; }

void resetDocumentsFolder() { setting() = {}; }

}  // namespace eng
