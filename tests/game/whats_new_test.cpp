// The news carousel: once per version, its pages and buttons, and a single clean hand-over to the menu.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/ui/ui_automation.h"
#include "game/news/Canvas_WhatsNew.h"
#include "game/shell/MultiSceneManager.h"
#include "scenes/whats_new_scene.h"
#include "tests/support/engine_fixture.h"

namespace {

using hp::test::run;

// Three scenes around the real news builder, with a scene manager made in "Entry". The version
// "9.9-test" doubles as the preference key that marks the news as read.
struct NewsWorld {
  std::unique_ptr<hp::Engine> e = hp::test::makeEngine();
  // Counted from the scene event, because the active scene's name alone cannot show that "Menu"
  // was loaded twice.
  int menuLoads = 0;

  explicit NewsWorld(int pages) {
    hp::scenes::News news{"9.9-test", {}};
    // Texts carry the zero-based index, so page one shows "head0" and page two "head1".
    for (int i = 0; i < pages; ++i) news.pages.push_back({"img" + std::to_string(i), "head" + std::to_string(i), "desc"});
    e->scenes().add("Entry", [](hp::Engine& en) { en.createObject("MultiSceneManager").addComponent<MultiSceneManager>(); });
    e->scenes().add("WhatsNew", [news](hp::Engine& en) { hp::scenes::buildWhatsNew(en, news); });
    e->scenes().add("Menu", [](hp::Engine&) {});
    // The handler captures this, so a NewsWorld has to stay where it was constructed while its
    // engine runs.
    e->scenes().sceneLoaded.subscribe([this](const hp::SceneInfo& s) { menuLoads += s.name == "Menu"; });
    e->loadFirstScene("Entry");
  }
  // Separate from the constructor so that a test can change preferences or take a log mark before
  // the news opens.
  void open() {
    e->scenes().loadScene("WhatsNew");
    run(*e, 1);
  }
  // Dereferences the optional directly, so the path must name an element that has text; the same
  // holds for interactable below.
  std::string text(const char* path) { return *hp::ui::inspect(*e, path).text; }
  bool interactable(const char* path) { return *hp::ui::inspect(*e, path).interactable; }
  std::string scene() { return e->scenes().activeScene().name; }
};

// The version is marked as seen as soon as the page is shown, not when the reader leaves, so
// closing the game midway does not bring the news back.
TEST(WhatsNew, FirstVisitShowsPageOneAndMarksTheVersionSeen) {
  NewsWorld w(3);
  w.open();
  run(*w.e, 1);
  EXPECT_EQ(w.scene(), "WhatsNew");
  EXPECT_EQ(w.e->prefs().getInt("9.9-test", 0), 1);
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/CurrentId"), "1");
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/LastId"), "3");
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/Version"), "(Version 9.9-test)");
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/ButtonNext"), "NEXT >>");
  EXPECT_FALSE(w.interactable("Canvas_WhatsNew/Card/ButtonPrev"));
  // The camera tells a shown carousel from a skipped one; it is inactive when the news is left
  // unseen.
  EXPECT_TRUE(w.e->find("Main Camera")->activeSelf());
}

// Goes forward, back and forward again, so the labels and the back button are checked in both
// directions. On the last page the same button changes from paging to leaving.
TEST(WhatsNew, NextWalksThePagesAndStartLeavesForTheMenu) {
  NewsWorld w(2);
  w.open();
  run(*w.e, 1);
  ASSERT_TRUE(hp::ui::click(*w.e, "Canvas_WhatsNew/Card/ButtonNext"));
  run(*w.e, 1);
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/CurrentId"), "2");
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/Head"), "head1");
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/ButtonNext"), "START!");
  EXPECT_TRUE(w.interactable("Canvas_WhatsNew/Card/ButtonPrev"));
  ASSERT_TRUE(hp::ui::click(*w.e, "Canvas_WhatsNew/Card/ButtonPrev"));
  run(*w.e, 1);
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/CurrentId"), "1");
  ASSERT_TRUE(hp::ui::click(*w.e, "Canvas_WhatsNew/Card/ButtonNext"));
  run(*w.e, 1);
  ASSERT_TRUE(hp::ui::click(*w.e, "Canvas_WhatsNew/Card/ButtonNext"));
  run(*w.e, 2);
  EXPECT_EQ(w.scene(), "Menu");
}

// The only page is first and last at once, so both special cases apply together: nothing to go
// back to, and START! from the beginning.
TEST(WhatsNew, OnePageHasADisabledBackAndAStartButton) {
  NewsWorld w(1);
  w.open();
  run(*w.e, 1);
  auto* screen = w.e->find("Canvas_WhatsNew")->getComponent<Canvas_WhatsNew>();
  EXPECT_FALSE(w.interactable("Canvas_WhatsNew/Card/ButtonPrev"));
  EXPECT_EQ(screen->textButtonPrev->color, screen->color_DisabledButton);
  EXPECT_EQ(screen->textButtonNext->color, screen->color_StartButton);
  EXPECT_EQ(w.text("Canvas_WhatsNew/Card/ButtonNext"), "START!");
  ASSERT_TRUE(hp::ui::click(*w.e, "Canvas_WhatsNew/Card/ButtonNext"));
  run(*w.e, 2);
  EXPECT_EQ(w.scene(), "Menu");
}

// Two independent reasons to skip the news: the version was already seen, or there are no pages to
// show.
struct LeaveCase {
  int pages;
  bool seenBefore;
};
class WhatsNewLeaves : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(WhatsNewLeaves, StraightToTheMenuOnceWithNothingShown) {
  NewsWorld w(GetParam().pages);
  // Written before open(), since the decision to skip is taken when the news scene starts.
  if (GetParam().seenBefore) w.e->prefs().setInt("9.9-test", 1);
  auto mark = hp::Log::get().mark();
  w.open();
  // Checked before further frames run, while the news scene is still there to be searched.
  EXPECT_FALSE(w.e->find("Main Camera")->activeSelf());
  // More frames than the hand-over needs, so a second load of the menu would be counted as well.
  run(*w.e, 3);
  EXPECT_EQ(w.scene(), "Menu");
  EXPECT_EQ(w.menuLoads, 1);
  EXPECT_FALSE(hp::Log::get().contains("HER!!!", mark));  // no page was ever shown
  EXPECT_FALSE(hp::Log::get().contains("already loading", mark));
  // With no pages and nothing seen before, the version still ends up marked, so it counts as read
  // from then on.
  EXPECT_EQ(w.e->prefs().getInt("9.9-test", 0), 1);
}

// Covers both reasons alone and together. The fourth combination, pages that were not seen, is the
// normal visit tested above.
INSTANTIATE_TEST_SUITE_P(Cases, WhatsNewLeaves,
                         ::testing::Values(LeaveCase{3, true}, LeaveCase{0, false}, LeaveCase{0, true}));

}  // namespace

namespace {

// Leaves from page one of three, where the button would only turn the page, and must load the menu
// once just as START! does.
TEST(WhatsNew, EscapeClosesTheNewsForTheMenu) {
  NewsWorld w(3);
  w.open();
  run(*w.e, 1);
  w.e->input().pressKey(hp::Key::Escape);
  run(*w.e, 2);
  EXPECT_EQ(w.scene(), "Menu");
  EXPECT_EQ(w.menuLoads, 1);
}

}  // namespace
