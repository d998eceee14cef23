#pragma once
// What the results screen and the menu ask of the game-services controller (achievements and
// leaderboards), behind one slot so the controller plugs in at one place: it attaches itself when
// it is created and detaches when it goes. With nothing attached nobody is signed in, and every
// request is dropped without a message, exactly as the controller drops them for a signed-out player.
// It sits below the results screen, the menu and the controller, so none of them includes another.
#include <functional>

class GameServicesCalls {
 public:
  // Runs once the service has confirmed a submission; never when it failed or was dropped.
  using Sent = std::function<void()>;

  virtual ~GameServicesCalls() = default;

  // The attached controller, or null.
  static GameServicesCalls* Attached() { return attached_; }
  static void Attach(GameServicesCalls* services) { attached_ = services; }
  static void Detach(GameServicesCalls* services) {
    if (attached_ == services) attached_ = nullptr;
  }
  // Whether requests reach the service now; false with nothing attached.
  static bool SignedIn() { return attached_ && attached_->IsSignedIn(); }

  virtual bool IsSignedIn() const = 0;
  virtual void MY_Notebooks(int notebooksCount) = 0;
  virtual void MY_Seconds_30_Easy() = 0;
  virtual void MY_Seconds_50_Normal() = 0;
  virtual void MY_Seconds_60_Hard() = 0;
  virtual void MY_Leaderboard_TimeEasy(long long score) = 0;
  virtual void MY_Leaderboard_TimeNormal(long long score) = 0;
  virtual void MY_Leaderboard_TimeHard(long long score) = 0;
  virtual void MY_Win_Easy(Sent sent) = 0;
  virtual void MY_Win_Normal(Sent sent) = 0;
  virtual void MY_Win_Hard(Sent sent) = 0;
  virtual void MY_Win_SpeedMode(Sent sent) = 0;
  virtual void MY_Win_IsNightMode(Sent sent) = 0;
  virtual void MY_OpenLeaderboard() = 0;
  virtual void MY_OpenAchivments() = 0;

 private:
  static inline GameServicesCalls* attached_ = nullptr;
};
