/*
 * Builds the results scene: the Finish object, the classroom and a canvas with two banners, a
 * result card and a row of buttons. Pointers to the panels and texts are stored in Finish and
 * Canvas_Finish, so those components can work on them once the scene runs. The saved win flag
 * picks the classroom here, but both banners are built either way.
 */
#include "scenes/back_key_setup.h"
#include "scenes/finish_scene.h"

#include "engine/core/prefs.h"
#include "game/links/Button_OpenURL.h"
#include "game/results/Button_WatchReplay.h"
#include "game/results/Canvas_Finish.h"
#include "game/results/Finish.h"
#include "scenes/menu_scene.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;

namespace {

// Returns the panel itself, so the caller can store its address. The head is anchored to the top
// edge and the line to the bottom one.
GameObject& banner(GameObject& parent, const std::string& name, const std::string& head, const std::string& line,
                   ui::Color color) {
  auto& b = panel(parent, name, Box::at({0.5f, 0}, {1300, 220}, {0, 50}), color).gameObject();
  label(b, "Head", Box::at({0.5f, 0}, {1200, 120}, {0, 20}), head, 88, palette::chalk);
  label(b, "Line", Box::at({0.5f, 1}, {1200, 60}, {0, -20}), line, 36, palette::chalk);
  return b;
}

// A caption and its value on one line of the result card.
ui::Text& resultLine(GameObject& parent, const std::string& name, float y, const std::string& caption) {
  // The caption takes the left half and the value the right half, each aligned to its outer edge.
  // The value starts empty and is returned so that the screen can fill it.
  auto& row = box(parent, name, Box::at({0.5f, 0}, {900, 90}, {0, y}));
  label(row, "Caption", Box{{0, 0}, {0.5f, 1}, {0, 0.5f}, {0, 0}, {0, 0}}, caption, 44, palette::muted).hAlign =
      ui::HAlign::Left;
  auto& value = label(row, "Value", Box{{0.5f, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {0, 0}}, "", 56);
  value.hAlign = ui::HAlign::Right;
  return value;
}

}  // namespace

void buildFinish(Engine& e, const std::string& rateUsLink) {
  // Created first, so it starts before the canvas that reads what it filled in.
  auto& finish = e.createObject("Finish").addComponent<Finish>();
  finish.isDontDestroy = false;
  // A missing key counts as not caught, as does any number other than 1.
  bool caught = e.prefs().getInt(Finish::isWinKey, 0) == 1;
  buildClassroom(e, caught);

  auto& root = canvas(e, "Canvas_Finish");
  auto& screen = root.addComponent<Canvas_Finish>();
  finish.go_PanelWin =
      &banner(root, "PanelWin", "CAUGHT!", "The student is back in class.", {0.1f, 0.45f, 0.2f, 0.92f});
  finish.go_PanelLose = &banner(root, "PanelLose", "THE STUDENT GOT AWAY", "It slipped out through the last exit.",
                                {0.55f, 0.16f, 0.12f, 0.92f});

  auto& result = panel(root, "PanelResult", Box::at({0.5f, 0.5f}, {1100, 480}, {0, 40}), palette::paper).gameObject();
  auto& difficulty = label(result, "Difficulty", Box::at({0.5f, 0}, {900, 90}, {0, 30}), "", 60);
  auto& info = label(result, "DifficultyInfo", Box::at({0.5f, 0}, {900, 60}, {0, 120}), "", 34, palette::muted);
  screen.text_Time = &resultLine(result, "Time", 220, "Time");
  screen.text_BestTime = &resultLine(result, "BestTime", 330, "Best time");
  screen.text_Difficulty = &difficulty;
  screen.text_DifficultyInfo = &info;
  result.setActive(false);
  screen.go_PanelResult = &result;

  auto& nav = box(root, "PanelMenu", Box::at({0.5f, 1}, {1640, 130}, {0, -50}));
  // Buttons are 312 wide and placed every 332, which leaves gaps of 20: the fifth starts at 1328
  // and ends at 1640, exactly the width of the row. Changing one of these numbers means changing
  // the others.
  auto navButton = [&nav](const char* name, float x, const char* caption, ui::Color color) -> ui::Button& {
    auto& b = button(nav, name, Box::at({0, 0.5f}, {312, 120}, {x, 0}), caption, color);
    b.gameObject().find("Text")->getComponent<ui::Text>()->fontSize = 36;  // five to a row: "ACHIEVEMENTS" fits
    return b;
  };
  onClick(navButton("ButtonMenu", 0, "MENU", palette::accent), screen, "UA_Menu");
  auto& watch = navButton("ButtonWatchReplay", 332, "WATCH REPLAY", palette::paper);
  onClick(watch, watch.gameObject().addComponent<Button_WatchReplay>(), "UA_WatchReplay");
  onClick(navButton("ButtonLeaderboard", 664, "LEADERBOARD", palette::paper), screen, "UA_OpenLeaderboard");
  onClick(navButton("ButtonAchievements", 996, "ACHIEVEMENTS", palette::paper), screen, "UA_OpenAchievements");
  navButton("ButtonRateUs", 1328, "RATE US", palette::paper).gameObject().addComponent<Button_OpenURL>().url =
      rateUsLink;
  nav.setActive(false);
  screen.go_PanelMenu = &nav;
  addClickSounds(root);
  // Names the same handler as the MENU button, so renaming it means changing both places.
  addBackKey(e, screen, "UA_Menu");
}

}  // namespace hp::scenes
