/*
 * Runs HTTP requests through libcurl's multi interface, a step at a time from a hook in the
 * engine's network phase. Sending registers a callback under a new id and starts a transfer. When
 * curl reports the transfer done, its outcome joins a queue of completions, from which pump calls
 * the callbacks. Requests that fail before starting use the same queue, so no callback runs inside
 * send.
 */
#include "engine/net/http_client.hpp"

#include <algorithm>
#include <string_view>

#include "engine/net/curl_library.hpp"

namespace eng {
namespace {

// The library's calls, once a transfer has opened it (every caller below runs after one did).
const net::CurlLibrary& curl() { return *net::curlLibrary(); }

// A line break would end the header and start another one in the request.
bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

HttpResponse failure(std::string why, bool timedOut = false) {
  HttpResponse r;
  r.error = std::move(why);
  r.timedOut = timedOut;
  return r;
}

}  // namespace

// State of one running request. Curl keeps raw pointers to this object and its error buffer, so it
// must stay at one address while the handle lives.
struct HttpClient::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string received;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {};

  // Curl does not copy the header list, so the handle goes first. A handle added to the multi
  // handle must have been removed from it before this runs.
  ~Transfer() {
    if (easy) curl().easy_cleanup(easy);
    if (headers) curl().slist_free_all(headers);
  }
};

// Stops the transfer (curl then fails it with a write error) once the body passes the bound.
std::size_t HttpClient::writeBody(char* data, std::size_t size, std::size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * n;
  // Compares with the room left, which cannot overflow as a sum could. With a bound of 100 and 90
  // bytes received, 10 more pass and 11 stop the transfer.
  if (bytes > t->maxBytes - std::min(t->maxBytes, t->received.size())) {
    // Lets collectFinished tell this stop from other write errors.
    t->tooLarge = true;
    return 0;
  }
  t->received.append(data, bytes);
  return bytes;
}

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
  engine_.setService<HttpClient>(this);
  // The hook holds this, so the destructor has to remove it.
  hook_ = engine_.addHook(Phase::Network, [this](double) { pump(); });
}

HttpClient::~HttpClient() {
  *alive_ = false;
  engine_.removeHook(hook_);
  // A client registered later in place of this one stays registered.
  if (engine_.service<HttpClient>() == this) engine_.setService<HttpClient>(nullptr);
  if (!multi_) return;  // no transfer was ever started
  auto* multi = static_cast<CURLM*>(multi_);
  // Handles leave the multi handle before they are cleaned up, and the multi handle itself goes
  // last. Callbacks still waiting are dropped without a call.
  for (auto& [id, t] : transfers_) curl().multi_remove_handle(multi, t->easy);
  transfers_.clear();
  curl().multi_cleanup(multi);
}

HttpClient::RequestId HttpClient::get(std::string url, Callback done) {
  HttpRequest r;
  r.url = std::move(url);
  return send(std::move(r), std::move(done));
}

HttpClient::RequestId HttpClient::postForm(std::string url, std::string body, Callback done) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.body = std::move(body);
  r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  return send(std::move(r), std::move(done));
}

HttpClient::RequestId HttpClient::postJson(std::string url, std::string body, Callback done) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.body = std::move(body);
  r.headers = {{"Content-Type", "application/json"}};
  return send(std::move(r), std::move(done));
}

HttpClient::RequestId HttpClient::send(HttpRequest request, Callback done) {
  const RequestId id = nextId_++;
  // Stored before the checks, so the failures below have a callback to reach. They are only
  // queued, so the caller has the id before the callback runs.
  callbacks_[id] = std::move(done);

  for (const auto& [name, value] : request.headers)
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value)) {
      complete(id, failure("bad header '" + name + "': a header may not hold a line break"));
      return id;
    }

  std::string libraryError;
  if (!net::curlLibrary(&libraryError)) {
    complete(id, failure(libraryError));
    return id;
  }
  // Made by the first request that gets this far and shared by later ones.
  if (!multi_) multi_ = curl().multi_init();
  auto t = std::make_unique<Transfer>();
  t->id = id;
  t->easy = multi_ ? curl().easy_init() : nullptr;
  if (!t->easy) {
    complete(id, failure("cannot start a transfer"));
    return id;
  }
  CURL* e = t->easy;
  const double timeout = request.timeoutSeconds.value_or(defaultTimeout_);
  // Curl reads 0 as no limit, so a timeout of zero or less becomes 1 ms instead. 2.5 seconds give
  // 2500.
  const long timeoutMs = timeout > 0 ? static_cast<long>(timeout * 1000.0) : 1;
  curl().easy_setopt(e, CURLOPT_URL, request.url.c_str());
  curl().easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);  // no "/../" squashing: the URL as given
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect comes back as a reply with its 3xx status, and collectFinished fills in where it
  // points.
  curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its timeouts in the game's process.
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
  t->maxBytes = maxReplyBytes_;
  curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  // A declared length over the bound fails before any byte is read.
  curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxReplyBytes_));
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
  // Leads collectFinished from curl's handle back to this object.
  curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
  if (request.method == HttpMethod::Post) {
    curl().easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; without it
    // the body would end at its first zero byte. The copy is needed because request is gone when
    // send returns, while the transfer runs on.
    curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.data());
  }
  for (const auto& [name, value] : request.headers)
    t->headers = curl().slist_append(t->headers, (name + ": " + value).c_str());
  t->headers = curl().slist_append(t->headers, "Expect:");  // the body goes at once, no 100-continue
  curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  // On failure t still owns the handle and the headers and frees them on return.
  if (curl().multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    complete(id, failure("cannot start a transfer"));
    return id;
  }
  transfers_[id] = std::move(t);
  return id;
}

