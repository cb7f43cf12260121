// The desktop host in a real window: the game started on a virtual X display (Xvfb), its title's
// PLAY and world select's FOREST clicked with xdotool through the mouse that stands in for the
// touch, and the screen read back with xwd until it shows the forest map. Every wait polls with a
// generous limit; the test is skipped only when no virtual display can be started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/image.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process started with its own environment additions; killed (its group) when dropped.
struct Child {
  pid_t pid = -1;
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }
  void stop() {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
  }
  bool running() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

// Starts argv in folder with the extra environment; its stdout goes to outFd (or the log file).
bool spawn(Child& c, const std::vector<std::string>& argv, const fs::path& folder,
           const std::vector<std::pair<std::string, std::string>>& env, int outFd, const fs::path& log) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::setpgid(0, 0);
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    for (auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (logFd >= 0) {
      ::dup2(logFd, 2);
      ::dup2(outFd >= 0 ? outFd : logFd, 1);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  c.pid = pid;
  return true;
}

// Runs a short command and gives its standard output ("" when it failed).
std::string output(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen((cmd + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    if (::pclose(p) != 0) return "";
  }
  return out;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls every 200 ms until the test holds or the limit has passed.
bool poll(const std::function<bool()>& test, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (test()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return test();
}

// A screen read back with xwd: ZPixmap at 24 or 32 bits per pixel, as Xvfb writes it.
struct Shot {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> rgb;
  std::array<int, 3> at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
std::optional<Shot> readXwd(const std::string& bytes) {
  auto u32 = [&](std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (bytes.size() < 100) return std::nullopt;
  const auto headerSize = u32(0), format = u32(2), width = u32(4), height = u32(5), byteOrder = u32(7), bpp = u32(11),
             bytesPerLine = u32(12), redMask = u32(14), ncolors = u32(19);
  if (format != 2 || (bpp != 32 && bpp != 24)) return std::nullopt;
  const std::size_t start = headerSize + ncolors * 12;
  if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
  Shot s;
  s.width = static_cast<int>(width);
  s.height = static_cast<int>(height);
  s.rgb.resize(static_cast<std::size_t>(width) * height);
  const auto* px = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = px + static_cast<std::size_t>(y) * bytesPerLine + x * (bpp / 8);
      std::uint32_t v =
          byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | (bpp == 32 ? p[3] << 24 : 0))
                         : (bpp == 32 ? (p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]) : (p[0] << 16 | p[1] << 8 | p[2]));
      const bool rgbOrder = redMask == 0xff0000;
      const int hi = (v >> 16) & 0xff, mid = (v >> 8) & 0xff, lo = v & 0xff;
      s.rgb[static_cast<std::size_t>(y) * width + x] =
          rgbOrder ? std::array<int, 3>{hi, mid, lo} : std::array<int, 3>{lo, mid, hi};
    }
  return s;
}

struct Window {
  int x = 0, y = 0, width = 0, height = 0;
};

struct DesktopWindow : ::testing::Test {
  testsupport::TempDir tmp{"window"};
  fs::path log = tmp.fsPath() / "run.log";
  Child xvfb, game;
  std::string display;
  std::string windowId;

  std::string onDisplay(const std::string& cmd) { return output("DISPLAY=" + display + " " + cmd); }
  // Starts Xvfb and reads the display it chose; false when it cannot start here.
  bool startDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const bool ok =
        spawn(xvfb, {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
              tmp.fsPath(), {}, -1, log);
    ::close(fds[1]);
    std::string number;
    if (ok) {
      ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
      poll(
          [&] {
            char c;
            while (::read(fds[0], &c, 1) == 1) {
              if (c == '\n') return true;
              number += c;
            }
            return !xvfb.running();
          },
          std::chrono::seconds(30));
    }
    ::close(fds[0]);
    if (number.empty() || !xvfb.running()) return false;
    display = ":" + number;
    return poll([&] { return !onDisplay("xdotool getdisplaygeometry").empty(); }, std::chrono::seconds(30));
  }
  std::optional<Window> geometry() {
    const auto g = onDisplay("xdotool getwindowgeometry --shell " + windowId);
    Window w;
    if (std::sscanf(g.c_str() + (g.find("X=") == std::string::npos ? 0 : g.find("X=")),
                    "X=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &w.x, &w.y, &w.width, &w.height) != 4)
      return std::nullopt;
    return w;
  }
  std::optional<Shot> screen() { return readXwd(onDisplay("xwd -root -silent")); }
  void click(const Window& w, int x, int y) {
    onDisplay("xdotool mousemove " + std::to_string(w.x + x) + " " + std::to_string(w.y + y) + " click 1");
  }
  // The share of the window's pixels that pass the test.
  static double share(const Shot& s, const Window& w, const std::function<bool(std::array<int, 3>)>& test) {
    int in = 0, n = 0;
    for (int y = w.y; y < w.y + w.height && y < s.height; y += 4)
      for (int x = w.x; x < w.x + w.width && x < s.width; x += 4, ++n) in += test(s.at(x, y)) ? 1 : 0;
    return n ? static_cast<double>(in) / n : 0;
  }
};

bool green(std::array<int, 3> c) { return c[1] > c[0] + 20 && c[1] > c[2] + 20; }
bool darkBlue(std::array<int, 3> c) { return c[2] > c[0] + 30 && c[2] > c[1] && c[1] < 120; }

TEST_F(DesktopWindow, PlayAndForestClickedWithTheMouseOpenTheMap) {
  if (!have("Xvfb") || !have("xdotool") || !have("xwd")) GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed";
  if (!startDisplay()) GTEST_SKIP() << "Xvfb could not start here";

  // A fresh working folder: the sources' content, the default configuration, no save.
  const fs::path source = PELLOQUIN_SOURCE_DIR;
  const fs::path work = tmp.fsPath() / "game";
  fs::create_directories(work);
  for (const char* d : {"resources", "game-worlds", "game-levels", "game-backgrounds"})
    if (fs::exists(source / d)) fs::create_directory_symlink(source / d, work / d);
  fs::copy_file(source / "default.config.lua", work / "config.lua");
  ASSERT_TRUE(spawn(game, {PELLOQUIN_GAME_BINARY}, work,
                    {{"DISPLAY", display}, {"SDL_AUDIODRIVER", "dummy"}, {"SDL_VIDEODRIVER", "x11"}}, -1, log));

  ASSERT_TRUE(poll(
      [&] {
        const auto ids = onDisplay("xdotool search --onlyvisible --name '^Pelloquin$'");
        windowId = ids.substr(0, ids.find('\n'));
        return !windowId.empty();
      },
      std::chrono::seconds(120)))
      << "no game window; the log:\n"
      << output("cat '" + log.string() + "'");
  std::optional<Window> w;
  ASSERT_TRUE(poll([&] { return (w = geometry()).has_value() && w->width > 0; }, std::chrono::seconds(30)));
  // The window is the design's 960 by 640 or scaled from it; the buttons are found in its units.
  auto px = [&](double dx, double dy) {
    return std::pair{static_cast<int>((480 + dx) * w->width / 960), static_cast<int>((320 - dy) * w->height / 640)};
  };
  auto worldSelect = [&](const Shot& s) {
    // Its backdrop is a dark blue over much of the screen (the title's sky is a light one).
    return share(s, *w, darkBlue) > 0.3;
  };
  auto map = [&](const Shot& s) { return share(s, *w, green) > 0.5; };

  // The title's PLAY (its intro takes a moment before the buttons answer): clicked until world
  // select shows.
  bool selected = false;
  ASSERT_TRUE(poll(
      [&] {
        const auto [x, y] = px(0, -250);
        click(*w, x, y);
        selected = poll(
            [&] {
              auto s = screen();
              return s && worldSelect(*s);
            },
            std::chrono::seconds(4));
        return selected;
      },
      std::chrono::seconds(120)))
      << "world select never showed";
  // FOREST: its picture launches the world; the loading screen and the map follow.
  std::optional<Shot> seen;
  ASSERT_TRUE(poll(
      [&] {
        const auto [x, y] = px(0, 0);
        click(*w, x, y);
        return poll([&] { return (seen = screen()) && map(*seen); }, std::chrono::seconds(30));
      },
      std::chrono::seconds(150)))
      << "the forest map never showed";
  EXPECT_TRUE(game.running());
  // The window as read back, for a look.
  eng::Image img(w->width, w->height);
  for (int y = 0; y < w->height && w->y + y < seen->height; ++y)
    for (int x = 0; x < w->width && w->x + x < seen->width; ++x) {
      const auto c = seen->at(w->x + x, w->y + y);
      img.set(x, y, static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]),
              255);
    }
  eng::savePng(img, (source / "out" / "desktop-window-map.png").string());
}

}  // namespace
