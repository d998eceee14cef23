/*
 * Changes scenes, reads and writes the game's settings, and keeps the first network date it
 * obtains. The date state is static: GetCurrentDateTime() returns the kept date, else takes the
 * answer RequestDateAhead() started, else asks the source and waits. A failure is remembered for a
 * while, so later calls return empty at once. ConfigureDateSource() comes first, since without a
 * URL no request is made.
 */
#include "game/shell/MultiSceneManager.h"

#include <chrono>
#include <future>

#include "engine/audio/audio_system.h"
#include "engine/core/prefs.h"

namespace {

MultiSceneManager::DateSource gSource;
// Steady-clock second of the last failed request; negative when none is remembered.
double gLastFailure = -1;

struct DateAnswer {
  std::optional<hp::net::DateTime> date;
  std::string error;
};
std::future<DateAnswer> gAhead;  // a request made before anyone asked, not taken yet

// Also runs on the thread of RequestDateAhead(), so it works from its argument alone and leaves
// the shared state to the caller.
DateAnswer askForDate(const MultiSceneManager::DateSource& source) {
  DateAnswer a;
  a.date = hp::net::fetchServerDate(source.url, source.timeouts, &a.error);
  return a;
}

double steadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

hp::Prefs& prefs() { return hp::Engine::current()->prefs(); }

}  // namespace

void MultiSceneManager::ConfigureDateSource(DateSource source) {
  // get() waits for a request still under way and leaves the future invalid, so a new request can
  // be started.
  if (gAhead.valid()) gAhead.get();  // the old source's answer is no answer for the new one
  gSource = std::move(source);
  gLastFailure = -1;
  // Year 1 stands for "no date yet"; the checks on today.year depend on it.
  today = DateTime{1, 1, 1, 0, 0, 0};
}

void MultiSceneManager::LoadScene(const std::string& _name) { engine().scenes().loadScene(_name); }

void MultiSceneManager::LoadSceneAsync(const std::string& _name) {
  // At most one routine watches a load: a second call stops the first watcher, though nothing here
  // cancels the load it was watching.
  if (asyncLoadingCoroutine) stopRoutine(asyncLoadingCoroutine);
  asyncLoadingCoroutine = startRoutine(LoadindSceneAsync(_name));
}

// The name is taken by value because the coroutine can outlive the caller's string.
hp::Routine MultiSceneManager::LoadindSceneAsync(std::string _name) {
  auto op = engine().scenes().loadSceneAsync(_name);
  while (op && !op->isDone) co_await hp::NextFrame{};
}

std::string MultiSceneManager::GetActiveSceneName() { return engine().scenes().activeScene().name; }

void MultiSceneManager::EnableSound(bool _isOn) {
  auto& audio = engine().system<hp::AudioSystem>();
  audio.setListenerPaused(!_isOn);
  // The stored flag is inverted: 1 means sound off. A missing key reads as 0, so GetSound()
  // reports sound on by default.
  prefs().setInt(soundKey, audio.listenerPaused() ? 1 : 0);
}

bool MultiSceneManager::GetSound() { return prefs().getInt(soundKey, 0) != 1; }
int MultiSceneManager::GetDifficulty() { return prefs().getInt(difficultyKey, 1); }
void MultiSceneManager::SetDifficulty(int _d) { prefs().setInt(difficultyKey, _d); }
bool MultiSceneManager::GetIsGifts() { return prefs().getInt(isGiftsKey, 1) == 1; }
void MultiSceneManager::SetIsGifts(bool isGifts) { prefs().setInt(isGiftsKey, isGifts ? 1 : 0); }
int MultiSceneManager::GetSpeedMode() { return prefs().getInt(speedModeKey, 1); }
void MultiSceneManager::SetSpeedMode(int mode) { prefs().setInt(speedModeKey, mode); }
bool MultiSceneManager::GetIsNightMode() { return prefs().getInt(isNightModeKey, 0) == 1; }
void MultiSceneManager::SetIsNightMode(bool isOn) { prefs().setInt(isNightModeKey, isOn ? 1 : 0); }

std::optional<MultiSceneManager::DateTime> MultiSceneManager::GetCurrentDateTime() {
  if (today.year != 1) return today;
  if (gSource.url.empty()) return std::nullopt;
  // With a memory of 60 seconds, a failure at second 100 makes calls return empty until second
  // 160, when the next one asks again.
  if (gLastFailure >= 0 && steadySeconds() - gLastFailure < gSource.failureMemorySeconds) return std::nullopt;
  // Taking the early answer may still wait for its thread. It can be taken once; after a failure,
  // the next attempt asks the source directly unless another early request was made.
  DateAnswer a = gAhead.valid() ? gAhead.get() : askForDate(gSource);
  if (!a.date) {
    gLastFailure = steadySeconds();
    hp::log::warning("network date unavailable: " + a.error);
    return std::nullopt;
  }
  today = *a.date;
  return today;
}

void MultiSceneManager::RequestDateAhead() {
  if (today.year != 1 || gSource.url.empty() || gAhead.valid()) return;
  // The thread gets its own copy of the source, so it does not read gSource while another call
  // replaces it.
  gAhead = std::async(std::launch::async, [source = gSource] { return askForDate(source); });
}

std::optional<int> MultiSceneManager::GetNistDay() {
  auto d = GetCurrentDateTime();
  if (!d) return std::nullopt;
  return d->day;
}

// Compares whole dates, not days of the month: 20240301 is later than 20240229 although day 1 is
// less than 29. An equal date is no later day and logs nothing.
bool MultiSceneManager::IsLaterDay(const char* owner, int lastDate, const DateTime& today) {
  int date = hp::net::dateNumber(today);
  if (date < lastDate)
    hp::log::warning(std::string(owner) + ": the network date " + std::to_string(date) +
                     " is before the last day counted, " + std::to_string(lastDate) + "; it is no new day");
  return date > lastDate;
}

std::optional<int> MultiSceneManager::GetYesterday() {
  auto d = GetCurrentDateTime();
  if (!d) return std::nullopt;
  return hp::net::yesterdayDay(*d);
}
