// The automation channel from the outside: the real binary, commands on stdin, answers on stdout.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "scenes/whats_new_scene.h"
#include "tests/support/loopback_server.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;

// The tests load the news from the same folder the binary is given, so the expected texts follow
// the data instead of being repeated here.
const std::string kDataRoot = HP_SOURCE_DIR "/data";
const std::string kNext = "Canvas_WhatsNew/Card/ButtonNext";

// The tests pair answers with input lines by position, which works because each command gives one
// line of output.
struct Session {
  hp::test::ProcessResult process;
  std::vector<json> answers;
};

// One run of `hallpass --control` on a data directory, fed these lines.
Session control(const hp::test::TempDir& dir, const std::vector<std::string>& lines) {
  // The whole input is ready before the process starts, so a test cannot choose a command by an
  // earlier answer. When the lines run out, the input ends and the game quits.
  std::string input;
  for (auto& l : lines) input += l + "\n";
  Session s;
  s.process =
      hp::test::runGame({"--headless", "--control", "--data-dir", dir.path().string(), "--data-root", kDataRoot},
                        {.env = {}, .input = input});
  std::istringstream out(s.process.out);
  for (std::string line; std::getline(out, line);) {
    // With exceptions turned off, a bad line becomes a discarded value instead of throwing. It is
    // reported and still stored, so the answers after it keep their positions.
    json answer = json::parse(line, nullptr, false);
    EXPECT_FALSE(answer.is_discarded()) << "not a JSON line on stdout: " << line;
    s.answers.push_back(answer);
  }
  return s;
}

// Taking a json parameter lets a test write the command as a braced list. dump() without an indent
// puts no line breaks in, as a channel that reads line by line needs.
std::string cmd(json c) { return c.dump(); }

TEST(ControlChannel, FirstLaunchStepsThroughTheNewsToTheMenu) {
  hp::test::TempDir dir;
  auto news = hp::scenes::loadNews(kDataRoot);
  // With two pages or more, both labels of the button are seen: the one for going on and the one
  // on the last page.
  ASSERT_GE(news.pages.size(), 2u);
  std::vector<std::string> in{cmd({{"cmd", "scene"}, {"id", "start"}}), cmd({{"cmd", "wait_scene"}, {"name", "WhatsNew"}})};
  // Three commands for each page, after the two above. The answers for page i are therefore at 2 +
  // 3i (heading), 3 + 3i (button) and 4 + 3i (click); page 1 has its heading at 5 and its button
  // at 6.
  for (std::size_t i = 0; i < news.pages.size(); ++i) {
    in.push_back(cmd({{"cmd", "get"}, {"path", "Canvas_WhatsNew/Card/Head"}}));
    in.push_back(cmd({{"cmd", "get"}, {"path", kNext}}));
    in.push_back(cmd({{"cmd", "click"}, {"path", kNext}}));
  }
  in.push_back(cmd({{"cmd", "scene"}}));
  auto s = control(dir, in);

  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  ASSERT_EQ(s.answers.size(), in.size()) << s.process.out << s.process.err;
  for (auto& a : s.answers) EXPECT_EQ(a["ok"], true) << a;
  EXPECT_EQ(s.answers[0]["id"], "start");
  // The first command is answered while Entry is still the active scene; the wait after it brings
  // the news.
  EXPECT_EQ(s.answers[0]["name"], "Entry");
  for (std::size_t i = 0; i < news.pages.size(); ++i) {
    const json& head = s.answers[2 + 3 * i];
    const json& next = s.answers[3 + 3 * i];
    EXPECT_EQ(head["text"], news.pages[i].head);
    // The label changes on the last page: with two pages, page 0 shows "NEXT >>" and page 1 shows
    // "START!".
    EXPECT_EQ(next["text"], i + 1 < news.pages.size() ? "NEXT >>" : "START!");
    EXPECT_EQ(next["interactable"], true);
  }
  // The click on the last page leaves the news, and the scene command right after it, with no wait
  // between, must already name the menu.
  EXPECT_EQ(s.answers.back()["name"], "Menu");
  EXPECT_TRUE(s.answers.back()["buildIndex"].is_number_integer());
  // Logs stay on stderr, so stdout is nothing but answers.
  EXPECT_NE(s.process.err.find("scene 'Menu' loaded"), std::string::npos);
  EXPECT_EQ(s.process.out.find("scene 'Menu' loaded"), std::string::npos);
}

