// The game's own looks and sounds: every sound it names is made in code, and every scene draws only
// figure kinds and pictures the game registered (or ships a file of).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/gfx/figure.h"
#include "engine/gfx/figure_kinds.h"
#include "engine/gfx/picture_book.h"
#include "engine/ui/image.h"
#include "scenes/content.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/offline_game.h"

namespace {

using hp::ClipPtr;
using hp::Log;

TEST(Content, EveryGameSoundIsMadeInCodeAudibleBoundedAndOnce) {
  auto e = hp::test::makeEngine();
  hp::scenes::registerContent(*e);
  auto& audio = e->system<hp::AudioSystem>();
  const char* gameSounds[] = {"clap", "step", "door_open", "door_close", "notebook", "pickup_slow",
                              "pickup_freeze", "spray", "button", "coins", "mop", "jump_rope",
                              "alarm", "win", "lose", "whistle"};
  const auto mark = Log::get().mark();
  for (const char* name : gameSounds) {
    SCOPED_TRACE(name);
    ClipPtr c = audio.clip(name);
    EXPECT_EQ(c->name, name);
    EXPECT_EQ(c->channels, 1);
    EXPECT_GT(c->length(), 0.02);
    EXPECT_LT(c->length(), 2.0);
    float peak = 0;
    for (float v : c->samples) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_EQ(audio.clip(name), c);  // made once
  }
  EXPECT_TRUE(Log::get().since(mark).empty());  // none of them fell back to the beep
}

struct Drawn {
  std::set<std::string> kinds, sprites;
};

void collect(const hp::GameObject& g, Drawn& out) {
  for (auto* f : g.getComponents<hp::FigureRenderer>()) out.kinds.insert(f->kind);
  for (auto* s : g.getComponents<hp::SpriteRenderer>())
    if (!s->sprite.empty()) out.sprites.insert(s->sprite);
  for (auto* i : g.getComponents<hp::ui::Image>())
    if (!i->sprite.empty()) out.sprites.insert(i->sprite);
  for (const hp::Transform* child : g.transform().children()) collect(child->gameObject(), out);
}

TEST(Content, EverySceneDrawsOnlyFigureKindsAndPicturesTheGameHas) {
  auto e = hp::test::makeEngine();
  hp::test::registerOffline(*e);
  const auto mark = Log::get().mark();
  Drawn drawn;
  e->loadFirstScene("Entry");
  for (const char* scene : {"Entry", "WhatsNew", "Menu", "Game", "Finish"}) {
    if (scene != std::string("Entry")) e->scenes().loadScene(scene);
    hp::test::run(*e, 2);
    for (const hp::GameObject* root : e->roots()) collect(*root, drawn);
  }
  EXPECT_GE(drawn.kinds.size(), 6u);  // the menu's pair and the school's characters
  for (const std::string& kind : drawn.kinds) EXPECT_TRUE(e->system<hp::FigureKinds>().knows(kind)) << kind;
  const auto sprites = std::filesystem::path(HP_SOURCE_DIR "/data/sprites");
  EXPECT_GE(drawn.sprites.size(), 6u);
  for (const std::string& name : drawn.sprites)
    EXPECT_TRUE(e->system<hp::PictureBook>().draw(name) || std::filesystem::exists(sprites / (name + ".png"))) << name;
  EXPECT_EQ(Log::get().count("no clip named", mark), 0u);
}

}  // namespace
