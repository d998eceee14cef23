/*
 * Shows and edits the desktop options held by PlayerOptions. Handlers describe their edit as a
 * small function and give it to _Change, which applies it to a copy of the current options,
 * submits the result and repaints through _Show. While the options page is open, update repaints
 * it every frame as well, so the panel keeps no copy of its own.
 */
#include "game/menu/PanelOptions.h"

#include <cmath>
#include <string>

#include "engine/core/game_object.h"

namespace {

constexpr hp::ui::Color kHighlighted{0, 1, 1, 1};  // as the menu marks its chosen options
constexpr hp::ui::Color kWhite{1, 1, 1, 1};

std::string percentText(int percent) { return std::to_string(percent) + " %"; }

}  // namespace

PanelOptions::PanelOptions() {
  expose("UA_OpenOptions", [this] { UA_OpenOptions(); });
  expose("UA_CloseOptions", [this] { UA_CloseOptions(); });
  expose("UA_OpenKeys", [this] { UA_OpenKeys(); });
  expose("UA_CloseKeys", [this] { UA_CloseKeys(); });
  expose("UA_ChangeFullscreen", [this] { UA_ChangeFullscreen(); });
  expose("UA_ChangeVsync", [this] { UA_ChangeVsync(); });
  // The exposed number is a place in kFrameCaps, not a frame rate, so reordering that table
  // changes what each bound button selects.
  for (int i = 0; i < int(PlayerOptions::kFrameCaps.size()); ++i)
    expose("UA_ChooseFrameCap(" + std::to_string(i) + ")", [this, i] { UA_ChooseFrameCap(i); });
}

// The settings panel opens on its own page, wherever it was closed.
void PanelOptions::onEnable() {
  go_PageKeys->setActive(false);
  go_PageOptions->setActive(false);
}

void PanelOptions::update() {
  if (go_PageOptions->activeSelf()) _Show(PlayerOptions::current(engine()));
}

void PanelOptions::UA_OpenOptions() {
  go_PageOptions->setActive(true);
  _Show(PlayerOptions::current(engine()));
}

void PanelOptions::UA_CloseOptions() { go_PageOptions->setActive(false); }
void PanelOptions::UA_OpenKeys() { go_PageKeys->setActive(true); }
void PanelOptions::UA_CloseKeys() { go_PageKeys->setActive(false); }

void PanelOptions::UA_ChangeFullscreen() {
  _Change([on = toggle_Fullscreen->isOn()](PlayerOptions& o) { o.display.fullscreen = on; });
}

void PanelOptions::UA_ChangeVsync() {
  _Change([on = toggle_Vsync->isOn()](PlayerOptions& o) { o.display.vsync = on; });
}

void PanelOptions::UA_ChooseFrameCap(int choice) {
  // A place outside the table is ignored before it can index kFrameCaps.
  if (choice < 0 || choice >= int(PlayerOptions::kFrameCaps.size())) return;
  _Change([cap = PlayerOptions::kFrameCaps[std::size_t(choice)]](PlayerOptions& o) { o.display.frameCap = cap; });
}

void PanelOptions::UA_MasterVolumeChange(float percent) {
  // Sliders deliver fractions while the options hold whole percents; lround turns 49.6 into 50,
  // and _Show then sets the slider to 50.
  _Change([v = int(std::lround(percent))](PlayerOptions& o) { o.masterVolume = v; });
}

void PanelOptions::UA_EffectsVolumeChange(float percent) {
  _Change([v = int(std::lround(percent))](PlayerOptions& o) { o.effectsVolume = v; });
}

// Starting from the current options, not from the widgets, keeps every field the edit leaves
// alone.
void PanelOptions::_Change(const std::function<void(PlayerOptions&)>& edit) {
  PlayerOptions o = PlayerOptions::current(engine());
  edit(o);
  PlayerOptions::change(engine(), o);
  _Show(o);
}

// Set without announcing it, so showing a value never writes it back.
void PanelOptions::_Show(const PlayerOptions& o) {
  toggle_Fullscreen->setIsOnWithoutNotify(o.display.fullscreen);
  toggle_Vsync->setIsOnWithoutNotify(o.display.vsync);
  // Exactly the text whose cap equals the current one is highlighted; a cap absent from kFrameCaps
  // leaves them all white.
  for (std::size_t i = 0; i < frameCapTexts.size(); ++i)
    frameCapTexts[i]->color = PlayerOptions::kFrameCaps[i] == o.display.frameCap ? kHighlighted : kWhite;
  slider_MasterVolume->setValueWithoutNotify(float(o.masterVolume));
  slider_EffectsVolume->setValueWithoutNotify(float(o.effectsVolume));
  text_MasterVolume->text = percentText(o.masterVolume);
  text_EffectsVolume->text = percentText(o.effectsVolume);
}