// One session runs through the commands in a fixed order, and the checks below use the index of
// each answer. A command put in the middle moves all the indexes after it.
TEST(ControlChannel, ReadsTheGameAndDrivesItByOperationKeyAndFrame) {
  hp::test::TempDir dir;
  auto news = hp::scenes::loadNews(kDataRoot);
  auto s = control(dir, {
      R"({"cmd":"mark","id":1})",
      R"({"cmd":"advance","seconds":1})",
      R"({"cmd":"step","frames":3})",
      R"({"cmd":"tree"})",
      R"({"cmd":"tree","path":"Canvas_WhatsNew/Card"})",
      R"({"cmd":"call","path":"Canvas_WhatsNew","component":"Canvas_WhatsNew","op":"UA_Next"})",
      R"({"cmd":"get","path":"Canvas_WhatsNew/Card/Head"})",
      R"({"cmd":"drag","path":"Canvas_WhatsNew/Card/ButtonPrev","dx":0,"dy":-300})",
      R"({"cmd":"key","key":"Space","action":"press"})",
      R"({"cmd":"key","key":"Space","action":"release"})",
      R"({"cmd":"key","key":"Return"})",  // Escape would leave the news: it goes back
      R"({"cmd":"call","path":"Canvas_WhatsNew","op":"UA_Close"})",
      R"({"cmd":"wait_scene","name":"Menu","max_frames":1,"id":"m"})",
      R"({"cmd":"log","since":0})",
      R"({"cmd":"prefs"})",
      R"({"cmd":"key","key":"D","action":"hold","frames":5})",
  });
  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  ASSERT_EQ(s.answers.size(), 16u) << s.process.out;
  for (auto& a : s.answers) EXPECT_EQ(a["ok"], true) << a;
  EXPECT_EQ(s.answers[0]["id"], 1);
  EXPECT_EQ(s.answers[1]["frames"], 60);  // one second at the fixed 1/60 s delta
  EXPECT_EQ(s.answers[2]["frames"], 3);
  // The frame counter runs on over the session: 60 from the advance and 3 from the step make 63,
  // so the mark before them took no frame.
  EXPECT_EQ(s.answers[2]["frame"], 63);

  json screen;
  // The screen is looked up by name, because its place in the list is not part of what is tested.
  // Without a match `screen` stays null and the assertion below stops the test.
  for (auto& o : s.answers[3]["objects"])
    if (o["name"] == "Canvas_WhatsNew") screen = o;
  ASSERT_TRUE(screen.is_object()) << s.answers[3];
  EXPECT_EQ(screen["activeInHierarchy"], true);
  EXPECT_NE(std::find(screen["components"].begin(), screen["components"].end(), "Canvas_WhatsNew"),
            screen["components"].end());
  // The operations are grouped by component name. These are the names that the call command takes
  // as "op".
  auto& ops = screen["ops"]["Canvas_WhatsNew"];
  EXPECT_NE(std::find(ops.begin(), ops.end(), "UA_Next"), ops.end()) << screen["ops"];
  // Given a path, tree starts its list with the object at that path, here Card, with its children
  // inside it.
  const json& card = s.answers[4]["objects"].at(0);
  EXPECT_EQ(card["name"], "Card");
  EXPECT_TRUE(std::any_of(card["children"].begin(), card["children"].end(),
                          [](const json& c) { return c["name"] == "ButtonNext"; }));

  EXPECT_EQ(s.answers[5]["component"], "Canvas_WhatsNew");
  // One UA_Next was called on the first page, so the heading is that of the page with index 1.
  EXPECT_EQ(s.answers[6]["text"], news.pages.at(1).head);
  EXPECT_EQ(s.answers[7]["frames"], 6);  // a drag's press, its 4 moves and its release, a frame each
  EXPECT_EQ(s.answers[8]["frames"], 1);
  // The Return key was sent without an action, so this also shows that tap is the default.
  EXPECT_EQ(s.answers[10]["frames"], 2);  // a tap is a press frame and a release frame
  EXPECT_EQ(s.answers[12]["id"], "m");

  std::vector<std::string> lines;
  for (auto& l : s.answers[13]["lines"]) lines.push_back(l["text"]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "scene 'Menu' loaded"), lines.end());
  // The mark grows as lines are logged. Between the first command and this one at least two scenes
  // were loaded, the news and the menu, and each load writes a line.
  EXPECT_GE(s.answers[13]["mark"].get<int>(), s.answers[0]["mark"].get<int>() + 2);
  // The news version is itself the key, and the integer 1 under it records that this news was
  // seen.
  EXPECT_EQ(s.answers[14]["prefs"][news.version], (json{{"type", "int"}, {"value", 1}}));
  EXPECT_EQ(s.answers[15]["frames"], 6);  // held for 5 frames, released in the sixth
}

