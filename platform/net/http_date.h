#pragma once
// The date the game trusts for its once-a-day features: the "date" header of a web server's response,
// read in the HTTP date format and shown in the machine's local time.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/http_client.h"

namespace hp::net {

// A calendar date and time of day, with no time zone attached.
struct DateTime {
  int year = 1;    // [Limit: >= 1]
  int month = 1;   // [Limit: 1..12]
  int day = 1;     // [Limit: 1..daysInMonth(year, month)]
  int hour = 0;    // [Limit: 0..23]
  int minute = 0;  // [Limit: 0..59]
  int second = 0;  // [Limit: 0..59]

  bool operator==(const DateTime&) const = default;
};

bool isLeapYear(int year);  // Gregorian
int daysInMonth(int year, int month);  // 0 for a month outside 1..12

// Reads exactly "ddd, dd MMM yyyy HH:mm:ss GMT" (e.g. "Tue, 01 Mar 2022 08:05:09 GMT") as universal time.
// Day and month names are English abbreviations, compared case-insensitively; "GMT" is literal; every
// number has its full width. A weekday that does not match the date, a field out of range, or any
// other text (spaces around it included) gives empty.
std::optional<DateTime> parseHttpDate(std::string_view text);

// The same instant in the machine's local time zone.
DateTime toLocal(const DateTime& utc);

// GET `url`, read its "date" header and return it in local time. A response that is not 2xx counts as
// a failure even when it carries a date: the server said the request failed. On failure returns empty
// and, when `error` is given, sets it to one line saying why.
std::optional<DateTime> fetchServerDate(const std::string& url, const HttpTimeouts& t, std::string* error);

// Day of the month of the day before `today`: the length of the previous month on the 1st.
int yesterdayDay(const DateTime& today);

// The date as the number yyyymmdd, which orders as the dates do.
int dateNumber(const DateTime& d);

}  // namespace hp::net
