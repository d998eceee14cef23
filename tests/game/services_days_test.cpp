// The launch-day counters: each launch signs in, and a launch on a new local date counts a day,
// continues or restarts the run of consecutive days and sends what that earns. The days are told
// apart by their full dates; the network date comes from a loopback server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/services_world.h"
#include "tests/support/temp_dir.h"

namespace {

using Controller = GameServices_Controller;

struct Launch {
  std::string date;  // "date" header of the network date; empty: the date check fails
  int launches, everyDay, record;
  std::vector<std::string> sent;  // achievements and scores submitted during this launch, in order
};

std::string day(int y, unsigned m, unsigned d) { return hp::test::httpDate(y, m, d); }

// What the controller submitted during the launch, from its log lines.
std::vector<std::string> submitted(const hp::test::ServicesWorld& w) {
  std::vector<std::string> out;
  for (auto& line : w.requests())
    if (line.rfind("Submit Achievement: ", 0) == 0 || line.rfind("Submit Score: ", 0) == 0) out.push_back(line);
  return out;
}

const std::string kFirst = "Submit Achievement: FirstLaunch";
std::string launches(int n) { return "Submit Score: " + std::to_string(n) + " to leaderboard Number_Of_Launches"; }
std::string record(int n) { return "Submit Score: " + std::to_string(n) + " to leaderboard Daily_Game_Launches"; }
const std::string kHello = "Submit Achievement: Hello_Again";
const std::string kWeek = "Submit Achievement: Week_With_Us";

struct DaysCase {
  const char* name;
  std::vector<Launch> launches;
};

class LaunchDays : public ::testing::TestWithParam<DaysCase> {};

TEST_P(LaunchDays, CountOnFullLocalDates) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  int n = 0;
  for (const Launch& l : GetParam().launches) {
    SCOPED_TRACE("launch " + std::to_string(++n) + (l.date.empty() ? " without a date" : " on " + l.date));
    dates.serve(l.date);
    hp::test::ServicesWorld w(dir.path());
    auto& p = w.prefs();
    EXPECT_EQ(p.getInt(Controller::numberOfLaunchesKey, -1), l.launches);
    EXPECT_EQ(p.getInt(Controller::everyDayKey, -1), l.everyDay);
    EXPECT_EQ(p.getInt(Controller::recordEveryDayKey, -1), l.record);
    EXPECT_EQ(submitted(w), l.sent);
    EXPECT_EQ(w.lines("Login success: "), std::vector<std::string>{"info Login success: True"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Services, LaunchDays,
    ::testing::Values(
        DaysCase{"FirstLaunch", {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}}}},
        DaysCase{"SameDayCountsOnce",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}}, {day(2025, 3, 10), 1, 1, 1, {}}}},
        DaysCase{"NextDay",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2025, 3, 11), 2, 2, 2, {launches(2), kHello, record(2)}}}},
        DaysCase{"SeventhDayInARow",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2025, 3, 11), 2, 2, 2, {launches(2), kHello, record(2)}},
                  {day(2025, 3, 12), 3, 3, 3, {launches(3), record(3)}},
                  {day(2025, 3, 13), 4, 4, 4, {launches(4), record(4)}},
                  {day(2025, 3, 14), 5, 5, 5, {launches(5), record(5)}},
                  {day(2025, 3, 15), 6, 6, 6, {launches(6), record(6)}},
                  {day(2025, 3, 16), 7, 7, 7, {launches(7), kWeek, record(7)}},
                  {day(2025, 3, 17), 8, 8, 8, {launches(8), record(8)}}}},
        // The launch that ends a gap is day 1 of a new run; the record stays.
        DaysCase{"AGapStartsANewRunAtOne",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2025, 3, 11), 2, 2, 2, {launches(2), kHello, record(2)}},
                  {day(2025, 3, 14), 3, 1, 2, {launches(3)}},
                  {day(2025, 3, 15), 4, 2, 2, {launches(4), kHello}},
                  {day(2025, 3, 16), 5, 3, 3, {launches(5), record(3)}}}},
        DaysCase{"SameDayNumberAMonthLaterIsANewDay",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2025, 4, 10), 2, 1, 1, {launches(2)}}}},
        DaysCase{"NextDayNumberAMonthLaterIsAGap",
                 {{day(2025, 3, 4), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2025, 4, 5), 2, 1, 1, {launches(2)}}}},
        DaysCase{"MonthAndYearBoundaries",
                 {{day(2024, 12, 30), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2024, 12, 31), 2, 2, 2, {launches(2), kHello, record(2)}},
                  {day(2025, 1, 1), 3, 3, 3, {launches(3), record(3)}},
                  {day(2025, 1, 31), 4, 1, 3, {launches(4)}},
                  {day(2025, 2, 1), 5, 2, 3, {launches(5), kHello}}}},
        DaysCase{"LeapYearFebruary",
                 {{day(2024, 2, 28), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2024, 2, 29), 2, 2, 2, {launches(2), kHello, record(2)}},
                  {day(2024, 3, 1), 3, 3, 3, {launches(3), record(3)}}}},
        DaysCase{"TwentyEighthToFirstIsAGapInALeapYear",
                 {{day(2024, 2, 28), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2024, 3, 1), 2, 1, 1, {launches(2)}}}},
        DaysCase{"TwentyEighthToFirstFollowsInOtherYears",
                 {{day(2023, 2, 28), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(2023, 3, 1), 2, 2, 2, {launches(2), kHello, record(2)}}}},
        // Only a later date is a new day: a clock set back (or a lying date server) counts nothing,
        // and a date far past this machine's clock is not believed: it counts as no date at all.
        DaysCase{"AnEarlierDateIsNoNewDay",
                 {{day(2025, 3, 10), 1, 1, 1, {kFirst, launches(1), record(1)}},
                  {day(1990, 3, 10), 1, 1, 1, {}},
                  {day(2025, 3, 10), 1, 1, 1, {}},
                  {day(9999, 12, 31), 1, 1, 1, {}},
                  {day(2025, 3, 10), 1, 1, 1, {}},
                  {day(2025, 3, 11), 2, 2, 2, {launches(2), kHello, record(2)}}}},
        // No date: no day is counted and no counter changes; the next dated launch counts as usual.
        DaysCase{"AFailedDateCountsNothing",
                 {{"", -1, -1, -1, {kFirst}},
                  {day(2025, 3, 10), 1, 1, 1, {launches(1), record(1)}},
                  {"", 1, 1, 1, {}},
                  {day(2025, 3, 11), 2, 2, 2, {launches(2), kHello, record(2)}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchDaysKeys, TheDayOfTheMonthAndTheFullDateAreBothKept) {
  hp::test::TempDir dir;
  hp::test::DateServer dates;
  dates.serve(day(2025, 3, 9));
  hp::test::ServicesWorld w(dir.path());
  EXPECT_EQ(w.prefs().getInt(Controller::lastDayKey, -1), 9);
  EXPECT_EQ(w.prefs().getInt(Controller::lastDateKey, -1), 20250309);
  EXPECT_EQ(w.prefs().getInt(Controller::firstLaunchKey, -1), 1);
  EXPECT_EQ(w.controller().GetSavedDay(), 9);
  EXPECT_FALSE(w.controller().IsNewDay());
}

// A store kept before the full date was: the day of the month decides, as it did then.
TEST(LaunchDaysKeys, AStoreWithOnlyTheDayOfTheMonthFallsBackToIt) {
  struct Case {
    const char* date;
    int launches, everyDay;
  };
  const Case cases[] = {
      {"Mon, 10 Mar 2025 12:00:00 GMT", 4, 3},  // the same day: nothing counted
      {"Tue, 11 Mar 2025 12:00:00 GMT", 5, 4},  // the next day continues the run
      {"Wed, 12 Mar 2025 12:00:00 GMT", 5, 1},  // a gap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    hp::test::TempDir dir;
    {
      auto r = hp::Prefs::open(dir / "settings.db");
      ASSERT_TRUE(r.prefs) << r.error;
      r.prefs->setInt(Controller::firstLaunchKey, 1);
      r.prefs->setInt(Controller::lastDayKey, 10);
      r.prefs->setInt(Controller::numberOfLaunchesKey, 4);
      r.prefs->setInt(Controller::everyDayKey, 3);
      r.prefs->setInt(Controller::recordEveryDayKey, 3);
      ASSERT_TRUE(r.prefs->save());
    }
    hp::test::DateServer dates;
    dates.serve(c.date);
    hp::test::ServicesWorld w(dir.path());
    EXPECT_EQ(w.prefs().getInt(Controller::numberOfLaunchesKey, -1), c.launches);
    EXPECT_EQ(w.prefs().getInt(Controller::everyDayKey, -1), c.everyDay);
  }
}

}  // namespace
