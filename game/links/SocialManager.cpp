/*
 * Publishes six operations by name, each passing its own Google Play link through _Open to the
 * platform's link opener.
 */
#include "game/links/SocialManager.h"

#include "platform/os/open_link.h"

// Buttons bind to these strings, so renaming one here also means changing the buttons that use it;
// renaming only the method does not.
SocialManager::SocialManager() {
  expose("MY_RateUs", [this] { MY_RateUs(); });
  expose("MY_MoreGames", [this] { MY_MoreGames(); });
  expose("MY_OtherGame_1", [this] { MY_OtherGame_1(); });
  expose("MY_OtherGame_2", [this] { MY_OtherGame_2(); });
  expose("MY_OtherGame_3", [this] { MY_OtherGame_3(); });
  expose("MY_OtherGame_4", [this] { MY_OtherGame_4(); });
}

void SocialManager::_Open(const std::string& url) { hp::os::openLink(engine(), url); }

void SocialManager::MY_RateUs() { _Open(url_RateUs_GooglePlay); }
void SocialManager::MY_MoreGames() { _Open(url_MoreGames_GooglePlay); }
void SocialManager::MY_OtherGame_1() { _Open(url_OtherGame_1_GooglePlay); }
void SocialManager::MY_OtherGame_2() { _Open(url_OtherGame_2_GooglePlay); }
void SocialManager::MY_OtherGame_3() { _Open(url_OtherGame_3_GooglePlay); }
void SocialManager::MY_OtherGame_4() { _Open(url_OtherGame_4_GooglePlay); }
