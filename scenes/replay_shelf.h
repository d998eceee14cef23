#pragma once
// The replays kept in a folder: each written whole (beside its place, then renamed), then the folder
// pruned to the newest kShelfSize games and the best win of each difficulty. Self-play keeps every
// game under its seed's name instead. Only files ending in kReplayExtension are ever removed.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"
#include "game/menu/Panel_Replays.h"

namespace hp::scenes {

inline constexpr int kShelfSize = 20;
inline constexpr const char* kReplayExtension = ".hpreplay";

// False with `error` when the folder or the file could not be written.
bool fileReplay(const std::filesystem::path& dir, const replay::Replay& replay, std::string_view bytes, bool keepEvery,
                std::string& error);
void pruneShelf(const std::filesystem::path& dir);
// The kept replays for the menu's list, newest first; files that cannot be read are left out.
std::vector<Panel_Replays::Entry> keptReplays(const std::filesystem::path& dir);

}  // namespace hp::scenes
