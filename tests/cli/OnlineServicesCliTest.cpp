#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "BuildSettings.h"
#include "tests/TestPng.h"
#include "tests/cli/CliProcess.h"

#include <fstream>

namespace anvil {
namespace {

using json = nlohmann::json;

// Used both as the game's identity and as the player that the operator's gifts are addressed to;
// the two must agree for a gift to arrive.
constexpr const char* kUuid = "c0000000-0000-4000-8000-00000000000c";
constexpr const char* kPostbox = "PopUpCanvas/PopUps/PostboxPanel/Plate/Viewport/MailList/";

// The online services end to end: anvil-server and its operator's command line on one database, and the
// game driven through anvil-cli, all on the drivers' clock.
class OnlineServicesCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("services-cli");
    db_ = (folder_ / "anvil.db").string();
    ASSERT_EQ(Admin({"ranking", "create", settings::RANKING_UID}).first, 0);
    // Time stamps follow game time, which these tests run ahead of the server's clock; that clock stands
    // at the drivers' start, so nothing the server answers depends on how fast the machine runs the test.
    const auto settingsFile = test::WriteServerSettings(folder_, {"REQUEST_WINDOW_SECONDS=7200"});
    std::filesystem::create_directories(folder_ / "pictures");
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--dev", "--db", db_, "--settings", settingsFile.string(), "--port", "0", "--now",
                                 "2024-03-01T12:00:00Z", "--still-clock", "--pictures",
                                 (folder_ / "pictures").string()},
        folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
  }
  std::pair<int, json> Admin(std::vector<std::string> words) {
    std::vector<std::string> args = {"admin", "--db", db_, "--create", "--now", "2024-03-01T12:00:00Z"};
    args.insert(args.end(), words.begin(), words.end());
    const test::ProgramRun run = test::RunProgram(ANVIL_SERVER_PATH, args, folder_);
    return {run.status, json::parse(run.output, nullptr, false)};
  }
  // A game with its backend identity, started again so that it meets the backend at start.
  void StartGame() {
    cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "game", {"--backend", server_->Url()}),
                                        folder_ / "cli.err");
    Ok("set identity " + std::string(kUuid) + " Ada");
    Ok("restart");
    Ok("net wait");
    // The start-up chain ends with the news popup; the player closes it.
    const json log = Ok("log");
    EXPECT_NE(log["popups"].dump().find("NewsPopUp"), std::string::npos) << log.dump();
    Ok("key back");
    Ok("advance 1");
  }
  json Ok(const std::string& command) {
    json answer = cli_->Send(command);
    EXPECT_EQ(answer["ok"], true) << command << ": " << answer.dump();
    return answer;
  }
  json State() { return cli_->Send("state"); }
  json Object(const std::string& path) {
    const json answer = cli_->Send("objects " + path);
    return answer.contains("objects") && !answer["objects"].empty() ? answer["objects"][0] : json::object();
  }
  json Online() { return State()["online"]; }
  // A picture the server serves at /pictures/NAME.png, and its address.
  std::string ServePicture(const std::string& name, std::uint32_t w, std::uint32_t h) {
    std::ofstream(folder_ / "pictures" / (name + ".png"), std::ios::binary) << test::PngStart(w, h);
    return PictureAddress(name);
  }
  std::string PictureAddress(const std::string& name) { return server_->Url() + "/pictures/" + name + ".png"; }
  // The game met at start, without closing what the start-up chain showed. `now` is the game's clock at
  // start: a second install must start later than the first, or its first request is the first's replay.
  void StartGameAsIs(const std::string& now = "2024-03-01T12:00:00Z") {
    cli_ = std::make_unique<CliProcess>(
        StandardCliArgs(folder_ / "game", {"--backend", server_->Url(), "--now", now}), folder_ / "cli.err");
    Ok("set identity " + std::string(kUuid) + " Ada");
    Ok("restart");
    Ok("net wait");
  }
  // Opens the postbox and waits for its list.
  json OpenPostbox() {
    Ok("press 4");
    Ok("net wait");
    return Online()["postbox"];
  }

  std::filesystem::path folder_;
  std::string db_;
  // Declared before the game's process and therefore destroyed after it: the game ends while its
  // server is still up.
  std::unique_ptr<test::ServerProcess> server_;
  std::unique_ptr<CliProcess> cli_;
};

