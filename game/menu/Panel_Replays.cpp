/*
 * Fills a scrolling list from the entries that list returns and starts the viewer for the row
 * clicked. Each opening replaces the entries but reuses the rows, and lateUpdate keeps the range
 * under the list current.
 */
#include "game/menu/Panel_Replays.h"

#include <fstream>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui_system.h"
#include "game/shell/BestTimes.h"
#include "game/shell/ReplayViewer.h"

void Panel_Replays::onEnable() {
  _entries = list ? list() : std::vector<Entry>{};
  // Rows are only ever added, so each index is exposed and built once, however often the panel
  // opens.
  while (_rows.size() < _entries.size()) {
    int i = int(_rows.size());
    expose("UA_Watch(" + std::to_string(i) + ")", [this, i] { UA_Watch(i); });
    _rows.push_back(makeRow(i));
  }
  scroll_List->scrollToTop();
  _ShowList();
}

// The wheel and the keys' focus scroll the list between frames; the count under it follows.
void Panel_Replays::lateUpdate() {
  // Leaves the kNoneText that _ShowList wrote in place.
  if (_entries.empty()) return;
  const hp::Vec2 screen = engine().system<hp::ui::UiSystem>().screenSize();
  // Takes the first row in view and counts the visible ones: with rows 5 to 9 in view of 23, first
  // is 5 and shown is 5, giving "6-10 / 23".
  std::size_t first = 0, shown = 0;
  for (std::size_t i = 0; i < _entries.size(); ++i)
    if (!hp::ui::scrolledOut(_rows[i].button->gameObject(), screen) && shown++ == 0) first = i;
  text_Page->text = std::to_string(first + 1) + "-" + std::to_string(first + shown) + " / " + std::to_string(_entries.size());
}

void Panel_Replays::UA_Watch(int row) {
  if (row < 0 || std::size_t(row) >= _entries.size()) return;
  const Entry& e = _entries[std::size_t(row)];
  std::ifstream in(e.file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // A file that failed to open has neither good() nor eof() set, so the viewer is not started for
  // it.
  if (!in.good() && !in.eof()) {
    hp::log::warning("replays: cannot read " + e.file.string());
    return;
  }
  ReplayViewer::Watch(bytes);
}

std::string Panel_Replays::DifficultyText(int difficulty) {
  return difficulty == 0 ? "EASY" : difficulty == 2 ? "HARD" : "NORMAL";
}

std::string Panel_Replays::ResultText(Entry::End end) {
  return end == Entry::End::Win ? "CAUGHT" : end == Entry::End::Loss ? "GOT AWAY" : "LEFT";
}

std::string Panel_Replays::TimeText(const Entry& e) {
  // A game that was left has no finishing time, so its hudSeconds is not shown.
  return e.end == Entry::End::Left ? "--:--" : BestTimes::TimeText(e.hudSeconds);
}

void Panel_Replays::_ShowList() {
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    Row& row = _rows[i];
    // Rows beyond a shorter list are hidden, not removed: 8 rows with 5 entries hide rows 5 to 7.
    bool shown = i < _entries.size();
    row.button->gameObject().setActive(shown);
    if (!shown) continue;
    const Entry& e = _entries[i];
    row.text_Date->text = e.date;
    row.text_Difficulty->text = DifficultyText(e.difficulty);
    row.text_Result->text = ResultText(e.end);
    row.text_Time->text = TimeText(e);
  }
  if (_entries.empty()) text_Page->text = kNoneText;
}
