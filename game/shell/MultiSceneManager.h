#pragma once
// Every scene change goes through here; it owns the game's settings keys and supplies the network
// date for the once-a-day features.
#include <optional>
#include <string>

#include "game/shell/Singleton.h"
#include "platform/net/http_client.h"
#include "platform/net/http_date.h"

class MultiSceneManager : public Singleton<MultiSceneManager> {
 public:
  static constexpr const char* soundKey = "Game Settings - Sound";
  static constexpr const char* difficultyKey = "Game Settings - Difficulty";
  static constexpr const char* isGiftsKey = "Game Settings - Is Gifts";
  static constexpr const char* speedModeKey = "Game Settings - SpeedMode";
  static constexpr const char* isNightModeKey = "Game Settings - Night Mode";

  using DateTime = hp::net::DateTime;

  // Where the date comes from: any web server whose responses carry a standard "date" header.
  struct DateSource {
    std::string url;
    hp::net::HttpTimeouts timeouts;
    // After a failed request, further requests fail at once for this long (real seconds), so an
    // offline launch does not wait on every day check.
    double failureMemorySeconds = 60;
  };
  // Sets the source and forgets any date or failure obtained before.
  static void ConfigureDateSource(DateSource source);
  // Asks the source for the date now, on a thread of its own, for the first GetCurrentDateTime() to
  // take: a window's start then does not wait on the network while its first screen is made.
  static void RequestDateAhead();

  void LoadScene(const std::string& _name);
  void LoadSceneAsync(const std::string& _name);
  std::string GetActiveSceneName();

  void EnableSound(bool _isOn);
  bool GetSound();
  int GetDifficulty();
  void SetDifficulty(int _d);
  bool GetIsGifts();
  void SetIsGifts(bool isGifts);
  int GetSpeedMode();
  void SetSpeedMode(int mode);
  bool GetIsNightMode();
  void SetIsNightMode(bool isOn);

  // The date of the first successful request of this run; empty when it cannot be obtained.
  static std::optional<DateTime> GetCurrentDateTime();
  static std::optional<int> GetNistDay();
  static std::optional<int> GetYesterday();
  // Whether `today` is a later date than `lastDate` (yyyymmdd), the last day `owner` counted. An
  // earlier one (a clock set back, a date server that lies) is no new day, and `owner` logs it.
  static bool IsLaterDay(const char* owner, int lastDate, const DateTime& today);

  bool asyncLoadingRunning() const { return isRunning(asyncLoadingCoroutine); }

 private:
  hp::Routine LoadindSceneAsync(std::string _name);

  hp::RoutineHandle asyncLoadingCoroutine;
  static inline DateTime today{1, 1, 1, 0, 0, 0};
};