TEST_F(OnlineServicesCliTest, ACouponTypedInTheBoxArrivesInThePostboxOnceAndPaysWhenTaken) {
  // The code is stored in capitals, typed first in small letters and the second time in capitals,
  // so the test also shows that case does not make it a different coupon.
  ASSERT_EQ(Admin({"coupon", "add", "SPRING24", "--item", "GEM", "--count", "500"}).first, 0);
  StartGame();
  Ok("tap CouponBtn");
  Ok("type CouponInput spring24");
  EXPECT_EQ(Online()["coupon"], "spring24");
  Ok("press 55");
  Ok("net wait");
  json log = Ok("log");
  EXPECT_NE(log["popups"].dump().find("CouponMailPopUp"), std::string::npos) << log.dump();
  EXPECT_EQ(log["failures"], json::array());
  // A redeemed code is cleared from the input box.
  EXPECT_EQ(Online()["coupon"], "");
  // A slow machine may list the postbox a wall-clock second after the redemption: the gift's remaining
  // time is still the coupon's 99 days.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const json box = OpenPostbox();
  ASSERT_EQ(box.size(), 1u) << box.dump();
  EXPECT_EQ(box[0]["line"], "500 Diamonds");
  EXPECT_EQ(box[0]["time"], "99d ");
  // Read once the gift is listed but not yet taken, so the 500 must come from the tap and not from
  // the redemption.
  const double before = State()["diamond"];
  Ok(std::string("tap ") + kPostbox + "DiaMail/GetBtn");
  Ok("net wait");
  EXPECT_EQ(State()["diamond"].get<double>(), before + 500);
  EXPECT_EQ(Online()["postbox"], json::array());

  Ok("tap CouponBtn");
  Ok("type CouponInput SPRING24");
  Ok("press 55");
  Ok("net wait");
  log = Ok("log");
  // The second try is refused with failure 3, and the unchanged diamonds below confirm that
  // nothing was paid.
  EXPECT_EQ(log["failures"], json::array({3})) << log.dump();
  EXPECT_EQ(State()["diamond"].get<double>(), before + 500);
}

