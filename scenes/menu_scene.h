#pragma once
// The "Menu" scene: the main menu with its panels over a small classroom, the persistent managers it
// needs on the first visit (wallet, welcome gift, links), and the links data they share with "Finish".
#include <array>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"

namespace hp::scenes {

// data/links.toml: every link the game opens outside itself. Empty means "no page yet".
struct Links {
  std::string rateUsGooglePlay, rateUsAppStore;
  std::string moreGamesGooglePlay, moreGamesAppStore;
  std::array<std::string, 4> otherGamesGooglePlay, otherGamesAppStore;
  std::string resultsRateUs;  // the results screen's rate-us button
};

// Reads data/links.toml. A missing value, or a link that would be refused when opened, is a
// DataError naming the file, the line and the reason.
Links loadLinks(const std::filesystem::path& dataRoot);

// With a replays folder, the menu lists the replays kept there.
void buildMenu(Engine& e, const Links& links, const std::filesystem::path& replaysDir = {});

// The classroom seen behind the menu and the results screen: a camera (with the night-mode vignette,
// off), the room, the teacher and the student. Returns the camera object.
GameObject& buildClassroom(Engine& e, bool studentCaught);

// Every button under `root` clicks audibly.
void addClickSounds(GameObject& root);

}  // namespace hp::scenes
