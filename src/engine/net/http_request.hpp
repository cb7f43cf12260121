#pragma once
// One HTTP request and its completion.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;                       // sent exactly as given: never re-encoded or normalised
  std::string body;                      // POST only
  HttpHeaders headers;                   // name, value; a name or value with a line break fails the request
  std::optional<double> timeoutSeconds;  // the whole exchange; the client's default when absent
};

// What a completion gets. Only a 2xx reply is an answer: its body is in `body`. A reply of any
// other status (a 302, a 500) is a failure: error "HTTP <status>", `body` empty and what the
// server sent in `errorBody`, which no caller reads as an answer. Without a reply (refused,
// unreachable, timed out, cancelled by a bad request) status is 0, both bodies are empty and error
// says why.
struct HttpResponse {
  long status = 0;
  std::string body;
  std::string error;
  bool timedOut = false;
  std::string errorBody;
  // A redirect's target (the Location of a 3xx reply, made absolute); empty otherwise. Redirects
  // are never followed by the client: a caller that wants to go there asks for it.
  std::string location;

  bool ok() const { return error.empty(); }
};

}  // namespace eng
