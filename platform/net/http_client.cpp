#include "platform/net/http_client.h"

#include <curl/curl.h>  // for its types and constants: libcurl itself is opened on the first request
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "engine/core/log.h"

namespace hp::net {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The few functions of libcurl this client calls. It is opened, not linked: with its TLS, Kerberos
// and LDAP libraries it is megabytes of mappings that runs which never go online (self-play, most
// tests) would carry for nothing.
struct Curl {
  CURLcode (*globalInit)(long);
  void (*globalCleanup)();
  CURL* (*easyInit)();
  void (*easyCleanup)(CURL*);
  CURLcode (*easySetopt)(CURL*, CURLoption, ...);
  CURLcode (*easyPerform)(CURL*);
  CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
  const char* (*easyStrerror)(CURLcode);
  curl_slist* (*slistAppend)(curl_slist*, const char*);
  void (*slistFreeAll)(curl_slist*);
  void* lib;
  std::string error;  // why libcurl is not there; empty when it is
};

Curl openCurl() {
  Curl c{};
  c.lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!c.lib) {
    c.error = dlerror();
    return c;
  }
  const char* missing = nullptr;
  auto bind = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(c.lib, name));
    if (!function && !missing) missing = name;
  };
  bind(c.globalInit, "curl_global_init");
  bind(c.globalCleanup, "curl_global_cleanup");
  bind(c.easyInit, "curl_easy_init");
  bind(c.easyCleanup, "curl_easy_cleanup");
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
  c.globalInit(CURL_GLOBAL_DEFAULT);  // a failed init shows up as a failed curl_easy_init
  return c;
}

void closeCurl(Curl& c) {
  if (c.lib) {
    if (c.error.empty()) c.globalCleanup();
    dlclose(c.lib);
  }
  c = Curl{};
}

// libcurl is open while requests are under way and closed after the last: a run asks for the date
// once, at its start, and would carry the libraries to its end. (libcrypto, libssl and p11-kit mark
// themselves never to be unloaded and stay.) No thread of curl's outlives its transfer: a name lookup
// cut short by a timeout is waited out by curl_easy_perform.
class CurlLibrary {
 public:
  const Curl& acquire() {
    std::lock_guard lock(mutex_);  // curl_global_init and _cleanup are not thread-safe
    if (users_++ == 0) curl_ = openCurl();
    return curl_;
  }

  void release() {
    std::lock_guard lock(mutex_);
    if (--users_ == 0) closeCurl(curl_);
  }

 private:
  std::mutex mutex_;
  int users_ = 0;
  Curl curl_{};
};

// Never destroyed: the transfers given up on are joined as statics are destroyed, and they release it.
CurlLibrary& curlLibrary() {
  static auto* library = new CurlLibrary;
  return *library;
}

// libcurl held open for one request.
struct CurlHold {
  const Curl& api = curlLibrary().acquire();
  ~CurlHold() { curlLibrary().release(); }
};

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

// Asked by curl during the transfer: a non-zero answer aborts it.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::atomic<bool>*>(user);
  return cancelled && cancelled->load() ? 1 : 0;
}

using HeaderList = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

HeaderList headerList(const Curl& api, const std::vector<std::string>& headers) {
  curl_slist* list = nullptr;
  for (const auto& h : headers)
    if (curl_slist* grown = api.slistAppend(list, h.c_str())) list = grown;
  return HeaderList(list, api.slistFreeAll);
}

