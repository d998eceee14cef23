#pragma once
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/gfx/mesh.h"

// A doorway that shows itself open or closed and plays a sound; it never blocks anyone.
class Door : public hp::Component {
 public:
  std::string closeDoorImage, openDoorImage;  // sprite names
  hp::ClipPtr soundOpen, soundClose;

  void start() override;

  void MY_OpenDoor(bool _isOn);

 private:
  hp::Ref<hp::SpriteRenderer> spriteRenderer;
  hp::Ref<hp::AudioSource> audioSource;
};
