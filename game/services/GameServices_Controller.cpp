/*
 * Carries the game's achievements and scores to a local or online service and keeps, in the
 * preferences, the launch-day counts and what has been delivered. awake() opens the service and
 * wires its callbacks, and start() fills the index lists and signs in. The sign-in result sets
 * _isSuccessLogged, which gates the submissions and the two screens. Requests funnel into
 * _SubmitAchivment() or _SubmitLeaderboardScore(); their answers come back through pump() in
 * update() and pass through _Answer(), which runs the caller's `sent` before logging. Marks set by
 * `sent` let the next sign-in tell what still has to go out.
 */
#include "game/services/GameServices_Controller.h"

#include <chrono>
#include <string>

#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "platform/gameservices/local_service.h"
#include "platform/gameservices/online_service.h"
#include "game/shell/BestTimes.h"
#include "game/shell/LastGameReplay.h"
#include "game/shell/MultiSceneManager.h"

namespace {

using hp::gameservices::ErrorKind;
using DateTime = hp::net::DateTime;

// Indexed by the enum's value, so a new achievement needs the same position here and in both
// enums. Raising the count without adding a name would leave a null pointer for Name() to return.
constexpr const char* kAchievementNames[GameServices_Controller::kAchievementCount] = {
    "FirstLaunch", "WinEasy",     "WinNormal",   "WinHard",     "WinSpeedMode",    "Hello_Again",
    "Week_With_Us", "Notebooks_7", "Notebooks_6", "Notebooks_5", "Notebooks_4",     "Notebooks_3",
    "Notebooks_2", "Seconds_30_Easy", "Seconds_50_Normal", "Seconds_60_Hard", "Win_Night_Mode",
};
constexpr const char* kLeaderboardNames[GameServices_Controller::kLeaderboardCount] = {
    "BestTime_Easy", "BestTime_Normal", "BestTime_Hard", "Number_Of_Launches", "Daily_Game_Launches",
};

hp::Prefs& prefs() { return hp::Engine::current()->prefs(); }

const char* boolText(bool b) { return b ? "True" : "False"; }

int dayBefore(const DateTime& d) {
  using namespace std::chrono;
  // Going through sys_days lets the calendar handle month and year ends: 1 March 2025 gives 28
  // February, so 20250228, and 1 January 2025 gives 20241231.
  year_month_day before{sys_days{year{d.year} / month{unsigned(d.month)} / day{unsigned(d.day)}} - days{1}};
  return hp::net::dateNumber({int(before.year()), int(unsigned(before.month())), int(unsigned(before.day()))});
}

// The service's identifier of entry i of the catalog; empty (an unknown id, which the service
// refuses) when the catalog is short of it.
template <class List>
std::string idAt(const List& list, int i) {
  return i < int(list.size()) ? list[std::size_t(i)].id : std::string();
}

}  // namespace

const char* GameServices_Controller::Name(ServiceAchievement a) { return kAchievementNames[int(a)]; }
const char* GameServices_Controller::Name(ServiceLeaderboard l) { return kLeaderboardNames[int(l)]; }

void GameServices_Controller::awake() {
  // Must come before the rest, so that a refused instance neither attaches itself nor opens a
  // service.
  if (!RegisterSingleton()) return;
  Attach(this);
  _service = _OpenService();
  // Both callbacks test `screens` when they run, so submissions work without any screens set;
  // there is just nothing drawn.
  _service->presenter = [this](hp::gameservices::Screen s) {
    if (screens) screens->MY_Show(*_service, s);
  };
  _service->changed = [this] {
    if (screens) screens->MY_Refresh(*_service);
  };
  // A service screen belongs to the screen it was opened over.
  _subscription = engine().scenes().sceneLoaded.subscribe([this](const hp::SceneInfo&) {
    if (screens) screens->UA_Close();
  });
}

