#pragma once
// The menu's list of the kept replays, one row a game in a scrolling list: each row the game's
// date, difficulty, result and time, and a click on it plays that game again. The list is read
// afresh each time the panel opens, from its top; rows are made as a longer list needs them. Under
// the list the rows in view and how many there are ("6-10 / 23").
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"

class Panel_Replays : public hp::Component {
 public:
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
  // Makes row i in the list, its click bound to UA_Watch(i) (set by the scene).
  std::function<Row(int)> makeRow;
  hp::Ref<hp::ui::ScrollView> scroll_List;
  hp::Ref<hp::ui::Text> text_Page;  // the rows in view, or kNoneText

  void onEnable() override;
  void lateUpdate() override;

  void UA_Watch(int row);

  static std::string DifficultyText(int difficulty);
  static std::string ResultText(Entry::End end);
  static std::string TimeText(const Entry& e);

 private:
  void _ShowList();

  std::vector<Entry> _entries;
  std::vector<Row> _rows;
};