TEST_F(OnlineServicesCliTest, EveryPostboxItemCodeIsGrantedOnce) {
  StartGame();
  // `entry` is the name of the gift's row in the postbox, needed to tap its button, and `granted`
  // judges the effect from the states before and after the tap.
  struct Case {
    std::string code;
    int count;
    std::string entry;
    std::function<bool(const json& before, const json& after)> granted;
  };
  // The source is compared as well as the kind, because the doubled and the tripled boost of one
  // kind can run at the same time: CRAFT_X2 must not pass for CRAFT_X3. A boost that is not listed
  // counts as not granted.
  auto boost = [](const json& state, const std::string& kind, const std::string& source) {
    for (const json& b : state["boosts"]) {
      if (b["kind"] == kind && b["source"] == source) return b["on"].get<bool>() && b["remaining"].get<double>() > 200;
    }
    return false;
  };
  // For the four equipment codes the count is the tier, not a number of pieces: WP with 12 has to
  // give one bagged piece of kind 0 and tier 12.
  auto bag = [](const json& state, int kind, int tier) {
    for (const json& p : state["pieces"]) {
      if (p["bag"] == true && p["kind"] == kind && p["tier"] == tier) return true;
    }
    return false;
  };
  // All cases run in one game, one after another, so effects add up and most checks look only for
  // what their own gift brings. Coins are checked with >= because play may earn more meanwhile,
  // diamonds with == because nothing else should change them. For Ach_W the check is that the
  // diamonds stay as they were.
  const std::vector<Case> cases = {
      {"GOLD", 100, "CoinMail", [](const json& b, const json& a) { return a["coin"].get<double>() >= b["coin"].get<double>() + 100; }},
      {"GEM", 200, "DiaMail", [](const json& b, const json& a) { return a["diamond"].get<double>() == b["diamond"].get<double>() + 200; }},
      {"CRAFT_X2", 5, "CraftX2Mail", [&](const json&, const json& a) { return boost(a, "forge", "advert"); }},
      {"GOLD_X2", 5, "GoldX2Mail", [&](const json&, const json& a) { return boost(a, "coin", "advert"); }},
      {"SPEED_X2", 5, "SpeedX2Mail", [&](const json&, const json& a) { return boost(a, "speed", "advert"); }},
      {"CRAFT_X3", 5, "CraftX3Mail", [&](const json&, const json& a) { return boost(a, "forge", "shop"); }},
      {"GOLD_X3", 5, "GoldX3Mail", [&](const json&, const json& a) { return boost(a, "coin", "shop"); }},
      {"SPEED_X3", 5, "SpeedX3Mail", [&](const json&, const json& a) { return boost(a, "speed", "shop"); }},
      {"WP", 12, "WeaponBagMail", [&](const json&, const json& a) { return bag(a, 0, 12); }},
      {"SD", 7, "ShieldBagMail", [&](const json&, const json& a) { return bag(a, 1, 7); }},
      {"HM", 5, "HelmBagMail", [&](const json&, const json& a) { return bag(a, 2, 5); }},
      {"PT", 3, "PetBagMail", [&](const json&, const json& a) { return bag(a, 3, 3); }},
      {"STORK", 30, "StorkMail",
       [](const json& b, const json& a) {
         // The count is in minutes and the remaining time in seconds: 30 must add 1800, less 5 for
         // the time that passes between the two states, so at least 1795.
         return a["shop"]["vip"]["remaining"].get<double>() >= b["shop"]["vip"]["remaining"].get<double>() + 30 * 60 - 5;
       }},
      {"STARTERPACK", 1, "StarterPackMail", [](const json&, const json& a) { return a["shop"]["packs"]["starter"].get<bool>(); }},
      {"MASTERPACK", 1, "MasterPackMail", [](const json&, const json& a) { return a["shop"]["packs"]["master"].get<bool>(); }},
      {"VIP30", 1, "Vip30Mail", [](const json&, const json& a) { return a["shop"]["vip"]["on"].get<bool>(); }},
      {"MONKEYPACK", 1, "WarriorPackMail", [](const json&, const json& a) { return a["shop"]["packs"]["warrior"].get<bool>(); }},
      {"NOADS", 1, "NoAdsMail", [](const json&, const json& a) { return a["shop"]["payer"].get<bool>(); }},
      {"Ach_W", 1, "AchWeaponMail", [](const json& b, const json& a) { return a["diamond"] == b["diamond"]; }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Admin({"postbox", "send", "--player", kUuid, "--item", c.code, "--count", std::to_string(c.count)}).first, 0);
    const json box = OpenPostbox();
    // Exactly one entry also shows that the gift of the case before has left the list.
    ASSERT_EQ(box.size(), 1u) << c.code << " " << box.dump();
    // Taken anew in each case, so earlier gifts are part of the starting point.
    const json before = State();
    Ok(std::string("tap ") + kPostbox + c.entry + "/GetBtn");
    Ok("net wait");
    Ok("advance 1.5");  // the flying rewards land
    const json after = State();
    EXPECT_TRUE(c.granted(before, after)) << c.code;
    EXPECT_EQ(after["online"]["postbox"], json::array()) << c.code;
    const json log = Ok("log");
    EXPECT_EQ(log["failures"], json::array()) << c.code << " " << log.dump();
    // The item is gone: its use cannot be repeated.
    EXPECT_EQ(Admin({"postbox", "list", "--player", kUuid}).second["items"].back()["used"].is_null(), false) << c.code;
  }
}