std::unique_ptr<hp::gameservices::GameService> GameServices_Controller::_OpenService() {
  namespace gs = hp::gameservices;
  const auto& userDir = engine().paths().userDir;
  // Without a user directory the path stays empty. Appending the name to it would give a relative
  // path, and so a file in whatever the current directory is.
  auto inDataDir = [&](const char* name) { return userDir.empty() ? userDir : userDir / name; };
  // `availability` reaches only the local service, and the timeouts only the online one.
  if (servicesUrl.empty())
    return std::make_unique<gs::LocalService>(catalog, gs::LocalService::Options{inDataDir("gameservices.db"), availability});
  gs::OnlineService::Options online;
  online.url = servicesUrl;
  online.identityFile = inDataDir("services-identity");
  online.timeouts = servicesTimeouts;
  return std::make_unique<gs::OnlineService>(catalog, online, engine().prefs());
}

void GameServices_Controller::start() { _Initialization(); }

void GameServices_Controller::update() { _service->pump(); }

void GameServices_Controller::onApplicationQuit() { _service->quitting(); }

void GameServices_Controller::onDestroy() {
  Detach(this);
  // The listener captures `this`, so it has to go before the controller does. An id of 0 means
  // that awake() never subscribed.
  if (_subscription) engine().scenes().sceneLoaded.unsubscribe(_subscription);
}

void GameServices_Controller::_Initialization() {
  // Filling in enum order makes list position and index constant the same number. This must be
  // done before _Login(), because a player already signed in leads straight to submissions that
  // read these lists.
  allAchievements.clear();
  allLeaderboards.clear();
  for (int i = 0; i < kAchievementCount; ++i) allAchievements.push_back(ServiceAchievement(i));
  for (int i = 0; i < kLeaderboardCount; ++i) allLeaderboards.push_back(ServiceLeaderboard(i));
  _Login();
}

// A player the service already has signed in is as signed in as one whose sign-in just succeeded:
// leaving the flag false would drop every request of the run.
void GameServices_Controller::_Login() {
  if (_service->isSignedIn()) {
    _LoginResult(true);
    return;
  }
  _service->signIn([this](bool success) { _LoginResult(success); });
}

void GameServices_Controller::_LoginResult(bool success) {
  // Set before the submissions below, which would otherwise be dropped by their own check of this
  // flag.
  _isSuccessLogged = success;
  if (success) {
    // Marked sent only once the service has it: a failed submission is tried at the next sign-in.
    if (!prefs().hasKey(firstLaunchKey)) _SubmitAchivment(FIRST_LAUNCH, [] { prefs().setInt(firstLaunchKey, 1); });
    _CountLaunchDay();
    _SendStoredBestTimes();
  }
  hp::log::info(std::string("Login success: ") + boolText(success));
}

// A true answer has already moved both stored days to today, so _CountLaunchDay() called
// afterwards would compare today with itself.
bool GameServices_Controller::IsNewDay() { return _NewDay().has_value(); }

std::optional<DateTime> GameServices_Controller::_NewDay() {
  auto today = MultiSceneManager::GetCurrentDateTime();
  // With no date nothing is stored, so the day can still be counted at a later sign-in.
  if (!today) return std::nullopt;
  // Stores from before the full date was kept fall back to the day of the month.
  int saved = GetSavedDay();
  bool newDay = prefs().hasKey(lastDateKey)
                    ? MultiSceneManager::IsLaterDay("GameServices", prefs().getInt(lastDateKey, 0), *today)
                    : saved == 0 || saved != today->day;
  if (!newDay) return std::nullopt;
  prefs().setInt(lastDayKey, today->day);
  // From here on lastDateKey exists, so the day-of-month fallback above is no longer used for this
  // store.
  prefs().setInt(lastDateKey, hp::net::dateNumber(*today));
  return today;
}

int GameServices_Controller::GetSavedDay() { return prefs().getInt(lastDayKey, 0); }

