#pragma once
// The main menu: every setting (sound, difficulty, speed mode, control mode, sensitivity, gifts,
// night mode), the sub-panels over a shared backdrop, the start of a game, the services' screens
// and quitting.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/gfx/vignette.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

class Canvas_Menu : public hp::Component {
 public:
  static constexpr const char* sensitivityKey = "Sensitivity";
  static constexpr float kSensitivityDefault = 70;
  static constexpr const char* controlTouchKey = "Control - Touch";
  static constexpr float kPanelDelay = 0.7f;  // game seconds from the backdrop to its panel

  hp::Ref<hp::GameObject> go_PanelMenu;  // the backdrop behind every sub-panel
  hp::Ref<hp::GameObject> go_PanelTutorial;
  hp::Ref<hp::GameObject> go_ControlDemo_Touch;
  hp::Ref<hp::GameObject> go_ControlDemo_Slider;
  hp::Ref<hp::GameObject> go_PanelSettings;
  hp::Ref<hp::GameObject> go_PanelControl;
  hp::Ref<hp::GameObject> go_PanelShop;
  hp::Ref<hp::GameObject> go_PanelGift50Coins;
  hp::Ref<hp::GameObject> go_PanelSettingsBeforeStart;
  hp::Ref<hp::GameObject> go_ExitConfirmation;
  hp::Ref<hp::GameObject> go_PanelReplays;  // the kept replays (ours; opens like the other sub-panels)
  // The two sound buttons: each carries an image, its first child a text.
  hp::Ref<hp::GameObject> soundButtonOn;
  hp::Ref<hp::GameObject> soundButtonOff;
  std::string spriteOn;   // the selected sound button
  std::string spriteOff;  // the other one
  hp::Ref<hp::ui::Slider> sensitivitySlider;
  hp::Ref<hp::ui::Toggle> controlSlider;
  hp::Ref<hp::ui::Toggle> controlTouch;
  hp::Ref<hp::ui::Toggle> toggle_IsGifts;
  hp::Ref<hp::ui::Toggle> toggle_IsNightMode;
  std::array<hp::Ref<hp::ui::Text>, 2> speedModeTexts;  // speed modes 1 and 2
  std::array<hp::Ref<hp::ui::Text>, 3> difficultTexts;  // difficulties 0, 1, 2
  hp::Ref<hp::Vignette> nightVignette;

  // Exposes every handler by name for the scene's buttons; the ones with an argument as
  // "UA_SetSound(true)", "UA_SetDifficult(0)", "UA_SpeedMode(2)" and so on.
  Canvas_Menu();
  void start() override;

  void UA_StartGame();
  void UA_Start();
  void UA_SetSound(bool isOn);
  void UA_SetDifficult(int d);
  void UA_SpeedMode(int sm);
  void UA_SensitivityChange(float value);
  void UA_ChangeControllTouch(bool isTouch);
  void UA_ChangeIsGifts();
  void UA_ChangeIsNightMode();
  void UA_OpenSettings();
  void UA_OpenControl();
  void UA_OpenShop();
  void UA_OpenReplays();
  void UA_ExitButton();
  void UA_Quit();
  void UA_OpenShopZemkoks();
  void UA_OpenLeaderboard();
  void UA_OpenAchievements();
  // Called by the welcome gift once the coins are due: shows its notice.
  void UA_PanelGift50Coins();

 private:
  bool _IsSound() const;
  void _IsSound(bool value);
  int _Difficult() const;
  void _Difficult(int value);
  int _SpeedMode() const;
  void _SpeedMode(int value);

  void _OpenSettings();
  void _OpenControl();
  void _OpenShop();
  void _OpenReplays();
  void _PanelGift50Coins();
  void _OpenExitConfirmation();
  void _OpenPanelBackground();
  void _DisablePanelBackground();
  // The backdrop now and `step` after the panel delay.
  void _OpenTwoPhase(const char* step);
  void _ShowControlDemo(bool isTouch);
  void _Quit();

  hp::Ref<hp::ui::Image> soundButtonImageOn;
  hp::Ref<hp::ui::Image> soundButtonImageOff;
  hp::Ref<hp::ui::Text> soundButtonTextOn;
  hp::Ref<hp::ui::Text> soundButtonTextOff;

  bool isShop = false;
  bool isSettings = false;
  bool isControl = false;
  bool isPanelGift50Coins = false;
  bool isStartGame = false;
  bool isExitConfirmation = false;
  bool isReplays = false;
};
