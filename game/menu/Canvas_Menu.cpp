/*
 * Turns the menu's buttons and toggles into settings, panels and scene changes. At start the
 * widgets are painted from the held values; afterwards the handlers pass changes on, to
 * MultiSceneManager for sound, difficulty, speed mode, gifts and night mode, and straight to the
 * preferences for sensitivity and control mode. Apart from the panel shown before a game,
 * sub-panels open in two steps, the backdrop first and the panel after a delay. Opening a panel
 * raises a flag, and UA_ExitButton reads those flags to choose between closing and asking to quit.
 */
#include "game/menu/Canvas_Menu.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "game/ads/AdsController.h"
#include "game/coins/Shop.h"
#include "game/shell/GameServicesCalls.h"
#include "game/shell/MultiSceneManager.h"

namespace {

constexpr hp::ui::Color kHighlighted{0, 1, 1, 1};
constexpr hp::ui::Color kWhite{1, 1, 1, 1};
constexpr hp::ui::Color kBlack{0, 0, 0, 1};

// Dereferenced without a test, so a MultiSceneManager must be registered before start or a
// settings handler runs.
MultiSceneManager& manager() { return *MultiSceneManager::This(); }

// The text of a sound button's first child.
hp::ui::Text* firstChildText(hp::GameObject& button) {
  // A button without children gives null, yet _IsSound uses the result unchecked: both sound
  // buttons need a text on their first child.
  const auto& children = button.transform().children();
  return children.empty() ? nullptr : children.front()->gameObject().getComponent<hp::ui::Text>();
}

}  // namespace

Canvas_Menu::Canvas_Menu() {
  expose("UA_StartGame", [this] { UA_StartGame(); });
  expose("UA_Start", [this] { UA_Start(); });
  expose("UA_SetSound(true)", [this] { UA_SetSound(true); });
  expose("UA_SetSound(false)", [this] { UA_SetSound(false); });
  // The loop variable is captured by value, so each exposed name keeps its own argument once the
  // loop has moved on.
  for (int d = 0; d < 3; ++d) expose("UA_SetDifficult(" + std::to_string(d) + ")", [this, d] { UA_SetDifficult(d); });
  for (int m = 1; m <= 2; ++m) expose("UA_SpeedMode(" + std::to_string(m) + ")", [this, m] { UA_SpeedMode(m); });
  expose("UA_ChangeControllTouch(true)", [this] { UA_ChangeControllTouch(true); });
  expose("UA_ChangeControllTouch(false)", [this] { UA_ChangeControllTouch(false); });
  expose("UA_ChangeIsGifts", [this] { UA_ChangeIsGifts(); });
  expose("UA_ChangeIsNightMode", [this] { UA_ChangeIsNightMode(); });
  expose("UA_OpenSettings", [this] { UA_OpenSettings(); });
  expose("UA_OpenControl", [this] { UA_OpenControl(); });
  expose("UA_OpenShop", [this] { UA_OpenShop(); });
  expose("UA_OpenReplays", [this] { UA_OpenReplays(); });
  expose("UA_ExitButton", [this] { UA_ExitButton(); });
  expose("UA_Quit", [this] { UA_Quit(); });
  expose("UA_OpenShopZemkoks", [this] { UA_OpenShopZemkoks(); });
  expose("UA_OpenLeaderboard", [this] { UA_OpenLeaderboard(); });
  expose("UA_OpenAchievements", [this] { UA_OpenAchievements(); });
  expose("UA_PanelGift50Coins", [this] { UA_PanelGift50Coins(); });
  // The delayed steps are exposed as well, because _OpenTwoPhase hands them to invoke by name;
  // these strings and the ones in the UA_Open handlers must stay the same.
  expose("_OpenSettings", [this] { _OpenSettings(); });
  expose("_OpenControl", [this] { _OpenControl(); });
  expose("_OpenShop", [this] { _OpenShop(); });
  expose("_OpenReplays", [this] { _OpenReplays(); });
  expose("_PanelGift50Coins", [this] { _PanelGift50Coins(); });
  expose("_OpenExitConfirmation", [this] { _OpenExitConfirmation(); });
  expose("_DisablePanelBackground", [this] { _DisablePanelBackground(); });
}