void GameServices_Controller::_CountLaunchDay() {
  // What the last counted day was, read before _NewDay() overwrites it.
  std::optional<int> savedDate;
  if (prefs().hasKey(lastDateKey)) savedDate = prefs().getInt(lastDateKey, 0);
  int savedDay = GetSavedDay();
  auto today = _NewDay();
  if (!today) return;

  int launches = prefs().getInt(numberOfLaunchesKey, 0) + 1;
  prefs().setInt(numberOfLaunchesKey, launches);
  // The running total is sent, not a step of one, so a later day's score also covers one that
  // failed to arrive.
  MY_Leaderboard_NumberOfLaunches(launches);

  // With 20250228 saved, a launch on 1 March 2025 continues the run; with 20250227 saved it does
  // not. When only the day of the month is known, that is compared instead, and 0, meaning no
  // saved day, counts on from the stored run, which is 0 by default and so becomes 1.
  bool continues = savedDate ? *savedDate == dayBefore(*today) : savedDay == 0 || savedDay == hp::net::yesterdayDay(*today);
  // The launch that ends a gap is the first day of a new run.
  int run = continues ? prefs().getInt(everyDayKey, 0) + 1 : 1;
  prefs().setInt(everyDayKey, run);
  // Exact matches, so day 8 of a run sends nothing more, while a new run after a gap sends both
  // again on its own days 2 and 7.
  if (run == 2)
    MY_HelloAgain();
  else if (run == 7)
    MY_Week();
  // With a record of 5, days 1 to 5 of a new run send no score and day 6 does.
  if (prefs().getInt(recordEveryDayKey, 0) < run) {
    prefs().setInt(recordEveryDayKey, run);
    MY_Leaderboard_NumberOfDailyLaunches(run);
  }
}

void GameServices_Controller::MY_Win_Easy(Sent sent) { _SubmitAchivment(WIN_EASY, std::move(sent)); }
void GameServices_Controller::MY_Win_Normal(Sent sent) { _SubmitAchivment(WIN_NORMAL, std::move(sent)); }
void GameServices_Controller::MY_Win_Hard(Sent sent) { _SubmitAchivment(WIN_HARD, std::move(sent)); }
void GameServices_Controller::MY_Win_SpeedMode(Sent sent) { _SubmitAchivment(WIN_SPEED_MODE, std::move(sent)); }
void GameServices_Controller::MY_HelloAgain() { _SubmitAchivment(HELLO_AGAIN); }
void GameServices_Controller::MY_Week() { _SubmitAchivment(WEEK_WITH_US); }

void GameServices_Controller::MY_Notebooks(int notebooksCount) {
  // The notebook achievements run downwards in the enum: 7 notebooks give index 7 (NOTEBOOKS_7)
  // and 2 give 12 (NOTEBOOKS_2). The range check matters, since 8 would land on 6, WEEK_WITH_US,
  // and 1 on 13, SECONDS_30_EASY.
  if (notebooksCount >= 2 && notebooksCount <= 7) _SubmitAchivment(14 - notebooksCount);
}

void GameServices_Controller::MY_Seconds_30_Easy() { _SubmitAchivment(SECONDS_30_EASY); }
void GameServices_Controller::MY_Seconds_50_Normal() { _SubmitAchivment(SECONDS_50_NORMAL); }
void GameServices_Controller::MY_Seconds_60_Hard() { _SubmitAchivment(SECONDS_60_HARD); }
void GameServices_Controller::MY_Win_IsNightMode(Sent sent) { _SubmitAchivment(WIN_NIGHT_MODE, std::move(sent)); }

void GameServices_Controller::MY_Leaderboard_TimeEasy(long long score) { _SubmitBestTime(0, score); }
void GameServices_Controller::MY_Leaderboard_TimeNormal(long long score) { _SubmitBestTime(1, score); }
void GameServices_Controller::MY_Leaderboard_TimeHard(long long score) { _SubmitBestTime(2, score); }

void GameServices_Controller::_SubmitBestTime(int difficulty, long long seconds) {
  const std::string sentKey = std::string(sentPrefix) + BestTimes::BestTimeKey(difficulty);
  // Key and time are captured by value because the answer comes after this method has returned.
  // Adding the difficulty to TIME_EASY works while the three time boards stay in the order easy,
  // normal, hard.
  _SubmitLeaderboardScore(TIME_EASY + difficulty, seconds, [this, sentKey, seconds] {
    // Notes the time that was submitted, not the best at the moment of the answer. If a better one
    // was stored meanwhile, the two differ and the next sign-in sends it.
    prefs().setInt(sentKey, int(seconds));
  });
}

