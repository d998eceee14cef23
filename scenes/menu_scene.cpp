/*
 * Builds the main menu: a classroom as background, a canvas with its panels, and the managers that
 * outlive one visit. buildMenu runs the builders in order; each makes its objects under the canvas
 * root, binds the buttons and stores pointers in Canvas_Menu, whose operations the clicks call by
 * name. Order matters, since later children draw over earlier ones and the click sounds are added
 * in one walk after the panels exist. Callbacks subscribed here hold a Ref and test it, so an
 * event after its target has gone does nothing. loadLinks reads the store links that buildMenu
 * takes as an argument.
 */
#include "scenes/back_key_setup.h"
#include "scenes/menu_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/vignette.h"
#include "game/coins/TextYouHaveCount.h"
#include "game/links/SocialManager.h"
#include "game/menu/BonusesSystem_Controller.h"
#include "game/menu/Canvas_Menu.h"
#include "game/menu/Menu.h"
#include "game/menu/PanelOptions.h"
#include "game/menu/Panel_Replays.h"
#include "platform/os/open_link.h"
#include "scenes/replay_shelf.h"
#include "scenes/shop_screens.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;

// ---- links ----

namespace {

// An empty link is allowed and returned as it is. Any other is put to os::linkRefusal while
// loading, so that a link the platform layer would refuse is reported with its path in the data
// rather than found at a click.
std::string requireLink(const DataReader& r, const std::string& path) {
  auto link = r.text(path);
  if (link.empty()) return link;
  if (auto why = os::linkRefusal(link); !why.empty()) r.fail(path, "would be refused: " + why);
  return link;
}

}  // namespace

Links loadLinks(const std::filesystem::path& dataRoot) {
  DataReader r(dataRoot / "links.toml");
  Links l;
  l.rateUsGooglePlay = requireLink(r, "rate_us.google_play");
  l.rateUsAppStore = requireLink(r, "rate_us.app_store");
  l.moreGamesGooglePlay = requireLink(r, "more_games.google_play");
  l.moreGamesAppStore = requireLink(r, "more_games.app_store");
  for (std::size_t i = 0; i < 4; ++i) {
    // The index becomes part of the path: i = 2 reads "other_games.google_play[2]" and its App
    // Store twin.
    std::string at = "[" + std::to_string(i) + "]";
    l.otherGamesGooglePlay[i] = requireLink(r, "other_games.google_play" + at);
    l.otherGamesAppStore[i] = requireLink(r, "other_games.app_store" + at);
  }
  l.resultsRateUs = requireLink(r, "results.rate_us");
  return l;
}

// ---- the classroom behind the screens ----

namespace {

// The whole room goes into one mesh with a colour per shape, so a single MeshRenderer draws it.
std::shared_ptr<const Mesh> classroomMesh() {
  auto m = std::make_shared<Mesh>();
  for (int i = 0; i < 10; ++i)  // floor boards
    for (int j = 0; j < 8; ++j) {
      Color c = (i + j) % 2 ? Color{0.72f, 0.56f, 0.38f, 1} : Color{0.66f, 0.5f, 0.33f, 1};
      // Ten boards of 2 units cover x from -10 to 10, and eight cover z from -4 to 12, where the
      // back wall stands. The sum i + j switches the colour from each board to its neighbour.
      float x = -10 + 2.0f * float(i), z = -4 + 2.0f * float(j);
      m->addQuad({x, 0, z}, {x, 0, z + 2}, {x + 2, 0, z + 2}, {x + 2, 0, z}, c);
    }
  // Boxes are given by centre and size: this wall is 4 high and centred at y = 2, so it stands on
  // the floor. The faces towards the camera step forward, at z = 11.85 for the wall, 11.75 for the
  // board and about 11.65 for the ledge, so no two share a plane and flicker.
  m->addBox({0, 2, 12}, {20, 4, 0.3f}, {0.86f, 0.83f, 0.7f, 1});                // back wall
  m->addBox({0, 2.1f, 11.8f}, {7, 2, 0.1f}, {0.16f, 0.27f, 0.22f, 1});          // blackboard
  m->addBox({0, 1.05f, 11.72f}, {7.2f, 0.08f, 0.15f}, {0.6f, 0.45f, 0.3f, 1});  // chalk ledge
  // The side walls, 16 deep around z = 4, span the same -4 to 12 as the floor.
  for (float x : {-10.0f, 10.0f}) m->addBox({x, 2, 4}, {0.3f, 4, 16}, {0.78f, 0.84f, 0.86f, 1});
  for (float x : {-4.5f, -1.5f, 1.5f, 4.5f})  // desks
    for (float z : {2.0f, 5.0f}) m->addBox({x, 0.375f, z}, {1.4f, 0.75f, 0.7f}, {0.6f, 0.42f, 0.26f, 1});
  return m;
}

void figure(Engine& e, const char* kind, Vec3 at, float yaw) {
  // Compared as a std::string because == on two char pointers would compare addresses, not text.
  auto& g = e.createObject(std::string(kind) == "teacher" ? "Teacher" : "Student");
  g.transform().setPosition(at);
  g.transform().setEulerAngles({0, yaw, 0});
  g.addComponent<FigureRenderer>().kind = kind;
}

}  // namespace

