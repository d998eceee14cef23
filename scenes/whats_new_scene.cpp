/*
 * Reads the news pages from a TOML file and builds the screen that pages through them. loadNews
 * turns the file into a News value, and buildWhatsNew copies that value into a WhatsNew component
 * before it creates the camera, the canvas and the widgets. Canvas_WhatsNew is added last, because
 * it is handed pointers to widgets that have to exist by then.
 */
#include "scenes/back_key_setup.h"
#include "scenes/whats_new_scene.h"

#include "engine/gfx/mesh.h"
#include "game/news/Canvas_WhatsNew.h"
#include "game/news/WhatsNew.h"
#include "scenes/toml_data.h"
#include "scenes/ui_kit.h"

namespace hp::scenes {

using namespace kit;

// A file with no "page" array leaves pages empty, a case buildWhatsNew accepts.
News loadNews(const std::filesystem::path& dataRoot) {
  DataReader r(dataRoot / "news.toml");
  News news{r.text("version"), {}};
  if (auto* pages = r.table()["page"].as_array()) {
    for (std::size_t i = 0; i < pages->size(); ++i) {
      // The path locates a page for the reader: the second one is read through "page[1].image",
      // "page[1].head" and "page[1].description".
      std::string at = "page[" + std::to_string(i) + "]";
      if (!pages->at(i).is_table()) r.fail(at, "must be a table");
      news.pages.push_back({r.text(at + ".image"), r.text(at + ".head"), r.text(at + ".description")});
    }
  }
  return news;
}

void buildWhatsNew(Engine& e, const News& news) {
  // The pages are split over three parallel lists: index i is the same page in each, and newsCount
  // has to equal their common length.
  auto& holder = e.createObject("WhatsNew").addComponent<WhatsNew>();
  holder.version = news.version;
  holder.newsCount = int(news.pages.size());
  for (auto& p : news.pages) {
    holder.newsImages.push_back(p.image);
    holder.newsHeads.push_back(p.head);
    holder.newsDescriptions.push_back(p.description);
  }

  auto& cam = e.createObject("Main Camera");
  cam.addComponent<Camera>();

  auto& root = canvas(e, "Canvas_WhatsNew");
  panel(root, "Background", Box::fill(), palette::chalkboard).raycastTarget = false;
  auto& card = panel(root, "Card", Box::at({0.5f, 0.5f}, {1600, 860}), palette::paper);
  auto& c = card.gameObject();
  label(c, "Title", Box::at({0.5f, 0}, {900, 90}, {0, 30}), "What's new", 64).vAlign = ui::VAlign::Top;
  auto& version = label(c, "Version", Box::at({1, 0}, {420, 60}, {-40, 40}), "", 30, palette::muted);
  version.hAlign = ui::HAlign::Right;
  // The first page's picture from the start, so the scene's load makes it rather than its first frame.
  auto& image = picture(c, "Image", Box::at({0, 0.5f}, {640, 480}, {60, -10}),
                        news.pages.empty() ? "" : news.pages.front().image);
  auto& head = label(c, "Head", Box::at({1, 0.5f}, {780, 90}, {-60, -190}), "", 52);
  head.hAlign = ui::HAlign::Left;
  auto& desc = label(c, "Description", Box::at({1, 0.5f}, {780, 300}, {-60, 20}), "", 36);
  desc.hAlign = ui::HAlign::Left;
  desc.vAlign = ui::VAlign::Top;
  // The counter reads "1 / 1" until the two labels are set through the pointers given to the
  // screen below.
  auto& current = label(c, "CurrentId", Box::at({0.5f, 1}, {80, 60}, {-60, -60}), "1", 40);
  label(c, "Slash", Box::at({0.5f, 1}, {40, 60}, {0, -60}), "/", 40);
  auto& last = label(c, "LastId", Box::at({0.5f, 1}, {80, 60}, {60, -60}), "1", 40);
  auto& prev = button(c, "ButtonPrev", Box::at({0, 1}, {300, 100}, {60, -40}), "<< BACK");
  auto& next = button(c, "ButtonNext", Box::at({1, 1}, {300, 100}, {-60, -40}), "NEXT >>");
  auto& close = button(c, "ButtonClose", Box::at({1, 0}, {90, 90}, {-20, 110}), "X", palette::muted);
  next.focusPriority = 1;
  close.focusPriority = -1;

  auto& screen = root.addComponent<Canvas_WhatsNew>();
  // The screen gets plain addresses, so the camera and the widgets must live as long as it uses
  // them.
  screen.go_Camera = &cam;
  screen.color_EnabledButton = palette::ink;
  screen.color_DisabledButton = palette::muted;
  screen.color_StartButton = ui::Color{0.1f, 0.45f, 0.2f, 1};
  // Relies on the button helper putting its caption in a child object called "Text".
  screen.textButtonPrev = prev.gameObject().find("Text")->getComponent<ui::Text>();
  screen.textButtonNext = next.gameObject().find("Text")->getComponent<ui::Text>();
  screen.text_Verstion = &version;
  screen.text_LastId = &last;
  screen.text_CurrentId = &current;
  screen.image_New = &image;
  screen.text_Head = &head;
  screen.text_Description = &desc;
  // Handlers are bound by name, so renaming one means changing its string here too. The close
  // button and the back key share UA_Close and so leave the screen the same way.
  onClick(prev, screen, "UA_Prev");
  onClick(next, screen, "UA_Next");
  onClick(close, screen, "UA_Close");
  addBackKey(e, screen, "UA_Close");
}

}  // namespace hp::scenes
