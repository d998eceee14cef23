#pragma once
// The news shown once per version before the menu: a version label (also the store key that marks
// it seen) and its pages.
#include <string>
#include <vector>

#include "game/shell/Singleton.h"

class WhatsNew : public Singleton<WhatsNew> {
 public:
  std::string version;
  int newsCount = 0;
  std::vector<std::string> newsImages;  // sprite names
  std::vector<std::string> newsHeads;
  std::vector<std::string> newsDescriptions;
};
