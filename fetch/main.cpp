// hallpass-fetch: makes HTTP transfers for the game, one after another, and exits when the game closes
// its stdin. The game runs every request in a process of this program, so libcurl and its TLS stack
// (megabytes of pages, some of which mark themselves never to be unloaded) are never mapped in the
// game's own process. It reads a request on stdin and writes its answer on stdout
// (platform/net/fetch_wire.h), as long as requests come; what went wrong in a transfer is in its
// answer, and only a request it cannot read makes it fail (exit code 2).
#include <curl/curl.h>  // for its types and constants: libcurl itself is opened, so a machine without it gets an answer saying so
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/net/fetch_wire.h"

namespace {

using hp::net::HttpRequest;
using hp::net::HttpResponse;
using hp::net::HttpTimeouts;

// A replay is a few hundred kilobytes; a larger size is not a request of the game's.
constexpr std::uint64_t kLongestRequest = std::uint64_t(1) << 30;

// The few functions of libcurl a transfer calls.
struct Curl {
  CURL* (*easyInit)();
  void (*easyReset)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  std::string error;  // why libcurl is not there; empty when it is
};

Curl openCurl() {
  Curl c{};
  void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);  // never closed: the process ends after its one transfer
  if (!lib) {
    c.error = dlerror();
    return c;
  }
  const char* missing = nullptr;
  auto bind = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(lib, name));
    if (!function && !missing) missing = name;
  };
  CURLcode (*globalInit)(long) = nullptr;
  bind(globalInit, "curl_global_init");
  bind(c.easyInit, "curl_easy_init");
  bind(c.easyReset, "curl_easy_reset");
  bind(c.easySetopt, "curl_easy_setopt");
  bind(c.easyPerform, "curl_easy_perform");
  bind(c.easyGetinfo, "curl_easy_getinfo");
  bind(c.easyStrerror, "curl_easy_strerror");
  bind(c.slistAppend, "curl_slist_append");
  bind(c.slistFreeAll, "curl_slist_free_all");
  if (missing) {
    c.error = std::string("libcurl.so.4 has no ") + missing;
    return c;
  }
  globalInit(CURL_GLOBAL_DEFAULT);  // a failed init shows up as a failed curl_easy_init
  return c;
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
  std::string_view line(data, size * count);
  // Every status line starts a new header block (an interim 1xx or a proxy's reply came first).
  if (line.starts_with("HTTP/")) {
    headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    headers.emplace_back(std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
  }
  return size * count;
}

// Keeps the body up to the request's bound; a longer one aborts the transfer.
struct BodySink {
  std::string& body;
  std::size_t limit;
  bool tooLong = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  if (sink.body.size() + size * count > sink.limit) {
    sink.tooLong = sink.limit > 0;
    return sink.limit > 0 ? 0 : size * count;  // with no body asked for, everything is skipped
  }
  sink.body.append(data, size * count);
  return size * count;
}

using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

HeaderList headerList(const Curl& api, const std::vector<std::string>& headers) {
  curl_slist* list = nullptr;
  for (const auto& h : headers)
    if (curl_slist* grown = api.slistAppend(list, h.c_str())) list = grown;
  return HeaderList(list, api.slistFreeAll);
}

// The errors say what went wrong only: the game puts the method and URL before them. One handle
// serves every transfer, so a request to the host of the last one reuses its connection.
HttpResponse transfer(const HttpRequest& request, const HttpTimeouts& t) {
  HttpResponse response;
  static const Curl api = openCurl();
  if (!api.error.empty()) {
    response.error = "no HTTP client (" + api.error + ")";
    return response;
  }
  static CURL* const h = api.easyInit();  // never cleaned up: the process ends with it
  if (!h) {
    response.error = "HTTP client could not start (curl_easy_init failed)";
    return response;
  }
  api.easyReset(h);
  char errorText[CURL_ERROR_SIZE] = {};
  BodySink sink{response.body, request.keepBody};
  HeaderList headers = headerList(api, request.headers);
  api.easySetopt(h, CURLOPT_URL, request.url.c_str());
  api.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easySetopt(h, CURLOPT_NOSIGNAL, 1L);  // the threaded resolver times out without SIGALRM
  api.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
  api.easySetopt(h, CURLOPT_TIMEOUT_MS, t.totalMs);
  api.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api.easySetopt(h, CURLOPT_USERAGENT, "HallPass/" HP_VERSION);
  api.easySetopt(h, CURLOPT_ERRORBUFFER, errorText);
  api.easySetopt(h, CURLOPT_HEADERFUNCTION, &onHeaderLine);
  api.easySetopt(h, CURLOPT_HEADERDATA, &response.headers);
  api.easySetopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  api.easySetopt(h, CURLOPT_WRITEDATA, &sink);
  if (request.method != "GET" && request.method != "POST") api.easySetopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (headers) api.easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == "POST" || !request.body.empty()) {
    api.easySetopt(h, CURLOPT_POSTFIELDS, request.body.data());
    api.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  }

  CURLcode rc = api.easyPerform(h);
  api.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  if (sink.tooLong) {
    response.error = "the answer is longer than " + std::to_string(request.keepBody) + " bytes";
  } else if (rc != CURLE_OK) {
    response.error = errorText[0] ? errorText : api.easyStrerror(rc);
  }
  return response;
}

// Reads exactly `size` bytes; false at the end of the stream or an error before them.
bool readExactly(int fd, std::size_t size, std::string& out) {
  out.resize(size);
  for (std::size_t got = 0; got < size;) {
    ssize_t n = read(fd, out.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += std::size_t(n);
  }
  return true;
}

enum class Next { Request, End, Garbled };

// The next request's bytes; End when the game closed the stream between two requests.
Next nextRequest(std::string& message) {
  std::string size;
  char first;
  ssize_t n;
  while ((n = read(STDIN_FILENO, &first, 1)) < 0 && errno == EINTR) {
  }
  if (n == 0) return Next::End;
  if (n < 0 || !readExactly(STDIN_FILENO, 7, size)) return Next::Garbled;
  auto length = hp::net::wire::frameSize(first + size);
  if (!length || *length > kLongestRequest) return Next::Garbled;
  return readExactly(STDIN_FILENO, std::size_t(*length), message) ? Next::Request : Next::Garbled;
}

bool writeAll(int fd, std::string_view out) {
  while (!out.empty()) {
    ssize_t n = write(fd, out.data(), out.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

int main() {
  // A game that ends without waiting for its answer (a crash) takes the transfer with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::string message;
  for (Next next; (next = nextRequest(message)) != Next::End;) {
    auto request = next == Next::Request ? hp::net::wire::unpackRequest(message) : std::nullopt;
    if (!request) {
      std::fputs("hallpass-fetch: the request on stdin is garbled\n", stderr);
      return 2;
    }
    const std::string answer = hp::net::wire::packResponse(transfer(request->first, request->second));
    if (!writeAll(STDOUT_FILENO, hp::net::wire::framed(answer))) return 3;
  }
  return 0;
}