TEST_F(OnlineServicesCliTest, AClearedStageRecordsAScoreThatTheRankingPanelLists) {
  StartGame();
  // A strong warrior clears the first stage within a minute.
  Ok("set level WUp0 2000");
  bool cleared = false;
  // Stops as soon as the stage number reaches 3, and gives up after 30 steps of 10, that is 300
  // seconds of game time.
  for (int i = 0; i < 30 && !cleared; ++i) {
    Ok("advance 10");
    cleared = State()["stage"]["stage"].get<int>() >= 3;
  }
  ASSERT_TRUE(cleared) << State()["stage"].dump() << State()["popups"].dump();
  // The score is sent in the background; without the wait the operator's command could read the
  // records too early.
  Ok("net wait");
  const json log = Ok("log");
  // Matches the end of the endpoint's value together with the key that follows it, which relies on
  // keys being written in alphabetical order without spaces.
  EXPECT_NE(log["backend"].dump().find("URL_PLAYORVIK_API_RANKING_RECORD\",\"frame\""), std::string::npos) << log.dump();
  // Read from the database by the operator's command, so the score is confirmed independently of
  // what the game displays.
  const json records = Admin({"ranking", "records", settings::RANKING_UID}).second["records"];
  ASSERT_EQ(records.size(), 1u) << records.dump();
  EXPECT_EQ(records[0]["nickname"], "Ada");
  EXPECT_GE(records[0]["score"].get<double>(), 1.0);

  // Button 57 (the first-play guide still holds the menu's own buttons).
  Ok("press 57");
  Ok("net wait");
  const json ranking = Online()["ranking"];
  // The panel's rows come from the server, and the player's own entry is held beside them; both
  // must carry the name set at the start.
  ASSERT_EQ(ranking["rows"].size(), 1u) << ranking.dump();
  EXPECT_EQ(ranking["rows"][0]["nickname"], "Ada");
  EXPECT_EQ(ranking["nickname"], "Ada");
  EXPECT_EQ(Object("Canvas/Panels/RankingPanel")["activeInHierarchy"], true);
}

TEST_F(OnlineServicesCliTest, TheServiceInfoRecordBlocksAnOldVersionAndOffersTheUpdate) {
  // Has to be stored before the game starts, since it is fetched during start-up. The probability
  // of 35 in the advert row comes back below as `interstitialRate`.
  ASSERT_EQ(Admin({"service-info", "set", "--json",
                   R"({"service":{"aos":{"block_version":"1","update":true,"latest_version":2}},"ad":[{"service":true,"ad":"interstitial","probability":35}]})"})
                .first,
            0);
  // Started by hand, because StartGame insists on the news popup, while here the update popup is
  // expected.
  cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "game", {"--backend", server_->Url()}), folder_ / "cli.err");
  Ok("set identity " + std::string(kUuid) + " Ada");
  Ok("restart");
  Ok("net wait");
  const json log = Ok("log");
  EXPECT_NE(log["popups"].dump().find("UpdatePopUp"), std::string::npos) << log.dump();
  const json online = Online();
  EXPECT_EQ(online["serviceInfo"]["update"], true);
  EXPECT_EQ(online["serviceInfo"]["block"], true);
  EXPECT_EQ(online["interstitialRate"], 35);
}

