#pragma once
// The rate-us, more-games and other-games links per store, opened by buttons bound to its
// operations. The App Store links serve an iOS build; this build opens the Google Play ones.
#include <string>

#include "game/shell/Singleton.h"

class SocialManager : public Singleton<SocialManager> {
 public:
  std::string url_RateUs_GooglePlay;
  std::string url_RateUs_AppStore;
  std::string url_MoreGames_GooglePlay;
  std::string url_MoreGames_AppStore;
  std::string url_OtherGame_1_GooglePlay;
  std::string url_OtherGame_2_GooglePlay;
  std::string url_OtherGame_3_GooglePlay;
  std::string url_OtherGame_4_GooglePlay;
  std::string url_OtherGame_1_AppStore;
  std::string url_OtherGame_2_AppStore;
  std::string url_OtherGame_3_AppStore;
  std::string url_OtherGame_4_AppStore;

  SocialManager();

  void MY_RateUs();
  void MY_MoreGames();
  void MY_OtherGame_1();
  void MY_OtherGame_2();
  void MY_OtherGame_3();
  void MY_OtherGame_4();

 private:
  void _Open(const std::string& url);
};
