#pragma once
// The app's documents folder, where the save file and the analytics queue live.
// Desktop hosts use the working directory (the default); a host without one sets none, and a
// test or a host may set any folder.
#include <optional>
#include <string>

namespace eng {

// The folder, or nullopt when the host has none. The default is the working directory at the time
// of the call.
std::optional<std::string> documentsFolder();

// Sets the folder for the rest of the run: a path, or nullopt for a host without one.
void setDocumentsFolder(std::optional<std::string> folder);

// Back to the default (the working directory).
void resetDocumentsFolder();

}  // namespace eng
