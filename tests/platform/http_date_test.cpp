// The network date: the HTTP date format, the calendar rules around it, and the fetch from a real
// loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/net/http_date.h"
#include "tests/support/loopback_server.h"

namespace hp::net {
void PrintTo(const DateTime& d, std::ostream* os) {
  *os << d.year << '-' << d.month << '-' << d.day << ' ' << d.hour << ':' << d.minute << ':' << d.second;
}
}  // namespace hp::net

namespace {

using hp::net::DateTime;
using hp::test::LoopbackServer;

TEST(HttpDateParse, ReadsTheHttpDateFormatAsWritten) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
      {"Tue, 01 Mar 2022 00:00:00 GMT", {2022, 3, 1, 0, 0, 0}},
      {"Thu, 29 Feb 2024 23:59:59 GMT", {2024, 2, 29, 23, 59, 59}},
      {"Sat, 01 Jan 2000 12:00:00 GMT", {2000, 1, 1, 12, 0, 0}},
      {"Fri, 31 Dec 9999 23:59:59 GMT", {9999, 12, 31, 23, 59, 59}},
      // Names compare like the invariant culture's: case does not matter (the GMT literal is exact).
      {"sun, 06 nov 1994 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
      {"SUN, 06 NOV 1994 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
  };
  for (const auto& c : cases) EXPECT_EQ(hp::net::parseHttpDate(c.text), c.expected) << c.text;
}

TEST(HttpDateParse, RejectsEverythingElse) {
  const char* cases[] = {
      "",
      "Mon, 06 Nov 1994 08:49:37 GMT",     // the date was a Sunday
      "Sun, 06 Nox 1994 08:49:37 GMT",     // no such month
      "Sun, 06 November 1994 08:49:37 GMT",
      "Sunday, 06 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 08:49:37",         // no zone
      "Sun, 06 Nov 1994 08:49:37 gmt",
      "Sun, 06 Nov 1994 08:49:37 UTC",
      "Sun, 06 Nov 1994 08:49:37 +0000",
      "Sun, 6 Nov 1994 08:49:37 GMT",      // day without its leading zero
      "Sun, 06 Nov 94 08:49:37 GMT",
      "Sun, 06 Nov 1994 8:49:37 GMT",
      "Sun,06 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 08:49:37 GMT ",    // trailing text
      "Sun, 06 Nov 1994 08:49:37 GMTx",
      " Sun, 06 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 08:49 GMT",
      "Sun, 06 Nov 1994",
      "Sunday, 06-Nov-94 08:49:37 GMT",    // the older HTTP date forms
      "Sun Nov  6 08:49:37 1994",
      "Tue, 32 Mar 2022 00:00:00 GMT",     // out of range
      "Tue, 00 Mar 2022 00:00:00 GMT",
      "Wed, 29 Feb 2023 00:00:00 GMT",     // 2023 is not a leap year
      "Tue, 01 Mar 2022 24:00:00 GMT",
      "Tue, 01 Mar 2022 23:60:00 GMT",
      "Tue, 01 Mar 2022 23:59:60 GMT",     // leap seconds are not accepted
      "Sat, 01 Jan 0000 00:00:00 GMT",
      "Tue, +1 Mar 2022 00:00:00 GMT",
  };
  for (const char* text : cases) EXPECT_EQ(hp::net::parseHttpDate(text), std::nullopt) << '"' << text << '"';
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(hp::net::isLeapYear(2024));
  EXPECT_TRUE(hp::net::isLeapYear(2000));
  EXPECT_FALSE(hp::net::isLeapYear(2023));
  EXPECT_FALSE(hp::net::isLeapYear(1900));
  EXPECT_FALSE(hp::net::isLeapYear(2100));

  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(hp::net::daysInMonth(2023, m), lengths[m - 1]) << m;
  EXPECT_EQ(hp::net::daysInMonth(2024, 2), 29);
  EXPECT_EQ(hp::net::daysInMonth(2024, 0), 0);
  EXPECT_EQ(hp::net::daysInMonth(2024, 13), 0);
}

TEST(Yesterday, GivesThePreviousDayOfTheMonth) {
  struct Case {
    int year, month, day, expected;
  };
  const Case cases[] = {
      {2024, 3, 1, 29}, {2023, 3, 1, 28}, {2000, 3, 1, 29}, {1900, 3, 1, 28},  // after February
      {2024, 1, 1, 31}, {2024, 2, 1, 31}, {2024, 4, 1, 31}, {2024, 6, 1, 31},  // after a 31-day month
      {2024, 8, 1, 31}, {2024, 9, 1, 31}, {2024, 11, 1, 31},
      {2024, 5, 1, 30}, {2024, 7, 1, 30}, {2024, 10, 1, 30}, {2024, 12, 1, 30},  // after a 30-day month
      {2024, 6, 15, 14}, {2024, 3, 2, 1}, {2024, 1, 31, 30}, {2023, 2, 28, 27},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hp::net::yesterdayDay({c.year, c.month, c.day, 12, 0, 0}), c.expected)
        << c.year << '-' << c.month << '-' << c.day;
}

TEST(Yesterday, AgreesWithCalendarArithmeticOverTwoYears) {
  using namespace std::chrono;
  for (sys_days d = 2023y / January / 1; d < sys_days{2025y / January / 1}; d += days{1}) {
    year_month_day today{d}, before{d - days{1}};
    DateTime t{int(today.year()), int(unsigned(today.month())), int(unsigned(today.day())), 0, 0, 0};
    ASSERT_EQ(hp::net::yesterdayDay(t), int(unsigned(before.day()))) << int(today.year()) << '-' << t.month << '-' << t.day;
  }
}

// Pins the process's local time zone for one test; POSIX zone strings need no zone database.
class LocalZone : public ::testing::Test {
 protected:
  void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_ = std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(LocalZone, ConvertsUniversalTimeToTheMachinesZone) {
  struct Case {
    const char* tz;
    DateTime utc, local;
  };
  const Case cases[] = {
      {"UTC0", {2024, 6, 15, 10, 20, 30}, {2024, 6, 15, 10, 20, 30}},
      {"<+03>-3", {2023, 12, 31, 22, 30, 0}, {2024, 1, 1, 1, 30, 0}},  // east of Greenwich: into the new year
      {"<-05>5", {2024, 3, 1, 2, 0, 0}, {2024, 2, 29, 21, 0, 0}},      // west: back to a leap day
      {"<+0530>-5:30", {2024, 6, 15, 20, 0, 0}, {2024, 6, 16, 1, 30, 0}},
  };
  for (const auto& c : cases) {
    useZone(c.tz);
    EXPECT_EQ(hp::net::toLocal(c.utc), c.local) << c.tz;
  }
}

// Requests that end in failure must come back; this bound only says "it did not hang".
constexpr auto kReturnedBound = std::chrono::seconds(10);
const hp::net::HttpTimeouts kShortTimeouts{300, 800};

class ServerDate : public LocalZone {
 protected:
  void SetUp() override { useZone("<+03>-3"); }

