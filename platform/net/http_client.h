#pragma once
// A small blocking HTTP client: enough for the game's few outside requests. Each transfer is made by
// libcurl in a helper process (platform/net/fetch_helper.h), never in the game's own.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hp::net {

struct HttpTimeouts {
  long connectMs = 3000;  // [Limit: > 0] connection set-up, name lookup included
  long totalMs = 5000;    // [Limit: > 0] the whole request; the caller's thread waits at most this long
};

struct HttpResponse {
  long status = 0;  // 0 when no response arrived
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, values trimmed
  std::string error;  // empty when the transfer completed; otherwise one line saying what went wrong
  std::string body;   // kept only when the request asked for it

  // A response arrived and its status is 2xx.
  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  // The first header of that name (compared case-insensitively), or null.
  const std::string* header(std::string_view name) const;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http or https only
  std::vector<std::string> headers;  // "Name: value"
  std::string body;                  // sent as is when not empty
  std::size_t keepBody = 0;          // keep up to this many bytes of the answer's body; a longer one fails
};

// Sends the request on the calling thread, which waits for it: for worker threads only. Redirects are
// not followed. The thread waits at most `t.totalMs` and a moment more, even while a name lookup
// hangs. `cancelled` (when given) set to true aborts the transfer within a few milliseconds.
HttpResponse httpSend(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled = nullptr);

// GET `url` (http or https only), as httpSend does; the body is discarded.
HttpResponse httpGet(const std::string& url, const HttpTimeouts& t);

// Ends the transfers under way on other threads (their callers get an error) and waits until their
// helper processes are reaped. Runs by itself when the program exits, so no request outlives it.
void endTransfers();

}  // namespace hp::net
