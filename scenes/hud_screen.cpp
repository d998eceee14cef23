/*
 * Builds the whole in-game canvas in one pass: steering, ruler, counters, item buttons, messages,
 * teleport map, shop and pause menu. HudBuilder creates each piece, stores pointers to the
 * changing ones in the Canvas_Game component, and binds the controls to handlers on it, on the
 * ruler or on the joystick. Pieces that other components need are also collected in the returned
 * HudScreen. The order of creation is the stacking order, so later pieces cover earlier ones.
 * Windows and messages start hidden.
 */
#include "scenes/hud_screen.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/gfx/vignette.h"
#include "engine/ui/key_focus.h"
#include "game/coins/TextYouHaveCount.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;

namespace {

constexpr ui::Color kItemButton{0.1f, 0.12f, 0.18f, 0.85f};  // dark, so the green and red counts read
constexpr float kCaptionShare = 0.7f;  // of an item button's width; its count takes the rest
const Vec2 kMapSize{1240, 680};        // the teleport map inside its window

struct ItemFace {
  const char* name;     // object name: the item's property
  const char* caption;  // on its button in the game
  const char* title;    // in the shop window
};
// The position in this table is the item's number everywhere: in Game_Shop::Price, in the
// arguments of UA_UseShopItems and UA_BuyItems, and in the counts arrays below. Moving an entry
// without changing those would put a caption on another item's button.
constexpr ItemFace kItems[Game_Shop::kItemCount] = {
    {"IncreaseSpeed", "SPEED UP", "Speed-up: the ruler fills twice as fast for 30 s"},
    {"SlowStudent", "SLOW DOWN", "Student slow-down for the rest of the game"},
    {"Teleportation", "TELEPORT", "Teleport the teacher to a point you choose"},
    {"AdditionalNotebook", "+NOTEBOOK", "Extra notebook back on the student's route"},
};

// A hidden window: a shade over the whole screen that takes every press, so nothing behind it can
// be touched, and a card in the middle with its title.
GameObject& window(GameObject& root, const std::string& name, Vec2 size, const std::string& title) {
  // The shade goes in before the card, so the card stays pressable above it. The window itself is
  // returned, ready to be shown; content belongs on the card, which cardOf finds.
  auto& w = box(root, name, Box::fill());
  panel(w, "Shade", Box::fill(), palette::shade);
  auto& c = panel(w, "Card", Box::at({0.5f, 0.5f}, size), palette::chalkboard).gameObject();
  label(c, "Title", Box::at({0.5f, 0}, {size.x - 240, 110}, {0, 25}), title, 60, palette::chalk);
  w.setActive(false);
  return w;
}

// Works only for objects made by window(), which names the child "Card"; the result of find is
// dereferenced directly. It is called while the window is still hidden.
GameObject& cardOf(GameObject& window) { return *window.find("Card"); }

// Meant for a single build() per object: hud_ and out_ are filled step by step, and a second call
// would create a second canvas. The helper methods rely on hud_, so they can run only after
// build() has set it.
class HudBuilder {
 public:
  HudBuilder(Engine& e, const level::LevelObjects& level, float distanceMax)
      : e_(e), level_(level), distanceMax_(distanceMax) {}

  HudScreen build() {
    // The canvas name matters outside this builder: the key controls look up "Canvas_Game" and
    // then "PauseMenu" under it by name.
    GameObject& root = canvas(e_, "Canvas_Game");
    hud_ = &root.addComponent<Canvas_Game>();
    out_.hud = hud_;
    sprayWindow(root);
    steering(root);  // under everything else, so the buttons on top keep their presses
    ruler(root);
    interface(root);
    messages(root);
    nightVignette();
    randomSounds(root);
    teleportMap(root);
    shopWindow(root);
    pauseMenu(root);
    return out_;
  }

