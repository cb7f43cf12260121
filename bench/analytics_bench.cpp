// Cost of logging 100 analytics events in one frame: each is written to the queue's SQLite file
// when it is logged. With the engine, the frame's writes share one transaction committed at the
// frame's end (the game's case); without it, each write commits on its own. The last case is
// the queue as it was: a rollback journal with full sync and one commit per event.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "code/services/apsalar_client.hpp"
#include "engine/engine.hpp"
#include "engine/io/documents.hpp"
#include "engine/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/fake/device_info.hpp"

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string t = (std::filesystem::temp_directory_path() / "pelloquin-bench-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    path = t;
    eng::setDocumentsFolder(path);
  }
  ~Folder() {
    eng::resetDocumentsFolder();
    std::filesystem::remove_all(path);
  }
};

void eventsInAFrame(benchmark::State& state, bool withEngine) {
  eng::setLogSink([](std::string_view) {});
  Folder folder;
  eng::Engine engine;
  eng::HttpClient http(engine);
  eng::FakeDeviceInfo device;
  game::ApsalarEnvironment env;
  env.engine = withEngine ? &engine : nullptr;
  env.http = &http;
  env.device = &device;
  env.baseUrl = "http://127.0.0.1:9/api/v1/";
  auto client = game::ApsalarClient::load(env);
  client->start(std::string("abcd"), std::string("S3cr3tZQ"));
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) client->event("levelBegin", eng::Json{{"level", i}});
    engine.step();  // the frame ends: its transaction commits
  }
  state.SetLabel("100 events per frame");
}

void BM_HundredEventsInOneFrame(benchmark::State& state) { eventsInAFrame(state, true); }
BENCHMARK(BM_HundredEventsInOneFrame)->Unit(benchmark::kMillisecond);

void BM_HundredEventsCommittedOneByOne(benchmark::State& state) { eventsInAFrame(state, false); }
BENCHMARK(BM_HundredEventsCommittedOneByOne)->Unit(benchmark::kMillisecond);

void BM_HundredEventsRollbackJournalFullSync(benchmark::State& state) {
  Folder folder;
  sqlite3* db = nullptr;
  sqlite3_open((folder.path + "/apsalar.sqlite3").c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE events (name TEXT, data TEXT, time INTEGER, sessionid TEXT, url TEXT)", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO events VALUES (?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr);
  const std::string url(300, 'u');
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      sqlite3_bind_text(st, 1, "levelBegin", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, "{\"level\":1}", -1, SQLITE_STATIC);
      sqlite3_bind_int64(st, 3, 1000);
      sqlite3_bind_text(st, 4, "session", -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, url.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  state.SetLabel("100 events per frame");
}
BENCHMARK(BM_HundredEventsRollbackJournalFullSync)->Unit(benchmark::kMillisecond);

}  // namespace
