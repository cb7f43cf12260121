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
  std::string url;      // sent exactly as given: never re-encoded or normalised
  std::string body;     // POST only
  HttpHeaders headers;  // name, value; a name or value with a line break fails the request
  std::optional<double> timeoutSeconds;  // the whole exchange; the client's default when absent
};

// What a completion gets. A reply of any status is a reply: status and body as the server sent
// them (error "HTTP <status>" when the status is not 2xx). Without a reply (refused, unreachable,
// timed out, cancelled by a bad request) status is 0, the body is empty and error says why.
struct HttpResponse {
  long status = 0;
  std::string body;
  std::string error;
  bool timedOut = false;
  // A redirect's target (the Location of a 3xx reply, made absolute); empty otherwise. Redirects
  // are never followed by the client: a caller that wants to go there asks for it.
  std::string location;

  bool ok() const { return error.empty(); }
};

}  // namespace eng