 private:
  // The soda over the view of the school: under every control, which stays readable and pressable
  // through it, and letting every touch through.
  void sprayWindow(GameObject& root) {
    auto& spray = picture(root, "SprayWindow", Box::fill(), "spray_screen");
    spray.gameObject().setActive(false);
    hud_->sprayWindow = &spray.gameObject();
  }

  void steering(GameObject& root) {
    // A panel in the clear colour shows nothing but still receives drags over the whole screen. It
    // and the slider both start inactive, and the HUD gets both objects so that either way of
    // steering can be switched on.
    auto& touch = panel(root, "ControllTouch", Box::fill(), ui::colors::clear);
    out_.touchPanel = &touch.gameObject().addComponent<TouchPanel>();
    touch.gameObject().setActive(false);
    GameObject& sliderPanel = box(root, "ControllSlider", Box::at({0.5f, 1}, {640, 110}, {0, -50}));
    auto& steer = slider(sliderPanel, "Slider", Box::fill(), -1, 1);
    sliderPanel.addComponent<ui::GameControls>();  // the arrows turn the teacher
    auto& stick = steer.gameObject().addComponent<JoystickX>();
    stick.touchSlider = &steer;
    // The handler keeps a Ref and tests it on each change, so moving the slider after the joystick
    // is gone does nothing. The value itself is ignored here, because the joystick holds the
    // slider in touchSlider.
    steer.onValueChanged.subscribe([s = Ref<JoystickX>(&stick)](float) {
      if (s) s->SliderChangeValue();
    });
    out_.joystick = &stick;
    sliderPanel.setActive(false);
    hud_->controllTouch = &touch.gameObject();
    hud_->controllSlider = &sliderPanel;
  }

  // The ruler stays outside the interface: hiding it would stop its routine.
  void ruler(GameObject& root) {
    GameObject& holder = box(root, "Rule", Box::at({1, 1}, {520, 300}, {-40, -40}));
    auto& rule = holder.addComponent<Rule>();
    holder.addComponent<ui::GameControls>();  // Space is the step
    auto& gauge = panel(holder, "RuleFill", Box::at({0.5f, 0}, {500, 60}), palette::accent);
    gauge.fillMethod = ui::FillMethod::Horizontal;
    gauge.raycastTarget = false;
    // The gauge starts empty and the step button starts disabled, so no step can be pressed until
    // the button is made interactable.
    gauge.setFillAmount(0);
    rule.ruleFillImage = &gauge;
    auto& step = button(holder, "StepButton", Box::at({0.5f, 0.5f}, {360, 120}, {0, 10}), "STEP");
    onClick(step, rule, "UA_StepClick");
    step.setInteractable(false);
    rule.stepButton = &step;
    auto& toggleAuto = toggle(holder, "AutoStep", Box::at({0.5f, 1}, {360, 70}), "Auto step");
    // Set before the handler is subscribed and without notifying, so building the row does not
    // call UA_AutoToggleSwitch.
    toggleAuto.setIsOnWithoutNotify(true);
    toggleAuto.gameObject().addComponent<ui::Image>().color = ui::colors::clear;  // the whole row takes the press
    toggleAuto.onValueChanged.subscribe([r = Ref<Rule>(&rule)](bool on) {
      if (r) r->UA_AutoToggleSwitch(on);
    });
    // This is the small box inside the toggle, not the clear image just added to the row; the on
    // and off sprites belong to the box.
    rule.toggleAutoImage = toggleAuto.gameObject().find("Background")->getComponent<ui::Image>();
    rule.toggleAuto = &toggleAuto;
    rule.toggleOnSprite = "toggle_on";
    rule.toggleOffSprite = "toggle_off";
    // Takes its names from the two fields set just above, so it has to come after them.
    rule.toggleAutoImage->spareSprites = {rule.toggleOnSprite, rule.toggleOffSprite};
    out_.rule = &rule;
  }