// Each line is refused with one error line; the channel carries on and answers the next.
struct BadLine {
  // A std::string rather than a literal, because some rows are built at run time.
  std::string line;
  const char* error;  // part of the error text
};

TEST(ControlChannel, RefusesBadInputLineByLineAndCarriesOn) {
  // Forty arrays inside one another in a command that is otherwise well formed, so the row is
  // refused for its depth and not for its syntax.
  const std::string deep = R"({"cmd":"scene","id":)" + std::string(40, '[') + std::string(40, ']') + "}";
  // The rows share one session that stays on the first news page. That is why ButtonPrev cannot be
  // clicked, and why the failed wait names 'WhatsNew' as active. The longest row has 2 << 20 =
  // 2,097,152 characters. The rows with pref "0.1.0" expect the key to hold 1, as the news
  // version's key does, so they have to change together with the version in the news data.
  const std::vector<BadLine> table{
      {"garbage", "bad JSON"},
      {"{", "bad JSON"},
      {"{\"cmd\":\"get\",\"path\":\"\xff\xfe\"}", "bad JSON"},
      {deep, "nested deeper"},
      {std::string(2 << 20, 'x'), "line longer than"},
      {"[1,2]", "a command is a JSON object"},
      {"42", "a command is a JSON object"},
      {"{}", "'cmd' is missing"},
      {R"({"cmd":5})", "'cmd' must be a string"},
      {R"({"cmd":"fly"})", "unknown command 'fly' (commands: advance, bot, call,"},
      {R"({"cmd":"get"})", "'path' is missing"},
      {R"({"cmd":"get","path":"Nope/Nothing"})", "no object at 'Nope/Nothing'"},
      {R"({"cmd":"tree","path":"Nope"})", "no object at 'Nope'"},
      {R"({"cmd":"click","path":"Nope"})", "no object at 'Nope'"},
      {R"({"cmd":"click","path":"Canvas_WhatsNew/Card/ButtonPrev"})", "is not interactable"},
      {R"({"cmd":"toggle","path":"Canvas_WhatsNew/Card/ButtonNext","on":true})", "has no toggle"},
      {R"({"cmd":"toggle","path":"Canvas_WhatsNew/Card/ButtonNext"})", "'on' is missing"},
      {R"({"cmd":"slide","path":"Canvas_WhatsNew/Card/ButtonNext","value":"x"})", "'value' must be a number"},
      {R"({"cmd":"slide","path":"Canvas_WhatsNew/Card/ButtonNext","value":0.5})", "has no slider"},
      {R"({"cmd":"drag","path":"Canvas_WhatsNew/Card","steps":0})", "'steps' must be a whole number from 1"},
      {R"({"cmd":"step","frames":0})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"step","frames":-1})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"step","frames":2.5})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"step","frames":1e12})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"step","frames":"ten"})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"advance","seconds":0})", "'seconds' must be above 0"},
      {R"({"cmd":"advance","seconds":1e300})", "'seconds' must be above 0 and at most"},
      {R"({"cmd":"advance"})", "'seconds' is missing"},
      {R"({"cmd":"key","key":"Banana"})", "unknown key 'Banana' (keys: A, D,"},
      {R"({"cmd":"key","key":"Space","action":"smash"})", "'action' must be press, release or tap"},
      {R"({"cmd":"key","key":"D","action":"hold"})", "'frames' is missing"},
      {R"({"cmd":"key","key":"D","action":"hold","frames":0})", "'frames' must be a whole number from 1"},
      {R"({"cmd":"key","key":"D","action":"tap","frames":3})", "'frames' goes with the hold action only"},
      {R"({"cmd":"call","path":"Canvas_WhatsNew","op":"UA_Fly"})", "has no operation 'UA_Fly' (operations: Canvas_WhatsNew.UA_Prev"},
      {R"({"cmd":"call","path":"Canvas_WhatsNew","component":"Nope","op":"UA_Next"})", "Nope on 'Canvas_WhatsNew' has no operation"},
      {R"({"cmd":"call","path":"Nope","op":"UA_Next"})", "no object at 'Nope'"},
      {R"({"cmd":"wait_scene","name":"Nowhere"})", "no scene named 'Nowhere' (scenes: Entry,"},
      {R"({"cmd":"wait_scene","name":"Finish","max_frames":3})", "scene 'Finish' not active after 3 frames (active: 'WhatsNew')"},
      {R"({"cmd":"screenshot","file":"shot.png"})", "need the desktop front end"},
      {R"({"cmd":"log","since":-5})", "'since' must be a whole number from 0"},
      {R"({"cmd":"expect"})", "expect needs one of"},
      {R"({"cmd":"expect","scene":"WhatsNew","pref":"0.1.0","int":1})", "expect checks one thing"},
      {R"({"cmd":"expect","scene":"Finish"})", "expected scene 'Finish', got 'WhatsNew'"},
      {R"({"cmd":"expect","path":"Canvas_WhatsNew/Card/ButtonNext","text":"GO"})", "expected text \"GO\" at"},
      {R"({"cmd":"expect","path":"Canvas_WhatsNew/Card/ButtonNext"})", "needs a field to compare"},
      {R"({"cmd":"expect","path":"Canvas_WhatsNew/Card","exists":false})", "expected no object at"},
      {R"({"cmd":"expect","pref":"0.1.0","string":"1"})", "expected pref '0.1.0' string \"1\", got int 1"},
      {R"({"cmd":"expect","pref":"Shop : Goods","int":50})", "got no such key"},
      {R"({"cmd":"expect","log":"a line nobody writes"})", "expected a log line containing"},
  };
  hp::test::TempDir dir;
  // The wait takes answer 0, so row i of the table is answered at i + 1. With the closing scene
  // command there are table.size() + 2 answers.
  std::vector<std::string> in{R"({"cmd":"wait_scene","name":"WhatsNew"})"};
  for (auto& c : table) in.push_back(c.line);
  in.push_back(R"({"cmd":"scene","id":"alive"})");
  auto s = control(dir, in);

  ASSERT_EQ(s.process.exitCode, 0) << s.process.err;
  ASSERT_EQ(s.answers.size(), table.size() + 2) << s.process.out;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const json& a = s.answers[i + 1];
    // The trace is cut to 80 characters, since one of the rows is about two million characters
    // long.
    SCOPED_TRACE(table[i].line.substr(0, 80));
    EXPECT_EQ(a["ok"], false) << a;
    // This has to be an assertion: get<std::string>() throws when the value is not a string.
    ASSERT_TRUE(a["error"].is_string()) << a;
    EXPECT_NE(a["error"].get<std::string>().find(table[i].error), std::string::npos) << a["error"];
  }
  // The whole object is compared, so an extra field would fail too. It also shows that none of the
  // refused lines moved the game away from the news.
  EXPECT_EQ(s.answers.back(), (json{{"ok", true}, {"id", "alive"}, {"name", "WhatsNew"}, {"buildIndex", 1}}));
}

