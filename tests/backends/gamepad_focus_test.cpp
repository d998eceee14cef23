// A gamepad player: SDL's virtual controller, pressed as a hand presses a real one, its events read
// by the desktop's gamepad mapping into the real game (headless, its scenes from the data folder).
// The pad alone takes a first launch through the news, the menu and a game (the bot plays it) to the
// results and back to the menu, and goes down the menu's list of kept games, which scrolls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/desktop/gamepad.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_automation.h"
#include "engine/ui/ui_system.h"
#include "game/bot/teacher_bot.h"
#include "scenes/registry.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recorded_game.h"
#include "tests/support/temp_dir.h"

namespace {

class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  bool attached() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down); }
  void axis(SDL_GameControllerAxis a, Sint16 value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

struct PadPlayer {
  explicit PadPlayer(std::filesystem::path replaysDir = {}) {
    hp::scenes::GameSetup setup;
    setup.dateUrl = hp::test::LoopbackServer::closedPortUrl();
    setup.ads = "never";  // no full-screen ad between the player and the screens
    setup.replaysDir = std::move(replaysDir);
    hp::scenes::registerGame(*e, setup);
    e->loadFirstScene("Entry");
  }
  // The controller's events so far go to the next frame, which runs.
  void frame() {
    for (SDL_Event ev; SDL_PollEvent(&ev);) pads.handle(ev, e->input());
    e->frame(1.0f / 60);
  }
  void seconds(double s) {
    for (int i = 0; i < int(s * 60); ++i) frame();
  }
  void press(SDL_GameControllerButton b) {
    pad.button(b, true);
    frame();
    pad.button(b, false);
    frame();
  }
  // The stick pushed past its dead zone for a frame, then let go.
  void push(SDL_GameControllerAxis a, Sint16 value) {
    pad.axis(a, value);
    frame();
    pad.axis(a, 0);
    frame();
  }
  bool waitScene(const std::string& name, int maxFrames) {
    for (int i = 0; i < maxFrames && scene() != name; ++i) frame();
    frame();  // its start calls
    return scene() == name;
  }
  std::string scene() { return e->scenes().activeScene().name; }
  std::string focused() {
    hp::GameObject* f = e->system<hp::ui::UiSystem>().focused();
    return f ? f->path() : "nothing";
  }

  std::unique_ptr<hp::Engine> e = hp::test::makeEngine();
  hp::app::Gamepads pads;  // first: it starts SDL's controller support
  VirtualPad pad;
};

TEST(GamepadFocus, ThePadAloneGoesFromTheNewsThroughAGameToTheResultsAndBackToTheMenu) {
  PadPlayer p;
  if (!p.pad.attached()) GTEST_SKIP() << "SDL gives no virtual controller here: " << SDL_GetError();
  const std::string start = "Canvas_Menu/PanelSettingsBeforeStart/Card/";
  ASSERT_TRUE(p.waitScene("WhatsNew", 60));
  EXPECT_EQ(p.focused(), "Canvas_WhatsNew/Card/ButtonNext");
  p.push(SDL_CONTROLLER_AXIS_LEFTX, 32767);  // the stick turns a page as Right does
  EXPECT_EQ(p.e->find("Canvas_WhatsNew/Card/CurrentId")->getComponent<hp::ui::Text>()->text, "2");
  for (int page = 0; page < 8 && p.scene() == "WhatsNew"; ++page) p.press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(p.waitScene("Menu", 60));
  p.seconds(1);
  EXPECT_EQ(p.focused(), "Canvas_Menu/PanelGift50Coins/ButtonThanks");
  p.press(SDL_CONTROLLER_BUTTON_A);
  p.seconds(6);  // the loading strip at the bottom goes
  ASSERT_EQ(p.focused(), "Canvas_Menu/Main/Buttons/ButtonPlay");
  p.press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(p.focused(), "Canvas_Menu/Main/Coins/ButtonAddCoins") << "the left shoulder is Shift+Tab";
  p.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  ASSERT_EQ(p.focused(), "Canvas_Menu/Main/Buttons/ButtonPlay") << "the right shoulder is Tab";
  p.press(SDL_CONTROLLER_BUTTON_A);
  p.seconds(0.5);
  EXPECT_EQ(p.focused(), start + "ButtonStart");
  p.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  p.press(SDL_CONTROLLER_BUTTON_A);  // double speed
  p.push(SDL_CONTROLLER_AXIS_LEFTY, -32767);
  p.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  p.press(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(p.focused(), start + "ButtonEasy");
  p.press(SDL_CONTROLLER_BUTTON_A);
  p.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  p.press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  p.push(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  p.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  ASSERT_EQ(p.focused(), start + "ButtonStart");
  p.press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(p.waitScene("Game", 60));
  EXPECT_EQ(p.e->prefs().getInt("Game Settings - Difficulty", -1), 0);
  EXPECT_EQ(p.e->prefs().getInt("Game Settings - SpeedMode", -1), 2);

  p.press(SDL_CONTROLLER_BUTTON_START);
  EXPECT_EQ(p.focused(), "Canvas_Game/PauseMenu/Card/ButtonContinue");
  p.press(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(p.e->find("Canvas_Game/PauseMenu")->activeInHierarchy());
  EXPECT_EQ(p.focused(), "nothing") << "in play the pad steers and steps";
  p.press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  ASSERT_EQ(p.focused(), "Canvas_Game/InterfaceMenu/ButtonPause");
  p.press(SDL_CONTROLLER_BUTTON_X);  // A would be the step
  EXPECT_EQ(p.focused(), "Canvas_Game/PauseMenu/Card/ButtonContinue");
  p.press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(p.e->find("Canvas_Game/PauseMenu")->activeInHierarchy());

  p.e->createObject("TeacherBot").addComponent<hp::bot::TeacherBot>(1);
  ASSERT_TRUE(p.waitScene("Finish", 60 * 60 * 10));
  p.seconds(4);
  EXPECT_EQ(p.focused(), "Canvas_Finish/PanelMenu/ButtonMenu");
  p.press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(p.waitScene("Menu", 60));
  p.seconds(1);
  EXPECT_EQ(p.focused(), "Canvas_Menu/Main/Buttons/ButtonPlay");
}

// Seven kept games, two more than the list shows: the d-pad and the stick take the focus down to the
// last, and the list scrolls to show each row the focus goes to.
TEST(GamepadFocus, TheDpadAndTheStickGoDownTheKeptGamesToTheLastAndTheListShowsIt) {
  hp::test::TempDir replays;
  PadPlayer p(replays.path());
  if (!p.pad.attached()) GTEST_SKIP() << "SDL gives no virtual controller here: " << SDL_GetError();
  hp::test::TempDir recorded;
  const auto game = hp::test::recordSelfPlayGame(recorded.path());
  for (int i = 1; i <= 7; ++i)
    std::filesystem::copy_file(game, replays.path() / ("2026010" + std::to_string(i) + "-090000-001-easy-win.hpreplay"));
  ASSERT_TRUE(p.waitScene("WhatsNew", 60));
  for (int page = 0; page < 8 && p.scene() == "WhatsNew"; ++page) p.press(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(p.waitScene("Menu", 60));
  p.seconds(1);
  p.press(SDL_CONTROLLER_BUTTON_A);  // thanks for the welcome gift
  p.seconds(6);                      // the loading strip over the bottom row goes
  ASSERT_TRUE(hp::ui::click(*p.e, "Canvas_Menu/Main/BottomRow/ButtonReplays"));
  p.seconds(1);
  const std::string list = "Canvas_Menu/PanelReplays/List/";
  auto rowsInView = [&] {
    std::vector<std::string> out;
    for (const auto& w : hp::ui::usableWidgets(*p.e))
      if (w.path.rfind(list, 0) == 0) out.push_back(w.path.substr(list.size()));
    return out;
  };
  auto inView = [&] { return p.e->find("Canvas_Menu/PanelReplays/Page")->getComponent<hp::ui::Text>()->text; };
  EXPECT_EQ(inView(), "1-5 / 7");
  ASSERT_EQ(p.focused(), list + "Row0");
  for (int i = 0; i < 3; ++i) p.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  for (int i = 0; i < 3; ++i) p.push(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  EXPECT_EQ(p.focused(), list + "Row6");
  EXPECT_EQ(inView(), "3-7 / 7");
  EXPECT_EQ(rowsInView(), (std::vector<std::string>{"Row2", "Row3", "Row4", "Row5", "Row6"}));
  p.push(SDL_CONTROLLER_AXIS_LEFTY, -32767);
  for (int i = 0; i < 5; ++i) p.press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(p.focused(), list + "Row0");
  EXPECT_EQ(inView(), "1-5 / 7");
}

}  // namespace