  void interface(GameObject& root) {
    GameObject& ui = box(root, "InterfaceMenu", Box::fill());
    hud_->interfaceMenu = &ui;
    ui.addComponent<ui::GameControls>();  // during play the keys steer and step
    counters(ui);
    auto& pause = button(ui, "ButtonPause", Box::at({1, 0}, {120, 120}, {-40, 20}), "II");
    onClick(pause, *hud_, "UA_OpenPause(true)");
    auto& whistle = button(ui, "ButtonWhistle", Box::at({1, 0}, {120, 100}, {-40, 160}), "WHISTLE", palette::paper);
    onClick(whistle, *hud_, "UA_RandomSound");
    items(ui);
    // No handler is bound here. The button is passed out through HudScreen for its user to
    // connect.
    out_.returnButton = &button(ui, "ReturnButton", Box::at({0, 1}, {200, 120}, {40, -40}), "U-TURN");
  }

  void counters(GameObject& ui) {
    hud_->currentBookCount = &label(ui, "CurrentBookCount", Box::at({0, 0}, {120, 80}, {40, 20}), "0", 56, palette::chalk);
    label(ui, "BookSlash", Box::at({0, 0}, {40, 80}, {150, 20}), "/", 56, palette::chalk);
    // The total is written once from the level's list: with 7 notebooks the line reads 0 / 7. A
    // later change has to go through out_.notebookTotal.
    out_.notebookTotal = &label(ui, "TextCountNotebooks", Box::at({0, 0}, {120, 80}, {200, 20}),
                                std::to_string(level_.notebooks.size()), 56, palette::chalk);
    label(ui, "NotebooksLabel", Box::at({0, 0}, {280, 40}, {40, 100}), "NOTEBOOKS", 28, palette::chalk);
    hud_->timerMinute = &label(ui, "TimerMinute", Box::at({0.5f, 0}, {120, 80}, {-70, 20}), "0", 56, palette::chalk);
    label(ui, "TimerColon", Box::at({0.5f, 0}, {40, 80}, {0, 20}), ":", 56, palette::chalk);
    hud_->timerSecond = &label(ui, "TimerSecond", Box::at({0.5f, 0}, {120, 80}, {70, 20}), "0", 56, palette::chalk);
    // Used as a gauge from 0 to distanceMax_, so the player must not be able to drag it.
    auto& distance = slider(ui, "SliderDistance", Box::at({1, 0}, {420, 50}, {-200, 40}), 0, distanceMax_);
    distance.setInteractable(false);
    hud_->sliderDistance = &distance;
    label(ui, "DistanceLabel", Box::at({1, 0}, {420, 40}, {-200, 100}), "DISTANCE TO THE STUDENT", 28, palette::chalk);
  }

  // Down the left edge: one button per item with its count in the corner, and the shop.
  void items(GameObject& ui) {
    GameObject& column = box(ui, "Items", Box::at({0, 0.5f}, {240, 600}, {40, -10}));
    ui::Text* counts[Game_Shop::kItemCount];
    for (int item = 0; item < Game_Shop::kItemCount; ++item) {
      const ItemFace& f = kItems[item];
      // Item 3 starts at 354 and ends at 459 in the 600 high column, while the shop button begins
      // at 495. A fifth item at this spacing would overlap it.
      auto& b = button(column, std::string("Button") + f.name, Box::at({0.5f, 0}, {240, 105}, {0, 118.0f * item}),
                       f.caption, kItemButton);
      GameObject& caption = *b.gameObject().find("Text");
      caption.getComponent<ui::Text>()->color = palette::chalk;
      // Stops the caption at 0.7 of the width so that it does not run under the count. On a 240
      // wide button that leaves 168 for the caption and 72 for the count.
      caption.getComponent<ui::RectLayout>()->anchorMax = {kCaptionShare, 1};
      counts[item] = &label(b.gameObject(), "Count", Box{{kCaptionShare, 0}, {1, 1}, {0.5f, 0.5f}, {-8, -8}, {0, 0}}, "0", 44);
      // The argument travels inside the handler text, so item 2 is bound as "UA_UseShopItems(2)".
      onClick(b, *hud_, "UA_UseShopItems(" + std::to_string(item) + ")");
    }
    // The indexes here are written by hand and must follow the order of kItems, or a count would
    // appear on the wrong item.
    hud_->text_IncreasesSpeedCount = counts[0];
    hud_->text_SlowsStudentCount = counts[1];
    hud_->text_TeleportationsCount = counts[2];
    hud_->text_AdditionalNotebooksCount = counts[3];
    auto& shop = button(column, "ButtonShop", Box::at({0.5f, 1}, {240, 105}), "SHOP");
    onClick(shop, *hud_, "UA_OpenShopWindow");
  }

