#include "game/menu/Panel_Replays.h"

#include <fstream>
#include <iterator>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shell/BestTimes.h"
#include "game/shell/ReplayViewer.h"

Panel_Replays::Panel_Replays() {
  expose("UA_PreviousPage", [this] { UA_PreviousPage(); });
  expose("UA_NextPage", [this] { UA_NextPage(); });
  for (int i = 0; i < kRowsPerPage; ++i) expose("UA_Watch(" + std::to_string(i) + ")", [this, i] { UA_Watch(i); });
}

void Panel_Replays::onEnable() {
  _entries = list ? list() : std::vector<Entry>{};
  _page = 0;
  _ShowPage();
}

int Panel_Replays::_Pages() const { return int((_entries.size() + kRowsPerPage - 1) / kRowsPerPage); }

void Panel_Replays::UA_PreviousPage() {
  if (_page > 0) --_page;
  _ShowPage();
}

void Panel_Replays::UA_NextPage() {
  if (_page + 1 < _Pages()) ++_page;
  _ShowPage();
}

void Panel_Replays::UA_Watch(int row) {
  std::size_t i = std::size_t(_page) * kRowsPerPage + std::size_t(row);
  if (row < 0 || i >= _entries.size()) return;
  std::ifstream in(_entries[i].file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) {
    hp::log::warning("replays: cannot read " + _entries[i].file.string());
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
  return e.end == Entry::End::Left ? "--:--" : BestTimes::TimeText(e.hudSeconds);
}

void Panel_Replays::_ShowPage() {
  const bool any = !_entries.empty();
  for (int r = 0; r < kRowsPerPage; ++r) {
    std::size_t i = std::size_t(_page) * kRowsPerPage + std::size_t(r);
    Row& row = rows[std::size_t(r)];
    bool shown = i < _entries.size();
    row.button->gameObject().setActive(shown);
    if (!shown) continue;
    const Entry& e = _entries[i];
    row.text_Date->text = e.date;
    row.text_Difficulty->text = DifficultyText(e.difficulty);
    row.text_Result->text = ResultText(e.end);
    row.text_Time->text = TimeText(e);
  }
  text_Page->text = any ? std::to_string(_page + 1) + " / " + std::to_string(_Pages()) : kNoneText;
  button_Previous->setInteractable(_page > 0);
  button_Next->setInteractable(_page + 1 < _Pages());
}
