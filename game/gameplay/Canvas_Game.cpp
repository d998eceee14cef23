#include "game/gameplay/Canvas_Game.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/time.h"
#include "game/coins/Shop.h"
#include "game/gameplay/Sing_Game.h"
#include "game/shell/GamePause.h"
#include "game/shell/MultiSceneManager.h"

namespace {

constexpr hp::ui::Color kCyan{0, 1, 1, 1};
constexpr hp::ui::Color kWhite{1, 1, 1, 1};
constexpr hp::ui::Color kGreen{0, 1, 0, 1};
constexpr hp::ui::Color kRed{1, 0, 0, 1};

MultiSceneManager& manager() { return *MultiSceneManager::This(); }

// The text of a sound button's first child.
hp::ui::Text* firstChildText(hp::GameObject& button) {
  const auto& children = button.transform().children();
  return children.empty() ? nullptr : children.front()->gameObject().getComponent<hp::ui::Text>();
}

bool isItem(int itemNumber) { return itemNumber >= 0 && itemNumber < Game_Shop::kItemCount; }

}  // namespace

Canvas_Game::Canvas_Game() {
  for (bool on : {true, false}) {
    std::string arg = on ? "(true)" : "(false)";
    expose("UA_SetSound" + arg, [this, on] { UA_SetSound(on); });
    expose("UA_OpenPause" + arg, [this, on] { UA_OpenPause(on); });
    expose("MY_EnableSpray" + arg, [this, on] { MY_EnableSpray(on); });
  }
  for (int item = 0; item < Game_Shop::kItemCount; ++item) {
    std::string arg = "(" + std::to_string(item) + ")";
    expose("UA_UseShopItems" + arg, [this, item] { UA_UseShopItems(item); });
    expose("UA_BuyItems" + arg, [this, item] { UA_BuyItems(item); });
  }
  expose("UA_ExitButton", [this] { UA_ExitButton(); });
  expose("UA_RandomSound", [this] { UA_RandomSound(); });
  expose("UA_OpenShopWindow", [this] { UA_OpenShopWindow(); });
  expose("UA_CloseShopWindow", [this] { UA_CloseShopWindow(); });
  expose("UA_OpenShopZemkoks", [this] { UA_OpenShopZemkoks(); });
  expose("_CancelIncreasedSpeed", [this] { _CancelIncreasedSpeed(); });
  expose("_DisableTextBoost", [this] { _DisableTextBoost(); });
  expose("_DisableTextBoostError", [this] { _DisableTextBoostError(); });
}

// The sensitivity slider shows the stored value without announcing it, so showing a value never
// writes it back (one the slider's range cannot show stays as stored). The other steering panel is
// left as the scene has it.
void Canvas_Game::start() {
  startRoutine("TimerTick", TimerTick());
  randomAudioCount = int(randomAudios.size());
  soundButtonImageOn = soundButtonOn->getComponent<hp::ui::Image>();
  soundButtonImageOff = soundButtonOff->getComponent<hp::ui::Image>();
  soundButtonTextOn = firstChildText(*soundButtonOn);
  soundButtonTextOff = firstChildText(*soundButtonOff);
  IsSound(manager().GetSound());
  nightVignette->setEnabled(manager().GetIsNightMode());
  sensitivitySlider->setValueWithoutNotify(engine().prefs().getFloat(sensitivityKey, kSensitivityDefault));
  _InitUI();
  auto& panel = engine().prefs().getInt(controlTouchKey, 1) == 1 ? controllTouch : controllSlider;
  if (panel) panel->setActive(true);
}

// A HUD that goes while a window of its own is open (a scene load) does not leave the game frozen.
void Canvas_Game::onDestroy() {
  auto& pause = engine().system<GamePause>();
  pause.release(kPauseMenuPause);
  pause.release(kShopWindowPause);
}

void Canvas_Game::onApplicationFocus(bool focused) {
  if (!focused && !engine().system<GamePause>().held(kPauseMenuPause)) UA_OpenPause(true);
}

void Canvas_Game::BookCount(int value) {
  _bookCount = value;
  currentBookCount->text = std::to_string(value);
}

void Canvas_Game::MY_UpdateDistance(float value) { sliderDistance->setValue(value); }

