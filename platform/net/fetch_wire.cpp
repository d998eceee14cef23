/*
 * Turns requests and answers into flat byte strings and back. Both directions pass through one
 * list of strings: packing writes the fixed fields in enum order and appends the headers, and
 * unpacking checks the list's shape before it picks fields by the same enums. Framing is a
 * separate layer: framed() puts a message's size in front, and a reader strips those 8 bytes
 * before it unpacks the rest.
 */
#include "platform/net/fetch_wire.h"

#include <charconv>
#include <vector>

namespace hp::net::wire {

namespace {

using Fields = std::vector<std::string>;

// Shifting gives the same bytes whatever the machine's own order: 258 is written as 2, 1 and six
// zeros.
void putSize(std::string& out, std::uint64_t n) {
  for (int i = 0; i < 8; ++i) out += char((n >> (8 * i)) & 0xff);
}

// Consumes the 8 bytes from `in`, which stays untouched when it is shorter than that.
std::optional<std::uint64_t> takeSize(std::string_view& in) {
  if (in.size() < 8) return std::nullopt;
  std::uint64_t n = 0;
  // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and set all the bits
  // above it.
  for (int i = 0; i < 8; ++i) n |= std::uint64_t(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(8);
  return n;
}

std::string pack(const Fields& fields) {
  std::string out;
  putSize(out, fields.size());
  for (const auto& f : fields) {
    putSize(out, f.size());
    out += f;
  }
  return out;
}

std::optional<Fields> unpack(std::string_view in) {
  auto count = takeSize(in);
  // Dividing the bytes left, not multiplying the count, keeps a huge count from overflowing past
  // the check.
  if (!count || *count > in.size() / 8) return std::nullopt;  // each field takes 8 bytes at least
  Fields fields;
  for (std::uint64_t i = 0; i < *count; ++i) {
    auto size = takeSize(in);
    if (!size || *size > in.size()) return std::nullopt;
    fields.emplace_back(in.substr(0, *size));
    in.remove_prefix(*size);
  }
  if (!in.empty()) return std::nullopt;
  return fields;
}

// The whole of `text` as a number, or empty.
template <typename T>
std::optional<T> number(const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so "12x" reads as 12 and only the
  // end check refuses it.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The fields before a request's headers, and before an answer's.
enum RequestField { kMethod, kUrl, kBody, kKeepBody, kConnectMs, kTotalMs, kRequestFields };
// The last name doubles as the count of those before it, and so as the index of the first header.
enum ResponseField { kStatus, kError, kResponseBody, kResponseFields };

}  // namespace

std::string framed(std::string_view message) {
  std::string out;
  putSize(out, message.size());
  out += message;
  return out;
}

std::optional<std::uint64_t> frameSize(std::string_view stream) { return takeSize(stream); }

std::string packRequest(const HttpRequest& request, const HttpTimeouts& t) {
  Fields f{request.method, request.url, request.body, std::to_string(request.keepBody), std::to_string(t.connectMs),
           std::to_string(t.totalMs)};
  f.insert(f.end(), request.headers.begin(), request.headers.end());
  return pack(f);
}

std::optional<std::pair<HttpRequest, HttpTimeouts>> unpackRequest(std::string_view bytes) {
  auto f = unpack(bytes);
  if (!f || f->size() < kRequestFields) return std::nullopt;
  auto keep = number<std::size_t>((*f)[kKeepBody]);
  auto connect = number<long>((*f)[kConnectMs]);
  auto total = number<long>((*f)[kTotalMs]);
  if (!keep || !connect || !total) return std::nullopt;
  // Filled by position: HttpRequest has its headers before its body, while the message has them
  // last.
  HttpRequest r{(*f)[kMethod], (*f)[kUrl], {f->begin() + kRequestFields, f->end()}, (*f)[kBody], *keep};
  return std::pair{std::move(r), HttpTimeouts{*connect, *total}};
}

std::string packResponse(const HttpResponse& response) {
  Fields f{std::to_string(response.status), response.error, response.body};
  for (const auto& [name, value] : response.headers) f.insert(f.end(), {name, value});
  return pack(f);
}

std::optional<HttpResponse> unpackResponse(std::string_view bytes) {
  auto f = unpack(bytes);
  // Headers are name and value pairs after 3 fixed fields, so 5 fields hold one header and 4 are
  // refused. The size test comes first, or the subtraction could wrap.
  if (!f || f->size() < kResponseFields || (f->size() - kResponseFields) % 2 != 0) return std::nullopt;
  auto status = number<long>((*f)[kStatus]);
  if (!status) return std::nullopt;
  HttpResponse r;
  r.status = *status;
  r.error = (*f)[kError];
  r.body = (*f)[kResponseBody];
  for (std::size_t i = kResponseFields; i < f->size(); i += 2) r.headers.emplace_back((*f)[i], (*f)[i + 1]);
  return r;
}

}  // namespace hp::net::wire