// A request may be running or finished and waiting in due_, so each place is cleared. Its callback
// is not called, and an unknown id changes nothing.
void HttpClient::cancel(RequestId id) {
  callbacks_.erase(id);
  std::erase_if(due_, [id](const Completion& c) { return c.id == id; });
  auto it = transfers_.find(id);
  if (it == transfers_.end()) return;
  curl().multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

// Includes requests that have finished but whose callback has not been called yet.
std::size_t HttpClient::pendingCount() const { return callbacks_.size(); }

// Queues the outcome under a rising sequence number, by which pump tells old completions from new
// ones.
void HttpClient::complete(RequestId id, HttpResponse response) {
  due_.push_back({id, nextSeq_++, std::move(response)});
}

void HttpClient::collectFinished() {
  auto* multi = static_cast<CURLM*>(multi_);
  int running = 0;
  curl().multi_perform(multi, &running);
  int left = 0;
  while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    // Read now, because msg is no longer valid once the handle is removed below.
    const CURLcode code = msg->data.result;
    HttpResponse r;
    if (code == CURLE_OK) {
      curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
      // The one place where a reply's status decides whether its body is an answer.
      if (r.status >= 200 && r.status <= 299) {
        r.body = std::move(t->received);
      } else {
        r.error = "HTTP " + std::to_string(r.status);
        r.errorBody = std::move(t->received);
      }
      // Where a redirect points: the Location as sent when it is absolute (an app's own address
      // keeps its scheme and fragment), else resolved against the request's address.
      if (r.status >= 300 && r.status < 400) {
        struct curl_header* h = nullptr;
        char* resolved = nullptr;
        if (curl().easy_header(t->easy, "Location", 0, CURLH_HEADER, -1, &h) == CURLHE_OK && h && h->value &&
            std::string_view(h->value).find("://") != std::string_view::npos)
          r.location = h->value;
        else if (curl().easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &resolved) == CURLE_OK && resolved)
          r.location = resolved;
      }
    } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      // The bound is hit in two ways: writeBody stopped the transfer, or curl refused the declared
      // length.
      r = failure("reply larger than " + std::to_string(t->maxBytes) + " bytes");
    } else {
      std::string why = curl().easy_strerror(code);
      // The buffer stays empty when curl has no detail to add to its general message.
      if (t->errorText[0]) why += std::string(": ") + t->errorText;
      r = failure(why, code == CURLE_OPERATION_TIMEDOUT);
    }
    // Copied first, because the erase below destroys t.
    const RequestId id = t->id;
    curl().multi_remove_handle(multi, t->easy);
    transfers_.erase(id);
    complete(id, std::move(r));
  }
}

void HttpClient::pump() {
  if (!transfers_.empty()) collectFinished();
  // Only what is due now: completions queued by the callbacks below wait for the next step.
  const std::uint64_t limit = nextSeq_;
  // This copy keeps the flag readable after the client is gone; the destructor sets it to false.
  const auto alive = alive_;
  // With nextSeq_ at 7, completions 5 and 6 are delivered now, and one queued meanwhile gets 7 and
  // waits.
  while (!due_.empty() && due_.front().seq < limit) {
    // Taken out of the queue before the call, because the callback may send or cancel and so
    // change due_.
    Completion c = std::move(due_.front());
    due_.pop_front();
    auto it = callbacks_.find(c.id);
    // The request has no callback entry left, so its outcome is dropped.
    if (it == callbacks_.end()) continue;
    // Moved to a local and erased first, so the request no longer counts as pending during its
    // callback, and the function survives if the callback destroys the client.
    Callback cb = std::move(it->second);
    callbacks_.erase(it);
    if (cb) cb(c.response);
    if (!*alive) return;  // the callback destroyed the client
  }
}

}  // namespace eng
