#pragma once
// What the game and its HTTP helper (fetch/main.cpp) say to each other over the helper's stdin and
// stdout: a request in, its answer out, as many times as the game has requests. Each message is a
// list of byte strings, the count and then every length as 8 bytes (little-endian) before its bytes,
// so any byte (NUL included) goes through as it is and nothing is ever read from text. On the stream
// each message has its own size before it, so one may follow another.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/net/http_client.h"

namespace hp::net::wire {

std::string framed(std::string_view message);
// The size of the message `stream` starts with, once the 8 bytes that give it have come.
std::optional<std::uint64_t> frameSize(std::string_view stream);

std::string packRequest(const HttpRequest& request, const HttpTimeouts& t);
// Empty unless `bytes` is exactly one well-formed request.
std::optional<std::pair<HttpRequest, HttpTimeouts>> unpackRequest(std::string_view bytes);

std::string packResponse(const HttpResponse& response);
// Empty unless `bytes` is exactly one well-formed answer.
std::optional<HttpResponse> unpackResponse(std::string_view bytes);

}  // namespace hp::net::wire