void Canvas_Game::MY_EnableSpray(bool isOn) {
  if (sprayWindow) sprayWindow->setActive(isOn);
}

// Each wait runs to the next whole second since the start rather than one second from wherever the
// last wait woke up, so the count does not fall behind by a part of a frame every second.
hp::Routine Canvas_Game::TimerTick() {
  const double startedAt = time().time;
  timeCount = 0;
  timerMinute->text = "0";
  timerSecond->text = "0";
  for (;;) {
    co_await hp::WaitSeconds{float(startedAt + timeCount + 1 - time().time)};
    ++timeCount;
    timerMinute->text = std::to_string(timeCount / 60);
    timerSecond->text = std::to_string(timeCount % 60);
  }
}

// ---- the pause menu ----

void Canvas_Game::IsSound(bool value) {
  _isSound = value;
  soundButtonImageOn->sprite = value ? spriteOn : spriteOff;
  soundButtonImageOff->sprite = value ? spriteOff : spriteOn;
  soundButtonTextOn->color = value ? kCyan : kWhite;
  soundButtonTextOff->color = value ? kWhite : kCyan;
  manager().EnableSound(_isSound);
}

void Canvas_Game::UA_SetSound(bool isOn) { IsSound(isOn); }

void Canvas_Game::UA_OpenPause(bool isOn) {
  interfaceMenu->setActive(!isOn);
  pauseMenu->setActive(isOn);
  auto& pause = engine().system<GamePause>();
  if (isOn)
    pause.hold(kPauseMenuPause);
  else
    pause.release(kPauseMenuPause);
}

void Canvas_Game::UA_SensitivityChange(float value) {
  engine().prefs().setFloat(sensitivityKey, value);
  if (Sing_Game* director = Sing_Game::This()) director->teacherContr->UpdateRotateSpeed();
}

// Leaves without a result. The menu plays at normal speed, unless something outside the HUD still
// holds the game (its own resume gives the time back then).
void Canvas_Game::UA_ExitButton() {
  auto& pause = engine().system<GamePause>();
  pause.release(kPauseMenuPause);
  pause.release(kShopWindowPause);
  if (!pause.paused()) time().timeScale = 1;
  manager().LoadScene("Menu");
}

void Canvas_Game::UA_RandomSound() {
  if (randomAudioCount <= 0 || !randomAudioSource) return;
  randomAudioSource->clip = randomAudios[std::size_t(engine().random().range(0, randomAudioCount))];
  randomAudioSource->play();
}

// ---- items ----

void Canvas_Game::UA_UseShopItems(int itemNumber) {
  if (isItem(itemNumber)) {
    // Counts are never taken below 1: none left (or an edited negative count) opens the shop.
    if (Game_Shop::Count(itemNumber) < 1) {
      UA_OpenShopWindow();
    } else {
      switch (itemNumber) {
        case 0: _IncreasesSpeed(); break;
        case 1: _SlowStudent(); break;
        case 2: _Teleportation(); break;
        case 3: _AdditionalNotebook(); break;
      }
    }
  }
  _InitUI();
}

void Canvas_Game::_Spend(int itemNumber) { Game_Shop::SetCount(itemNumber, Game_Shop::Count(itemNumber) - 1); }

void Canvas_Game::_IncreasesSpeed() {
  if (_isAlreadyIncreasedSpeed) {
    _Refuse("Speed is already increased");
    return;
  }
  Sing_Game::This()->rule->isIncreasedSpeed = true;
  _Spend(0);
  _isAlreadyIncreasedSpeed = true;
  _Confirm();
  invoke("_CancelIncreasedSpeed", kIncreasedSpeedSeconds);
  _InitUI();
}

void Canvas_Game::_CancelIncreasedSpeed() {
  if (Sing_Game* director = Sing_Game::This()) director->rule->isIncreasedSpeed = false;
  _isAlreadyIncreasedSpeed = false;
}

void Canvas_Game::_SlowStudent() {
  if (_isAlreadySlowStudent) {
    _Refuse("Student is already slowed down");
    return;
  }
  Sing_Game::This()->studentContr->SetSlow(true);
  _Spend(1);
  _isAlreadySlowStudent = true;
  _Confirm();
  _InitUI();
}

