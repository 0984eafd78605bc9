#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/window/ScriptPopups.h"
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Picture = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Picture Load(const fs::path& file) {
  SDL_Surface* raw = IMG_Load(file.string().c_str());
  if (!raw) return nullptr;
  Picture argb(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0));
  SDL_FreeSurface(raw);
  return argb;
}

uint32_t Pixel(const SDL_Surface* s, int x, int y) { return static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x] & 0xffffffu; }

// Number of different colours in a picture (capped): a blank or one-colour screen has very few.
int Colours(const SDL_Surface* s) {
  std::vector<uint32_t> seen;
  for (int y = 0; y < s->h; y += 3) {
    for (int x = 0; x < s->w; x += 3) {
      const uint32_t p = Pixel(s, x, y);
      if (std::find(seen.begin(), seen.end(), p) == seen.end()) seen.push_back(p);
      if (seen.size() >= 500) return 500;
    }
  }
  return static_cast<int>(seen.size());
}

// Share of the pixels in a band of rows [y0, y1) that differ between two pictures of the same size.
double Changed(const SDL_Surface* a, const SDL_Surface* b, int y0, int y1) {
  int changed = 0, total = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = 0; x < a->w; ++x, ++total) changed += Pixel(a, x, y) != Pixel(b, x, y) ? 1 : 0;
  }
  return total ? static_cast<double>(changed) / total : 0.0;
}

// Under the sanitizers, the window program's leak reports from the system's GL library are recognised by
// their full stacks only, which the slow unwinder gives; without the sanitizers the setting is unused.
constexpr const char* kFullStacks = "ASAN_OPTIONS=\"$ASAN_OPTIONS:fast_unwind_on_malloc=0\" ";

