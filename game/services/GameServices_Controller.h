#pragma once
// The game's one gateway to its achievements-and-leaderboards service: signs the player in once when
// it starts, counts the days with a launch and the run of consecutive ones, sends achievements and
// scores by the game's own index numbers, logs every request and answer, and opens the service's two
// screens. While the player is not signed in every request is dropped without a word. The results
// screen and the menu reach it through GameServicesCalls, to which it attaches itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "game/services/GameServices_Screens.h"
#include "game/shell/GameServicesCalls.h"
#include "game/shell/Singleton.h"
#include "platform/gameservices/availability.h"
#include "platform/gameservices/game_service.h"
#include "platform/net/http_date.h"

class GameServices_Controller : public Singleton<GameServices_Controller>, public GameServicesCalls {
 public:
  enum ACHIVMENTS_INDEXES {
    FIRST_LAUNCH, WIN_EASY, WIN_NORMAL, WIN_HARD, WIN_SPEED_MODE, HELLO_AGAIN, WEEK_WITH_US,
    NOTEBOOKS_7, NOTEBOOKS_6, NOTEBOOKS_5, NOTEBOOKS_4, NOTEBOOKS_3, NOTEBOOKS_2,
    SECONDS_30_EASY, SECONDS_50_NORMAL, SECONDS_60_HARD, WIN_NIGHT_MODE,
  };
  enum LEADERBOARD_INDEXES { TIME_EASY, TIME_NORMAL, TIME_HARD, NUMBER_OF_LAUNCHES, NUMBER_OF_DAILY_LAUNCHES };

  // This game's achievements and leaderboards as the service lists them; value i of each is index i
  // above, and the catalog's entry i carries the service's identifier for it.
  enum class ServiceAchievement {
    FirstLaunch, WinEasy, WinNormal, WinHard, WinSpeedMode, Hello_Again, Week_With_Us,
    Notebooks_7, Notebooks_6, Notebooks_5, Notebooks_4, Notebooks_3, Notebooks_2,
    Seconds_30_Easy, Seconds_50_Normal, Seconds_60_Hard, Win_Night_Mode,
  };
  enum class ServiceLeaderboard { BestTime_Easy, BestTime_Normal, BestTime_Hard, Number_Of_Launches, Daily_Game_Launches };
  static constexpr int kAchievementCount = 17;
  static constexpr int kLeaderboardCount = 5;
  // The names the log lines print.
  static const char* Name(ServiceAchievement a);
  static const char* Name(ServiceLeaderboard l);

  static constexpr const char* firstLaunchKey = "Achievements - First Launch";
  static constexpr const char* lastDayKey = "GameServices : Last Day";
  static constexpr const char* numberOfLaunchesKey = "GameServices - Number Of Launches";
  static constexpr const char* everyDayKey = "GameServices - Every Day";
  static constexpr const char* recordEveryDayKey = "GameServices - Record Every Day";
  // Our own key: the full local date (yyyymmdd) of the last counted day. The day of the month alone
  // would take the same day a month later for the same day, and 4 March then 5 April for consecutive.
  static constexpr const char* lastDateKey = "GameServices : Last Date";
  // Before a best time's key ("Best Time - Easy", ...): the best time the leaderboard has.
  static constexpr const char* sentPrefix = "GameServices : Sent ";

  // ---- scene data ----
  hp::gameservices::Catalog catalog;  // entry i of each list is ServiceAchievement / ServiceLeaderboard i
  hp::gameservices::Availability availability = hp::gameservices::Availability::Online;
  // When set, the online service at this URL instead of the local one.
  std::string servicesUrl;
  hp::net::HttpTimeouts servicesTimeouts;
  hp::Ref<GameServices_Screens> screens;

  // Registers, attaches itself for the results screen and the menu, opens the service (the local
  // one's file is gameservices.db in the data directory, the online one's identity services-identity)
  // and listens for scene loads.
  void awake() override;
  void start() override;
  // Delivers the service's answers: they come on a frame after the request.
  void update() override;
  void onDestroy() override;
  // What the service has not taken yet gets a short while to go out.
  void onApplicationQuit() override;

  void MY_Win_Easy(Sent sent = {}) override;
  void MY_Win_Normal(Sent sent = {}) override;
  void MY_Win_Hard(Sent sent = {}) override;
  void MY_Win_SpeedMode(Sent sent = {}) override;
  void MY_HelloAgain();
  void MY_Week();
  // 2 to 7 notebooks send that count's achievement; any other count nothing.
  void MY_Notebooks(int notebooksCount) override;
  void MY_Seconds_30_Easy() override;
  void MY_Seconds_50_Normal() override;
  void MY_Seconds_60_Hard() override;
  void MY_Win_IsNightMode(Sent sent = {}) override;
  void MY_Leaderboard_TimeEasy(long long score) override;
  void MY_Leaderboard_TimeNormal(long long score) override;
  void MY_Leaderboard_TimeHard(long long score) override;
  void MY_Leaderboard_NumberOfLaunches(long long score);
  void MY_Leaderboard_NumberOfDailyLaunches(long long score);
  void MY_OpenLeaderboard() override;
  void MY_OpenAchivments() override;
  bool IsSignedIn() const override { return _isSuccessLogged; }

  // Whether the network date is another local date than the last counted day's; false when the date
  // cannot be had. On true, stores the new day under both day keys.
  bool IsNewDay();
  int GetSavedDay();

  // The service behind the controller, for its screens and for tests.
  hp::gameservices::GameService& service() { return *_service; }

 private:
  using DateTime = hp::net::DateTime;

  std::unique_ptr<hp::gameservices::GameService> _OpenService();
  void _Initialization();
  void _Login();
  void _LoginResult(bool success);
  // Counts a launch on a new day and the run of consecutive days, and sends what they earn.
  void _CountLaunchDay();
  // The network date when it is a new day (both day keys then hold it), else empty.
  std::optional<DateTime> _NewDay();
  // `sent` runs once the service has the achievement.
  void _SubmitAchivment(int achivmentIndex, Sent sent = {});
  void _AchievementSUbmitted(bool success, hp::gameservices::ErrorKind error);
  // `sent` runs once the service has taken the score.
  void _SubmitLeaderboardScore(int leaderboardIndex, long long score, Sent sent = {});
  // The service's answer to a submission: `sent` on success, then `logAnswer`.
  using AnswerLog = void (GameServices_Controller::*)(bool success, hp::gameservices::ErrorKind error);
  hp::gameservices::GameService::SubmitDone _Answer(Sent sent, AnswerLog logAnswer);
  // A best time goes to its leaderboard and is noted as sent once the service has it.
  void _SubmitBestTime(int difficulty, long long seconds);
  // Best times won while signed out reach the leaderboards at the next sign-in, each once.
  void _SendStoredBestTimes();
  void _ScoreSubmitted(bool success, hp::gameservices::ErrorKind error);

  bool _isSuccessLogged = false;
  std::vector<ServiceAchievement> allAchievements;
  std::vector<ServiceLeaderboard> allLeaderboards;
  std::unique_ptr<hp::gameservices::GameService> _service;
  hp::Event<const hp::SceneInfo&>::Id _subscription = 0;
};