TEST_F(OnlineServicesCliTest, AServiceInfoRecordOfTheWrongFormKeepsTheDefaults) {
  // Stored behind the operator's check, as a damaged or foreign record would be.
  ASSERT_EQ(Admin({"service-info", "set", "--json", R"({"banner":{"en_US":[{"title":"Sale","url":"https://x.invalid"}]}})"}).first, 0);
  // StartGame also checks that the news popup still appears, so the odd record does not break off
  // the start-up chain.
  StartGame();
  const json online = Online();
  EXPECT_EQ(online["serviceInfo"]["update"], false);
  EXPECT_EQ(online["serviceInfo"]["block"], false);
  // The banner row is still counted although it has no picture; the settings that the record
  // leaves out keep their defaults.
  EXPECT_EQ(online["serviceInfo"]["banners"], 1);
  EXPECT_EQ(online["interstitialRate"], 0);
}

TEST_F(OnlineServicesCliTest, TheEventBannerIsDownloadedKeptByTheHashOfItsAddressAndShownInTheNews) {
  const std::string good = ServePicture("spring", 780, 260);
  // Three rows, of which only the first has a picture that can be fetched and kept. Lists of name
  // and value pairs in braces become JSON objects, other lists become arrays, so the depth of the
  // braces matters here.
  const json record = {{"banner",
                        {{"en_US",
                          {{{"title", "Spring"}, {"url", "https://anvil.invalid/spring"}, {"image", good}},
                           {{"title", "Gone"}, {"url", "https://anvil.invalid/gone"}, {"image", PictureAddress("gone")}},
                           {{"title", "Local"}, {"url", "https://anvil.invalid/local"}, {"image", "file:///etc/passwd"}}}}}}};
  ASSERT_EQ(Admin({"service-info", "set", "--json", record.dump()}).first, 0);
  StartGameAsIs();
  json pictures = Online()["pictures"];
  const std::string sprite = pictures["event"].get<std::string>();
  EXPECT_EQ(sprite.rfind("download/", 0), 0u) << sprite;
  // The prefix "download/" has 9 characters and the hash 32, 41 in all. The same 9 are cut off
  // below to get the name of the kept file.
  EXPECT_EQ(sprite.size(), 9u + 32u);
  EXPECT_EQ(pictures["eventLoading"], false);
  const auto kept = folder_ / "game" / "Pictures" / (sprite.substr(9) + ".png");
  EXPECT_TRUE(std::filesystem::is_regular_file(kept));
  // Only the good picture was kept; the missing one and the file address left nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "game" / "Pictures"), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(Object("PopUpCanvas/PopUps/NewsPopUp/Plate/EventImg")["activeInHierarchy"], true);

  // With the server's copy gone, the kept one still shows after a restart.
  std::filesystem::remove(folder_ / "pictures" / "spring.png");
  Ok("restart");
  Ok("net wait");
  EXPECT_EQ(Online()["pictures"]["event"], sprite);
}

TEST_F(OnlineServicesCliTest, ABannerPictureThatIsNotAPngOrTooLargeLeavesTheLoadingMark) {
  // The name ends in .png but the content is text, so the refusal has to rest on the content.
  std::ofstream(folder_ / "pictures" / "page.png") << "<html>a page, not a picture</html>";
  const std::string huge = ServePicture("huge", 5000, 5000);
  const json record = {{"banner",
                        {{"en_US",
                          {{{"title", "A"}, {"url", "https://anvil.invalid/a"}, {"image", PictureAddress("page")}},
                           {{"title", "B"}, {"url", "https://anvil.invalid/b"}, {"image", huge}}}}}}};
  ASSERT_EQ(Admin({"service-info", "set", "--json", record.dump()}).first, 0);
  StartGameAsIs();
  const json pictures = Online()["pictures"];
  EXPECT_EQ(pictures["event"], nullptr);
  // Both rows fail, so there is no sprite to show and the loading mark stays on even though the
  // network has settled.
  EXPECT_EQ(pictures["eventLoading"], true);
  // The folder may be absent or empty. The existence test must come first, because is_empty throws
  // on a missing path.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "game" / "Pictures") &&
               !std::filesystem::is_empty(folder_ / "game" / "Pictures"));
}

TEST_F(OnlineServicesCliTest, AnOfferOpensItsPopupWithItsPictureAndWithoutOneTheNewsFollows) {
  const std::string picture = ServePicture("offer", 720, 360);
  auto offer = [](const std::string& image) {
    return json{{"crosspromotion",
                 {{"probability", 100},
                  {"en_US", {{{"probability", 100}, {"package", "com.example.other"}, {"image", image}}}}}}};
  };
  ASSERT_EQ(Admin({"service-info", "set", "--json", offer(picture).dump()}).first, 0);
  StartGameAsIs();
  json log = Ok("log");
  EXPECT_NE(log["popups"].dump().find("CrossProPopUp"), std::string::npos) << log.dump();
  EXPECT_EQ(log["popups"].dump().find("NewsPopUp"), std::string::npos) << log.dump();
  json pictures = Online()["pictures"];
  EXPECT_EQ(pictures["crossPromotion"].get<std::string>().rfind("download/", 0), 0u) << pictures.dump();
  EXPECT_EQ(pictures["crossPromotionLoading"], false);

  // An offer whose picture cannot be had goes on to the news.
  ASSERT_EQ(Admin({"service-info", "set", "--json", offer(PictureAddress("missing")).dump()}).first, 0);
  cli_.reset();
  std::filesystem::remove_all(folder_ / "game");
  StartGameAsIs("2024-03-01T12:00:05Z");
  log = Ok("log");
  EXPECT_EQ(log["popups"].dump().find("CrossProPopUp"), std::string::npos) << log.dump();
  EXPECT_NE(log["popups"].dump().find("NewsPopUp"), std::string::npos) << log.dump();
}

// The start-up chain asks for the own rank only once the record is in: a player on the ranking reads its
// rank at once, also on the first start. A boss kill records the stage it opens, not the one it closes.
TEST_F(OnlineServicesCliTest, TheOwnRankFollowsTheRecordAndABossKillRecordsTheStageItOpens) {
  StartGameAsIs();
  // The rank is asked for in a later frame than the record's answer came in.
  std::map<std::string, std::int64_t> firstDone;
  const json started = Ok("log");
  for (const json& e : started["backend"]) firstDone.emplace(e["endpoint"].get<std::string>(), e["frame"].get<std::int64_t>());
  ASSERT_TRUE(firstDone.count("URL_PLAYORVIK_API_RANKING_RECORD") && firstDone.count("URL_PLAYORVIK_API_RANKING_MY"))
      << started.dump();
  EXPECT_GT(firstDone["URL_PLAYORVIK_API_RANKING_MY"], firstDone["URL_PLAYORVIK_API_RANKING_RECORD"]) << started.dump();
  EXPECT_EQ(Online()["ranking"]["rank"], 1) << Online()["ranking"].dump();
  Ok("key back");
  Ok("advance 1");
  Ok("set level WUp0 2000");
  bool cleared = false;
  for (int i = 0; i < 30 && !cleared; ++i) {
    Ok("advance 5");
    cleared = State()["stage"]["stage"].get<int>() >= 2;
  }
  ASSERT_TRUE(cleared) << State()["stage"].dump();
  Ok("net wait");
  const json best = State()["stage"]["chapterMaxStage"];
  const json records = Admin({"ranking", "records", settings::RANKING_UID}).second["records"];
  ASSERT_EQ(records.size(), 1u) << records.dump();
  EXPECT_EQ(records[0]["score"].get<double>(), best[0].get<double>()) << records.dump() << best.dump();
}

// A fresh install asks for one access token, and a later start reuses the stored one.
TEST_F(OnlineServicesCliTest, OneAccessTokenIsAskedForAndKeptAcrossStarts) {
  auto accessRequests = [](const json& log) {
    int n = 0;
    for (const json& e : log["backend"]) n += e["endpoint"] == "URL_PLAYORVIK_API_ACCESS_INIT" ? 1 : 0;
    return n;
  };
  StartGameAsIs();
  EXPECT_EQ(accessRequests(Ok("log")), 1);
  EXPECT_EQ(Online()["hasToken"], true);
  Ok("restart");
  Ok("net wait");
  const json log = Ok("log");
  EXPECT_EQ(accessRequests(log), 0) << log.dump();
  EXPECT_NE(log["popups"].dump().find("NewsPopUp"), std::string::npos) << log.dump();
}

}  // namespace
}  // namespace anvil
