/*
 * Swaps sprite and clip together from one flag; start() must have fetched both components before
 * MY_OpenDoor is called.
 */
#include "game/gameplay/Door.h"

#include "engine/core/game_object.h"

void Door::start() {
  spriteRenderer = gameObject().getComponent<hp::SpriteRenderer>();
  audioSource = gameObject().getComponent<hp::AudioSource>();
}

void Door::MY_OpenDoor(bool _isOn) {
  spriteRenderer->sprite = _isOn ? openDoorImage : closeDoorImage;
  audioSource->clip = _isOn ? soundOpen : soundClose;
  audioSource->play();
}