  void messages(GameObject& root) {
    auto& boost = panel(root, "BoostScreen", Box::at({0.5f, 0.3f}, {900, 140}), palette::paper);
    boost.raycastTarget = false;  // a message never takes a steering drag
    hud_->boostText = &label(boost.gameObject(), "BoostText", Box::fill(10), "", 52);
    hud_->boostScreen = &boost.gameObject();
    boost.gameObject().setActive(false);
    auto& done = label(root, "TextBoost", Box::at({0.5f, 0.45f}, {1100, 90}), "Done!", 60, palette::accent);
    // Both result texts start hidden. They sit at different heights, so one does not cover the
    // other.
    done.gameObject().setActive(false);
    hud_->textBoost = &done;
    auto& refused = label(root, "TextBoostError", Box::at({0.5f, 0.55f}, {1300, 90}), "", 48, ui::Color{1, 0.35f, 0.3f, 1});
    refused.gameObject().setActive(false);
    hud_->textBoostError = &refused;
  }

  void nightVignette() {
    // Created outside the canvas as an object of its own. The component is switched off, not the
    // object, so it is turned on with setEnabled.
    auto& v = e_.createObject("NightVignette").addComponent<Vignette>();
    v.setEnabled(false);
    hud_->nightVignette = &v;
  }

  void randomSounds(GameObject& root) {
    // The source sits on the canvas root, so hiding InterfaceMenu, which holds the whistle button,
    // does not deactivate it.
    hud_->randomAudioSource = &root.addComponent<AudioSource>();
    auto& audio = e_.system<AudioSystem>();
    for (const char* name : {"whistle", "clap", "alarm"}) hud_->randomAudios.push_back(audio.clip(name));
  }

  // The school seen from above (+z up the card): its notebooks and exits for bearings, and a button
  // where each teleport point lies.
  void teleportMap(GameObject& root) {
    GameObject& w = window(root, "TeleportationMap", {1400, 900}, "TELEPORT: TAP WHERE TO GO");
    auto& map = panel(cardOf(w), "Map", Box::at({0.5f, 1}, kMapSize, {0, -50}), palette::paper).gameObject();
    hud_->teleportationMap = &w;
    // Positions are taken once, while the HUD is built, so the map does not follow anything that
    // moves later. The level's objects must therefore already stand in their places.
    MapView view = mapView();
    for (const auto& book : level_.notebooks)
      panel(map, "Notebook", Box::at({0.5f, 0.5f}, {26, 26}, view.at(*book)), palette::muted).raycastTarget = false;
    for (const auto& exit : level_.exits)
      label(map, "Exit", Box::at({0.5f, 0.5f}, {110, 40}, view.at(*exit)), "EXIT", 26, palette::muted);
    // One index ties the label, the argument and the list together: point 2 shows "C", calls
    // UA_Teleport(2) and is spawnPoints[2]. The buttons are created after the notebook and exit
    // marks, so they lie on top where these overlap.
    for (std::size_t i = 0; i < level_.teleports.size(); ++i) {
      auto& b = button(map, "Point" + std::to_string(i), Box::at({0.5f, 0.5f}, {130, 90}, view.at(*level_.teleports[i])),
                       std::string(1, char('A' + i)));
      b.onClick.subscribe([h = Ref<Canvas_Game>(hud_), point = int(i)] {
        if (h) h->UA_Teleport(point);
      });
      hud_->spawnPoints.push_back(level_.teleports[i]);
    }
  }