  std::optional<DateTime> fetch(const std::string& url) {
    error_.clear();
    auto start = std::chrono::steady_clock::now();
    auto date = hp::net::fetchServerDate(url, kShortTimeouts, &error_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kReturnedBound) << url;
    return date;
  }

  LoopbackServer server_;
  std::string error_;
};

TEST_F(ServerDate, ReadsTheDateHeaderWhateverItsCaseAndGivesLocalTime) {
  for (const char* name : {"Date", "date", "DATE"}) {
    server_.setResponse(200, {{name, "Sun, 31 Dec 2023 22:30:00 GMT"}});
    EXPECT_EQ(fetch(server_.url()), (DateTime{2024, 1, 1, 1, 30, 0})) << name << ": " << error_;
  }
  // Whitespace around a header value is not part of it.
  server_.setResponse(200, {{"Date", "  Sun, 31 Dec 2023 22:30:00 GMT  "}});
  EXPECT_EQ(fetch(server_.url()), (DateTime{2024, 1, 1, 1, 30, 0})) << error_;
}

TEST_F(ServerDate, IdentifiesTheGame) {
  std::string agent;
  server_.setHandler([&](const httplib::Request& req, httplib::Response& res) {
    agent = req.get_header_value("User-Agent");
    res.set_header("Date", "Sun, 31 Dec 2023 22:30:00 GMT");
  });
  ASSERT_TRUE(fetch(server_.url())) << error_;
  EXPECT_EQ(agent, "HallPass/" HP_VERSION);
}

TEST_F(ServerDate, FailsWithAReasonOnABadAnswer) {
  struct Case {
    const char* what;
    int status;
    LoopbackServer::Headers headers;
    const char* reason;
  };
  const char* good = "Sun, 31 Dec 2023 22:30:00 GMT";
  const Case cases[] = {
      {"no date header", 200, {{"Server", "loopback"}}, "no date header"},
      {"garbage date", 200, {{"Date", "yesterday, probably"}}, "unreadable date header \"yesterday, probably\""},
      {"wrong weekday", 200, {{"Date", "Mon, 31 Dec 2023 22:30:00 GMT"}}, "unreadable date header"},
      // A server error still sends a date, but the request itself failed.
      {"server error", 500, {{"Date", good}}, "HTTP status 500"},
      // Redirects are not followed, so the date of a redirect is not trusted either.
      {"redirect", 302, {{"Date", good}, {"Location", "http://127.0.0.1:1/"}}, "HTTP status 302"},
      // Believed, it would hold back every later day's rewards until that year.
      {"far future", 200, {{"Date", "Fri, 31 Dec 9999 12:00:00 GMT"}}, "is more than a year past this machine's clock"},
  };
  for (const auto& c : cases) {
    server_.setResponse(c.status, c.headers);
    EXPECT_EQ(fetch(server_.url()), std::nullopt) << c.what;
    EXPECT_NE(error_.find(c.reason), std::string::npos) << c.what << ": " << error_;
  }
}

TEST_F(ServerDate, GivesUpOnAServerThatNeverAnswers) {
  server_.neverAnswer();
  EXPECT_EQ(fetch(server_.url()), std::nullopt);
  EXPECT_NE(error_.find("timed out"), std::string::npos) << error_;
  EXPECT_EQ(server_.requestCount(), 1);  // it reached the server: this was not a connection failure
}

TEST_F(ServerDate, FailsWhenNothingCanBeReached) {
  for (std::string url : {LoopbackServer::closedPortUrl(), std::string("not a url"), std::string("file:///etc/hostname"),
                          std::string("ftp://127.0.0.1/")}) {
    EXPECT_EQ(fetch(url), std::nullopt) << url;
    EXPECT_FALSE(error_.empty()) << url;
    EXPECT_EQ(error_.find('\n'), std::string::npos) << error_;
  }
}

}  // namespace
