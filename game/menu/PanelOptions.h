#pragma once
// The menu's page of desktop options, opened from the settings panel: fullscreen, vsync, the frame cap
// and the two volumes, each stored and applied at once, and a page listing every key and pad button.
// It lives on the settings panel, which always opens on its own page.
#include <array>
#include <functional>

#include "engine/core/component.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/shell/PlayerOptions.h"

class PanelOptions : public hp::Component {
 public:
  hp::Ref<hp::GameObject> go_PageOptions;
  hp::Ref<hp::GameObject> go_PageKeys;
  hp::Ref<hp::ui::Toggle> toggle_Fullscreen;
  hp::Ref<hp::ui::Toggle> toggle_Vsync;
  std::array<hp::Ref<hp::ui::Text>, PlayerOptions::kFrameCaps.size()> frameCapTexts;  // kFrameCaps' order
  hp::Ref<hp::ui::Slider> slider_MasterVolume;
  hp::Ref<hp::ui::Slider> slider_EffectsVolume;
  hp::Ref<hp::ui::Text> text_MasterVolume;
  hp::Ref<hp::ui::Text> text_EffectsVolume;

  // Exposes the handlers by name; the frame caps by their place in kFrameCaps, "UA_ChooseFrameCap(0)" to
  // "UA_ChooseFrameCap(3)".
  PanelOptions();
  void onEnable() override;
  // The page shows the options as they stand (F11 changes fullscreen under it).
  void update() override;

  void UA_OpenOptions();
  void UA_CloseOptions();
  void UA_OpenKeys();
  void UA_CloseKeys();
  void UA_ChangeFullscreen();
  void UA_ChangeVsync();
  void UA_ChooseFrameCap(int choice);  // a place in kFrameCaps
  void UA_MasterVolumeChange(float percent);
  void UA_EffectsVolumeChange(float percent);

 private:
  void _Change(const std::function<void(PlayerOptions&)>& edit);
  void _Show(const PlayerOptions& o);
};
