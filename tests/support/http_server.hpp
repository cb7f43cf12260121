#pragma once
// A small HTTP/1.1 server for tests of the HTTP client and the online-service clients.
//
// It listens on 127.0.0.1 on a port the system picks, answers on a thread of its own (one more
// thread per connection), records every request it receives (method, target, headers, body) and
// answers each one from a route: a fixed scripted reply or a handler function. A request that
// matches no route gets the fallback reply (404 "not found" unless set).
//
// Usage: make the server a member of the test fixture, so it starts with the test and stops at its
// end, and point the client at server.url("/path?query").
//
//   #include "support/http_server.hpp"   (from a file in tests/engine/)
//   testsupport::HttpTestServer server;
//   server.route("/api/v1/event", testsupport::HttpReply::json(R"({"status":"ok"})"));
//   server.route("/slow", testsupport::HttpReply::json("{}").after(std::chrono::seconds(3)));
//   server.route("/count", [&](const testsupport::HttpRequestRecord& r) { ... return reply; });
//   ... run the client ...
//   auto reqs = server.requests();   // copies, safe while the server runs
//   server.stop();                   // from now on connections are refused
//
// Replies always carry Content-Length and close the connection. A delayed reply keeps the
// connection open for its delay (stop() cuts the wait short and answers nothing), and a hang-up
// closes the connection without an answer. Every method may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestRecord {
  std::string method;   // "GET", "POST", ...
  std::string target;   // as sent on the request line: path and query, never decoded
  std::string version;  // "HTTP/1.1"
  Headers headers;      // in the order received, names as sent
  std::string body;     // de-chunked when sent chunked

  std::string path() const;   // the target up to "?"
  std::string query() const;  // the target after "?", "" without one
  // The first header of that name (case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  std::string body;
  Headers headers;
  std::chrono::milliseconds delay{0};
  bool hangUp = false;

  static HttpReply json(std::string body, int status = 200);
  static HttpReply text(std::string body, int status = 200);  // text/plain: "not JSON" replies
  static HttpReply empty(int status = 200);
  static HttpReply withStatus(int status, std::string body = "");
  static HttpReply hangUpWithoutAnswer();
  // The same reply, answered after the delay.
  HttpReply after(std::chrono::milliseconds d) const;
};

class HttpTestServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequestRecord&)>;

  // Starts listening at once; throws std::runtime_error when it cannot.
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const;                     // "http://127.0.0.1:PORT"
  std::string url(std::string_view target) const;  // baseUrl() + target

  // Routes by path (the target without its query), for every method; a later route replaces one.
  void route(const std::string& path, HttpReply reply);
  void route(const std::string& path, Handler handler);
  void setFallback(HttpReply reply);

  // Stops answering and listening; waits for the connection threads. Idempotent.
  void stop();
  bool running() const;

  std::vector<HttpRequestRecord> requests() const;
  std::size_t requestCount() const;
  // Waits until at least n requests were recorded; false at the timeout.
  bool waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;
  void clearRequests();

 private:
  void acceptLoop();
  void serve(int fd);
  HttpReply replyFor(const HttpRequestRecord& r);
  bool waitInterruptibly(std::chrono::milliseconds d);  // false when stopped meanwhile

  int listenFd_ = -1;
  int wakeRead_ = -1, wakeWrite_ = -1;
  int port_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopped_ = false;
  std::vector<std::thread> connections_;
  std::vector<HttpRequestRecord> records_;
  std::map<std::string, Handler> routes_;
  HttpReply fallback_;
};

}  // namespace testsupport