// A map without a destination could never be closed again: the teleport is refused unspent.
void Canvas_Game::_Teleportation() {
  if (spawnPoints.empty()) {
    _Refuse("There is no teleport point here");
    return;
  }
  teleportationMap->setActive(true);
  _Spend(2);
  _InitUI();
}

// A press with the map closed would be a teleport nobody paid for; a point the map does not have is
// refused and the map stays open for a real one.
void Canvas_Game::UA_Teleport(int point) {
  if (!teleportationMap->activeSelf()) {
    hp::log::warning("Canvas_Game: a teleport needs the teleport map open; the teacher stays");
    return;
  }
  if (point < 0 || point >= int(spawnPoints.size()) || !spawnPoints[std::size_t(point)]) {
    hp::log::error("Canvas_Game: no teleport point " + std::to_string(point) + "; choose another");
    return;
  }
  Sing_Game::This()->teacherContr->transform().setPosition(spawnPoints[std::size_t(point)]->transform().position());
  teleportationMap->setActive(false);
}

void Canvas_Game::_AdditionalNotebook() {
  std::string answer = Sing_Game::This()->studentContr->MY_AddNotebook();
  if (answer == "Error1") {
    _Refuse("There are already 7 notebooks on stage");
  } else if (answer == "Error2") {
    _Refuse("The student has already collected all the notebooks");
  } else {
    _Spend(3);
    _Confirm();
    _InitUI();
  }
}

// A message stays its full time: a newer one restarts the wait instead of being cut short by the
// older one's.
void Canvas_Game::_Confirm() {
  textBoost->gameObject().setActive(true);
  cancelInvoke("_DisableTextBoost");
  invoke("_DisableTextBoost", kMessageSeconds);
}

void Canvas_Game::_Refuse(const std::string& message) {
  textBoostError->text = message;
  textBoostError->gameObject().setActive(true);
  cancelInvoke("_DisableTextBoostError");
  invoke("_DisableTextBoostError", kMessageSeconds);
}

void Canvas_Game::_DisableTextBoost() { textBoost->gameObject().setActive(false); }
void Canvas_Game::_DisableTextBoostError() { textBoostError->gameObject().setActive(false); }

std::array<hp::ui::Text*, Game_Shop::kItemCount * 2> Canvas_Game::_CountTexts() const {
  return {&*text_IncreasesSpeedCount,  &*text_SlowsStudentCount,  &*text_TeleportationsCount,
          &*text_AdditionalNotebooksCount, &*text_IncreasesSpeedCount2, &*text_SlowsStudentCount2,
          &*text_TeleportationsCount2, &*text_AdditionalNotebooksCount2};
}

void Canvas_Game::_InitUI() {
  auto texts = _CountTexts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    int count = Game_Shop::Count(int(i) % Game_Shop::kItemCount);
    texts[i]->text = std::to_string(count);
    texts[i]->color = count > 0 ? kGreen : kRed;
  }
}

// ---- the shop window ----

void Canvas_Game::UA_OpenShopWindow() {
  engine().system<GamePause>().hold(kShopWindowPause);
  shopWindow->setActive(true);
  _InitUI();
}

void Canvas_Game::UA_CloseShopWindow() {
  shopWindow->setActive(false);
  _InitUI();
  engine().system<GamePause>().release(kShopWindowPause);
}

// The wallet checks the balance and writes the item and the payment together. Too few coins opens
// the coin shop over the window, which stays open with the game frozen.
void Canvas_Game::UA_BuyItems(int itemNumber) {
  switch (Game_Shop::MY_Buy(itemNumber)) {
    case Game_Shop::Purchase::Bought: UA_CloseShopWindow(); break;
    case Game_Shop::Purchase::TooFewCoins: UA_OpenShopZemkoks(); break;
    default: break;  // not an item, no wallet, a count at its limit: nothing changes
  }
  _InitUI();
}

void Canvas_Game::UA_OpenShopZemkoks() {
  if (Shop* wallet = Shop::This())
    wallet->UA_Open();
  else
    hp::log::warning("Canvas_Game: no coin wallet in this run; the coin shop cannot open");
}
