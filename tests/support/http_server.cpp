/*
 * Answers HTTP requests on loopback sockets with plain blocking threads. The accept thread hands
 * each connection to a thread that parses one request, records it, picks the reply and closes.
 * Records, routes, the fallback and the stop flag are shared under one mutex, and a condition
 * variable announces new records and the stop. A pipe does the same for threads blocked in poll,
 * which a condition variable cannot wake.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes must match first, because std::equal reads b for as long as a lasts. The casts
  // matter because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

void sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE and
    // end the test process. One send may take only part of the data, hence the loop.
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;  // the client went away
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads what is there into buf; false when the peer closed, on error, or when the server stops.
bool readMore(int fd, int wakeFd, std::string& buf) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, 2, -1);
    if (rc < 0 && errno == EINTR) continue;
    // The wake pipe is checked before the socket, so a stop wins even when request bytes are
    // waiting.
    if (rc < 0 || (fds[1].revents & POLLIN)) return false;
    break;
  }
  char chunk[8192];
  const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buf.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Decodes a chunked body that starts at buf[from]; nullopt while incomplete.
std::optional<std::string> dechunk(const std::string& buf, std::size_t from) {
  // Parsing restarts from the first chunk on each call, so no state is kept between reads. For
  // "4\r\nWiki\r\n0\r\n\r\n" the size line gives 4 and pos 3, "Wiki" is copied, pos moves to 3 + 4
  // + 2 = 9, and the zero chunk there ends the body.
  std::string out;
  std::size_t pos = from;
  for (;;) {
    const std::size_t eol = buf.find("\r\n", pos);
    if (eol == std::string::npos) return std::nullopt;
    // Sizes are hexadecimal, so "1a" means 26; stoul stops at the first character that is no hex
    // digit, which drops a chunk extension after ";".
    const std::size_t size = std::stoul(buf.substr(pos, eol - pos), nullptr, 16);
    pos = eol + 2;
    if (size == 0) {
      if (buf.find("\r\n", pos) == std::string::npos) return std::nullopt;  // trailers end
      return out;
    }
    // The extra 2 is the line break that closes the chunk's data.
    if (buf.size() < pos + size + 2) return std::nullopt;
    out.append(buf, pos, size);
    pos += size + 2;
  }
}

}  // namespace

// --- records and replies ---

std::string HttpRequestRecord::path() const { return target.substr(0, target.find('?')); }

std::string HttpRequestRecord::query() const {
  const auto q = target.find('?');
  return q == std::string::npos ? "" : target.substr(q + 1);
}

std::optional<std::string> HttpRequestRecord::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equalsIgnoreCase(k, name)) return v;
  return std::nullopt;
}

HttpReply HttpReply::json(std::string body, int status) {
  return {status, std::move(body), {{"Content-Type", "application/json"}}, {}, false};
}
HttpReply HttpReply::text(std::string body, int status) {
  return {status, std::move(body), {{"Content-Type", "text/plain"}}, {}, false};
}
HttpReply HttpReply::empty(int status) { return {status, "", {}, {}, false}; }
HttpReply HttpReply::withStatus(int status, std::string body) { return text(std::move(body), status); }
// Status 0 is never sent: serve() returns on hangUp before it builds a status line.
HttpReply HttpReply::hangUpWithoutAnswer() { return {0, "", {}, {}, true}; }
HttpReply HttpReply::after(std::chrono::milliseconds d) const {
  HttpReply r = *this;
  r.delay = d;
  return r;
}

// --- the server ---

HttpTestServer::HttpTestServer() : fallback_(HttpReply::text("not found", 404)) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("test server: pipe failed");
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads back the port it chose.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The destructor does not run when a constructor throws, so the descriptors are closed by
    // hand.
    if (listenFd_ >= 0) ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    throw std::runtime_error("test server: cannot listen on 127.0.0.1");
  }
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop reads the descriptors set above.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
  // The threads poll the pipe, so it may close only after stop() has joined them.
  stop();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

std::string HttpTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
std::string HttpTestServer::url(std::string_view target) const { return baseUrl() + std::string(target); }

void HttpTestServer::route(const std::string& path, HttpReply reply) {
  route(path, [reply](const HttpRequestRecord&) { return reply; });
}

void HttpTestServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

void HttpTestServer::setFallback(HttpReply reply) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(reply);
}

bool HttpTestServer::running() const {
  std::lock_guard lock(mutex_);
  return !stopped_;
}

void HttpTestServer::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  // Cuts short the delayed replies that wait on the condition variable, not in poll.
  changed_.notify_all();
  const char byte = 1;
  [[maybe_unused]] auto n = ::write(wakeWrite_, &byte, 1);  // wakes every poll: the pipe stays readable
  // Joined first, so that no connection thread can be added after the list is taken below.
  acceptThread_.join();
  ::close(listenFd_);  // from now on connections are refused
  listenFd_ = -1;
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // The threads are moved out and joined without the lock: they take the mutex themselves while
    // serving, and joining them under it would deadlock.
    threads.swap(connections_);
  }
  for (auto& t : threads) t.join();
}

std::vector<HttpRequestRecord> HttpTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return records_;
}

std::size_t HttpTestServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

bool HttpTestServer::waitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Counts the records held now, so requests dropped by clearRequests() no longer count.
  return changed_.wait_for(lock, timeout, [&] { return records_.size() >= n; });
}

void HttpTestServer::clearRequests() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void HttpTestServer::acceptLoop() {
  pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  for (;;) {
    const int rc = ::poll(fds, 2, -1);
    if (rc < 0 && errno == EINTR) continue;
    if (rc < 0 || (fds[1].revents & POLLIN)) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    // A finished thread stays in this list until stop() joins it.
    connections_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

bool HttpTestServer::waitInterruptibly(std::chrono::milliseconds d) {
  std::unique_lock lock(mutex_);
  // Each new request also signals changed_, but the predicate sends the wait back to sleep unless
  // the server has stopped.
  return !changed_.wait_for(lock, d, [this] { return stopped_; });
}

HttpReply HttpTestServer::replyFor(const HttpRequestRecord& r) {
  Handler handler;
  HttpReply fallback;
  {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(r.path());
    // Copied, so that a route replaced during the call does not destroy the running handler.
    if (it != routes_.end()) handler = it->second;
    fallback = fallback_;
  }
  return handler ? handler(r) : fallback;  // outside the lock: the handler may use the server
}

void HttpTestServer::serve(int fd) {
  std::string buf;
  std::size_t headEnd;
  while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos)
    if (!readMore(fd, wakeRead_, buf)) return;

  HttpRequestRecord r;
  const std::string head = buf.substr(0, headEnd);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const auto sp1 = requestLine.find(' ');
  const auto sp2 = requestLine.rfind(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
  // 4. A line with fewer than two spaces closes the connection unrecorded.
  if (sp1 == std::string::npos || sp2 == sp1) return;
  r.method = requestLine.substr(0, sp1);
  r.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  r.version = requestLine.substr(sp2 + 1);
  // The head was cut before its blank line, so the last header has no line break after it; npos
  // there ends the loop.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const auto colon = line.find(':');
    if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
  }

  const std::size_t bodyStart = headEnd + 4;
  const auto expect = r.header("Expect");
  // Such a client may hold its body back until it sees this, so it must go out before the body is
  // read.
  if (expect && equalsIgnoreCase(*expect, "100-continue")) sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
  const auto te = r.header("Transfer-Encoding");
  if (te && equalsIgnoreCase(*te, "chunked")) {
    std::optional<std::string> body;
    while (!(body = dechunk(buf, bodyStart)))
      if (!readMore(fd, wakeRead_, buf)) return;
    r.body = *body;
  } else {
    const auto cl = r.header("Content-Length");
    const std::size_t length = cl ? std::stoul(*cl) : 0;
    // Part of the body may have arrived with the head, so only the rest is awaited.
    while (buf.size() < bodyStart + length)
      if (!readMore(fd, wakeRead_, buf)) return;
    r.body = buf.substr(bodyStart, length);
  }

  {
    std::lock_guard lock(mutex_);
    // Recorded before the reply goes out, so a test whose client has its answer finds the request
    // here. Delayed and hung-up requests are recorded too.
    records_.push_back(r);
  }
  changed_.notify_all();

  const HttpReply reply = replyFor(r);
  // The delay comes before the hang-up check, so a hang-up with a delay closes late.
  if (reply.delay.count() > 0 && !waitInterruptibly(reply.delay)) return;
  if (reply.hangUp) return;
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  out += reply.body;
  sendAll(fd, out);
}

}  // namespace testsupport
