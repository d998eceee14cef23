/*
 * Reads typed fields from one JSON command. The typed readers go through `field`, which refuses a
 * missing key, then check the kind before converting, so a bad request ends as a CommandError that
 * names the field.
 */
#include "app/control/request.h"

#include <cmath>

namespace hp::app::control {

namespace {

std::string quoted(std::string_view key) { return "'" + std::string(key) + "'"; }

}  // namespace

const Json& Request::field(std::string_view key) const {
  auto it = body_.find(key);
  if (it == body_.end()) throw CommandError(quoted(key) + " is missing");
  return *it;
}

std::string Request::string(std::string_view key) const {
  const Json& v = field(key);
  if (!v.is_string()) throw CommandError(quoted(key) + " must be a string");
  return v.get<std::string>();
}

bool Request::boolean(std::string_view key) const {
  const Json& v = field(key);
  if (!v.is_boolean()) throw CommandError(quoted(key) + " must be true or false");
  return v.get<bool>();
}

double Request::number(std::string_view key) const {
  const Json& v = field(key);
  if (!v.is_number() || !std::isfinite(v.get<double>())) throw CommandError(quoted(key) + " must be a number");
  return v.get<double>();
}

// The default stands in only for an absent field; one of the wrong type is still refused.
double Request::number(std::string_view key, double def) const { return has(key) ? number(key) : def; }

long Request::integer(std::string_view key, long min, long max) const {
  const Json& v = field(key);
  bool whole = false;  // JSON keeps non-negative whole numbers unsigned, so they need their own range check
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    // The upper bound is tested first, so the value fits when it is cast for the lower one.
    // Otherwise 18446744073709551615 would turn into -1 and pass a `min` of -5.
    whole = u <= static_cast<unsigned long long>(max) && static_cast<long long>(u) >= min;
  } else if (v.is_number_integer()) {
    auto i = v.get<long long>();
    whole = i >= min && i <= max;
  }
  if (!whole)
    throw CommandError(quoted(key) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
  return long(v.get<long long>());
}

// `def` is returned as it is, without a range check.
long Request::integer(std::string_view key, long def, long min, long max) const {
  return has(key) ? integer(key, min, max) : def;
}

}  // namespace hp::app::control