void GameServices_Controller::_SendStoredBestTimes() {
  for (int d = TIME_EASY; d <= TIME_HARD; ++d) {
    const char* key = BestTimes::BestTimeKey(d);
    const int best = prefs().getInt(key, BestTimes::kNoBestTime);
    const int sent = prefs().getInt(std::string(sentPrefix) + key, BestTimes::kNoBestTime);
    // A best of 42 with 45 noted as sent goes out; with 42 noted it does not. When nothing is
    // noted, `sent` is kNoBestTime, which differs from any real best, so that goes out too.
    if (best != BestTimes::kNoBestTime && best != sent) _SubmitBestTime(d, best);
  }
}
void GameServices_Controller::MY_Leaderboard_NumberOfLaunches(long long score) {
  _SubmitLeaderboardScore(NUMBER_OF_LAUNCHES, score);
}
void GameServices_Controller::MY_Leaderboard_NumberOfDailyLaunches(long long score) {
  _SubmitLeaderboardScore(NUMBER_OF_DAILY_LAUNCHES, score);
}

void GameServices_Controller::MY_OpenLeaderboard() {
  if (_isSuccessLogged) _service->showLeaderboards();
}

void GameServices_Controller::MY_OpenAchivments() {
  if (_isSuccessLogged) _service->showAchievements();
}

void GameServices_Controller::_SubmitAchivment(int achivmentIndex, Sent sent) {
  if (!_isSuccessLogged) return;
  // The index is not checked here: callers pass an enum constant or, like MY_Notebooks(), a value
  // they have bounded.
  ServiceAchievement a = allAchievements[std::size_t(achivmentIndex)];
  hp::log::info(std::string("Submit Achievement: ") + Name(a));
  _service->submitAchievement(idAt(catalog.achievements, int(a)),
                              _Answer(std::move(sent), &GameServices_Controller::_AchievementSUbmitted));
}

hp::gameservices::GameService::SubmitDone GameServices_Controller::_Answer(Sent sent, AnswerLog logAnswer) {
  // The callback owns its copy of `sent`, since the answer comes on a later frame, and an empty
  // one is skipped. It holds a plain `this`, which relies on the controller owning the service.
  return [this, sent = std::move(sent), logAnswer](bool success, ErrorKind error) {
    if (success && sent) sent();
    (this->*logAnswer)(success, error);
  };
}

// A failure is only logged here. The first launch is tried again at the next sign-in because its
// key was left unset.
void GameServices_Controller::_AchievementSUbmitted(bool success, ErrorKind error) {
  if (success)
    hp::log::info(std::string("Submit achievement result: ") + boolText(success) + " message:" +
                  hp::gameservices::errorKindName(error));
  else
    hp::log::error(std::string("Achivement failed to submit: ") + hp::gameservices::errorKindName(error));
}

void GameServices_Controller::_SubmitLeaderboardScore(int leaderboardIndex, long long score, Sent sent) {
  // `sent` never runs for a dropped score, so a best time made while signed out stays unnoted and
  // _SendStoredBestTimes() finds it later.
  if (!_isSuccessLogged) return;
  ServiceLeaderboard l = allLeaderboards[std::size_t(leaderboardIndex)];
  hp::log::info("Submit Score: " + std::to_string(score) + " to leaderboard " + Name(l));
  // A time goes with the replay of the game that made it, the service's proof that it was played.
  const bool time = leaderboardIndex <= TIME_HARD;
  _service->submitScore(score, idAt(catalog.leaderboards, int(l)), time ? LastGameReplay::Bytes() : std::string(),
                        _Answer(std::move(sent), &GameServices_Controller::_ScoreSubmitted));
}

void GameServices_Controller::_ScoreSubmitted(bool success, ErrorKind error) {
  if (success)
    hp::log::info(std::string("Submit score result: ") + boolText(success) + " message:" +
                  hp::gameservices::errorKindName(error));
  else
    hp::log::error(std::string("Score failed to submit: ") + hp::gameservices::errorKindName(error));
}
