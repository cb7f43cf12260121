/*
 * Turns sessions and events into signed request addresses, keeps them as rows of an SQLite table,
 * and sends them over HTTP one at a time, oldest first. start() must come before event(): it sets
 * the session whose key, secret and start time go into each address. A new record enters held_ in
 * memory, storeHeld() moves it into the table, and the queue's send() reads the rows back. A row
 * is deleted only once its reply says "ok", so unsent rows outlive the run. The queue works
 * through the client that owns it and must go before the client's database does.
 */
#include "code/services/apsalar_client.hpp"

#include <sqlite3.h>

#include <chrono>
#include <utility>

#include "code/error.hpp"
#include "code/services/services_texts.hpp"
#include "code/util/url.hpp"
#include "engine/io/digest.hpp"
#include "engine/io/documents.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "engine/platform/device_info.hpp"

namespace game {
namespace {

namespace text = services::texts;
using Fields = std::vector<std::pair<std::string, std::string>>;

// A missing value leaves its field out of the query altogether instead of sending it empty.
void addField(Fields& f, std::string key, const std::optional<std::string>& value) {
  if (value) f.emplace_back(std::move(key), *value);
}

// One prepared statement, finalised when it goes.
class Statement {
 public:
  // A failed prepare, or a null db, leaves stmt_ null; step() then reports SQLITE_MISUSE, so
  // callers need only check the result of step().
  Statement(sqlite3* db, const char* sql) {
    if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalise the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  void bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text; storeHeld() drops the record while its
    // statement is still alive.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
  std::string text(int col) const {
    // The text is fetched before its byte count, since fetching it may convert the value and
    // change the length. A NULL column reads as an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
  }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS events (name TEXT, data TEXT, time INTEGER, sessionid TEXT, url TEXT)";
constexpr const char* kInsert = "INSERT INTO events (name, data, time, sessionid, url) VALUES (?1, ?2, ?3, ?4, ?5)";
// Walks the table by rowid, not by offset, so deleting sent rows never shifts the position: with
// rows 3, 5 and 8, asking after 3 gives 5.
constexpr const char* kSelectAfter =
    "SELECT rowid, name, data, time, sessionid, url FROM events WHERE rowid > ?1 ORDER BY rowid LIMIT 1";
constexpr const char* kCount = "SELECT COUNT(*) FROM events";
constexpr const char* kDelete = "DELETE FROM events WHERE rowid = ?1";

}  // namespace

// --- client -------------------------------------------------------------------------------------

std::unique_ptr<ApsalarClient> ApsalarClient::load(ApsalarEnvironment env) {
  const std::optional<std::string> folder = eng::documentsFolder();
  if (!folder) {
    eng::logLine(text::kApsalarUnsupported);
    return nullptr;
  }
  eng::logLine(text::kApsalarInitializing);
  std::string path = *folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += text::kApsalarDatabaseFile;
  std::unique_ptr<ApsalarClient> c(new ApsalarClient(std::move(env), std::move(path)));
  // A failed open is not fatal here: events wait in held_, and storeHeld() tries to open the file
  // again each time.
  c->open();
  return c;
}

ApsalarClient::ApsalarClient(ApsalarEnvironment env, std::string path) : env_(std::move(env)), path_(std::move(path)) {}

ApsalarClient::~ApsalarClient() {
  queue_.reset();  // cancels a request in flight
  // The hook captures this, so it has to go before the object does. The commit that follows saves
  // the last frame's events, which closing with an open transaction would roll back.
  if (commitHook_ && env_.engine) env_.engine->removeHook(*commitHook_);
  commit();
  if (db_) sqlite3_close(db_);
}

bool ApsalarClient::open() {
  if (db_) return true;
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    eng::logLine("apsalar: cannot open the event database " + path_);
    // SQLite can hand back a handle even when opening fails, and it still has to be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  // A write-ahead log with NORMAL sync: a commit appends to the log without waiting for the disk
  // twice, and a killed game still keeps every committed event.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // A new file gets the table; an existing one keeps what it has (a file without the table, such
  // as an empty one, gets it too, so that events are not refused).
  Statement create(db_, kCreate);
  if (create.step() != SQLITE_DONE) {
    eng::logLine("apsalar: cannot prepare the event table in " + path_);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

// Whole seconds, from the environment's clock when one is given. Session start, event times and
// the wait added on sending all use it, so their differences are consistent.
std::int64_t ApsalarClient::now() const {
  if (env_.now) return env_.now();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

eng::ConnectionType ApsalarClient::connection() const {
  return env_.connection ? env_.connection() : eng::connectionType();
}

// The hash covers secret, "?" and the encoded query exactly as it stands: for secret S and query
// a=K&n=win it is taken over "S?a=K&n=win". Any later change to the signed part breaks the match.
// Needs a session.
std::string ApsalarClient::signedQuery(const std::string& query) const {
  return query + "&h=" + eng::sha1Hex(session_->secret + "?" + query);
}

void ApsalarClient::addDeviceFields(Fields& f) const {
  if (!env_.androidFields || !env_.device) return;
  const std::optional<eng::AndroidBuild> b = env_.device->androidBuild();
  if (!b) return;
  f.emplace_back("ab", b->abi);
  f.emplace_back("br", b->brand);
  f.emplace_back("de", b->device);
  f.emplace_back("ma", b->manufacturer);
  f.emplace_back("mo", b->model);
  f.emplace_back("pr", b->product);
}

// The keys are checked before session_ is touched, so a refused start leaves an earlier session in
// place. Starting again replaces the session; records already made keep the address signed with
// the old one.
void ApsalarClient::start(const std::optional<std::string>& apiKey, const std::optional<std::string>& apiSecret) {
  if (!apiKey || apiKey->empty()) raise(std::string(text::kApsalarMissingKey));
  if (!apiSecret || apiSecret->empty()) raise(std::string(text::kApsalarMissingSecret));
  Session s;
  s.key = *apiKey;
  s.secret = *apiSecret;
  s.startTime = now();
  eng::DeviceInfo* d = env_.device;
  s.id = d ? d->newIdentifier() : std::string();
  const std::optional<std::string> os = d ? d->osName() : std::nullopt;
  if (os == "iOS" || os == "Android") s.platform = *os;
  session_ = std::move(s);

  Fields f;
  f.emplace_back("a", session_->key);
  addField(f, "av", d ? std::optional<std::string>(d->appVersion()) : std::nullopt);
  addField(f, "i", env_.appId.empty() ? std::nullopt : std::optional<std::string>(env_.appId));
  f.emplace_back("n", std::string(text::kAppDisplayName));
  addField(f, "p", session_->platform);
  f.emplace_back("rt", "json");
  f.emplace_back("s", session_->id);
  addField(f, "u", d ? d->deviceId() : std::nullopt);
  addField(f, "v", d ? d->osVersion() : std::nullopt);
  addDeviceFields(f);
  // The name "start" also tells the queue to send this row without a lag.
  held_.push_back(
      {"start", session_->startTime, "", session_->id, env_.baseUrl + "start?" + signedQuery(url::encode(f))});
  storeHeld();
}

void ApsalarClient::event(const std::string& name, const std::optional<eng::Json>& data) {
  if (!session_) raise(std::string(text::kApsalarEventBeforeStart));
  const std::int64_t t = now();
  const std::string json = eng::toJson(data ? *data : eng::Json());
  eng::DeviceInfo* d = env_.device;

  Fields f;
  f.emplace_back("a", session_->key);
  f.emplace_back("e", json);
  addField(f, "i", env_.appId.empty() ? std::nullopt : std::optional<std::string>(env_.appId));
  f.emplace_back("n", name);
  addField(f, "p", session_->platform);
  f.emplace_back("rt", "json");
  f.emplace_back("s", session_->id);
  // Seconds since the session began: a start at 1000 and an event at 1042 give 42.
  f.emplace_back("t", eng::numberText(static_cast<double>(t - session_->startTime)));
  addField(f, "u", d ? d->deviceId() : std::nullopt);
  addDeviceFields(f);
  held_.push_back({name, t, json, session_->id, env_.baseUrl + "event?" + signedQuery(url::encode(f))});
  storeHeld();
}

// Groups the inserts of one frame into a single transaction, which the Late hook commits. Without
// an engine, or when BEGIN fails, each insert commits by itself. The hook is added once and stays
// for the client's life; commit() returns at once when nothing is open.
void ApsalarClient::beginFrameWrites() {
  if (!env_.engine || inTransaction_ || !db_) return;
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  inTransaction_ = true;
  if (!commitHook_) commitHook_ = env_.engine->addHook(eng::Phase::Late, [this](double) { commit(); });
}

void ApsalarClient::commit() {
  if (!inTransaction_ || !db_) return;
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    inTransaction_ = false;
    return;
  }
  // Still open (the file was busy): the next frame's end tries again. Rolled back by SQLite (an
  // I/O error): the frame's events are gone, and the log says so.
  inTransaction_ = sqlite3_get_autocommit(db_) == 0;
  if (!inTransaction_) eng::logLine("apsalar: the events of a frame could not be written to " + path_);
}

// Moves records from the front, so the table keeps the order in which they were made. A record
// leaves held_ only after its insert succeeded, and the first failure stops the loop to preserve
// that order.
void ApsalarClient::storeHeld() {
  if (held_.empty() || !open()) return;
  beginFrameWrites();
  while (!held_.empty()) {
    const Record& r = held_.front();
    Statement insert(db_, kInsert);
    insert.bind(1, r.name);
    insert.bind(2, r.data);
    insert.bind(3, r.time);
    insert.bind(4, r.sessionId);
    insert.bind(5, r.url);
    if (insert.step() != SQLITE_DONE) {
      // Kept in memory; the next event or send tries again.
      eng::logLine("apsalar: cannot store an event in " + path_);
      return;
    }
    held_.pop_front();
  }
}

std::optional<AnalyticsRow> ApsalarClient::rowAfter(std::int64_t rowid) {
  if (!open()) return std::nullopt;
  Statement select(db_, kSelectAfter);
  select.bind(1, rowid);
  if (select.step() != SQLITE_ROW) return std::nullopt;
  return AnalyticsRow{select.integer(0), select.text(1), select.text(2),
                      select.integer(3), select.text(4), select.text(5)};
}

// Counts stored rows only; records still in held_ are not included, which is why send() calls
// storeHeld() first.
long ApsalarClient::countRows() {
  if (!open()) return 0;
  Statement count(db_, kCount);
  return count.step() == SQLITE_ROW ? static_cast<long>(count.integer(0)) : 0;
}

// True means the statement ran, even if no row had that rowid.
bool ApsalarClient::deleteRow(std::int64_t rowid) {
  if (!open()) return false;
  Statement del(db_, kDelete);
  del.bind(1, rowid);
  return del.step() == SQLITE_DONE;
}

ApsalarQueue& ApsalarClient::getQueue() {
  if (!queue_) queue_ = std::make_unique<ApsalarQueue>(*this);
  return *queue_;
}

// --- queue --------------------------------------------------------------------------------------

ApsalarQueue::~ApsalarQueue() {
  // The pending callback captures this queue, so it must not run after the queue is gone.
  if (inFlight_ && client_.env_.http) client_.env_.http->cancel(*inFlight_);
}

// During a run this also rewinds to the oldest row, so the rows just counted are the ones walked
// next.
long ApsalarQueue::getRecordCount() {
  if (active_) position_ = 0;
  return client_.countRows();
}

void ApsalarQueue::send(std::optional<long> count) {
  client_.storeHeld();
  // Only one request is out at a time, so a call during the wait just raises the target: 2 left
  // plus send(3) makes 5. A target above the number of rows does no harm, because next() finishes
  // when it finds none.
  if (waiting_) {
    numToSend_ += count ? *count : getRecordCount();
    return;
  }
  numToSend_ = count ? *count : getRecordCount();
  if (!active_) {
    active_ = true;
    position_ = 0;
  }
  next();
}

void ApsalarQueue::next() {
  std::optional<AnalyticsRow> row = numToSend_ > 0 ? client_.rowAfter(position_) : std::nullopt;
  if (!row) {
    finish();
    return;
  }
  position_ = row->rowid;
  const eng::ConnectionType type = client_.connection();
  if (type == eng::ConnectionType::None) {
    if (failure_) failure_(*row, eng::Json(std::string(services::texts::kApsalarNoConnection)));
    return;
  }
  // The connection and the wait are appended after the signature and are not signed.
  std::string address = row->url + "&c=" + (type == eng::ConnectionType::Wifi ? "wifi" : "wwan");
  // Seconds the event waited before sending: recorded at 1042 and sent at 1100 gives 58.
  if (!row->name.empty() && row->name != "start")
    address += "&lag=" + eng::numberText(static_cast<double>(client_.now() - row->time));
  if (!client_.env_.http) return;
  waiting_ = true;
  // The row is copied into the callback because the local one is gone when the reply arrives.
  inFlight_ = client_.env_.http->get(std::move(address),
                                     [this, r = *row](const eng::HttpResponse& reply) { onReply(r, reply); });
}

// The state is reset before the callback runs, so a send() made from inside it begins a new run at
// the oldest row.
void ApsalarQueue::finish() {
  active_ = false;
  numToSend_ = 0;
  waiting_ = false;
  position_ = 0;
  if (finish_) finish_();
}

void ApsalarQueue::onReply(const AnalyticsRow& row, const eng::HttpResponse& reply) {
  inFlight_.reset();
  if (!active_) return;
  waiting_ = false;
  const std::optional<eng::Json> decoded = eng::parseJson(reply.body);
  const bool accepted = decoded && decoded->is_object() && decoded->contains("status") &&
                        (*decoded)["status"].is_string() && (*decoded)["status"].get<std::string>() == "ok";
  // A refused or unreadable reply stops the chain with the row kept and active_ still set. A later
  // send() with a count goes on after this row; one without a count rewinds through
  // getRecordCount() and tries it again.
  if (!accepted) {
    if (failure_) failure_(row, decoded ? *decoded : eng::Json());
    return;
  }
  client_.deleteRow(row.rowid);
  if (progress_) progress_(row);
  --numToSend_;
  // Going through send() again first stores any held events, then fetches the next row. With
  // send(2), the count falls to 1 after the first accepted row and to 0 after the second, which
  // ends the run.
  if (numToSend_ > 0)
    send(numToSend_);
  else
    finish();
}

}  // namespace game
