#pragma once
// One command of the automation channel: typed reads of its fields, each refusing a missing or
// wrong-typed field with a one-line CommandError that becomes the error answer.
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hp::app::control {

using Json = nlohmann::ordered_json;

struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Request {
 public:
  explicit Request(const Json& body) : body_(body) {}

  bool has(std::string_view key) const { return body_.contains(key); }
  const Json& field(std::string_view key) const;  // throws when missing

  std::string string(std::string_view key) const;
  bool boolean(std::string_view key) const;
  double number(std::string_view key) const;  // finite
  double number(std::string_view key, double def) const;
  long integer(std::string_view key, long min, long max) const;
  long integer(std::string_view key, long def, long min, long max) const;

 private:
  const Json& body_;
};

}  // namespace hp::app::control
