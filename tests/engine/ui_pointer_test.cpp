// Pointer routing: presses, drags, releases, clicks, and what is left to the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/text.h"
#include "tests/engine/ui_fixture.h"

namespace {

using hp::GameObject;
using hp::PointerEvent;
using hp::PointerPhase;
using hp::Vec2;
using hp::test::UiFixture;
namespace ui = hp::ui;

constexpr PointerPhase kDown = PointerPhase::Down, kMove = PointerPhase::Move, kUp = PointerPhase::Up;

// Writes the position, then the delta, with fractions cut off: a move from (10, 210) to (50, 210)
// reads "drag 50,210 40,0". The expected strings below depend on this exact form.
std::string fmt(const char* what, Vec2 p, Vec2 d) {
  auto n = [](float v) { return std::to_string(int(v)); };
  return std::string(what) + " " + n(p.x) + "," + n(p.y) + " " + n(d.x) + "," + n(d.y);
}

// Keeps the calls in the order they arrive, so a test can check both which came and in what
// sequence.
class Recorder : public hp::Component, public ui::PointerHandler {
 public:
  void onPointerDown(Vec2 p, Vec2 d) override { record(fmt("down", p, d)); }
  void onPointerDrag(Vec2 p, Vec2 d) override { record(fmt("drag", p, d)); }
  void onPointerUp(Vec2 p, Vec2 d) override { record(fmt("up", p, d)); }
  void onPointerClick() override { record("click"); }
  std::vector<std::string> calls;
  // Runs inside the handler call, which lets a test change the scene in the middle of a gesture.
  std::function<void(const std::string&)> then;

 private:
  // Stores the call before running the hook, since the hook may hide or destroy the object this
  // recorder sits on; no member is used after it.
  void record(std::string s) {
    calls.push_back(s);
    if (then) then(s);
  }
};

// Two buttons 100 pixels wide, A from x = 0 and B from x = 200, each with a click counter. A's
// label has no layout and so covers the whole button: a press on A hits the text first and reaches
// the button through it.
class Pointer : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    auto& a = box(root, "A", {0, 0}, {100, 100});
    aClicks = countClicks(a.addComponent<ui::Button>());
    e->createObject("Label", &a).addComponent<ui::Text>().text = "A";
    auto& b = box(root, "B", {200, 0}, {100, 100});
    bClicks = countClicks(b.addComponent<ui::Button>());
  }
  // The counter is shared with the subscribed callback, so it stays valid for whichever of the
  // two, button or test, lasts longer.
  std::shared_ptr<int> countClicks(ui::Button& b) {
    auto n = std::make_shared<int>(0);
    b.onClick.subscribe([n] { ++*n; });
    return n;
  }
  // Neither step is checked, so the path must name an existing object that has a Button.
  ui::Button& button(const char* path) { return *e->find(path)->getComponent<ui::Button>(); }

  GameObject& root = canvas("Canvas");
  std::shared_ptr<int> aClicks, bClicks;
  const Vec2 onA{50, 50}, onB{250, 50}, onNothing{900, 900};
};

// Only the two ends of a gesture decide the click. Wandering over B and back to A still counts,
// and the press and release may be at different points of the same button.
TEST_F(Pointer, AClickNeedsPressAndReleaseOnTheSameButton) {
  struct Case {
    const char* name;
    std::vector<PointerEvent> events;
    int a, b;
  } cases[] = {
      {"press and release on A", {{kDown, onA}, {kUp, onA}}, 1, 0},
      {"press on A, release on B", {{kDown, onA}, {kUp, onB}}, 0, 0},
      {"press on B, release on A", {{kDown, onB}, {kUp, onA}}, 0, 0},
      {"press off the UI, release on A", {{kDown, onNothing}, {kUp, onA}}, 0, 0},
      {"wander off A and back", {{kDown, onA}, {kMove, onB}, {kMove, onA}, {kUp, onA}}, 1, 0},
      {"press on A's label", {{kDown, {10, 10}}, {kUp, {90, 90}}}, 1, 0},
      {"two taps in one frame", {{kDown, onA}, {kUp, onA}, {kDown, onB}, {kUp, onB}}, 1, 1},
  };
  for (auto& c : cases) {
    // The buttons are shared by the cases, so the counts start again from zero.
    SCOPED_TRACE(c.name);
    *aClicks = *bClicks = 0;
    // The whole gesture is queued before the frame runs, so one frame must deliver all its events
    // in order.
    for (auto& ev : c.events) e->input().pointer(ev);
    e->frame(1.0f / 60);
    EXPECT_EQ(*aClicks, c.a);
    EXPECT_EQ(*bClicks, c.b);
  }
}

TEST_F(Pointer, PressedLastsFromPressToReleaseAndANonInteractableButtonStillBlocks) {
  // Press and release go in separate frames, because pressed() can only be seen between them.
  send({{kDown, onA}});
  EXPECT_TRUE(button("A").pressed());
  send({{kUp, onA}});
  EXPECT_FALSE(button("A").pressed());

  button("A").setInteractable(false);
  send({{kDown, onA}});
  EXPECT_FALSE(button("A").pressed());
  send({{kUp, onA}});
  // The single click is the one from the first tap. The switched-off button adds none, yet it
  // still takes the events instead of leaving them to the game.
  EXPECT_EQ(*aClicks, 1);
  EXPECT_TRUE(ui.unhandledPointerEvents().empty());
}

