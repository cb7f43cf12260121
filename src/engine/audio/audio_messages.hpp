#pragma once
// The log lines of the sound mixer, shared by the code and its tests.
#include <string>

namespace eng::audio_text {

inline std::string noDevice(const std::string& why) {
  return "audio: no sound device (" + why + "); sounds are silent";
}
inline std::string cannotLoad(const std::string& path, const std::string& why) {
  return "audio: cannot load sound '" + path + "': " + why;
}

}  // namespace eng::audio_text