TEST(ControlChannel, EndOfInputQuitsCleanlyWithTheStoreCommitted) {
  hp::test::TempDir dir;
  auto news = hp::scenes::loadNews(kDataRoot);
  // The input ends after this one command with no quit sent, so the end of the input alone must
  // close the game and save the store.
  auto first = control(dir, {R"({"cmd":"wait_scene","name":"WhatsNew"})"});
  ASSERT_EQ(first.process.exitCode, 0) << first.process.err;
  ASSERT_EQ(first.answers.size(), 1u);

  // The news was seen: the next run reaches the menu with no click, and a quit ends the input early.
  auto second = control(dir, {R"({"cmd":"prefs"})", R"({"cmd":"wait_scene","name":"Menu"})", R"({"cmd":"quit"})",
                              R"({"cmd":"scene"})"});
  ASSERT_EQ(second.process.exitCode, 0) << second.process.err;
  // Four lines went in and three answers came out: the scene command after the quit gets none.
  ASSERT_EQ(second.answers.size(), 3u) << second.process.out;
  // The second process finds the value on disk, so the first one had saved it before it ended.
  EXPECT_EQ(second.answers[0]["prefs"][news.version]["value"], 1);
  EXPECT_EQ(second.answers[1]["ok"], true) << second.answers[1];
  EXPECT_EQ(second.answers[2], (json{{"ok", true}, {"quit", true}}));
}

}  // namespace