// Returns the camera's object so that the caller can reach its components; buildMenu takes the
// Vignette from it.
GameObject& buildClassroom(Engine& e, bool studentCaught) {
  auto& cam = e.createObject("Main Camera");
  cam.transform().setPosition({0, 3.2f, -6});
  cam.transform().lookAt({0, 1.4f, 6});
  cam.addComponent<Camera>();
  // Starts switched off; buildMenu hands it to Canvas_Menu as the night vignette.
  cam.addComponent<Vignette>().setEnabled(false);

  auto& room = e.createObject("Classroom");
  room.addComponent<MeshRenderer>().mesh = classroomMesh();
  figure(e, "teacher", {-1.6f, 0, 7.5f}, 160);
  // A caught student stands at x = -0.6, one unit from the teacher at -1.6; a free one is 3.6
  // units away on the other side, at -5.2.
  figure(e, "student", studentCaught ? Vec3{-0.6f, 0, 7.2f} : Vec3{-5.2f, 0, 6.0f}, studentCaught ? 200 : 250);
  return cam;
}

namespace {

// The clip is looked up once, when the button is bound, and kept in the callback, so a click does
// no search by name.
void addClickSound(ui::Button& b, AudioSource& source) {
  b.onClick.subscribe([s = Ref<AudioSource>(&source), clip = source.engine().system<AudioSystem>().clip("button")] {
    if (s) s->playOneShot(clip);
  });
}

}  // namespace

// Puts one AudioSource on the root and shares it among the buttons below. The walk does not ask
// whether an object is active, so hidden panels are covered too. A button made after this call is
// missed and has to bring its own sound, as replayRow does.
void addClickSounds(GameObject& root) {
  auto& source = root.addComponent<AudioSource>();
  // A lambda cannot name itself, so it receives itself as the first argument in order to recurse.
  auto visit = [&](auto& self, GameObject& g) -> void {
    if (auto* b = g.getComponent<ui::Button>()) addClickSound(*b, source);
    for (Transform* child : g.transform().children()) self(self, child->gameObject());
  };
  visit(visit, root);
}

// ---- the menu ----