// Start-up shows what the store holds. The widgets are set without announcing it, so showing a
// value never writes it back (a sensitivity the slider's range cannot show stays as stored).
void Canvas_Menu::start() {
  // These four lookups come first because _IsSound(bool) below paints through them.
  soundButtonImageOn = soundButtonOn->getComponent<hp::ui::Image>();
  soundButtonImageOff = soundButtonOff->getComponent<hp::ui::Image>();
  soundButtonTextOn = firstChildText(*soundButtonOn);
  soundButtonTextOff = firstChildText(*soundButtonOff);

  // In each of these lines the inner overload reads the manager's value, and the outer one paints
  // the widgets and hands that same value back to the manager.
  _IsSound(_IsSound());
  _Difficult(_Difficult());
  _SpeedMode(_SpeedMode());

  bool night = manager().GetIsNightMode();
  nightVignette->setEnabled(night);
  toggle_IsNightMode->setIsOnWithoutNotify(night);

  sensitivitySlider->setValueWithoutNotify(engine().prefs().getFloat(sensitivityKey, kSensitivityDefault));

  // With no stored choice the control mode is touch; a stored value other than 1 means the slider.
  bool touch = engine().prefs().getInt(controlTouchKey, 1) == 1;
  controlTouch->setIsOnWithoutNotify(touch);
  controlSlider->setIsOnWithoutNotify(!touch);
  _ShowControlDemo(touch);

  toggle_IsGifts->setIsOnWithoutNotify(manager().GetIsGifts());
}

// ---- settings ----

bool Canvas_Menu::_IsSound() const { return manager().GetSound(); }

// Selection moves between two buttons: for false the Off button gets spriteOn and black text,
// while the On button gets spriteOff and white text.
void Canvas_Menu::_IsSound(bool value) {
  soundButtonImageOn->sprite = value ? spriteOn : spriteOff;
  soundButtonImageOff->sprite = value ? spriteOff : spriteOn;
  soundButtonTextOn->color = value ? kBlack : kWhite;
  soundButtonTextOff->color = value ? kWhite : kBlack;
  manager().EnableSound(value);
}

int Canvas_Menu::_Difficult() const { return manager().GetDifficulty(); }

// Repaints all three texts so that the previous choice loses its highlight; value 2 leaves texts 0
// and 1 white and colours text 2. The index in difficultTexts is the difficulty itself.
void Canvas_Menu::_Difficult(int value) {
  for (int i = 0; i < int(difficultTexts.size()); ++i) difficultTexts[i]->color = i == value ? kHighlighted : kWhite;
  manager().SetDifficulty(value);
}

int Canvas_Menu::_SpeedMode() const { return manager().GetSpeedMode(); }

// Speed modes count from 1 but the array from 0, so mode 2 highlights speedModeTexts[1].
void Canvas_Menu::_SpeedMode(int value) {
  speedModeTexts[0]->color = value == 1 ? kHighlighted : kWhite;
  speedModeTexts[1]->color = value == 2 ? kHighlighted : kWhite;
  manager().SetSpeedMode(value);
}

void Canvas_Menu::UA_SetSound(bool isOn) { _IsSound(isOn); }
void Canvas_Menu::UA_SetDifficult(int d) { _Difficult(d); }
void Canvas_Menu::UA_SpeedMode(int sm) { _SpeedMode(sm); }

void Canvas_Menu::UA_SensitivityChange(float value) { engine().prefs().setFloat(sensitivityKey, value); }

// The demo is chosen by reading the key back with the default that start uses, so the picture
// follows what the preferences hold.
void Canvas_Menu::UA_ChangeControllTouch(bool isTouch) {
  engine().prefs().setInt(controlTouchKey, isTouch ? 1 : 0);
  _ShowControlDemo(engine().prefs().getInt(controlTouchKey, 1) == 1);
}

void Canvas_Menu::_ShowControlDemo(bool isTouch) {
  go_ControlDemo_Touch->setActive(isTouch);
  go_ControlDemo_Slider->setActive(!isTouch);
}

// Takes the state the toggle already shows instead of flipping the held value, so the two cannot
// drift apart through repeated presses.
void Canvas_Menu::UA_ChangeIsGifts() { manager().SetIsGifts(toggle_IsGifts->isOn()); }

void Canvas_Menu::UA_ChangeIsNightMode() {
  bool on = toggle_IsNightMode->isOn();
  nightVignette->setEnabled(on);
  manager().SetIsNightMode(on);
}

// ---- panels ----

void Canvas_Menu::_OpenPanelBackground() { go_PanelMenu->setActive(true); }

