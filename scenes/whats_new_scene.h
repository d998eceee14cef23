#pragma once
#include "engine/core/engine.h"

namespace hp::scenes {

struct NewsPage {
  std::string image, head, description;
};
struct News {
  std::string version;
  std::vector<NewsPage> pages;
};

// Reads data/news.toml; a broken file is a DataError naming the file and line.
News loadNews(const std::filesystem::path& dataRoot);
void buildWhatsNew(Engine& e, const News& news);

}  // namespace hp::scenes
