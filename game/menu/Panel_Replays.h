#pragma once
// The menu's list of the kept replays, a page of rows at a time: each row the game's date,
// difficulty, result and time, and a click on it plays that game again. The list is read afresh
// each time the panel opens.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class Panel_Replays : public hp::Component {
 public:
  static constexpr int kRowsPerPage = 5;
  static constexpr const char* kNoneText = "No games kept yet: play one!";

  struct Entry {
    std::string date;  // "2026-12-25 20:41", local time
    int difficulty = 1;
    enum class End { Win, Loss, Left } end = End::Left;
    int hudSeconds = 0;
    std::filesystem::path file;
  };
  // The kept replays, newest first (set by the scene).
  std::function<std::vector<Entry>()> list;

  struct Row {
    hp::Ref<hp::ui::Button> button;
    hp::Ref<hp::ui::Text> text_Date, text_Difficulty, text_Result, text_Time;
  };
  std::array<Row, kRowsPerPage> rows;
  hp::Ref<hp::ui::Text> text_Page;  // "2 / 3", or kNoneText
  hp::Ref<hp::ui::Button> button_Previous;
  hp::Ref<hp::ui::Button> button_Next;

  Panel_Replays();
  void onEnable() override;

  void UA_PreviousPage();
  void UA_NextPage();
  void UA_Watch(int row);  // a row of the page shown

  static std::string DifficultyText(int difficulty);
  static std::string ResultText(Entry::End end);
  static std::string TimeText(const Entry& e);

 private:
  void _ShowPage();
  int _Pages() const;

  std::vector<Entry> _entries;
  int _page = 0;
};
