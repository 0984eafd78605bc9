/*
 * Runs the built driver as a child process for each test and checks its line protocol: one command
 * line in, one JSON line out. The fixture owns the data folder and the running driver; a test
 * starts it, sends commands, and compares the answers or a later `state`. Most tests that open
 * panels first play the new-game guide to its end, because it blocks the other buttons. Starting
 * again within a test ends the previous driver but keeps the data folder, which is how the restart
 * test finds its save. The remaining tests check how the process ends: by `quit`, by end of input,
 * or on bad options.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kBuyWarrior = "Canvas/Panels/WarriorPanel/PriceBox1/BuyWarriorBtn";

// Each test gets a fresh folder under the build's test-tmp folder: the driver's data folder and the file
// that catches its standard error.
class CliProtocolTest : public ::testing::Test {
 protected:
  // The test name and process id keep test programs that run side by side apart. Removing the
  // folder first clears what an earlier run with the same id may have left, since an old save
  // would turn a new game into a continued one.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(ANVIL_TEST_TMP) / ("cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Ends the driver before its folder goes, as the destructor waits for the process and the
    // driver writes its saves there.
    cli_.reset();
    fs::remove_all(folder_);
  }

  // Starts the driver on a fresh data folder with the standard seed and clock, then `extra`.
  CliProcess& Start(std::vector<std::string> extra = {}) {
    // The folder is empty only for the first start of a test. A second start uses the same `data`
    // folder and continues from the save in it.
    return StartExactly(StandardCliArgs(folder_ / "data", std::move(extra)));
  }
  // Starts the driver with exactly these arguments.
  CliProcess& StartExactly(const std::vector<std::string>& args) {
    // The old driver must have ended before the new one starts, because both would use the same
    // data folder and error file. This also ends the life of the reference an earlier start
    // returned.
    cli_.reset();
    cli_ = std::make_unique<CliProcess>(args, folder_ / "stderr.txt");
    return *cli_;
  }

  // Plays the first-play guide of a new game to its end: its forge button, then the new weapon dragged
  // onto the first one. The guide holds the other buttons until then.
  void FinishGuide(CliProcess& cli) {
    // The ASSERT macros need a function that returns void, and a failure leaves this helper, not
    // the calling test.
    ASSERT_EQ(cli.Send("tap MakeFirstBtn")["ok"], true);
    ASSERT_EQ(cli.Send("advance 2")["ok"], true);
    json pieces = json::array();
    // The answer is kept in a named variable because a range-for over
    // `cli.Send("state")["pieces"]` would refer into a temporary that is already destroyed. The
    // same holds for `later` below.
    const json before = cli.Send("state");
    for (const json& p : before["pieces"]) {
      // Kind 0 is the weapon. A new game starts with one, and the forge button adds the second.
      if (p["kind"] == 0) pieces.push_back(p);
    }
    ASSERT_EQ(pieces.size(), 2u) << pieces.dump();
    // `drag` takes the ids of the moved piece and of the target. The two weapons become one of
    // tier 2, which the checks below confirm.
    const json drag = cli.Send("drag " + std::to_string(pieces[1]["id"].get<int>()) + " " +
                               std::to_string(pieces[0]["id"].get<int>()));
    ASSERT_EQ(drag["ok"], true) << drag.dump();
    ASSERT_EQ(cli.Send("advance 1")["ok"], true);
    json after = json::array();
    const json later = cli.Send("state");
    for (const json& p : later["pieces"]) {
      if (p["kind"] == 0) after.push_back(p);
    }
    ASSERT_EQ(after.size(), 1u) << after.dump();
    ASSERT_EQ(after[0]["tier"], 2);
  }

  // The entry of `objects PATH` for the object at PATH itself.
  json Object(const std::string& path) {
    // Needs a started driver. The entry for the path itself comes first in the list, with its
    // children after it. A refused path fails the expectation and gives an empty object, so
    // callers can go on reading from it.
    const json answer = cli_->Send("objects " + path);
    EXPECT_EQ(answer["ok"], true) << answer.dump();
    if (!answer.contains("objects") || answer["objects"].empty()) return json::object();
    return answer["objects"][0];
  }
  // A path that does not exist also gives false, but the check in `Object` then fails the test. A
  // passing "not shown" therefore means that the object exists and is hidden.
  bool Shown(const std::string& path) { return Object(path).value("activeInHierarchy", false); }

  fs::path folder_;
  std::unique_ptr<CliProcess> cli_;
};

// An answer without "ok" is treated as if it were true, so a malformed answer does not pass for a
// proper refusal.
bool IsError(const json& answer) {
  return answer.value("ok", true) == false && answer.contains("error") && answer["error"].is_string() &&
         !answer["error"].get<std::string>().empty();
}

// Lines that must each be refused with a message, the session going on.
const std::vector<std::string>& BadLines() {
  // Some entries sit just past a round limit: 604801 is one second more than seven days (7 x 86400
  // = 604800), and 36288001 is one frame more than the same span at 60 frames a second. The twenty
  // nines do not fit in 64 bits, and 1e999 is beyond the range of a double. The bytes ff fe are
  // not valid UTF-8, so the refusal must still come out as readable JSON.
  static const std::vector<std::string> lines = {
      "",
      std::string(5000, 'x'),
      "bogus",
      "advance",
      "advance -1",
      "advance abc",
      "advance nan",
      "advance 1e20",
      "advance 604801",
      "frames 1.5",
      "frames 36288001",
      "frames 99999999999999999999",
      "tap",
      "tap NoSuchObject",
      "tap CoinText",
      "tap \xff\xfe",
      "touch sideways 1,2",
      "touch down 1",
      "touch down 1,2,3",
      "key front",
      "set coin",
      "set coin -3",
      "set coin nan",
      "parse",
      "parse new",
      "parse mid 1 A",
      "format nan",
      "format 1e999",
      "objects a b",
      "objects NoSuchObject",
      "drag HeroesBtn",
      "quit now",
      "help me",
      "net wait 0x10",
      "net wait 1e3",
  };
  return lines;
}

TEST_F(CliProtocolTest, EveryCommandAnswersExactlyOneLine) {
  CliProcess& cli = Start();
  // Some of these may be refused, for example a button the guide holds, so the loop below checks
  // only the form of each answer. The closing `state` is the one that must succeed after all the
  // bad lines.
  std::vector<std::string> commands = {
      "state",        "advance 1",      "frames 30",    "tap ShieldTab",      "tap HeroesBtn", "objects Main",
      "objects",      "format 1234",    "parse new 4.56 AB", "set coin 5",    "log",           "help",
      "key back",     "touch down 0,0", "touch up 0,0", "drag HeroesBtn 0,0", "state\r"};
  commands.insert(commands.end(), BadLines().begin(), BadLines().end());
  commands.push_back("state");

  // All commands in one write, then end of input: the answers are counted, not paired by waiting.
  std::string batch;
  // The empty entry in the bad lines becomes a bare newline here and is owed an answer like the
  // others.
  for (const auto& c : commands) batch += c + "\n";
  cli.Write(batch);
  // Without the end of input the driver would wait for more commands, and the reading loop would
  // run into the time-out and not reach nullopt.
  cli.CloseInput();
  std::vector<std::string> lines;
  while (auto line = cli.ReadLine()) lines.push_back(*line);

  // A missing or extra line shows up as a different count. This has to hold before answers and
  // commands can be matched by index.
  ASSERT_EQ(lines.size(), commands.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const json answer = json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(answer.is_object()) << "answer to \"" << commands[i].substr(0, 40) << "\": " << lines[i].substr(0, 200);
    EXPECT_TRUE(answer.contains("ok") && answer["ok"].is_boolean()) << lines[i].substr(0, 200);
  }
  EXPECT_EQ(json::parse(lines.back())["ok"], true);
  EXPECT_EQ(cli.Wait(), 0);
}

TEST_F(CliProtocolTest, StateHasTheDocumentedKeys) {
  CliProcess& cli = Start();
  const json state = cli.Send("state");
  ASSERT_EQ(state["ok"], true) << state.dump();
  EXPECT_EQ(state["scene"], "Play");
  for (const char* key : {"time", "coin", "diamond", "makeNum", "curMakeNum", "maxPutNum", "curTap", "curPocket"}) {
    ASSERT_TRUE(state.contains(key)) << key;
    EXPECT_TRUE(state[key].is_number()) << key << ": " << state[key].dump();
  }
  ASSERT_TRUE(state["curPutNum"].is_array());
  // One count for each board kind; index 0 is the weapons.
  EXPECT_EQ(state["curPutNum"].size(), 4u);
  EXPECT_TRUE(state["pieces"].is_array());
  EXPECT_TRUE(state["popups"].is_array());
  ASSERT_TRUE(state["warrior"].is_object());
  for (const char* key : {"id", "oriId", "warriorBuyCount"}) EXPECT_TRUE(state["warrior"][key].is_number()) << key;
  ASSERT_TRUE(state["warrior"]["warriorBuy"].is_array());
  EXPECT_EQ(state["warrior"]["warriorBuy"].size(), 8u);
  EXPECT_EQ(state["curTap"], 0);
  // In a new game the pocket number starts at 1, while the tab number starts at 0.
  EXPECT_EQ(state["curPocket"], 1);
}

TEST_F(CliProtocolTest, AdvanceAndFramesMoveGameTimeAtTheFixedStep) {
  CliProcess& cli = Start();
  const json before = cli.Send("state");
  const double t0 = before["time"];
  const long long f0 = before["frame"];

  const json second = cli.Send("advance 1");
  ASSERT_EQ(second["ok"], true) << second.dump();
  EXPECT_EQ(second["frames"], 60);
  // The step is 1/60 s, which has no exact binary form, so the times are compared with a
  // tolerance.
  EXPECT_NEAR(second["time"].get<double>() - t0, 1.0, 1e-4);

  const json half = cli.Send("frames 30");
  ASSERT_EQ(half["ok"], true) << half.dump();
  EXPECT_EQ(half["frames"], 30);
  EXPECT_NEAR(half["time"].get<double>() - t0, 1.5, 1e-4);

  const json none = cli.Send("advance 0");
  EXPECT_EQ(none["frames"], 0);
  // Advancing by zero runs no frame, so the time must be exactly the same and needs no tolerance.
  EXPECT_EQ(none["time"], half["time"]);

  const json after = cli.Send("state");
  EXPECT_EQ(after["time"], half["time"]);
  // 60 frames from `advance 1` and 30 from `frames 30` make 90; reading the state adds none.
  EXPECT_EQ(after["frame"].get<long long>() - f0, 90);
}

TEST_F(CliProtocolTest, FormatAndParseAnswerTheBigNumberTexts) {
  CliProcess& cli = Start();
  struct Case {
    const char* line;
    const char* text;  // expected "text", or nullptr when a "value" is expected
    double value;
  };
  // The values fit suffixes that stand for steps of three powers of ten. In the new order A is
  // step 1, Z is 26 and AA is 27, so AB is step 28, or 1e84, and BB is step 54, or 1e162. In the
  // old order the double letters follow Z directly, so BB is step 28 and QQ is step 26 + 17 = 43,
  // or 1e129. The same text can therefore mean different amounts, and the new reading of QQ gives
  // 0.
  const Case cases[] = {
      {"format 1234", "1.23 A", 0},
      {"format 999", "999", 0},
      {"format 0", "0", 0},
      {"format 1e84", "1.00 AB", 0},
      {"parse new 4.56 AB", nullptr, 4.56e84},
      {"parse old 4.56 BB", nullptr, 4.56e84},
      {"parse new 4.56 BB", nullptr, 4.56e162},
      {"parse new 512_", nullptr, 512},
      {"parse new 7 QQ", nullptr, 0},
      {"parse old 7 QQ", nullptr, 7e129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const json answer = cli.Send(c.line);
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    if (c.text) {
      EXPECT_EQ(answer["text"], c.text);
    } else {
      // Powers this large are not exact in a double, so the comparison allows a few units in the
      // last place.
      EXPECT_DOUBLE_EQ(answer["value"].get<double>(), c.value);
    }
  }
}

TEST_F(CliProtocolTest, TappingATabSwitchesTheBoardKind) {
  CliProcess& cli = Start();
  ASSERT_TRUE(Shown("Board/WeaponFolder"));
  ASSERT_FALSE(Shown("Board/ShieldFolder"));

  // A bare object name is enough here, while the pet tab below is given by its full path; `tap`
  // takes both.
  EXPECT_EQ(cli.Send("tap ShieldTab")["ok"], true);
  EXPECT_EQ(cli.Send("state")["curTap"], 1);
  EXPECT_TRUE(Shown("Board/ShieldFolder"));
  EXPECT_FALSE(Shown("Board/WeaponFolder"));
  EXPECT_TRUE(Shown("Canvas/Hud/ShieldTab/Selected"));
  EXPECT_FALSE(Shown("Canvas/Hud/WeaponTab/Selected"));

  EXPECT_EQ(cli.Send("tap Canvas/Hud/PetTab")["ok"], true);
  // The tab numbers seen here are 0 for weapons, 1 for shields and 3 for pets.
  EXPECT_EQ(cli.Send("state")["curTap"], 3);
}

TEST_F(CliProtocolTest, HeroesButtonOpensTheWarriorPanelAndItsBackButtonClosesIt) {
  CliProcess& cli = Start();
  FinishGuide(cli);
  // The panel is already in the scene and merely inactive, so this lookup succeeds before the
  // panel is first opened.
  ASSERT_FALSE(Shown("WarriorPanel"));

  ASSERT_EQ(cli.Send("tap HeroesBtn")["ok"], true);
  EXPECT_TRUE(Shown("WarriorPanel"));
  EXPECT_FALSE(Shown("Canvas/Hud/UpBtnPanel"));
  // The bottom bar is hidden behind the panel, so its buttons cannot be tapped.
  const json hidden = cli.Send("tap HeroesBtn");
  // The refusal is the point: `tap` follows what a player could reach and does not call the button
  // directly.
  EXPECT_TRUE(IsError(hidden)) << hidden.dump();

  ASSERT_EQ(cli.Send("tap Canvas/Panels/WarriorPanel/BackBtn")["ok"], true);
  EXPECT_FALSE(Shown("WarriorPanel"));
  EXPECT_TRUE(Shown("Canvas/Hud/UpBtnPanel"));
}

TEST_F(CliProtocolTest, TouchIsRoutedWithinTheCommand) {
  CliProcess& cli = Start();
  FinishGuide(cli);
  ASSERT_EQ(cli.Send("tap HeroesBtn")["ok"], true);
  const json panel = Object("Canvas/Panels/WarriorPanel");
  // The touch point is taken from the panel's own reported position, so the test does not depend
  // on the layout's numbers.
  const std::string at = std::to_string(panel["position"][0].get<double>()) + "," +
                         std::to_string(panel["position"][1].get<double>());

  const json down = cli.Send("touch down " + at);
  ASSERT_EQ(down["ok"], true) << down.dump();
  // The panel (or an element on it) takes the touch, not what lies behind it.
  ASSERT_TRUE(down["target"].is_string()) << down.dump();
  // `rfind` with position 0 tests for a prefix, so a child of the panel is accepted as the target
  // too.
  EXPECT_EQ(down["target"].get<std::string>().rfind("Canvas/Panels/WarriorPanel", 0), 0u) << down.dump();
  const json up = cli.Send("touch up " + at);
  ASSERT_EQ(up["ok"], true) << up.dump();
  // The release answers with a null target, in contrast to the press, which names the element that
  // took it.
  EXPECT_TRUE(up["target"].is_null()) << up.dump();
}

TEST_F(CliProtocolTest, SetChangesTheCounters) {
  CliProcess& cli = Start();
  EXPECT_EQ(cli.Send("set coin 1234.5")["ok"], true);
  EXPECT_EQ(cli.Send("set diamond 5000")["ok"], true);
  EXPECT_EQ(cli.Send("set makes 7")["ok"], true);
  const json state = cli.Send("state");
  EXPECT_EQ(state["coin"], 1234.5);
  EXPECT_EQ(state["diamond"], 5000);
  // The command's word is `makes`, but the state reports the value as `curMakeNum`, not as
  // `makeNum`.
  EXPECT_EQ(state["curMakeNum"], 7);
}

TEST_F(CliProtocolTest, HiddenBuyButtonIsNotClicked) {
  CliProcess& cli = Start();
  FinishGuide(cli);
  // Gives the game diamonds to spend, so the unchanged 5000 below shows that the tap bought
  // nothing.
  ASSERT_EQ(cli.Send("set diamond 5000")["ok"], true);
  ASSERT_EQ(cli.Send("tap HeroesBtn")["ok"], true);
  // A fresh game's chosen warrior is owned, so the panel does not offer the buy button.
  ASSERT_EQ(cli.Send("state")["warrior"]["warriorBuy"][0], true);
  ASSERT_FALSE(Shown("Canvas/Panels/WarriorPanel/PriceBox1"));

  const json buy = cli.Send(std::string("tap ") + kBuyWarrior);
  EXPECT_TRUE(IsError(buy)) << buy.dump();
  // The message has to give the inactive object as the reason, which tells this refusal apart from
  // an unknown name.
  EXPECT_NE(buy.value("error", "").find("not active"), std::string::npos) << buy.dump();
  const json state = cli.Send("state");
  EXPECT_EQ(state["diamond"], 5000);
  EXPECT_EQ(state["warrior"]["warriorBuyCount"], 0);
  // The empty list shows that the tap did not reach game code that would have warned the player.
  EXPECT_TRUE(cli.Send("log")["cautions"].empty());
}

TEST_F(CliProtocolTest, ObjectsListsTheSubtreeWithComponentNames) {
  CliProcess& cli = Start();
  const json answer = cli.Send("objects Main");
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const json& objects = answer["objects"];
  // The object itself and at least one child; the listing starts with the object that was asked
  // for.
  ASSERT_GE(objects.size(), 2u);
  EXPECT_EQ(objects[0]["path"], "Main");
  EXPECT_NE(std::find(objects[0]["components"].begin(), objects[0]["components"].end(), "ParentComponent"),
            objects[0]["components"].end());
  bool sawGameManager = false;
  for (const json& o : objects) {
    for (const char* key : {"path", "name", "tag", "active", "activeInHierarchy", "position", "components"}) {
      EXPECT_TRUE(o.contains(key)) << key << " in " << o.dump();
    }
    EXPECT_EQ(o["path"].get<std::string>().rfind("Main", 0), 0u) << o["path"];
    EXPECT_EQ(o["position"].size(), 2u);
    if (o["path"] == "Main/GameManager") {
      sawGameManager = true;
      EXPECT_EQ(o["components"], json::array({"GameManager"}));
    }
  }
  EXPECT_TRUE(sawGameManager);

  const json one = cli.Send("objects Main/GameManager");
  // This object has no children, so its listing holds just its own entry.
  EXPECT_EQ(one["objects"].size(), 1u);
  const json all = cli.Send("objects");
  // Without a path the listing covers more than the one subtree.
  EXPECT_GT(all["objects"].size(), objects.size());
}

TEST_F(CliProtocolTest, LogIsEmptiedByReadingIt) {
  CliProcess& cli = Start();
  const json first = cli.Send("log");
  ASSERT_EQ(first["ok"], true) << first.dump();
  for (const char* key : {"channel", "popups", "cautions", "failures"}) {
    EXPECT_TRUE(first[key].is_array()) << key;
  }
  // Three hours of play bring the save reminder.
  ASSERT_EQ(cli.Send("advance 10800")["ok"], true);
  const json filled = cli.Send("log");
  EXPECT_FALSE(filled["popups"].empty()) << filled.dump();
  const json again = cli.Send("log");
  for (const char* key : {"channel", "popups", "cautions", "failures"}) {
    // The second read follows with no game time in between, so an entry found here would be one
    // that the first read failed to remove.
    EXPECT_TRUE(again[key].empty()) << key << ": " << again.dump();
  }
}

TEST_F(CliProtocolTest, BadInputAnswersAnErrorAndTheSessionGoesOn) {
  CliProcess& cli = Start();
  for (const std::string& line : BadLines()) {
    // The text is cut because one of the lines is 5000 characters long.
    SCOPED_TRACE("line: \"" + line.substr(0, 40) + "\"");
    const json answer = cli.Send(line);
    EXPECT_TRUE(IsError(answer)) << answer.dump().substr(0, 300);
    // Asked after each bad line, so a failure points to the line that broke the session. The batch
    // test above cannot show that.
    EXPECT_EQ(cli.Send("state")["ok"], true);
  }
}

TEST_F(CliProtocolTest, QuitAnswersAndEndsWithStatusZero) {
  CliProcess& cli = Start();
  EXPECT_EQ(cli.Send("quit")["ok"], true);
  // The answer to `quit` is the last line; nullopt shows that the output closed with nothing after
  // it.
  EXPECT_EQ(cli.ReadLine(), std::nullopt);
  EXPECT_EQ(cli.Wait(), 0);
  // The save files land in the folder given by --data.
  EXPECT_TRUE(fs::exists(folder_ / "data" / "Save.txt"));
}

TEST_F(CliProtocolTest, EndOfInputEndsWithStatusZero) {
  // Here the end of input alone ends the driver, with no `quit` sent. The status is 0 as well, so
  // a script may simply stop writing.
  CliProcess& cli = Start({"--backend", "off", "--channel", "decline"});
  EXPECT_EQ(cli.Send("state")["ok"], true);
  cli.CloseInput();
  EXPECT_EQ(cli.ReadLine(), std::nullopt);
  EXPECT_EQ(cli.Wait(), 0);
}

// Uses `StartExactly`, because the standard arguments already hold a valid seed and time. Each
// case breaks one thing, and the last one ends with an option that has no value.
TEST_F(CliProtocolTest, BadOptionsExitWithStatusTwoAndAUsage) {
  const std::string data = (folder_ / "data").string();
  const std::string now = "2024-03-01T12:00:00Z";
  const std::vector<std::vector<std::string>> cases = {
      {"--seed", "x", "--now", now, "--data", data},
      {"--seed", "12abc", "--now", now, "--data", data},
      {"--seed", "-1", "--now", now, "--data", data},
      {"--seed", "1", "--now", "yesterday", "--data", data},
      {"--seed", "1", "--now", now, "--data", data, "--bogus"},
      {"--now", now, "--data", data, "--seed"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1] + " " + args.back());
    CliProcess& cli = StartExactly(args);
    // Nothing may appear on standard output, where a caller expects JSON; the usage goes to the
    // error file.
    EXPECT_EQ(cli.ReadLine(), std::nullopt);
    EXPECT_EQ(cli.Wait(), 2);
    // Read after `Wait`, so the driver has ended and the file is complete.
    const std::string error = cli.ErrorOutput();
    EXPECT_NE(error.find("anvil-cli: "), std::string::npos) << error;
    EXPECT_NE(error.find("usage"), std::string::npos) << error;
  }
}

// These options are well formed but name something that does not exist. The status is only
// required to differ from 0, and the message must repeat the bad name.
TEST_F(CliProtocolTest, UnusableSetUpExitsNonZeroWithAMessage) {
  struct Case {
    std::vector<std::string> extra;
    const char* named;  // what the message must name
  };
  const Case cases[] = {
      {{"--channel", "bogus"}, "bogus"},
      {{"--scene", "Nowhere"}, "Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    CliProcess& cli = Start(c.extra);
    EXPECT_EQ(cli.ReadLine(), std::nullopt);
    EXPECT_NE(cli.Wait(), 0);
    EXPECT_NE(cli.ErrorOutput().find(c.named), std::string::npos) << cli.ErrorOutput();
  }
}

}  // namespace
}  // namespace anvil

namespace anvil {
namespace {

TEST_F(CliProtocolTest, ANewGameForgesAndMergesItsFirstWeaponThroughTheDriver) {
  CliProcess& cli = Start();
  const json start = cli.Send("state");
  int weapons = 0;
  for (const json& p : start["pieces"]) weapons += p["kind"] == 0 ? 1 : 0;
  EXPECT_EQ(weapons, 1);
  EXPECT_TRUE(Shown("MakeFirstBtn"));
  FinishGuide(cli);
  EXPECT_FALSE(Shown("MakeFirstBtn"));
  // The book's tier-2 entry waits with its reward, and the guide's end is saved.
  EXPECT_TRUE(Object("Canvas/Panels/BookPanel/BookPages/BookPageweapon/Entry2/Reward")["active"].get<bool>());
  const json state = cli.Send("state");
  // Index 0 is the weapon kind, and the merge has raised its highest tier reached to 2.
  EXPECT_EQ(state["equip"][0]["maxMakeTearLevel"], 2);
  // Two weapons went into the merge and one came out, so the count is back at 1.
  EXPECT_EQ(state["curPutNum"][0], 1);
  ASSERT_EQ(cli.Send("quit")["ok"], true);
  EXPECT_EQ(cli.Wait(), 0);
  // A restart keeps the merged weapon and does not start the guide again.
  CliProcess& again = Start();
  const json after = again.Send("state");
  int tier2 = 0;
  for (const json& p : after["pieces"]) tier2 += (p["kind"] == 0 && p["tier"] == 2) ? 1 : 0;
  // One weapon of tier 2 after the restart shows that the merged piece was saved once, neither
  // lost nor doubled.
  EXPECT_EQ(tier2, 1);
  EXPECT_FALSE(Shown("MakeFirstBtn"));
}

}  // namespace
}  // namespace anvil

namespace anvil {
namespace {

// The key acts on what is open: the first press closes the popup and does not also ask to leave,
// and the second press opens the exit question. Half a second of game time follows each press
// before the popups are checked, as game time moves only by command.
TEST_F(CliProtocolTest, TheBackKeyAsksToLeaveAndQuitEndsTheSession) {
  CliProcess& cli = Start();
  FinishGuide(cli);
  // The first merge opened the new-equipment popup: the back key closes it first.
  ASSERT_TRUE(Shown("EquipPopUp"));
  ASSERT_EQ(cli.Send("key back")["ok"], true);
  ASSERT_EQ(cli.Send("advance 0.5")["ok"], true);
  EXPECT_FALSE(Shown("EquipPopUp"));
  EXPECT_FALSE(Shown("ExitPopUp"));
  ASSERT_EQ(cli.Send("key back")["ok"], true);
  ASSERT_EQ(cli.Send("advance 0.5")["ok"], true);
  EXPECT_TRUE(Shown("ExitPopUp"));
  const json quit = cli.Send("tap ExitQuitBtn");
  EXPECT_EQ(quit["ok"], true) << quit.dump();
  // The answer to the tap itself reports the exit, and the process then ends with status 0
  // although its input is still open.
  EXPECT_EQ(quit["exited"], true) << quit.dump();
  EXPECT_EQ(cli.Wait(), 0);
}

}  // namespace
}  // namespace anvil
