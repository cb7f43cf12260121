#pragma once
// HTTP GET and POST on libcurl's multi interface, pumped once per simulation step from the Network
// phase, so everything stays on the game thread.
//
// Rules callers rely on:
//  - every request ends in exactly one completion, failures and timeouts included, and never inside
//    the call that starts it: completions run in the Network phase of a later step;
//  - no wait is unbounded: each request has a timeout (30 s unless given);
//  - TLS peers are verified; only http and https are spoken; redirects are not followed;
//  - the URL is sent as given: callers encode queries themselves;
//  - a reply body larger than the bound (4 MiB unless set) fails the request: a reply is outside
//    input, and none the game expects comes near that size;
//  - a completion may start new requests (they complete in a later step), cancel others, or destroy
//    the client;
//  - destroying the client cancels what is in flight, and no completion runs after that, not even
//    one that was already due in the same step: whoever owns the client owns the callbacks' state.
//    cancel() does the same for one request: an object that shares the client and goes away first
//    keeps the ids of its requests and cancels them;
//  - libcurl is opened with the first request; where it cannot be, every request fails saying so.
// The client makes itself the engine's HttpClient service while it lives.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/engine.hpp"
#include "engine/net/http_request.hpp"

namespace eng {

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;
  using RequestId = std::uint64_t;
  static constexpr double kDefaultTimeoutSeconds = 30.0;
  static constexpr std::size_t kDefaultMaxReplyBytes = 4u << 20;

  explicit HttpClient(Engine& engine);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  RequestId send(HttpRequest request, Callback done);
  RequestId get(std::string url, Callback done);
  // A form body ("a=1&b=2", already encoded) with Content-Type application/x-www-form-urlencoded.
  RequestId postForm(std::string url, std::string body, Callback done);
  // A JSON body with Content-Type application/json.
  RequestId postJson(std::string url, std::string body, Callback done);

  // Drops a request: its completion never runs. Unknown or finished ids are ignored.
  void cancel(RequestId id);
  // Requests started and not yet completed or cancelled.
  std::size_t pendingCount() const;

  void setDefaultTimeout(double seconds) { defaultTimeout_ = seconds; }
  // The largest reply body accepted, for requests started from now on.
  void setMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }
  std::size_t maxReplyBytes() const { return maxReplyBytes_; }

  // Moves the transfers on and runs the completions that are due (the Network hook calls it).
  void pump();

 private:
  struct Transfer;
  static std::size_t writeBody(char* data, std::size_t size, std::size_t n, void* transfer);
  struct Completion {
    RequestId id;
    std::uint64_t seq;
    HttpResponse response;
  };

  void complete(RequestId id, HttpResponse response);
  void collectFinished();

  Engine& engine_;
  Engine::HookId hook_ = 0;
  void* multi_ = nullptr;  // CURLM*, made with the first transfer
  RequestId nextId_ = 1;
  std::uint64_t nextSeq_ = 0;
  double defaultTimeout_ = kDefaultTimeoutSeconds;
  std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;  // in flight
  std::unordered_map<RequestId, Callback> callbacks_;                   // every pending request
  std::deque<Completion> due_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace eng
