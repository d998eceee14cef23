// The manager's network date: fetched once per run, failures absorbed and remembered for a while.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/shell/MultiSceneManager.h"
#include "tests/support/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;

void useServer(const std::string& url, double failureMemory = 60, long totalMs = 5000) {
  MultiSceneManager::DateSource s;
  s.url = url;
  s.timeouts = {500, totalMs};
  s.failureMemorySeconds = failureMemory;
  MultiSceneManager::ConfigureDateSource(s);
}

// Noon UTC keeps the local date the same in every time zone from UTC-11 to UTC+11.
hp::test::LoopbackServer::Headers dateHeader(const char* date) { return {{"Date", date}}; }

TEST(NetworkDate, FetchedOnceAndNeverRefreshedInARun) {
  hp::test::LoopbackServer server;
  server.setResponse(200, dateHeader("Tue, 01 Mar 2022 12:00:00 GMT"));
  useServer(server.url());
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 1);
  EXPECT_EQ(MultiSceneManager::GetYesterday(), 28);
  server.setResponse(200, dateHeader("Wed, 02 Mar 2022 12:00:00 GMT"));  // midnight passes during the run
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 1);
  EXPECT_EQ(server.requestCount(), 1);
}

TEST(NetworkDate, LeapYearYesterday) {
  hp::test::LoopbackServer server;
  server.setResponse(200, dateHeader("Fri, 01 Mar 2024 12:00:00 GMT"));
  useServer(server.url());
  EXPECT_EQ(MultiSceneManager::GetYesterday(), 29);
}

TEST(NetworkDate, AFailureIsRememberedThenRetriedOnceTheMemoryLapses) {
  hp::test::LoopbackServer server;
  server.setResponse(200, {});  // no date header
  useServer(server.url(), 60);
  EXPECT_FALSE(MultiSceneManager::GetNistDay());
  EXPECT_FALSE(MultiSceneManager::GetYesterday());  // remembered: no second request
  EXPECT_EQ(server.requestCount(), 1);

  useServer(server.url(), 0);  // no memory: the network is asked again at the next call
  EXPECT_FALSE(MultiSceneManager::GetNistDay());
  server.setResponse(200, dateHeader("Sun, 15 May 2022 12:00:00 GMT"));
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 15);
  EXPECT_EQ(MultiSceneManager::GetYesterday(), 14);
}

TEST(NetworkDate, ADeadServerCostsOneTimeoutForAllDayChecks) {
  hp::test::LoopbackServer server;
  server.neverAnswer();
  useServer(server.url(), 60, 800);
  auto t0 = Clock::now();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(MultiSceneManager::GetNistDay());
  auto waited = std::chrono::duration<double>(Clock::now() - t0).count();
  EXPECT_LT(waited, 4.0);  // four checks, one bounded wait: never 4 x the timeout plus a hang
  EXPECT_EQ(server.requestCount(), 1);
  server.stop();
}

TEST(NetworkDate, NoSourceMeansNoDate) {
  useServer("");
  EXPECT_FALSE(MultiSceneManager::GetCurrentDateTime());
}

// A window's start asks ahead, while it opens; the first day check takes that answer.
TEST(NetworkDate, AskedAheadTheFirstCheckTakesThatAnswer) {
  hp::test::LoopbackServer server;
  server.setResponse(200, dateHeader("Tue, 01 Mar 2022 12:00:00 GMT"));
  useServer(server.url());
  MultiSceneManager::RequestDateAhead();
  for (auto until = Clock::now() + std::chrono::seconds(10); server.requestCount() == 0 && Clock::now() < until;)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(server.requestCount(), 1) << "asked before any check";
  server.setResponse(200, dateHeader("Wed, 02 Mar 2022 12:00:00 GMT"));
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 1);
  MultiSceneManager::RequestDateAhead();  // the date is known: nothing more is asked
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 1);
  EXPECT_EQ(server.requestCount(), 1);
}

TEST(NetworkDate, AnAnswerAskedOfAnOldSourceIsNotTakenForTheNewOne) {
  hp::test::LoopbackServer old, current;
  old.setResponse(200, dateHeader("Tue, 01 Mar 2022 12:00:00 GMT"));
  current.setResponse(200, dateHeader("Sun, 15 May 2022 12:00:00 GMT"));
  useServer(old.url());
  MultiSceneManager::RequestDateAhead();
  useServer(current.url());
  EXPECT_EQ(MultiSceneManager::GetNistDay(), 15);
  EXPECT_EQ(current.requestCount(), 1);
}

TEST(NetworkDate, AFailureAskedAheadIsRememberedLikeAnyOther) {
  hp::test::LoopbackServer server;
  server.setResponse(200, {});  // no date header
  useServer(server.url(), 60);
  MultiSceneManager::RequestDateAhead();
  EXPECT_FALSE(MultiSceneManager::GetNistDay());
  EXPECT_FALSE(MultiSceneManager::GetYesterday());
  EXPECT_EQ(server.requestCount(), 1);
}

}  // namespace