namespace {

constexpr ui::Color kOptionButton{0.1f, 0.12f, 0.18f, 1};  // behind the cyan / white option labels

// Needs a button with a child called "Text" that carries a ui::Text.
ui::Text& captionOf(ui::Button& b) { return *b.gameObject().find("Text")->getComponent<ui::Text>(); }

// A hidden chalkboard card in the middle of the screen, with its title.
GameObject& card(GameObject& parent, const std::string& name, Vec2 size, const std::string& title) {
  auto& c = panel(parent, name, Box::at({0.5f, 0.5f}, size), palette::chalkboard).gameObject();
  label(c, "Title", Box::at({0.5f, 0}, {size.x - 200, 110}, {0, 30}), title, 64, palette::chalk);
  // Panels start hidden and are shown through the pointer their builder stores. A card nested in a
  // panel that is itself switched on and off must be made active again, as in beforeStartPanel.
  c.setActive(false);
  return c;
}

ui::Text& rowLabel(GameObject& parent, const std::string& name, Vec2 at, const std::string& text) {
  auto& t = label(parent, name, Box::at({0, 0}, {360, 110}, at), text, 44, palette::chalk);
  t.hAlign = ui::HAlign::Left;
  return t;
}

// A toggle that also takes clicks on its caption.
ui::Toggle& choice(GameObject& parent, const std::string& name, const Box& b, const std::string& caption) {
  auto& t = toggle(parent, name, b, caption);
  t.gameObject().find("Label")->getComponent<ui::Text>()->raycastTarget = true;
  return t;
}

// A button that only shows or hides an object (as a scene editor's SetActive binding would).
void onClickSetActive(ui::Button& b, GameObject& target, bool active) {
  b.onClick.subscribe([t = Ref<GameObject>(&target), active] {
    if (t) t->setActive(active);
  });
}

// The two control toggles behave as one choice: turning one on turns the other off, and the one
// that is on cannot be clicked off.
void bindControlChoice(Canvas_Menu& menu, ui::Toggle& touch, ui::Toggle& slider) {
  auto bind = [m = Ref<Canvas_Menu>(&menu)](ui::Toggle& self, ui::Toggle& other, bool isTouch) {
    self.onValueChanged.subscribe([m, s = Ref<ui::Toggle>(&self), o = Ref<ui::Toggle>(&other), isTouch](bool on) {
      if (!m || !s || !o) return;
      // Clicking the chosen toggle off lands here: it is put back on, and this call leaves the
      // other toggle and the menu alone.
      if (!on) {
        s->setIsOn(true);
        return;
      }
      // The silent setter is needed. A notifying one would run the other toggle's callback with on
      // = false, and that would switch it straight back on.
      o->setIsOnWithoutNotify(false);
      m->UA_ChangeControllTouch(isTouch);
    });
  };
  bind(touch, slider, true);
  bind(slider, touch, false);
}

// Builds the screen seen when no panel is open. withReplays must agree with whether replaysPanel
// is built, or the REPLAYS button would have no panel to open; buildMenu tests the same path for
// both.
void mainWindow(GameObject& root, Canvas_Menu& menu, SocialManager& social, bool withReplays) {
  auto& main = box(root, "Main", Box::fill());
  auto& plate = panel(main, "TitlePlate", Box::at({0, 0}, {760, 210}, {170, 40}), palette::paper).gameObject();
  label(plate, "Title", Box::at({0.5f, 0}, {700, 120}, {0, 20}), "HALL PASS", 100);
  label(plate, "Subtitle", Box::at({0.5f, 1}, {700, 60}, {0, -20}), "Catch the student before the last exit", 32,
        palette::muted);

  auto& coins = panel(main, "Coins", Box::at({1, 0}, {440, 110}, {-40, 40}), palette::paper).gameObject();
  label(coins, "CoinsWord", Box::at({0, 0.5f}, {160, 90}, {20, 0}), "COINS", 36, palette::muted);
  label(coins, "Count", Box::at({0, 0.5f}, {150, 90}, {170, 0}), "0", 52).gameObject().addComponent<TextYouHaveCount>();
  onClick(button(coins, "ButtonAddCoins", Box::at({1, 0.5f}, {90, 90}, {-10, 0}), "+"), menu, "UA_OpenShopZemkoks");

  auto& column = box(main, "Buttons", Box::at({1, 0.5f}, {560, 560}, {-80, 40}));
  // One button as data: its object name, its caption and the operation to call. The operation is
  // plain text, so the compiler does not check that the target has it.
  struct Entry {
    const char* name;
    const char* caption;
    const char* operation;
  };
  const Entry entries[] = {{"ButtonPlay", "PLAY", "UA_Start"},
                           {"ButtonShop", "ITEM SHOP", "UA_OpenShop"},
                           {"ButtonSettings", "SETTINGS", "UA_OpenSettings"},
                           {"ButtonControls", "CONTROLS", "UA_OpenControl"}};
  // PLAY, at y = 0, is 150 high and the others 110, with gaps of 25. The tops fall at 0, 175, 310
  // and 445, and the last button ends at 555, inside the column's 560.
  float y = 0;
  for (const Entry& entry : entries) {
    float h = y == 0 ? 150 : 110;
    onClick(button(column, entry.name, Box::at({0.5f, 0}, {560, h}, {0, y}), entry.caption), menu, entry.operation);
    y += h + 25;
  }
  column.find("ButtonPlay")->getComponent<ui::Button>()->focusPriority = 1;

  auto& bottom = box(main, "BottomRow", Box::at({0, 1}, {1550, 100}, {60, -40}));
  const Entry menuLinks[] = {{"ButtonAchievements", "ACHIEVEMENTS", "UA_OpenAchievements"},
                             {"ButtonLeaderboard", "LEADERBOARD", "UA_OpenLeaderboard"}};
  const Entry socialLinks[] = {{"ButtonRateUs", "RATE US", "MY_RateUs"},
                               {"ButtonMoreGames", "MORE GAMES", "MY_MoreGames"}};
  // Each button takes 290 and a gap of 20. With replays there are five, ending at 4 x 310 + 290 =
  // 1530, which fits the row's 1550; a sixth would not.
  float x = 0;
  // The target is a plain Component, so the helper serves both the menu and the SocialManager. It
  // moves x on at each call, so the order of the calls is the order on screen.
  auto small = [&](const Entry& entry, Component& target) {
    onClick(button(bottom, entry.name, Box::at({0, 0.5f}, {290, 100}, {x, 0}), entry.caption, palette::paper), target,
            entry.operation);
    x += 310;
  };
  for (const Entry& entry : menuLinks) small(entry, menu);
  for (const Entry& entry : socialLinks) small(entry, social);
  if (withReplays) small({"ButtonReplays", "REPLAYS", "UA_OpenReplays"}, menu);
}

constexpr Vec2 kReplayRow{1300, 96};
constexpr float kReplayRowPitch = 108;  // a row and the gap under it; a wheel notch scrolls one

// One game of the list: a button the width of the list, its date, difficulty, result and time in columns.
Panel_Replays::Row replayRow(GameObject& parent, Panel_Replays& list, int i) {
  // Row i starts i pitches down the list: row 3 is at 3 x 108 = 324.
  auto& b = button(parent, "Row" + std::to_string(i), Box::at({0.5f, 0}, kReplayRow, {0, kReplayRowPitch * float(i)}),
                   "", palette::paper);
  // The row number is written into the operation, so row 3 calls UA_Watch(3).
  onClick(b, list, "UA_Watch(" + std::to_string(i) + ")");
  // The list makes rows through makeRow, possibly after addClickSounds has walked the canvas, so a
  // row looks for the shared source above it. Before that walk there is no source to find, and the
  // walk itself adds the sound later; either way the row gets it once.
  if (auto* sound = parent.getComponentInParent<AudioSource>()) addClickSound(b, *sound);
  auto column = [&b](const char* name, float x, float width) -> hp::ui::Text& {
    auto& t = label(b.gameObject(), name, Box::at({0, 0.5f}, {width, 80}, {x, 0}), "", 40);
    t.hAlign = ui::HAlign::Left;
    return t;
  };
  // The labels are created empty and returned by pointer for the list to fill. The last column
  // ends at 1110 + 170 = 1280, inside the row's 1300.
  return {&b, &column("Date", 40, 420), &column("Difficulty", 500, 260), &column("Result", 790, 300),
          &column("Time", 1110, 170)};
}

// Five rows in view; the wheel over the list, or the keys' focus going past its ends, scrolls it.
void replaysPanel(GameObject& root, Canvas_Menu& menu, const std::filesystem::path& dir) {
  auto& c = card(root, "PanelReplays", {1500, 860}, "REPLAYS");
  auto& list = c.addComponent<Panel_Replays>();
  // The path is copied because the callback is used after this function has returned. Each call
  // asks keptReplays again instead of keeping an old list.
  list.list = [dir] { return keptReplays(dir); };
  // Clear, so that the wheel turns the list over the gaps between its rows too.
  const Box fiveRows = Box::at({0.5f, 0}, {kReplayRow.x, 4 * kReplayRowPitch + kReplayRow.y}, {0, 140});
  // The view is 4 x 108 + 96 = 528 high, as the fifth row needs no gap under it.
  auto& rows = panel(c, "List", fiveRows, {0, 0, 0, 0}).gameObject();
  auto& view = rows.addComponent<ui::ScrollView>();
  view.step = kReplayRowPitch;
  list.scroll_List = &view;
  list.makeRow = [r = Ref<GameObject>(&rows), l = Ref<Panel_Replays>(&list)](int i) { return replayRow(*r, *l, i); };
  list.text_Page = &label(c, "Page", Box::at({0.5f, 1}, {500, 110}, {0, -50}), "", 40, palette::chalk);
  menu.go_PanelReplays = &c;
}

// Declared ahead because settingsPanel calls it, while its body stands further down with the
// helpers it uses.
void optionsPages(GameObject& settings);

void settingsPanel(GameObject& root, Canvas_Menu& menu) {
  auto& c = card(root, "PanelSettings", {1300, 760}, "SETTINGS");
  rowLabel(c, "SoundLabel", {100, 170}, "Sound");
  auto& on = button(c, "ButtonSoundOn", Box::at({0, 0}, {300, 110}, {480, 170}), "ON");
  auto& off = button(c, "ButtonSoundOff", Box::at({0, 0}, {300, 110}, {820, 170}), "OFF");
  // The argument is part of the operation's text, so both buttons can share one operation.
  onClick(on, menu, "UA_SetSound(true)");
  onClick(off, menu, "UA_SetSound(false)");
  menu.soundButtonOn = &on.gameObject();
  menu.soundButtonOff = &off.gameObject();
  menu.spriteOn = "button_on";
  menu.spriteOff = "button_off";

  auto& night = choice(c, "ToggleNightMode", Box::at({0, 0}, {1000, 100}, {100, 340}), "Night mode: a darker school");
  // The new value is ignored, since the operation takes no argument; the toggle itself is handed
  // to the menu below.
  night.onValueChanged.subscribe([m = Ref<Canvas_Menu>(&menu)](bool) {
    if (m) m->UA_ChangeIsNightMode();
  });
  menu.toggle_IsNightMode = &night;
  auto& gifts = choice(c, "ToggleGifts", Box::at({0, 0}, {1000, 100}, {100, 480}), "Gifts in the corridors");
  gifts.onValueChanged.subscribe([m = Ref<Canvas_Menu>(&menu)](bool) {
    if (m) m->UA_ChangeIsGifts();
  });
  menu.toggle_IsGifts = &gifts;
  menu.go_PanelSettings = &c;
  // The option pages become children of this card, so hiding the settings hides them as well.
  optionsPages(c);
}

// Both demos are built at the same spot on the card, so just one should be visible at a time.
// Canvas_Menu receives pointers to both.
void controlDemo(GameObject& parent, const std::string& name, const std::string& how, bool withSlider) {
  auto& demo = panel(parent, name, Box::at({1, 0}, {620, 420}, {-80, 160}), palette::paper).gameObject();
  auto& text = label(demo, "Text", Box::at({0.5f, 1}, {560, 170}, {0, -20}), how, 34);
  text.vAlign = ui::VAlign::Top;
  if (withSlider) {
    // A picture of a slider, not a working one: neither part is a target for clicks.
    panel(demo, "Track", Box::at({0.5f, 0}, {500, 40}, {0, 110}), palette::muted).raycastTarget = false;
    panel(demo, "Knob", Box::at({0.5f, 0}, {70, 90}, {0, 85}), palette::accent).raycastTarget = false;
  } else {
    label(demo, "Arrows", Box::at({0.5f, 0}, {560, 140}, {0, 60}), "<   drag   >", 64, palette::accent);
  }
}

void controlPanel(GameObject& root, Canvas_Menu& menu) {
  auto& c = card(root, "PanelControl", {1500, 860}, "CONTROLS");
  auto& touch = choice(c, "ToggleTouch", Box::at({0, 0}, {640, 100}, {90, 190}), "Drag to turn");
  auto& steering = choice(c, "ToggleSlider", Box::at({0, 0}, {640, 100}, {90, 330}), "Steering slider");
  bindControlChoice(menu, touch, steering);
  menu.controlTouch = &touch;
  menu.controlSlider = &steering;
  controlDemo(c, "ControlDemo_Touch", "Drag left or right anywhere on the screen to turn the teacher.", false);
  controlDemo(c, "ControlDemo_Slider", "Hold the slider at the bottom of the screen to turn the teacher.", true);
  // controlDemo returns nothing, so the demos are found again by name; these names must match the
  // ones passed above.
  menu.go_ControlDemo_Touch = c.find("ControlDemo_Touch");
  menu.go_ControlDemo_Slider = c.find("ControlDemo_Slider");

  rowLabel(c, "SensitivityLabel", {90, 600}, "Turn speed");
  // The range is 20 to 200, and the callback passes the value on unscaled.
  auto& sens = slider(c, "SliderSensitivity", Box::at({0, 0}, {900, 70}, {90, 720}), 20, 200);
  sens.onValueChanged.subscribe([m = Ref<Canvas_Menu>(&menu)](float v) {
    if (m) m->UA_SensitivityChange(v);
  });
  label(c, "Slow", Box::at({0, 0}, {200, 60}, {1000, 725}), "slow - fast", 30, palette::chalk);
  menu.sensitivitySlider = &sens;
  menu.go_PanelControl = &c;
}

// Lays out a row of buttons from left to right, each calling the operation with its own number,
// and writes the address of each caption to texts. That array must have at least one slot per
// option. With firstValue 1 and two options the calls are operation(1) and operation(2).
void optionButtons(GameObject& parent, Component& target, float y, float width,
                   std::initializer_list<std::pair<const char*, std::string>> options, const std::string& operation,
                   int firstValue, ui::Text** texts) {
  float x = 90;
  int value = firstValue;
  for (auto& [caption, name] : options) {
    auto& b = button(parent, name, Box::at({0, 0}, {width, 110}, {x, y}), caption, kOptionButton);
    onClick(b, target, operation + "(" + std::to_string(value) + ")");
    *texts++ = &captionOf(b);
    // Three buttons of 380 start at 90, 510 and 930 and end at 1310; two of 590 start at 90 and
    // 720 and end at 1310 too, so the rows of the start panel line up.
    x += width + 40;
    ++value;
  }
}

void beforeStartPanel(GameObject& root, Canvas_Menu& menu) {
  // The outer box holds both the shade and the card, so switching it on or off moves the two
  // together.
  auto& panelRoot = box(root, "PanelSettingsBeforeStart", Box::fill());
  panel(panelRoot, "Shade", Box::fill(), palette::shade);
  auto& c = card(panelRoot, "Card", {1400, 820}, "BEFORE THE BELL");
  // card() hides what it makes. This one follows panelRoot, so it has to be active itself or the
  // panel would open with nothing but its shade.
  c.setActive(true);
  rowLabel(c, "DifficultyLabel", {90, 140}, "Difficulty");
  ui::Text* difficulty[3];
  optionButtons(c, menu, 250, 380, {{"EASY", "ButtonEasy"}, {"NORMAL", "ButtonNormal"}, {"HARD", "ButtonHard"}},
                "UA_SetDifficult", 0, difficulty);
  rowLabel(c, "SpeedLabel", {90, 380}, "Speed");
  ui::Text* speed[2];
  optionButtons(c, menu, 490, 590, {{"NORMAL SPEED", "ButtonSpeed1"}, {"DOUBLE SPEED", "ButtonSpeed2"}}, "UA_SpeedMode",
                1, speed);
  for (int i = 0; i < 3; ++i) menu.difficultTexts[i] = difficulty[i];
  // The texts count from 0 but the speed values from 1: speedModeTexts[0] is the caption of the
  // button that calls UA_SpeedMode(1).
  for (int i = 0; i < 2; ++i) menu.speedModeTexts[i] = speed[i];
  auto& how = button(c, "ButtonHowToPlay", Box::at({0, 1}, {420, 120}, {90, -50}), "HOW TO PLAY", palette::paper);
  auto& start = button(c, "ButtonStart", Box::at({1, 1}, {460, 130}, {-90, -45}), "START!");
  start.focusPriority = 1;
  onClick(start, menu, "UA_StartGame");
  panelRoot.setActive(false);
  menu.go_PanelSettingsBeforeStart = &panelRoot;

  // A child of the canvas and not of the start panel, made after it so that it draws on top when
  // opened from there.
  auto& tutorial = card(root, "PanelTutorial", {1500, 860}, "HOW TO PLAY");
  auto& rules = label(tutorial, "Rules", Box::at({0.5f, 0}, {1300, 520}, {0, 150}),
                      "The ruler fills up by itself. When it is full, the teacher takes one step forward.\n\n"
                      "Between steps you can only turn: drag across the screen, or hold the steering slider.\n\n"
                      "Every notebook the student picks up makes your ruler fill faster. "
                      "Touch the student before it gets out through the last exit.",
                      40, palette::chalk);
  rules.hAlign = ui::HAlign::Left;
  rules.vAlign = ui::VAlign::Top;
  onClickSetActive(button(tutorial, "ButtonGotIt", Box::at({0.5f, 1}, {400, 120}, {0, -50}), "GOT IT"), tutorial,
                   false);
  // Bound this late because the button is made before the panel it opens.
  onClickSetActive(how, tutorial, true);
  menu.go_PanelTutorial = &tutorial;
}

// This panel only announces the coins; nothing here adds them to the wallet.
void giftPanel(GameObject& root, Canvas_Menu& menu) {
  auto& c = card(root, "PanelGift50Coins", {1000, 560}, "A WELCOME GIFT!");
  label(c, "Text", Box::at({0.5f, 0}, {860, 200}, {0, 150}),
        "50 coins are in your wallet.\nSpend them on items in the item shop.", 42, palette::chalk);
  auto& thanks = button(c, "ButtonThanks", Box::at({0.5f, 1}, {400, 120}, {0, -50}), "THANKS!");
  thanks.focusPriority = 1;
  onClick(thanks, menu, "UA_ExitButton");
  menu.go_PanelGift50Coins = &c;
}

void exitConfirmation(GameObject& root, Canvas_Menu& menu) {
  auto& c = card(root, "ExitConfirmation", {1000, 520}, "LEAVE SCHOOL?");
  label(c, "Text", Box::at({0.5f, 0}, {860, 140}, {0, 150}), "The student will still be here tomorrow.", 40,
        palette::chalk);
  onClick(button(c, "ButtonYes", Box::at({0.5f, 1}, {340, 120}, {-200, -50}), "YES"), menu, "UA_Quit");
  auto& no = button(c, "ButtonNo", Box::at({0.5f, 1}, {340, 120}, {200, -50}), "NO", palette::paper);
  no.focusPriority = 1;  // staying is the safe answer
  // The operation that asks to leave also closes an open panel, so calling it while this one is
  // open takes the question back.
  onClick(no, menu, "UA_ExitButton");
  menu.go_ExitConfirmation = &c;
}

// ---- our desktop options, a page over the settings panel, and the keys ----

constexpr Vec2 kOptionsPage{1500, 860};  // inside the window from 800 x 600 on

// A volume row: its caption, a 0-100 slider and the percent it stands at.
ui::Slider& volumeRow(GameObject& page, const std::string& name, float y, const std::string& caption,
                      ui::Text*& percent) {
  // The offsets centre three parts of different height on one line. The caption is 110 high from y
  // - 10, the slider 70 from y + 10 and the value 90 from y, so each has its middle at y + 45.
  rowLabel(page, name + "Label", {90, y - 10}, caption);
  auto& s = slider(page, "Slider" + name, Box::at({0, 0}, {700, 70}, {460, y + 10}), 0, 100);
  s.setWholeNumbers(true);
  auto& value = label(page, name + "Value", Box::at({0, 0}, {200, 90}, {1200, y}), "", 40, palette::chalk);
  value.hAlign = ui::HAlign::Left;
  percent = &value;
  return s;
}

// Every key and pad button, as the README's tables give them: (keys, what they do) by column.
struct KeyRow {
  const char* keys;
  const char* does;
};
const KeyRow kKeysInAGame[] = {{"IN A GAME", ""},
                               {"Left, A (stick, d-pad)", "turn left"},
                               {"Right, D (stick, d-pad)", "turn right"},
                               {"Space (A)", "take the step"},
                               {"Escape (Start, B)", "pause menu"},
                               {"Tab (RB)", "to the HUD's buttons"},
                               {"Return (X)", "press the focused one"},
                               {"THE WINDOW", ""},
                               {"F11, Alt+Enter", "fullscreen on / off"},
                               {"F12", "screenshot"},
                               {"F3", "developer overlay"}};
const KeyRow kKeysOnAScreen[] = {{"ON A SCREEN", ""},
                                 {"Tab, Shift+Tab (RB, LB)", "next, previous"},
                                 {"Arrows (d-pad, stick)", "nearest that way"},
                                 {"Left, Right on a slider", "move it a tenth"},
                                 {"Return, Space (X, A)", "press, flip a toggle"},
                                 {"Left, Right on the news", "turn the pages"},
                                 {"Escape (Start, B)", "back"},
                                 {"Mouse, touch", "click, drag to steer"},
                                 {"WITH --dev", ""},
                                 {"U", "store screenshot"},
                                 {"1, 2", "freeze, slow teacher"}};

// Taking the table as an array reference lets the compiler supply N, so a row added to a table is
// shown without a count to update.
template <std::size_t N>
void keyColumn(GameObject& page, const std::string& name, float x, const KeyRow (&rows)[N]) {
  // Eleven rows of 50 from y = 150 end at 700, just above the BACK button, whose top is at 860 -
  // 40 - 110 = 710. One more row in the right-hand column would run into it.
  float y = 150;
  int i = 0;
  for (const KeyRow& row : rows) {
    // An empty second text marks a heading, which takes the full 640 width in the accent colour
    // and gets no second label.
    bool heading = *row.does == 0;
    auto& keys = label(page, name + std::to_string(i++), Box::at({0, 0}, {heading ? 640.0f : 340.0f, 50}, {x, y}),
                       row.keys, 26, heading ? palette::accent : palette::chalk);
    keys.hAlign = ui::HAlign::Left;
    if (!heading) {
      // A child of the keys label, so its x of 340 counts from that label and not from the page.
      auto& does = label(keys.gameObject(), "Does", Box::at({0, 0}, {300, 50}, {340, 0}), row.does, 26, palette::chalk);
      does.hAlign = ui::HAlign::Left;
    }
    y += 50;
  }
}

GameObject& keysPage(GameObject& options, PanelOptions& panel) {
  auto& page = card(options, "PanelKeys", kOptionsPage, "KEYS");
  keyColumn(page, "InAGame", 80, kKeysInAGame);
  keyColumn(page, "OnAScreen", 780, kKeysOnAScreen);
  auto& back = button(page, "ButtonBack", Box::at({1, 1}, {360, 110}, {-90, -40}), "BACK", palette::paper);
  back.focusPriority = 1;
  onClick(back, panel, "UA_CloseKeys");
  return page;
}

void optionsPages(GameObject& settings) {
  // The component sits on the settings card and takes the clicks and changes of both pages below.
  auto& panel = settings.addComponent<PanelOptions>();
  onClick(button(settings, "ButtonOptions", Box::at({0.5f, 1}, {560, 100}, {0, -40}), "DISPLAY & SOUND", palette::paper),
          panel, "UA_OpenOptions");

  // At 1500 x 860 the page is larger than the 1300 x 760 settings card, so it covers that card
  // while open.
  auto& page = card(settings, "PanelOptions", kOptionsPage, "DISPLAY & SOUND");
  auto& full = choice(page, "ToggleFullscreen", Box::at({0, 0}, {600, 90}, {90, 150}), "Fullscreen");
  auto& vsync = choice(page, "ToggleVsync", Box::at({0, 0}, {640, 90}, {760, 150}), "Vsync: wait for the display");
  full.onValueChanged.subscribe([p = Ref<PanelOptions>(&panel)](bool) {
    if (p) p->UA_ChangeFullscreen();
  });
  vsync.onValueChanged.subscribe([p = Ref<PanelOptions>(&panel)](bool) {
    if (p) p->UA_ChangeVsync();
  });
  panel.toggle_Fullscreen = &full;
  panel.toggle_Vsync = &vsync;

  rowLabel(page, "FrameCapLabel", {90, 240}, "Frame cap");
  ui::Text* caps[PlayerOptions::kFrameCaps.size()];
  // Each button passes its position, not its rate: 60 calls UA_ChooseFrameCap(1) and UNLIMITED
  // calls UA_ChooseFrameCap(3). The captions must not outnumber kFrameCaps, which sizes the array
  // they are written to.
  optionButtons(page, panel, 350, 300,
                {{"30", "ButtonCap30"}, {"60", "ButtonCap60"}, {"120", "ButtonCap120"}, {"UNLIMITED", "ButtonCapNone"}},
                "UA_ChooseFrameCap", 0, caps);
  for (std::size_t i = 0; i < std::size(caps); ++i) panel.frameCapTexts[i] = caps[i];

  ui::Text* percent = nullptr;
  auto& master = volumeRow(page, "MasterVolume", 500, "Master volume", percent);
  // Stored at once, because the next volumeRow call points percent at another label.
  panel.text_MasterVolume = percent;
  auto& effects = volumeRow(page, "EffectsVolume", 605, "Effects volume", percent);
  panel.text_EffectsVolume = percent;
  // The value goes on as the slider has it, 0 to 100, not as a fraction of one.
  master.onValueChanged.subscribe([p = Ref<PanelOptions>(&panel)](float v) {
    if (p) p->UA_MasterVolumeChange(v);
  });
  effects.onValueChanged.subscribe([p = Ref<PanelOptions>(&panel)](float v) {
    if (p) p->UA_EffectsVolumeChange(v);
  });
  panel.slider_MasterVolume = &master;
  panel.slider_EffectsVolume = &effects;

  onClick(button(page, "ButtonKeys", Box::at({0, 1}, {360, 110}, {90, -40}), "KEYS", palette::paper), panel,
          "UA_OpenKeys");
  auto& back = button(page, "ButtonBack", Box::at({1, 1}, {360, 110}, {-90, -40}), "BACK", palette::paper);
  back.focusPriority = 1;
  onClick(back, panel, "UA_CloseOptions");
  panel.go_PageOptions = &page;
  // Built last and as a child of the options page, so it draws over that page's controls and is
  // hidden along with it.
  panel.go_PageKeys = &keysPage(page, panel);
}

SocialManager& socialManager(Engine& e, const Links& links) {
  // A manager left from an earlier visit is returned as it is, so the links passed in count only
  // when it is first created.
  if (SocialManager* existing = SocialManager::This()) return *existing;
  auto& s = e.createObject("SocialManager").addComponent<SocialManager>();
  s.url_RateUs_GooglePlay = links.rateUsGooglePlay;
  s.url_RateUs_AppStore = links.rateUsAppStore;
  s.url_MoreGames_GooglePlay = links.moreGamesGooglePlay;
  s.url_MoreGames_AppStore = links.moreGamesAppStore;
  // The arrays count from 0 and the fields from 1, so entry 0 goes to OtherGame_1.
  s.url_OtherGame_1_GooglePlay = links.otherGamesGooglePlay[0];
  s.url_OtherGame_2_GooglePlay = links.otherGamesGooglePlay[1];
  s.url_OtherGame_3_GooglePlay = links.otherGamesGooglePlay[2];
  s.url_OtherGame_4_GooglePlay = links.otherGamesGooglePlay[3];
  s.url_OtherGame_1_AppStore = links.otherGamesAppStore[0];
  s.url_OtherGame_2_AppStore = links.otherGamesAppStore[1];
  s.url_OtherGame_3_AppStore = links.otherGamesAppStore[2];
  s.url_OtherGame_4_AppStore = links.otherGamesAppStore[3];
  return s;
}

}  // namespace

