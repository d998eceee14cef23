#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/vignette.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/coins/Game_Shop.h"

// The game's HUD: the game clock in whole seconds, the notebook count, the teacher-student distance,
// the pick-up message screen and the spray window; the pause menu with the sound and sensitivity
// settings and the way out to the menu; night mode; the four items and the in-game item shop.
//
// Both the pause menu and the shop window freeze the game through the shared pause (GamePause):
// closing either gives back the speed mode, and only once nothing else holds the game.
class Canvas_Game : public hp::Component {
 public:
  static constexpr const char* sensitivityKey = "Sensitivity";
  static constexpr float kSensitivityDefault = 70;
  static constexpr const char* controlTouchKey = "Control - Touch";
  static constexpr float kIncreasedSpeedSeconds = 30;  // game seconds of one speed-up
  static constexpr float kMessageSeconds = 2;          // game seconds a confirmation or refusal stays
  // The names under which the two pauses are held.
  static constexpr const char* kPauseMenuPause = "Canvas_Game: pause menu";
  static constexpr const char* kShopWindowPause = "Canvas_Game: shop window";

  hp::Ref<hp::ui::Text> currentBookCount;
  hp::Ref<hp::ui::Slider> sliderDistance;  // its range must reach past the student's room distance
  hp::Ref<hp::GameObject> interfaceMenu;   // the in-game interface, hidden while paused
  hp::Ref<hp::GameObject> pauseMenu;
  // The two sound buttons: each carries an image, its first child a text.
  hp::Ref<hp::GameObject> soundButtonOn;
  hp::Ref<hp::GameObject> soundButtonOff;
  std::string spriteOn;   // the selected sound button
  std::string spriteOff;  // the other one
  hp::Ref<hp::ui::Slider> sensitivitySlider;
  hp::Ref<hp::GameObject> controllTouch;   // the drag-steering panel
  hp::Ref<hp::GameObject> controllSlider;  // the slider-steering panel
  hp::Ref<hp::GameObject> sprayWindow;     // the soda over the screen
  hp::Ref<hp::ui::Text> timerMinute;
  hp::Ref<hp::ui::Text> timerSecond;
  hp::Ref<hp::AudioSource> randomAudioSource;
  std::vector<hp::ClipPtr> randomAudios;
  hp::Ref<hp::GameObject> boostScreen;
  hp::Ref<hp::ui::Text> boostText;
  // Item counts on the item buttons, and inside the shop window.
  hp::Ref<hp::ui::Text> text_IncreasesSpeedCount, text_SlowsStudentCount, text_TeleportationsCount,
      text_AdditionalNotebooksCount;
  hp::Ref<hp::ui::Text> text_IncreasesSpeedCount2, text_SlowsStudentCount2, text_TeleportationsCount2,
      text_AdditionalNotebooksCount2;
  hp::Ref<hp::Vignette> nightVignette;
  hp::Ref<hp::ui::Text> textBoost;       // an item took effect
  hp::Ref<hp::ui::Text> textBoostError;  // an item was refused, and why
  hp::Ref<hp::GameObject> teleportationMap;
  std::vector<hp::Ref<hp::GameObject>> spawnPoints;  // the teleport's destinations, by map button
  hp::Ref<hp::GameObject> shopWindow;

  int timeCount = 0;  // whole seconds of game time since the HUD started

  // Exposes every handler by name for the scene's widgets, the ones with an argument as
  // "UA_OpenPause(true)", "UA_UseShopItems(2)", "UA_Teleport(0)", "UA_BuyItems(3)" and so on.
  Canvas_Game();
  void start() override;
  void onDestroy() override;
  // A game the player turns away from (another window, a minimised one) waits for them under the
  // pause menu, and stays there when they come back until they resume it.
  void onApplicationFocus(bool focused) override;

  int BookCount() const { return _bookCount; }
  void BookCount(int value);
  void MY_UpdateDistance(float value);
  void MY_EnableSpray(bool isOn);

  void UA_SetSound(bool isOn);
  void UA_OpenPause(bool isOn);
  void UA_SensitivityChange(float value);
  void UA_ExitButton();
  void UA_RandomSound();
  // Spends one item: 0 speed-up, 1 student slow-down, 2 teleport, 3 extra notebook. With none left
  // the shop window opens instead.
  void UA_UseShopItems(int itemNumber);
  // Takes the teacher to spawnPoints[point]; only while the teleport map is open (a spent teleport).
  void UA_Teleport(int point);
  void UA_OpenShopWindow();
  void UA_CloseShopWindow();
  void UA_BuyItems(int itemNumber);
  void UA_OpenShopZemkoks();

  // For the tests and the bot: what the items are doing.
  bool IsAlreadyIncreasedSpeed() const { return _isAlreadyIncreasedSpeed; }
  bool IsAlreadySlowStudent() const { return _isAlreadySlowStudent; }

 private:
  hp::Routine TimerTick();
  bool IsSound() const { return _isSound; }
  void IsSound(bool value);
  void _InitUI();
  std::array<hp::ui::Text*, Game_Shop::kItemCount * 2> _CountTexts() const;
  void _IncreasesSpeed();
  void _CancelIncreasedSpeed();
  void _SlowStudent();
  void _Teleportation();
  void _AdditionalNotebook();
  void _Confirm();
  void _Refuse(const std::string& message);
  void _DisableTextBoost();
  void _DisableTextBoostError();
  void _Spend(int itemNumber);

  hp::Ref<hp::ui::Image> soundButtonImageOn;
  hp::Ref<hp::ui::Image> soundButtonImageOff;
  hp::Ref<hp::ui::Text> soundButtonTextOn;
  hp::Ref<hp::ui::Text> soundButtonTextOff;
  int randomAudioCount = 0;
  bool _isSound = true;
  int _bookCount = 0;
  bool _isAlreadyIncreasedSpeed = false;
  bool _isAlreadySlowStudent = false;
};
