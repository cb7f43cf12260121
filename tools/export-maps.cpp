// Exports the map sources under levels/ (Tiled .tmx files) to the Lua form the game loads, under
// resources/build/tilemap-lua-files/ (see tools/lib/tmx_export.hpp for the folders and the checks).
// A map is exported again only when its source or this tool is newer than its export.
//   export-maps [--root DIR] [--jobs N] [--force] [levels/FOLDER/NAME.tmx ...]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/build_options.hpp"
#include "lib/tmx_export.hpp"

namespace fs = std::filesystem;

// Turns map sources into Lua files, doing work only where an export is out of date. Sources come
// from the command line or, when none is named, from the folders directly below levels/. A first
// pass on the main thread picks the stale ones into a job list, which a pool of threads then works
// through. The threads share that list unchanged, an atomic index into it and a mutex-guarded
// error list. Failures from both passes are printed together and make the exit status 1, while
// rejected options give 2.
int main(int argc, char** argv) {
  const auto options = tools::parseBuildOptions(
      argc, argv, "export-maps [--root DIR] [--jobs N] [--force] [levels/FOLDER/NAME.tmx ...]", true);
  if (!options) return 2;
  const std::string& root = options->root;
  const unsigned jobs = options->jobs;
  const bool force = options->force;
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::string> sources = options->names;
  if (sources.empty() && fs::is_directory(root + "/levels"))
    for (const auto& folder : fs::directory_iterator(root + "/levels"))
      if (folder.is_directory())
        for (const auto& f : fs::directory_iterator(folder.path()))
          if (f.path().extension() == ".tmx") sources.push_back(fs::relative(f.path(), root).generic_string());
  std::sort(sources.begin(), sources.end());

  std::error_code ec;
  // Linux's link to the running binary; if its time can't be read, ec stays set and the check
  // below compares with the source alone.
  auto toolTime = fs::last_write_time("/proc/self/exe", ec);
  struct Job {
    std::string source, output;
  };
  std::vector<Job> todo;
  std::vector<std::string> errors;
  for (const auto& s : sources) {
    // Caught per source, so one bad path is reported and the others still go ahead.
    try {
      Job j{s, tmx::exportPathFor(s)};
      std::string out = root + "/" + j.output;
      bool fresh = !force && fs::exists(out);
      if (fresh) {
        auto outTime = fs::last_write_time(out);
        fresh = outTime >= fs::last_write_time(root + "/" + s) && (ec || outTime >= toolTime);
      }
      if (!fresh) todo.push_back(std::move(j));
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }

  std::atomic<std::size_t> next{0};
  std::mutex mu;
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < std::min<std::size_t>(jobs, todo.size()); ++k)
    pool.emplace_back([&] {
      // The atomic increment hands each index to one thread, so jobs need no lock.
      for (std::size_t i; (i = next++) < todo.size();) {
        const Job& j = todo[i];
        try {
          std::string lua = tmx::exportMap(root + "/" + j.source, root);
          fs::path out = root + "/" + j.output;
          fs::create_directories(out.parent_path());
          // Written beside the target and renamed after the stream closes, so an interrupted write
          // can't leave a partial export that looks fresh.
          std::string tmp = out.string() + ".tmp";
          {
            std::ofstream f(tmp, std::ios::binary);
            f << lua;
            if (!f) throw std::runtime_error(j.output + ": cannot be written");
          }
          fs::rename(tmp, out);
        } catch (const std::exception& e) {
          std::lock_guard<std::mutex> lock(mu);
          // The message names the source from the root on; drop the root's own prefix.
          std::string m = e.what();
          if (m.rfind(root + "/", 0) == 0) m = m.substr(root.size() + 1);
          errors.push_back(m);
        }
      }
    });
  // After the joins no thread touches errors, so it is read without the lock.
  for (auto& t : pool) t.join();
  std::sort(errors.begin(), errors.end());
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("export-maps: %zu of %zu maps exported in %.2f s\n", todo.size() - std::min(todo.size(), errors.size()),
              sources.size(), secs);
  for (const auto& e : errors) std::fprintf(stderr, "export-maps: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
