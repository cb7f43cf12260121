#pragma once
// The analytics client: session start, signed event requests and their queue in a local SQLite
// database, sent one at a time in the order they were made.
//
// Every event becomes a complete signed request address at once and is written to the table
// "events" of "apsalar.sqlite3" in the documents folder when it is made, so no event is lost to a
// crash or a missing network. The database keeps a write-ahead log with synchronous=NORMAL, and
// the writes of one frame go in one transaction, committed at the frame's end, so a frame that
// logs many events pays for one commit. The send queue issues the stored requests one at a time, lowest
// rowid first, and deletes each one when the service answers with the status "ok".
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/json.hpp"
#include "engine/net/connection_type.hpp"
#include "engine/net/http_client.hpp"

struct sqlite3;

namespace eng {
class DeviceInfo;
}

namespace game {

// A row of the table "events" as the queue reads it.
struct AnalyticsRow {
  std::int64_t rowid = 0;
  std::string name;
  std::string data;
  std::int64_t time = 0;
  std::string sessionid;
  std::string url;
};

// What the client needs of the host.
struct ApsalarEnvironment {
  eng::Engine* engine = nullptr;  // ends each frame's transaction; without it every write commits at once
  eng::HttpClient* http = nullptr;
  eng::DeviceInfo* device = nullptr;
  std::string baseUrl;         // the service's address, its path ending in "/api/v1/"
  std::string appId;           // field i
  bool androidFields = false;  // ANDROID_DEVICE or KINDLE_DEVICE: the six build fields are sent
  // Calendar time in whole seconds; the system clock when empty.
  std::function<std::int64_t()> now;
  // The connection type; eng::connectionType() when empty.
  std::function<eng::ConnectionType()> connection;
};

class ApsalarClient;

// The send queue (one per client).
class ApsalarQueue {
 public:
  using RowCallback = std::function<void(const AnalyticsRow&)>;
  // detail: the decoded reply, null when the reply was not JSON, or a text when there was no
  // connection.
  using FailureCallback = std::function<void(const AnalyticsRow&, const eng::Json& detail)>;
  using FinishCallback = std::function<void()>;

  explicit ApsalarQueue(ApsalarClient& client) : client_(client) {}
  ~ApsalarQueue();
  ApsalarQueue(const ApsalarQueue&) = delete;
  ApsalarQueue& operator=(const ApsalarQueue&) = delete;

  // Sends count stored rows (every row when absent), one at a time.
  void send(std::optional<long> count = std::nullopt);
  // Rows in the table. While a pass is open this also drops its reading position, so the pass
  // reads again from the first remaining row at its next step.
  long getRecordCount();
  long getSendsRemaining() const { return numToSend_; }
  bool active() const { return active_; }
  bool waitingForCallback() const { return waiting_; }

  void setProgressCallback(RowCallback fn) { progress_ = std::move(fn); }
  void setFailureCallback(FailureCallback fn) { failure_ = std::move(fn); }
  void setFinishCallback(FinishCallback fn) { finish_ = std::move(fn); }

 private:
  void next();
  void finish();
  void onReply(const AnalyticsRow& row, const eng::HttpResponse& reply);

  ApsalarClient& client_;
  long numToSend_ = 0;
  bool waiting_ = false;
  bool active_ = false;
  std::int64_t position_ = 0;  // rowid of the last row read in this pass
  std::optional<eng::HttpClient::RequestId> inFlight_;
  RowCallback progress_;
  FailureCallback failure_;
  FinishCallback finish_;
};

class ApsalarClient {
 public:
  // Loads the client. Without a documents folder it prints "apsalar is not supported on this
  // platform" and gives nullptr (analytics is then off for the run).
  static std::unique_ptr<ApsalarClient> load(ApsalarEnvironment env);
  ~ApsalarClient();
  ApsalarClient(const ApsalarClient&) = delete;
  ApsalarClient& operator=(const ApsalarClient&) = delete;

  // Opens a session and makes its "start" record. A missing (or empty) key or secret raises.
  void start(const std::optional<std::string>& apiKey, const std::optional<std::string>& apiSecret);
  bool sessionStarted() const { return session_.has_value(); }
  // Makes an event record (stored at once). Raises before the first start of the run.
  void event(const std::string& name, const std::optional<eng::Json>& data = std::nullopt);
  // The queue, made on the first call.
  ApsalarQueue& getQueue();
  bool hasQueue() const { return queue_ != nullptr; }

 private:
  friend class ApsalarQueue;
  struct Record {
    std::string name;
    std::int64_t time;
    std::string data;
    std::string sessionId;
    std::string url;
  };
  struct Session {
    std::string key, secret, id;
    std::int64_t startTime = 0;
    std::optional<std::string> platform;
  };

  explicit ApsalarClient(ApsalarEnvironment env, std::string path);
  bool open();
  // Opens the frame's transaction when there is none (with an engine to end it).
  void beginFrameWrites();
  void commit();
  // Writes the held records to the table, oldest first; what cannot be written stays held.
  void storeHeld();
  std::optional<AnalyticsRow> rowAfter(std::int64_t rowid);
  long countRows();
  bool deleteRow(std::int64_t rowid);
  std::int64_t now() const;
  eng::ConnectionType connection() const;
  std::string signedQuery(const std::string& query) const;
  void addDeviceFields(std::vector<std::pair<std::string, std::string>>& fields) const;

  ApsalarEnvironment env_;
  std::string path_;
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  std::optional<eng::Engine::HookId> commitHook_;
  std::optional<Session> session_;
  std::deque<Record> held_;
  std::unique_ptr<ApsalarQueue> queue_;
};

}  // namespace game