  // Converts a world position to an offset from the middle of the map. centre.y holds a world z,
  // and z is negated because the screen's y grows downwards. With centre (10, 20) and scale 8, an
  // object at x 15, z 30 lands 40 to the right and 80 up.
  struct MapView {
    Vec2 centre{0, 0};
    float scale = 1;
    Vec2 at(const GameObject& g) const {
      Vec3 p = g.transform().position();
      return {(p.x - centre.x) * scale, -(p.z - centre.y) * scale};
    }
  };

  // Everything on the map fits inside it, with a margin.
  MapView mapView() const {
    // The bounds start inside out, so the first object sets both of them and no special first case
    // is needed. Height is tracked along with the rest but not used.
    Vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
    for (const auto* list : {&level_.teleports, &level_.notebooks, &level_.exits})
      for (const auto& g : *list) {
        lo = glm::min(lo, g->transform().position());
        hi = glm::max(hi, g->transform().position());
      }
    // With no objects at all the bounds are still inside out, and the default view is returned
    // instead of a scale made from those extremes.
    if (lo.x > hi.x) return {};
    Vec2 area = kMapSize - 2 * kMapMargin;
    // The smaller ratio is used for both axes, which keeps the school's proportions. The free area
    // is 1100 by 540, so a 50 by 40 spread gives min(22, 13.5) = 13.5. A span below 1 counts as 1,
    // which avoids dividing by zero when the objects stand in one line.
    float scale = std::min(area.x / std::max(hi.x - lo.x, 1.0f), area.y / std::max(hi.z - lo.z, 1.0f));
    return {{(lo.x + hi.x) / 2, (lo.z + hi.z) / 2}, scale};
  }

  void shopWindow(GameObject& root) {
    GameObject& w = window(root, "ShopWindow", {1500, 940}, "ITEM SHOP");
    GameObject& c = cardOf(w);
    auto& have = label(c, "Coins", Box::at({0.5f, 0}, {700, 70}, {-120, 140}), "0", 48, palette::chalk);
    have.gameObject().addComponent<TextYouHaveCount>();
    label(c, "CoinsWord", Box::at({0.5f, 0}, {300, 70}, {120, 140}), "coins", 40, palette::chalk).hAlign =
        ui::HAlign::Left;
    ui::Text* counts[Game_Shop::kItemCount];
    // Each row gives back its count label. These are second labels beside those on the item
    // buttons, so a changed count has to be written to both sets.
    for (int item = 0; item < Game_Shop::kItemCount; ++item) counts[item] = &shopRow(c, item);
    hud_->text_IncreasesSpeedCount2 = counts[0];
    hud_->text_SlowsStudentCount2 = counts[1];
    hud_->text_TeleportationsCount2 = counts[2];
    hud_->text_AdditionalNotebooksCount2 = counts[3];
    auto& coins = button(c, "ButtonGetCoins", Box::at({0.5f, 1}, {500, 100}, {0, -30}), "GET COINS");
    onClick(coins, *hud_, "UA_OpenShopZemkoks");
    auto& close = button(c, "ButtonClose", Box::at({1, 0}, {90, 90}, {-20, 20}), "X", palette::muted);
    close.focusPriority = -1;
    onClick(close, *hud_, "UA_CloseShopWindow");
    hud_->shopWindow = &w;
  }