// kPanelDelay counts game seconds, so the panel appears only while game time runs; Menu::awake
// sets the time scale to 1 for this scene.
void Canvas_Menu::_OpenTwoPhase(const char* step) {
  _OpenPanelBackground();
  invoke(step, kPanelDelay);
}

void Canvas_Menu::UA_OpenSettings() { _OpenTwoPhase("_OpenSettings"); }
void Canvas_Menu::UA_OpenControl() { _OpenTwoPhase("_OpenControl"); }
void Canvas_Menu::UA_OpenShop() { _OpenTwoPhase("_OpenShop"); }
void Canvas_Menu::UA_OpenReplays() { _OpenTwoPhase("_OpenReplays"); }
void Canvas_Menu::UA_PanelGift50Coins() { _OpenTwoPhase("_PanelGift50Coins"); }

// The flag is raised here together with the panel, not at the button press, and the same holds for
// the other delayed steps below.
void Canvas_Menu::_OpenSettings() {
  isSettings = true;
  go_PanelSettings->setActive(true);
}

void Canvas_Menu::_OpenControl() {
  isControl = true;
  go_PanelControl->setActive(true);
}

void Canvas_Menu::_OpenShop() {
  isShop = true;
  go_PanelShop->setActive(true);
}

void Canvas_Menu::_OpenReplays() {
  isReplays = true;
  go_PanelReplays->setActive(true);
}

void Canvas_Menu::_PanelGift50Coins() {
  isPanelGift50Coins = true;
  go_PanelGift50Coins->setActive(true);
}

void Canvas_Menu::_OpenExitConfirmation() {
  isExitConfirmation = true;
  go_ExitConfirmation->setActive(true);
}

// Opens at once, without backdrop or delay, but still raises a flag so that UA_ExitButton can
// close it.
void Canvas_Menu::UA_Start() {
  isStartGame = true;
  go_PanelSettingsBeforeStart->setActive(true);
}

// One button backs out of any open panel and, from the bare menu, asks to quit.
void Canvas_Menu::UA_ExitButton() {
  // A new sub-panel needs its flag in this test and in the reset below; otherwise this button
  // would ask to quit while the panel is open.
  if (isShop || isSettings || isControl || isPanelGift50Coins || isStartGame || isExitConfirmation || isReplays)
    _DisablePanelBackground();
  else
    _OpenTwoPhase("_OpenExitConfirmation");
}

// Closes everything without asking which panel is open, so it also suits a call with none open.
// Flags and panels are cleared together, which keeps UA_ExitButton's choice in step with the
// screen.
void Canvas_Menu::_DisablePanelBackground() {
  isShop = isSettings = isControl = isPanelGift50Coins = isStartGame = isExitConfirmation = isReplays = false;
  for (auto* panel : {&go_PanelShop, &go_PanelControl, &go_PanelTutorial, &go_PanelSettings, &go_PanelGift50Coins,
                      &go_PanelSettingsBeforeStart, &go_ExitConfirmation, &go_PanelReplays, &go_PanelMenu})
    if (*panel) (*panel)->setActive(false);  // a menu without a replays folder has no list
}

// ---- leaving and the other screens ----

void Canvas_Menu::UA_StartGame() { manager().LoadScene("Game"); }

void Canvas_Menu::UA_Quit() { _Quit(); }

// Quitting goes through the ad controller's rewarded video, with the quit as the reward action; the
// quit is also its after-action, so the player leaves even with no video ready or one closed early.
// With no controller the game quits at once.
void Canvas_Menu::_Quit() {
  // The closure keeps a pointer to the engine and not to this canvas, so it does not depend on the
  // menu still existing when the video ends.
  auto quit = [e = &engine()] { e->requestQuit(); };
  if (auto* ads = AdsController::This())
    ads->MY_ShowRewardedVideo(quit, quit);
  else
    quit();
}

void Canvas_Menu::UA_OpenShopZemkoks() {
  if (Shop* wallet = Shop::This())
    wallet->UA_Open();
  else
    hp::log::warning("Canvas_Menu: no coin wallet in this run; the coin shop cannot open");
}

void Canvas_Menu::UA_OpenLeaderboard() {
  // With no game services attached the press does nothing, and the same goes for the achievements.
  if (auto* services = GameServicesCalls::Attached()) services->MY_OpenLeaderboard();
}

void Canvas_Menu::UA_OpenAchievements() {
  if (auto* services = GameServicesCalls::Attached()) services->MY_OpenAchivments();
}