// Each delta is measured from the event before, not from the press: 600 - 50 = 550, then 220 - 210
// = 10 on release. The panel ends at x = 100, so the last two events are outside it; they still
// arrive, but no click follows.
TEST_F(Pointer, HandlerGetsThePressItsDragsAndTheReleaseWithDeltasEvenOutsideItsRect) {
  auto& rec = box(root, "Panel", {0, 200}, {100, 100}).addComponent<Recorder>();
  send({{kDown, {10, 210}}, {kMove, {50, 210}}, {kMove, {600, 210}}, {kUp, {600, 220}}});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"down 10,210 0,0", "drag 50,210 40,0", "drag 600,210 550,0",
                                                 "up 600,220 0,10"}));
  EXPECT_TRUE(ui.unhandledPointerEvents().empty());
}

// The disabled recorder sits between the two enabled ones, so skipping it must not stop the
// delivery to the one after it.
TEST_F(Pointer, EveryEnabledHandlerOnTheReceivingObjectGetsTheEvents) {
  auto& g = box(root, "Panel", {0, 200}, {100, 100});
  auto& first = g.addComponent<Recorder>();
  auto& off = g.addComponent<Recorder>();
  auto& second = g.addComponent<Recorder>();
  off.setEnabled(false);
  tap({10, 210});
  auto expected = std::vector<std::string>{"down 10,210 0,0", "up 10,210 0,0", "click"};
  EXPECT_EQ(first.calls, expected);
  EXPECT_EQ(second.calls, expected);
  EXPECT_TRUE(off.calls.empty());
}

TEST_F(Pointer, GesturesThatBeginOffTheUiAreLeftToTheGameWhole) {
  // The move and the release are over A, but the press was on nothing, and that decides for all
  // three.
  std::vector<PointerEvent> drag = {{kDown, onNothing}, {kMove, onA}, {kUp, onA}};
  send({drag[0], drag[1], drag[2]});
  ASSERT_EQ(ui.unhandledPointerEvents().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ui.unhandledPointerEvents()[i].phase, drag[i].phase);
  EXPECT_EQ(*aClicks, 0);

  send({{kDown, onA}, {kMove, onNothing}});
  EXPECT_TRUE(ui.unhandledPointerEvents().empty());
  EXPECT_TRUE(ui.pointerOverUi()) << "a press that began on the UI keeps the pointer";
  // The release still belongs to the UI, where its press began; only after it is the pointer free
  // again.
  send({{kUp, onNothing}});
  EXPECT_TRUE(ui.unhandledPointerEvents().empty());
  EXPECT_FALSE(ui.pointerOverUi());

  // With no button held, a move goes by what is under it: over B it stays with the UI, over
  // nothing it goes to the game.
  send({{kMove, onB}});  // hovering
  EXPECT_TRUE(ui.unhandledPointerEvents().empty());
  EXPECT_TRUE(ui.pointerOverUi());
  send({{kMove, onNothing}});
  EXPECT_EQ(ui.unhandledPointerEvents().size(), 1u);
  e->frame(1.0f / 60);
  EXPECT_TRUE(ui.unhandledPointerEvents().empty()) << "the list is this frame's only";
}

TEST_F(Pointer, ALostReleaseEndsThePressWithoutAClick) {
  auto& rec = box(root, "Panel", {0, 200}, {100, 100}).addComponent<Recorder>();
  // The second press arrives while the first is still open. The panel is then sent an up at its
  // last known point (10, 210), not at the new one, with no delta and no click, and the press on A
  // goes on as usual.
  send({{kDown, {10, 210}}, {kDown, onA}, {kUp, onA}});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"down 10,210 0,0", "up 10,210 0,0"}));
  EXPECT_EQ(*aClicks, 1);
}

TEST_F(Pointer, HidingOrDestroyingThePressedObjectMidPressIsSafeAndCancelsTheClick) {
  struct Case {
    const char* name;
    std::function<void(hp::Engine&, GameObject&)> act;
  } cases[] = {
      {"hidden", [](hp::Engine&, GameObject& g) { g.setActive(false); }},
      {"destroyed", [](hp::Engine& en, GameObject& g) { en.destroy(g); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& g = box(root, "Panel", {0, 200}, {100, 100});
    auto& rec = g.addComponent<Recorder>();
    // Becomes empty when the object is destroyed, so the cleanup below can tell the two cases
    // apart.
    hp::Ref<GameObject> handle(&g);
    std::vector<std::string> seen;  // the recorder itself may be gone when we look
    // Acts on the first drag, while the press is still held. rfind(..., 0) == 0 asks whether the
    // text starts with "drag".
    rec.then = [&, act = c.act](const std::string& s) {
      seen.push_back(s);
      if (s.rfind("drag", 0) == 0) act(*e, g);
    };
    send({{kDown, {10, 210}}, {kMove, {20, 210}}, {kMove, {30, 210}}, {kUp, {30, 210}}});
    // Four events were sent, but nothing after the first drag arrives: no second drag, no up and
    // no click.
    EXPECT_EQ(seen, (std::vector<std::string>{"down 10,210 0,0", "drag 20,210 10,0"}));
    // The hidden panel still exists and is removed here, so that the next case starts without it.
    if (handle) e->destroy(*handle);
    e->frame(1.0f / 60);
  }
}

// Each event is hit-tested when its turn comes, not all at the start of the frame. The release on
// A brings up the cover, so the press on B that follows lands on the cover and B counts nothing.
TEST_F(Pointer, WhatAClickChangesAppliesToTheNextEventOfTheSameFrame) {
  // Added after the buttons, so it lies on top of both once it is active.
  auto& cover = box(root, "Cover", {0, 0}, {1920, 1080});
  cover.setActive(false);
  button("A").onClick.subscribe([&] { cover.setActive(true); });
  send({{kDown, onA}, {kUp, onA}, {kDown, onB}, {kUp, onB}});
  EXPECT_EQ(*aClicks, 1);
  EXPECT_EQ(*bClicks, 0);
}

}  // namespace