  ui::Text& shopRow(GameObject& card, int item) {
    const ItemFace& f = kItems[item];
    // The fourth row ends at 780 and the GET COINS button begins at 810 on the 940 high card, so
    // there is no space for a fifth.
    auto& row = box(card, f.name, Box::at({0.5f, 0}, {1400, 130}, {0, 230 + 140.0f * item}));
    label(row, "Title", Box{{0, 0}, {0, 1}, {0, 0.5f}, {760, 0}, {20, 0}}, f.title, 36, palette::chalk).hAlign =
        ui::HAlign::Left;
    auto& count = label(row, "Count", Box::at({1, 0.5f}, {160, 100}, {-420, 0}), "0", 56);
    // The price is read once, when the row is built, and stays in the button's text. The purchase
    // passes only the item's number, not this price.
    std::string price = std::to_string(*Game_Shop::Price(item)) + " COINS";
    auto& buy = button(row, "ButtonBuy", Box::at({1, 0.5f}, {360, 110}, {-20, 0}), "BUY: " + price);
    onClick(buy, *hud_, "UA_BuyItems(" + std::to_string(item) + ")");
    return count;
  }

  void pauseMenu(GameObject& root) {
    GameObject& w = window(root, "PauseMenu", {1300, 860}, "PAUSED");
    GameObject& c = cardOf(w);
    label(c, "SoundLabel", Box::at({0, 0}, {340, 110}, {90, 170}), "Sound", 44, palette::chalk).hAlign =
        ui::HAlign::Left;
    auto& on = button(c, "ButtonSoundOn", Box::at({0, 0}, {300, 110}, {480, 170}), "ON", kItemButton);
    auto& off = button(c, "ButtonSoundOff", Box::at({0, 0}, {300, 110}, {820, 170}), "OFF", kItemButton);
    onClick(on, *hud_, "UA_SetSound(true)");
    onClick(off, *hud_, "UA_SetSound(false)");
    hud_->soundButtonOn = &on.gameObject();
    hud_->soundButtonOff = &off.gameObject();
    hud_->spriteOn = "button_on";
    hud_->spriteOff = "button_off";
    // Both buttons may show either sprite, so each lists the pair. The names must already be in
    // hud_, as they are copied from there.
    for (ui::Button* b : {&on, &off}) b->gameObject().getComponent<ui::Image>()->spareSprites = {hud_->spriteOn, hud_->spriteOff};

    label(c, "SensitivityLabel", Box::at({0, 0}, {600, 80}, {90, 330}), "Turn speed", 44, palette::chalk).hAlign =
        ui::HAlign::Left;
    // The range of the turn speed is fixed here at 20 to 200. No starting value is set; the HUD
    // gets the slider through sensitivitySlider.
    auto& sens = slider(c, "SliderSensitivity", Box::at({0, 0}, {900, 70}, {90, 430}), 20, 200);
    sens.onValueChanged.subscribe([h = Ref<Canvas_Game>(hud_)](float v) {
      if (h) h->UA_SensitivityChange(v);
    });
    label(c, "SlowFast", Box::at({0, 0}, {200, 70}, {1010, 430}), "slow - fast", 30, palette::chalk);
    hud_->sensitivitySlider = &sens;

    auto& resume = button(c, "ButtonContinue", Box::at({0.5f, 1}, {440, 130}, {-260, -60}), "CONTINUE");
    resume.focusPriority = 1;
    onClick(resume, *hud_, "UA_OpenPause(false)");
    auto& exit = button(c, "ButtonExit", Box::at({0.5f, 1}, {440, 130}, {260, -60}), "MENU", palette::paper);
    onClick(exit, *hud_, "UA_ExitButton");
    hud_->pauseMenu = &w;
  }

  // Marks are placed by their centres, so the margin has to cover half of the largest one. A
  // teleport button is 130 by 90, which reaches 65 sideways and 45 up or down, and stays inside
  // 70.
  static constexpr float kMapMargin = 70;

  Engine& e_;
  // Held by reference and not owned, so the level's objects must outlive the builder.
  const level::LevelObjects& level_;
  float distanceMax_;
  Canvas_Game* hud_ = nullptr;
  HudScreen out_;
};

}  // namespace

HudScreen buildHudScreen(Engine& e, const level::LevelObjects& level, float distanceMax) {
  // The builder is a temporary that ends with this statement. The result stays usable because its
  // pointers lead to objects in the scene, not into the builder.
  return HudBuilder(e, level, distanceMax).build();
}

}  // namespace hp::scenes
