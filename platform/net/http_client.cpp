/*
 * Makes one-off requests, each through a temporary FetchSession told that no other follows, so its
 * helper does not outlive the call.
 */
#include "platform/net/http_client.h"

#include <algorithm>
#include <cctype>

#include "platform/net/fetch_helper.h"

namespace hp::net {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  // Given both ends, std::equal also compares lengths, so a mere prefix does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

const std::string* HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsIgnoreCase(key, name)) return &value;
  return nullptr;
}

HttpResponse httpSend(const HttpRequest& request, const HttpTimeouts& t, const std::atomic<bool>* cancelled) {
  return FetchSession().send(request, t, cancelled, true);
}

HttpResponse httpGet(const std::string& url, const HttpTimeouts& t) {
  HttpRequest get;
  get.url = url;
  // No `cancelled` flag is passed, so only the timeouts or endTransfers() cut this short.
  return httpSend(get, t);
}

}  // namespace hp::net
