/*
 * Gets a server's date over HTTP and turns it into local calendar time. fetchServerDate() runs the
 * whole path: the request, the status check, parseHttpDate() on the header, a comparison with this
 * machine's clock while the date is still in UTC, and toLocal() last. DateTime carries no zone, so
 * callers must keep track of which kind they hold.
 */
#include "platform/net/http_date.h"

#include <array>
#include <cctype>
#include <chrono>
#include <ctime>

#include "engine/core/log.h"

namespace hp::net {

namespace {

using namespace std::chrono;

// Sunday comes first so that an index equals weekday::c_encoding(), which parseHttpDate() compares
// it with.
constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads left to right; each step consumes its field or marks the whole read as failed.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return text_.empty(); }

  void literal(std::string_view s) {
    if (ok_ && text_.starts_with(s)) text_.remove_prefix(s.size());
    else ok_ = false;
  }

  // Exactly `width` digits.
  int number(size_t width) {
    // The digits are checked before any is consumed. A sign or a space is no digit, so "+1" and "
    // 1" fail for a width of 2.
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
      if (!ok_ || i >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[i]))) return fail();
      value = value * 10 + (text_[i] - '0');
    }
    text_.remove_prefix(width);
    return value;
  }

  // Index of the three-letter name at the front, compared case-insensitively.
  template <size_t N>
  int name(const std::array<std::string_view, N>& names) {
    // After an earlier failure the loop is skipped. The size test ensures that substr() gives
    // three letters, as sameLetters() indexes `a` by the length of `b`.
    for (size_t i = 0; ok_ && i < N && text_.size() >= 3; ++i) {
      if (sameLetters(text_.substr(0, 3), names[i])) {
        text_.remove_prefix(3);
        return int(i);
      }
    }
    return fail();
  }

 private:
  static bool sameLetters(std::string_view a, std::string_view b) {
    for (size_t i = 0; i < b.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  // The 0 returned is only a placeholder that looks like a real value, so results count only once
  // ok() has been checked.
  int fail() {
    ok_ = false;
    return 0;
  }

  std::string_view text_;
  bool ok_ = true;
};

// Checks nothing: a date such as 30 February gives a value whose ok() is false, to be tested
// before it is converted to sys_days.
year_month_day toCivil(const DateTime& d) {
  return year{d.year} / month{unsigned(d.month)} / day{unsigned(d.day)};
}

// Compared in whole UTC days: a date 366 days ahead still passes and one 367 days ahead is
// refused.
constexpr days kMostDaysAhead{366};

bool validClock(const DateTime& d) {
  return d.hour >= 0 && d.hour < 24 && d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 60;
}

}  // namespace

bool isLeapYear(int y) { return year{y}.is_leap(); }

int daysInMonth(int y, int m) {
  if (m < 1 || m > 12) return 0;
  // The calendar type works out leap years: February has 29 days in 2024 and 28 in 2023.
  return int(unsigned(year_month_day_last{year{y}, month_day_last{month{unsigned(m)}}}.day()));
}

std::optional<DateTime> parseHttpDate(std::string_view text) {
  Reader r(text);
  DateTime d;
  int dayName = r.name(kDayNames);
  r.literal(", ");
  d.day = r.number(2);
  r.literal(" ");
  // Names count from 0 and months from 1. A failed read gives month 1 here, which the ok() test
  // below discards.
  d.month = r.name(kMonthNames) + 1;
  r.literal(" ");
  d.year = r.number(4);
  r.literal(" ");
  d.hour = r.number(2);
  r.literal(":");
  d.minute = r.number(2);
  r.literal(":");
  d.second = r.number(2);
  r.literal(" GMT");
  // The one check for all the steps above, since a failure makes every later step fail too. A leap
  // second, written as 60, is refused by validClock().
  if (!r.ok() || !r.atEnd() || d.year < 1 || !validClock(d)) return std::nullopt;
  auto civil = toCivil(d);
  // The order matters: the weekday is worked out only for a date that exists. 1 March 2022 gives
  // 2, the index of "Tue".
  if (!civil.ok() || std::chrono::weekday{sys_days{civil}}.c_encoding() != unsigned(dayName)) return std::nullopt;
  return d;
}

DateTime toLocal(const DateTime& utc) {
  // The sum is in seconds, so its count is what time_t takes.
  auto instant = sys_days{toCivil(utc)} + hours{utc.hour} + minutes{utc.minute} + seconds{utc.second};
  std::time_t t = std::time_t(instant.time_since_epoch().count());
  std::tm local{};
  if (!localtime_r(&t, &local)) return utc;  // no zone information can be had: UTC is the best answer
  // tm counts years from 1900 and months from 0, so 122 and 2 become March 2022.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<DateTime> fetchServerDate(const std::string& url, const HttpTimeouts& t, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DateTime> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  HttpResponse response = httpGet(url, t);
  // This error already starts with the method and URL, so it goes on without the prefix that the
  // later ones get.
  if (!response.error.empty()) return fail(response.error);
  const std::string get = "GET " + loggableUrl(url) + ": ";
  if (!response.ok()) return fail(get + "HTTP status " + std::to_string(response.status));
  const std::string* header = response.header("date");
  if (!header) return fail(get + "the response has no date header");
  auto utc = parseHttpDate(*header);
  if (!utc) return fail(get + "unreadable date header \"" + outsideText(*header, 64) + "\"");
  // Only a later date renews the day's rewards, so one date far ahead would hold them back for years:
  // a server that far past this machine's clock is not believed.
  if (sys_days{toCivil(*utc)} > floor<days>(std::chrono::system_clock::now()) + kMostDaysAhead)
    return fail(get + "the date header \"" + outsideText(*header, 64) + "\" is more than a year past this machine's clock");
  return toLocal(*utc);
}

int yesterdayDay(const DateTime& today) {
  if (today.day >= 2) return today.day - 1;
  // January is handled apart because daysInMonth() gives 0 for month 0. For 1 March 2024 this
  // gives 29.
  return today.month == 1 ? 31 : daysInMonth(today.year, today.month - 1);  // December is always 31 days
}

// Month and day get two decimal places each: 1 March 2022 gives 20220301.
int dateNumber(const DateTime& d) { return d.year * 10000 + d.month * 100 + d.day; }

}  // namespace hp::net