void buildMenu(Engine& e, const Links& links, const std::filesystem::path& replaysDir) {
  // The managers the menu calls are created with the first visit and persist; later visits find
  // them. (The wallet comes earlier, with "Entry".)
  if (!BonusesSystem_Controller::This())
    e.createObject("BonusesSystem_Controller").addComponent<BonusesSystem_Controller>();
  SocialManager& social = socialManager(e, links);

  auto& cam = buildClassroom(e, false);

  auto& root = canvas(e, "Canvas_Menu");
  // Made before the panels, because each builder below writes its pointers into it.
  auto& menu = root.addComponent<Canvas_Menu>();
  menu.nightVignette = cam.getComponent<Vignette>();
  // An empty replaysDir means there are no replays to offer, and both the button here and the
  // panel further down are left out.
  mainWindow(root, menu, social, !replaysDir.empty());
  // Made after the main window and before the panels, so its shade dims the window but not the
  // cards that open over it.
  auto& backdrop = panel(root, "PanelMenu", Box::fill(), palette::shade).gameObject();
  backdrop.setActive(false);
  menu.go_PanelMenu = &backdrop;
  settingsPanel(root, menu);
  controlPanel(root, menu);
  menu.go_PanelShop = &buildItemShopPanel(root).gameObject();
  giftPanel(root, menu);
  beforeStartPanel(root, menu);
  exitConfirmation(root, menu);
  if (!replaysDir.empty()) replaysPanel(root, menu, replaysDir);
  // Last, so it draws over every panel: it backs out of any of them.
  auto& exit = button(root, "ButtonExit", Box::at({0, 0}, {110, 110}, {30, 30}), "X", palette::muted);
  // Lower than the 1 given to buttons such as START!, so that focus prefers those to the X.
  exit.focusPriority = -1;
  onClick(exit, menu, "UA_ExitButton");
  // Must follow the last button made here, the X included, since the walk finds only what already
  // exists.
  addClickSounds(root);

  auto& holder = e.createObject("Menu").addComponent<Menu>();
  // Unlike the managers above, this object is made anew on each visit, so it must not outlive the
  // scene.
  holder.isDontDestroy = false;
  holder.canvasMenu = &menu;
  addBackKey(e, menu, "UA_ExitButton");  // the one exit button: closes the open panel, else asks to quit
}

}  // namespace hp::scenes