HttpResponse perform(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled) {
  HttpResponse response;
  const std::string what = request.method + " " + loggableUrl(request.url) + ": ";
  CurlHold hold;  // before what is made with it, so it is released after them
  const Curl& api = hold.api;
  if (!api.error.empty()) {
    response.error = what + "no HTTP client (" + outsideText(api.error) + ")";
    return response;
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(api.easyInit(), api.easyCleanup);
  if (!curl) {
    response.error = "HTTP client could not start (curl_easy_init failed)";
    return response;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  BodySink sink{response.body, request.keepBody};
  HeaderList headers = headerList(api, request.headers);
  api.easySetopt(h, CURLOPT_URL, request.url.c_str());
  api.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  api.easySetopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts must not use SIGALRM in a threaded program
  api.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, t.connectMs);
  api.easySetopt(h, CURLOPT_TIMEOUT_MS, t.totalMs);
  api.easySetopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api.easySetopt(h, CURLOPT_USERAGENT, "HallPass/" HP_VERSION);
  api.easySetopt(h, CURLOPT_ERRORBUFFER, errorText);
  api.easySetopt(h, CURLOPT_HEADERFUNCTION, &onHeaderLine);
  api.easySetopt(h, CURLOPT_HEADERDATA, &response.headers);
  api.easySetopt(h, CURLOPT_WRITEFUNCTION, &onBody);
  api.easySetopt(h, CURLOPT_WRITEDATA, &sink);
  api.easySetopt(h, CURLOPT_NOPROGRESS, 0L);
  api.easySetopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
  api.easySetopt(h, CURLOPT_XFERINFODATA, cancelled);
  if (request.method != "GET" && request.method != "POST") api.easySetopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (headers) api.easySetopt(h, CURLOPT_HTTPHEADER, headers.get());
  if (request.method == "POST" || !request.body.empty()) {
    api.easySetopt(h, CURLOPT_POSTFIELDS, request.body.data());
    api.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
  }

  CURLcode rc = api.easyPerform(h);
  api.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  if (sink.tooLong) {
    response.error = what + "the answer is longer than " + std::to_string(request.keepBody) + " bytes";
  } else if (rc != CURLE_OK) {
    response.error = what + outsideText(errorText[0] ? errorText : api.easyStrerror(rc));
  }
  return response;
}

// One GET on a worker thread. curl keeps to its timeouts except in the name lookup, which it waits
// out whatever its timeouts say, so the caller waits on `done` with a bound of its own.
struct Transfer {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  HttpResponse response;
  std::thread worker;
};

// Transfers their callers gave up on, cancelled and still ending. Joined before the program exits,
// so no thread of curl's (its resolver is the slow one) outlives main.
class Abandoned {
 public:
  ~Abandoned() { endAll(); }

  void keep(std::shared_ptr<Transfer> transfer) {
    std::lock_guard lock(mutex_);
    std::erase_if(transfers_, [](const std::shared_ptr<Transfer>& t) { return joinIfDone(*t); });
    transfers_.push_back(std::move(transfer));
  }

  void endAll() {
    std::lock_guard lock(mutex_);
    for (auto& t : transfers_) t->cancelled = true;
    for (auto& t : transfers_) t->worker.join();
    transfers_.clear();
  }

 private:
  static bool joinIfDone(Transfer& t) {
    std::unique_lock lock(t.mutex);
    if (!t.done) return false;
    lock.unlock();
    t.worker.join();
    return true;
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Transfer>> transfers_;
};

Abandoned& abandoned() {
  static Abandoned a;
  return a;
}

// curl's own timeouts normally end a transfer first, with their own words; this much later the
// caller stops waiting.
constexpr std::chrono::milliseconds kWaitBeyondTimeout{250};

}  // namespace

const std::string* HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoreCase(key, name)) return &value;
  return nullptr;
}

HttpResponse httpGet(const std::string& url, const HttpTimeouts& t) {
  abandoned();  // made before the first worker starts, so it is destroyed (and joins) after every use
  auto transfer = std::make_shared<Transfer>();
  transfer->worker = std::thread([transfer, url, t] {
    CurlHold held;  // libcurl is closed after the caller is told, not while it waits
    HttpRequest get;
    get.url = url;
    HttpResponse response = perform(get, t, &transfer->cancelled);
    std::lock_guard lock(transfer->mutex);
    transfer->response = std::move(response);
    transfer->done = true;
    transfer->finished.notify_all();
  });
  std::unique_lock lock(transfer->mutex);
  const auto bound = std::chrono::milliseconds(t.totalMs) + kWaitBeyondTimeout;
  if (transfer->finished.wait_for(lock, bound, [&] { return transfer->done; })) {
    lock.unlock();
    transfer->worker.join();
    return std::move(transfer->response);
  }
  lock.unlock();
  transfer->cancelled = true;
  abandoned().keep(transfer);
  HttpResponse late;
  late.error = "GET " + loggableUrl(url) + ": timed out after " + std::to_string(bound.count()) + " ms (the name lookup did not end)";
  return late;
}

HttpResponse httpSend(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled) {
  return perform(request, t, cancelled);
}

void endTransfers() { abandoned().endAll(); }

}  // namespace hp::net