class WindowPlayTest : public ::testing::Test {
 protected:
  // Runs the window program under a virtual display with a script, and `extra` options after the others;
  // returns the program's own exit status. The program runs from a small shell script that writes its
  // status to a file: xvfb-run's status also reports its own clean-up, which can fail after a quick run.
  int Play(const std::string& script, bool freshFolder = true, const std::string& scene = "Play",
           const std::string& extra = "") {
    if (freshFolder || folder_.empty()) folder_ = test::FreshTestFolder("window");
    save_ = folder_ / "save";
    shots_ = folder_ / "shots";
    std::ofstream(folder_ / "script.txt") << script;
    const fs::path status = folder_ / "status.txt";
    fs::remove(status);
    std::ofstream(folder_ / "run.sh") << "'" << ANVIL_WINDOW_PATH << "' --data '" << save_.string() << "' --tables '"
                                      << ANVIL_SOURCE_DATA_DIR << "' --seed 8 --now 2024-03-01T12:00:00Z --mute --scene " << scene
                                      << " --device-lang en --script '" << (folder_ / "script.txt").string()
                                      << "' --screenshot-dir '" << shots_.string() << "' " << extra << "\necho $? > '"
                                      << status.string() << "'\n";
    const std::string command = std::string(kFullStacks) + ANVIL_XVFB_RUN + " -a -s '-screen 0 1280x1400x24' sh '" +
                                (folder_ / "run.sh").string() + "' > '" + (folder_ / "out.txt").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream statusIn(status);
    int own = -1;
    if (statusIn >> own) return own;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  Picture Shot(const std::string& name) { return Load(shots_ / name); }
  std::string Output() {
    std::ifstream in(folder_ / "out.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_, save_, shots_;
};

TEST_F(WindowPlayTest, TheFirstForgeAndMergeShowOnScreen) {
  const int status = Play(
      "wait 1\n"
      "screenshot start.png\n"
      "tap MakeBtn\n"
      "wait 1.5\n"
      "screenshot forged.png\n"
      "drag Board/WeaponFolder#0 Board/WeaponFolder#1\n"
      "wait 1.5\n"
      "screenshot merged.png\n"
      "quit\n");
  ASSERT_EQ(status, 0) << Output();
  Picture start = Shot("start.png"), forged = Shot("forged.png"), merged = Shot("merged.png");
  ASSERT_TRUE(start && forged && merged) << Output();
  ASSERT_EQ(start->w, 540);
  ASSERT_EQ(start->h, 1170);
  for (const SDL_Surface* s : {start.get(), forged.get(), merged.get()}) EXPECT_GT(Colours(s), 200);
  // The forged piece lands on the board; the bottom bar stays as it was.
  EXPECT_GT(Changed(start.get(), forged.get(), 500, 900), 0.002);
  EXPECT_EQ(Changed(start.get(), forged.get(), 1100, 1170), 0.0);
  // The merge opens the new-equipment popup over the middle of the screen.
  EXPECT_GT(Changed(forged.get(), merged.get(), 420, 680), 0.3);
  // Closing the window ran the quit path: the save is on disk.
  EXPECT_TRUE(fs::exists(save_ / "Save.txt"));
}

TEST_F(WindowPlayTest, ResizedToLandscapeOrASliverTheGameKeepsRunning) {
  const int status = Play(
      "wait 0.5\n"
      "resize 900 400\n"
      "wait 0.5\n"
      "screenshot wide.png\n"
      "resize 30 4\n"
      "wait 0.5\n"
      "resize 540 1170\n"
      "minimize\n"
      "wait 0.5\n"
      "restore\n"
      "key escape\n"
      "wait 0.5\n"
      "screenshot back.png\n"
      "quit\n");
  ASSERT_EQ(status, 0) << Output();
  Picture wide = Shot("wide.png"), back = Shot("back.png");
  ASSERT_TRUE(wide && back) << Output();
  // Letterboxed: the picture keeps its portrait proportions inside the landscape window.
  EXPECT_EQ(wide->h, 400);
  EXPECT_NEAR(wide->w, 400 * 1080 / 2340, 1);
  EXPECT_GT(Colours(wide.get()), 100);
  EXPECT_EQ(back->w, 540);
  EXPECT_GT(Colours(back.get()), 200);
}

TEST_F(WindowPlayTest, TheWindowSizeIsRememberedForTheNextStart) {
  ASSERT_EQ(Play("wait 0.2\nresize 600 1000\nwait 0.2\nquit\n"), 0) << Output();
  std::ifstream placement(save_ / "Window.txt");
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(placement >> x >> y >> w >> h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 1000);
  ASSERT_EQ(Play("wait 0.2\nscreenshot again.png\nquit\n", false), 0) << Output();
  Picture again = Shot("again.png");
  ASSERT_TRUE(again) << Output();
  EXPECT_EQ(again->h, 1000);  // the picture inside a 600 x 1000 window
  EXPECT_NEAR(again->w, 1000 * 1080 / 2340, 1);
}

TEST_F(WindowPlayTest, TheFrameBenchmarkReportsTheGivenAndALateGameDrawnWholeAndKept) {
  folder_ = test::FreshTestFolder("bench");
  const std::string command = std::string(kFullStacks) + ANVIL_XVFB_RUN + " -a -s '-screen 0 1280x1400x24' " + ANVIL_WINDOW_PATH + " --tables '" +
                              ANVIL_SOURCE_DATA_DIR + "' --data '" + (folder_ / "save").string() + "' --bench-frames 5 > '" +
                              (folder_ / "out.txt").string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Output();
  const std::string out = Output();
  for (const char* row : {"empty window (clear, present)", "the given save", "a late game, every tab of the board full",
                          "idle, drawn whole", "idle, kept", "shop popup open, drawn whole", "shop popup open, kept",
                          "forging every half second, kept", "96 more pieces on the board, kept"}) {
    EXPECT_NE(out.find(row), std::string::npos) << row << " missing in:\n" << out;
  }
  EXPECT_EQ(out.find("no popup"), std::string::npos) << out;
  // The late game is played in a folder of its own: the given one holds the first game only.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "save" / "late")) << out;
}

TEST_F(WindowPlayTest, ADiamondPackBoughtThroughTheStoreScreenReachesTheCounter) {
  folder_ = test::FreshTestFolder("window-shop");
  {
    // A player past the first-play guide, with 100 diamonds.
    FakeClock clock(*ParseIso8601("2024-03-01T12:00:00"));
    SaveFileStore store(folder_ / "save", &clock);
    ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());
    ASSERT_TRUE(store.Write("Save.txt?tag=ScPro", 3).ok());
    ASSERT_TRUE(store.Write("Save.txt?tag=Dia", 100.0).ok());
    ASSERT_TRUE(store.Flush().ok());
  }
  const int status = Play(
      "wait 1\n"
      "expect-text DiamondText 100\n"
      "tap ShopBtn\n"
      "wait 0.5\n"
      "tap DiamondsTab\n"
      "wait 0.3\n"
      "tap Canvas/Panels/ShopPanel/DiamondsPage/Diamond2/BuyBtn\n"
      "wait 0.3\n"
      "screenshot store.png\n"
      "expect-text DiamondText 100\n"
      "tap overlay:accept\n"
      "wait 2\n"
      "screenshot bought.png\n"
      "expect-text DiamondText 625\n"
      "quit\n",
      false);
  ASSERT_EQ(status, 0) << Output();
  Picture store = Shot("store.png"), bought = Shot("bought.png");
  ASSERT_TRUE(store && bought) << Output();
  // The store screen covered the middle of the game, and it is gone once paid.
  EXPECT_GT(Changed(store.get(), bought.get(), 450, 750), 0.2);
  SaveFileStore reader(save_);
  EXPECT_EQ(reader.Load("Save.txt").data.GetDouble("Dia"), 625.0);
  EXPECT_EQ(reader.Load("Save.txt").data.GetBool("Pay"), true);
}

TEST_F(WindowPlayTest, AFirstStartWalksFromTheIntroToTheBoardWithClicks) {
  const int status = Play(
      "wait 2.5\n"
      "screenshot intro.png\n"
      "tap StartBtn\n"
      "wait 1\n"
      "screenshot loading.png\n"
      "wait 4.5\n"
      "wait 1.5\n"
      "screenshot story.png\n"
      "tap StoryNextBtn\n"
      "wait 1.5\n"
      "tap StoryNextBtn\n"
      "wait 1.5\n"
      "tap StoryNextBtn\n"
      "wait 1.5\n"
      "tap StoryNextBtn\n"
      "wait 5.5\n"
      "screenshot select.png\n"
      "tap RightArrow\n"
      "wait 1\n"
      "tap SelectPlayBtn\n"
      "wait 5.5\n"
      "screenshot tutorial.png\n"
      "tap TutoNextBtn1\n"
      "wait 0.5\n"
      "tap TutoNextBtn2\n"
      "wait 5.5\n"
      "tap MakeBtn\n"
      "wait 1\n"
      "screenshot board.png\n"
      "quit\n",
      true, "Intro");
  ASSERT_EQ(status, 0) << Output();
  for (const char* name : {"intro.png", "loading.png", "story.png", "select.png", "tutorial.png", "board.png"}) {
    Picture shot = Shot(name);
    ASSERT_TRUE(shot) << name << Output();
    EXPECT_GT(Colours(shot.get()), 20) << name;
  }
  FakeClock clock;
  SaveFileStore store(save_, &clock);
  const LoadResult saved = store.Load("Save.txt");
  ASSERT_TRUE(saved.ok()) << saved.reason;
  EXPECT_EQ(saved.data.GetInt("ScPro"), 3);
  EXPECT_EQ(saved.data.GetInt("ID"), 1);
}

TEST_F(WindowPlayTest, AFolderThatCannotBeWrittenIsShownToThePlayerAtTheTopOfTheWindow) {
  folder_ = test::FreshTestFolder("window-readonly");
  // A folder that refuses new files: every save fails, as on a read-only disk.
  fs::create_directories(folder_ / "save");
  test::UnwritableFolder unwritable(folder_ / "save");
  if (!unwritable.ok()) GTEST_SKIP() << "no folder can be made unwritable here";
  ASSERT_EQ(Play("wait 0.5\nscreenshot trouble.png\nquit\n", false), 0) << Output();
  unwritable.Release();
  Picture trouble = Shot("trouble.png");
  ASSERT_TRUE(trouble) << Output();
  // The red strip across the top, with its message in white.
  int red = 0, white = 0;
  for (int x = 0; x < trouble->w; ++x) {
    for (int y = 0; y < 30; ++y) {
      const uint32_t p = Pixel(trouble.get(), x, y);
      const int r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
      red += r > 140 && g < 60 && b < 60 ? 1 : 0;
      white += r > 230 && g > 230 && b > 230 ? 1 : 0;
    }
  }
  EXPECT_GT(red, trouble->w * 15) << "no strip";
  EXPECT_GT(white, 50) << "no message on the strip";
  EXPECT_NE(Output().find("cannot be written"), std::string::npos) << Output();
}

TEST_F(WindowPlayTest, ASecondWindowOnAFolderInUseIsRefused) {
  folder_ = test::FreshTestFolder("window-twice");
  fs::create_directories(folder_ / "save");
  // A headless copy holds the folder until the test closes its input; the window started on it says so and
  // ends with status 1.
  const std::string cli = ANVIL_CLI_PATH;
  const std::string command = "'" + cli + "' --data '" + (folder_ / "save").string() + "' --tables '" +
                              ANVIL_SOURCE_DATA_DIR + "' --seed 1 --now 2024-03-01T12:00:00Z > /dev/null 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> holder(::popen(command.c_str(), "w"), ::pclose);
  ASSERT_TRUE(holder) << "the headless copy did not start";
  bool held = false;
  // A loaded machine may take a while to start it: up to half a minute.
  for (int i = 0; i < 600 && !held; ++i) {
    held = fs::exists(folder_ / "save" / "Preferences.txt") || fs::exists(folder_ / "save" / "Save.txt");
    if (!held) std::system("sleep 0.05");
  }
  ASSERT_TRUE(held) << "the headless copy did not start";
  EXPECT_EQ(Play("wait 0.2\nquit\n", false), 1);
  EXPECT_NE(Output().find("is in use by another copy of the game"), std::string::npos) << Output();
}

TEST_F(WindowPlayTest, ARecordedWindowSessionReplaysHeadlessToTheSameGame) {
  folder_ = test::FreshTestFolder("window-record");
  const fs::path record = folder_ / "session.rec";
  const int status = Play(
      "wait 1\n"
      "tap MakeFirstBtn\n"
      "wait 1.5\n"
      "drag Board/WeaponFolder#0 Board/WeaponFolder#1\n"
      "wait 1.5\n"
      "tap MakeBtn\n"
      "wait 1\n"
      "minimize\n"
      "wait 0.5\n"
      "restore\n"
      "key escape\n"
      "wait 0.5\n"
      "key escape\n"
      "wait 2\n"
      "quit\n",
      false, "Play", "--record '" + record.string() + "'");
  ASSERT_EQ(status, 0) << Output();
  const fs::path replayed = folder_ / "replayed";
  const std::string command = std::string(kFullStacks) + "'" + ANVIL_CLI_PATH + "' --replay '" + record.string() +
                              "' --data '" + replayed.string() + "' --tables '" + ANVIL_SOURCE_DATA_DIR + "' > '" +
                              (folder_ / "state.json").string() + "' 2> '" + (folder_ / "replay-err.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream stateIn(folder_ / "state.json");
  const auto state = nlohmann::json::parse(stateIn, nullptr, false);
  ASSERT_TRUE(state.is_object());
  // The guide's merge happened in the replay too: a second-tier weapon is on the board.
  bool merged = false;
  for (const auto& piece : state["pieces"]) merged = merged || (piece["kind"] == 0 && piece["tier"] == 2);
  EXPECT_TRUE(merged) << state["pieces"].dump();
  // Both games quit with the same save, tag for tag.
  FakeClock clock;
  const LoadResult played = SaveFileStore(save_, &clock).Load("Save.txt");
  const LoadResult again = SaveFileStore(replayed, &clock).Load("Save.txt");
  ASSERT_TRUE(played.ok() && again.ok()) << played.reason << again.reason;
  EXPECT_GT(played.data.Size(), 20u);
  EXPECT_EQ(played.data, again.data);
}

TEST_F(WindowPlayTest, EveryKindOfPopupIsDrawnOverTheGameAndPutAway) {
  folder_ = test::FreshTestFolder("window-popups");
  {
    FakeClock clock(*ParseIso8601("2024-03-01T12:00:00"));
    SaveFileStore store(folder_ / "save", &clock);
    ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());
    ASSERT_TRUE(store.Flush().ok());
  }
  // The variant each popup is opened with: a chapter, an advert event, a tier, the cloud save question.
  const std::map<std::string, int> variant = {{"stage", 1},      {"ads-up-level", 85}, {"ads-reset-skill", 90},
                                              {"equip", 6},      {"book", 6},          {"cloud", 4},
                                              {"cloud-done", 1}, {"fail", 1},          {"caution", 1}};
  std::string script = "wait 1\nscreenshot base.png\n";
  std::vector<std::string> names;
  for (const std::string& name : ScriptPopupNames()) {
    if (name == "close") continue;
    names.push_back(name);
    const auto it = variant.find(name);
    script += "popup " + name + " " + std::to_string(it == variant.end() ? 0 : it->second) + "\nwait 0.45\n";
    script += "screenshot " + name + ".png\npopup close\nwait 0.3\n";
  }
  script += "screenshot after.png\nquit\n";
  ASSERT_EQ(Play(script, false), 0) << Output();
  Picture base = Shot("base.png"), after = Shot("after.png");
  ASSERT_TRUE(base && after) << Output();
  ASSERT_GT(names.size(), 30u);
  // Below the battle strip the game stands still: a popup there is drawn, and once put away it is gone.
  const int top = base->h * 35 / 100, bottom = base->h * 85 / 100;
  for (const std::string& name : names) {
    Picture shot = Shot(name + ".png");
    ASSERT_TRUE(shot) << name;
    EXPECT_GT(Changed(base.get(), shot.get(), top, bottom), 0.03) << name << " drew nothing over the game";
  }
  EXPECT_LT(Changed(base.get(), after.get(), top, bottom), 0.03) << "a popup stayed on screen";
}

// The script example of docs/window.md, as written: it plays through in the main scene and fails (status 3)
// on the intro, where the window opens by default.
TEST_F(WindowPlayTest, TheGuidesScriptExampleRunsInTheMainSceneAndFailsOnTheIntro) {
  std::ifstream doc(fs::path(ANVIL_SOURCE_DATA_DIR) / ".." / "docs" / "window.md");
  std::string line, script;
  bool commandSeen = false, inBlock = false;
  while (std::getline(doc, line)) {
    if (!commandSeen) {
      commandSeen = line.starts_with("`build/dev/app/anvil --scene Play ") && line.find("--script") != std::string::npos;
    } else if (line.starts_with("```")) {
      if (inBlock) break;
      inBlock = true;
    } else if (inBlock) {
      script += line + "\n";
    }
  }
  ASSERT_TRUE(commandSeen && !script.empty()) << "docs/window.md shows the command line and then the script";
  struct Case {
    const char* scene;
    int status;
  };
  for (const Case& c : {Case{"Play", 0}, Case{"Intro", 3}}) {
    SCOPED_TRACE(c.scene);
    EXPECT_EQ(Play(script, true, c.scene), c.status) << Output();
  }
}

TEST_F(WindowPlayTest, AScriptNamingNothingOnScreenFails) {
  EXPECT_EQ(Play("wait 0.2\ntap NoSuchButton\n"), 3);
  EXPECT_NE(Output().find("NoSuchButton"), std::string::npos);
}

// A player clicks the stork flying over the strip and takes what it brings, with the mouse: the same game
// once more with the gift turned down shows what the click paid.
TEST_F(WindowPlayTest, AStorksRewardIsTakenWithTheMouse) {
  // The first stork, clicked as it comes: its gift is taken with the mouse in one game and closed in the
  // other. The two games differ by exactly what the stork offered, which the headless driver reads by
  // replaying the taking game's record up to the stork's click. (The CLI suite checks every kind of gift
  // against its offer.)
  const fs::path record = test::FreshTestFolder("window-stork-record") / "session.rec";
  auto play = [&](bool take) {
    const std::string answer = take ? "tap-if PopUpCanvas/PopUps/RewardPopUp/Plate/RewardBtn\n"
                                      "tap-if PopUpCanvas/PopUps/AdPopUp/Plate/AdYesBtn\n"
                                      "wait 0.5\n"
                                      "tap-if overlay:accept\n"
                                    : "tap-if PopUpCanvas/PopUps/RewardPopUp/Plate/CloseBtn\n"
                                      "tap-if PopUpCanvas/PopUps/AdPopUp/Plate/CloseBtn\n"
                                      "wait 0.5\n";
    return Play("wait 61.5\nscreenshot flying.png\ntap-if Stork\nwait 0.8\nscreenshot gift.png\n" + answer +
                    "wait 3\nquit\n",
                true, "Play", take ? "--record '" + record.string() + "'" : "");
  };
  ASSERT_EQ(play(false), 0) << Output();
  const SaveData declined = SaveFileStore(save_).Load("Save.txt").data;
  ASSERT_EQ(play(true), 0) << Output();
  const SaveData taken = SaveFileStore(save_).Load("Save.txt").data;
  ASSERT_TRUE(Shot("flying.png") && Shot("gift.png")) << Output();

  // The record up to the stork's click: its header and the first press and release.
  const fs::path clicked = record.parent_path() / "clicked.rec";
  {
    std::ifstream in(record);
    std::ofstream out(clicked);
    std::string line;
    int inputs = 0;
    while (std::getline(in, line) && inputs < 3) {
      if (line.find("\"input\"") != std::string::npos) ++inputs;
      if (inputs < 3) out << line << "\n";
    }
    ASSERT_EQ(inputs, 3) << "the record lacks the stork's click and the answer";
  }
  const fs::path stateFile = record.parent_path() / "state.json";
  const std::string command = std::string(kFullStacks) + "'" + ANVIL_CLI_PATH + "' --replay '" + clicked.string() +
                              "' --tables '" + ANVIL_SOURCE_DATA_DIR + "' > '" + stateFile.string() + "' 2> '" +
                              (record.parent_path() / "replay-err.txt").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream stateIn(stateFile);
  const auto offer = nlohmann::json::parse(stateIn, nullptr, false)["rewards"];
  const std::string state = offer["state"];
  const double amount = offer["pendingReward"];

  const double coins = taken.GetDouble("Coin").value_or(0) - declined.GetDouble("Coin").value_or(0);
  const double diamonds = taken.GetDouble("Dia").value_or(0) - declined.GetDouble("Dia").value_or(0);
  bool boost = false;
  for (const char* tag : {"AdBufMake", "AdBufCoin", "AdBufSpeed"}) boost |= taken.Exists(tag) && !declined.Exists(tag);
  const bool paysCoins = state == "RewardCoin" || state == "AdCoin";
  const bool paysDiamonds = state == "RewardDiamond" || state == "AdDiamond";
  const bool boosts = state == "MakeX2" || state == "CoinX2" || state == "SpeedX2";
  ASSERT_TRUE(paysCoins || paysDiamonds || boosts) << "the stork of this seed offers no gift: " << offer.dump();
  EXPECT_EQ(diamonds, paysDiamonds ? amount : 0.0) << offer.dump();
  EXPECT_EQ(boost, boosts) << offer.dump();
  // The coin and speed boosts change the warrior's earnings after them; the other gifts leave them the same.
  if (state != "CoinX2" && state != "SpeedX2") {
    EXPECT_EQ(coins, paysCoins ? amount : 0.0) << offer.dump();
  }
}

}  // namespace
}  // namespace anvil
