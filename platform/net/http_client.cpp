#include "platform/net/http_client.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "platform/net/fetch_helper.h"

namespace hp::net {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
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
  const auto& places = fetchHelperPlaces();
  std::string looked;
  for (const auto& place : places) {
    std::error_code ec;
    if (std::filesystem::exists(place, ec)) return fetchThrough(place, request, t, cancelled);
    looked += (looked.empty() ? "" : &place == &places.back() ? " or " : ", ") + place.string();
  }
  HttpResponse none;
  none.error = request.method + " " + loggableUrl(request.url) + ": no HTTP client (no helper at " + outsideText(looked, 600) + ")";
  return none;
}

HttpResponse httpGet(const std::string& url, const HttpTimeouts& t) {
  HttpRequest get;
  get.url = url;
  return httpSend(get, t);
}

}  // namespace hp::net
