#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "BuildSettings.h"
#include "platform/HttpClient.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

using json = nlohmann::json;

// The two ids must differ: the load test tells by them whether the second install took over the
// first one's identity.
constexpr const char* kUuidA = "a0000000-0000-4000-8000-00000000000a";
constexpr const char* kUuidB = "b0000000-0000-4000-8000-00000000000b";

// The end-to-end path of the cloud save: the identity provider and anvil-server on loopback in a scratch
// folder, the game server trusting the provider's public key alone, and two installs of the game (two data
// folders) signed in through the provider as the same account (one profile file, so one device secret).
class OnlineCliTest : public ::testing::Test {
 protected:
  // The provider's signing key: fixed for the test, and no development key, so neither program needs --dev.
  static constexpr const char* kProviderSeed = "2b8e1f4a7c0d3e6b9a2c5f8e1d4b7a0c3f6e9d2b5a8c1f4e7d0a3b6c9e2f5a81";

  void SetUp() override {
    folder_ = test::FreshTestFolder("online");
    test::WritePrivateFile(folder_ / "identity.key", std::string(kProviderSeed) + "\n");
    provider_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"identity", "--db", (folder_ / "accounts.db").string(), "--signing-key",
                                 (folder_ / "identity.key").string(), "--audience", settings::CHANNEL_ID, "--port", "0",
                                 "--now", "2024-03-01T12:00:00Z"},
        folder_ / "identity.err");
    ASSERT_GT(provider_->Port(), 0) << provider_->ErrorOutput();
    StartServer();
  }
  void StartServer() {
    const auto settings =
        test::WriteServerSettings(folder_, {"SOCIAL_LOGIN_PUBLIC_KEY=" + provider_->StartLine()->value("public_key", "")});
    // The server's clock starts where the drivers' clocks start (StandardCliArgs).
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--db", (folder_ / "anvil.db").string(), "--settings", settings.string(), "--port",
                                 "0", "--now", "2024-03-01T12:00:00Z"},
        folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
  }
  std::unique_ptr<CliProcess> Install(const std::string& name, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--profile", (folder_ / "account.json").string(), "--identity", provider_->Url()};
    if (extra.empty()) extra = {"--backend", server_->Url()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<CliProcess>(StandardCliArgs(folder_ / name, args), folder_ / (name + ".err"));
  }
  static void Ok(CliProcess& cli, const std::string& command) {
    const json answer = cli.Send(command);
    ASSERT_EQ(answer["ok"], true) << command << ": " << answer.dump();
  }
  // What a cloud save must carry over: coins, diamonds, pieces, the equipment levels and the stage.
  static json Progress(const json& state) {
    std::vector<std::string> pieces;
    for (const json& p : state["pieces"]) {
      pieces.push_back(std::to_string(p["kind"].get<int>()) + "/" + std::to_string(p["tier"].get<int>()) + "/" +
                       (p["pocket"].is_null() ? "bag" : std::to_string(p["pocket"].get<int>())));
    }
    std::sort(pieces.begin(), pieces.end());
    json equip = json::array();
    for (const json& e : state["equip"]) equip.push_back(e["maxMakeTearLevel"]);
    return {{"coin", state["coin"]},
            {"diamond", state["diamond"]},
            {"pieces", pieces},
            {"equip", equip},
            {"chapter", state["stage"]["chapter"]},
            {"stage", state["stage"]["stage"]},
            {"chapterMaxStage", state["stage"]["chapterMaxStage"]}};
  }

  std::filesystem::path folder_;
  std::unique_ptr<test::ServerProcess> provider_;
  std::unique_ptr<test::ServerProcess> server_;
};

TEST_F(OnlineCliTest, ASecondInstallSignedInAsTheSameAccountLoadsTheWholeGame) {
  json saved;
  {
    auto first = Install("first");
    Ok(*first, "set identity " + std::string(kUuidA) + " Ada");
    // Play a little: forge and merge, earn and spend, reach a later stage.
    Ok(*first, "tap MakeFirstBtn");
    Ok(*first, "advance 2");
    json weapons = json::array();
    const json board = first->Send("state");
    for (const json& p : board["pieces"]) {
      if (p["kind"] == 0) weapons.push_back(p);
    }
    ASSERT_EQ(weapons.size(), 2u);
    Ok(*first, "drag " + std::to_string(weapons[1]["id"].get<int>()) + " " + std::to_string(weapons[0]["id"].get<int>()));
    Ok(*first, "advance 20");
    Ok(*first, "set coin 987");
    Ok(*first, "set diamond 321");
    Ok(*first, "set stage 2 4");
    Ok(*first, "advance 1");
    saved = Progress(first->Send("state"));
    ASSERT_EQ(saved["equip"][0], 2) << saved.dump();

    Ok(*first, "press 47");
    Ok(*first, "net wait");
    const json log = first->Send("log");
    EXPECT_NE(log["popups"].dump().find(R"({"name":"SaveLoadSuccess","number":1})"), std::string::npos) << log.dump();
    EXPECT_EQ(log["failures"], json::array());
    bool savedOk = false;
    for (const json& e : log["backend"]) {
      savedOk = savedOk || (e["endpoint"] == "URL_PLAYORVIK_API_STORAGE_SAVE" && e["status"] == 100);
    }
    EXPECT_TRUE(savedOk) << log.dump();
    const json online = first->Send("state")["online"];
    EXPECT_EQ(online["hasToken"], true);
    EXPECT_EQ(online["signedIn"], true);
    EXPECT_EQ(online["cloudKey"], online["userId"]);
    EXPECT_EQ(online.dump().find("token\":\""), std::string::npos);  // never the token itself
    Ok(*first, "quit");
  }

  auto second = Install("second");
  Ok(*second, "set identity " + std::string(kUuidB) + " Bea");
  EXPECT_NE(Progress(second->Send("state")), saved);
  Ok(*second, "press 48");
  Ok(*second, "net wait");
  // The record is fetched and shown; nothing is replaced before the last question is answered.
  json asked = second->Send("log");
  EXPECT_NE(asked["popups"].dump().find(R"({"name":"LoadConfirmPopUp","number":-1})"), std::string::npos) << asked.dump();
  EXPECT_EQ(asked["popups"].dump().find("SaveLoadSuccess"), std::string::npos) << asked.dump();
  Ok(*second, "press 100");
  Ok(*second, "net wait");
  const json log = second->Send("log");
  EXPECT_NE(log["popups"].dump().find(R"({"name":"SaveLoadSuccess","number":0})"), std::string::npos) << log.dump();
  EXPECT_EQ(log["failures"], json::array());
  // The restored file takes effect when the game starts again.
  Ok(*second, "restart");
  const json state = second->Send("state");
  EXPECT_EQ(Progress(state), saved);
  EXPECT_EQ(state["online"]["gameUUID"], kUuidA);
  EXPECT_EQ(state["online"]["nickname"], "Ada");
  EXPECT_EQ(server_->Stop(), 0);
}

// An account of the provider signs in with its password, on any install: two installs with their own
// profile files are the same player, and neither keeps a device secret.
TEST_F(OnlineCliTest, AnAccountSignsInWithItsPasswordOnEveryInstall) {
  CurlHttpClient http;
  HttpRequest request;
  request.url = provider_->Url() + "/identity/register";
  request.body = EncodeForm({{"user", "ada.smith"}, {"password", "correct horse battery"}});
  const auto made = http.Send(std::move(request));
  ASSERT_TRUE(http.WaitIdle(std::chrono::seconds(20)));
  ASSERT_EQ(made->Response().status, 200) << made->Response().body << made->Response().error;
  const std::string userId = json::parse(made->Response().body)["user_id"];
  ::setenv("ANVIL_IDENTITY_PASSWORD", "correct horse battery", 1);
  json savedCoin;
  auto install = [&](const std::string& name) {
    return std::make_unique<CliProcess>(
        StandardCliArgs(folder_ / name, {"--profile", (folder_ / (name + ".json")).string(), "--identity", provider_->Url(),
                                         "--identity-account", "ada.smith", "--backend", server_->Url()}),
        folder_ / (name + ".err"));
  };
  {
    auto first = install("first");
    Ok(*first, "set identity " + std::string(kUuidA) + " Ada");
    Ok(*first, "set coin 4242");
    Ok(*first, "advance 1");
    savedCoin = first->Send("state")["coin"];
    Ok(*first, "press 47");
    Ok(*first, "net wait");
    EXPECT_EQ(first->Send("log")["failures"], json::array());
    const json online = first->Send("state")["online"];
    EXPECT_EQ(online["userId"], userId);
    EXPECT_EQ(online["userName"], "ada.smith");
    Ok(*first, "quit");
  }
  auto second = install("second");
  Ok(*second, "set identity " + std::string(kUuidB) + " Bea");
  Ok(*second, "press 48");
  Ok(*second, "net wait");
  Ok(*second, "press 100");
  Ok(*second, "net wait");
  EXPECT_EQ(second->Send("log")["failures"], json::array());
  Ok(*second, "restart");
  EXPECT_EQ(second->Send("state")["coin"], savedCoin);
  ::unsetenv("ANVIL_IDENTITY_PASSWORD");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "first.json"));

  // Without the password in the environment the option is refused.
  const test::ProgramRun refused = test::RunProgram(ANVIL_CLI_PATH, {"--identity-account", "ada.smith"}, folder_);
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.errors.find("ANVIL_IDENTITY_PASSWORD"), std::string::npos) << refused.errors;
}

// The stand-in's test switch signs in locally and holds no key: what it sends is no identity the server
// takes, so its cloud save is refused, and the record stays unwritten.
TEST_F(OnlineCliTest, TheLocalTestSwitchSignsInButItsCloudSaveIsRefused) {
  auto cli = Install("local", {"--backend", server_->Url(), "--login", "ok"});
  Ok(*cli, "set identity " + std::string(kUuidA) + " Ada");
  Ok(*cli, "press 47");
  Ok(*cli, "net wait");
  const json log = cli->Send("log");
  EXPECT_EQ(log["failures"], json::array({4})) << log.dump();
  const json online = cli->Send("state")["online"];
  EXPECT_EQ(online["signedIn"], true);
  bool refused = false;
  for (const json& e : log["backend"]) {
    refused = refused || (e["endpoint"] == "URL_PLAYORVIK_API_STORAGE_SAVE" && e["status"] != 100);
  }
  EXPECT_TRUE(refused) << log.dump();
}

TEST_F(OnlineCliTest, WithTheServerStoppedTheSaveAndLoadShowTheFailurePopupAndLoseNothing) {
  auto cli = Install("game");
  Ok(*cli, "set identity " + std::string(kUuidA) + " Ada");
  Ok(*cli, "set coin 555");
  Ok(*cli, "advance 1");
  const json before = Progress(cli->Send("state"));
  // Stopped only after the install was given the address, so the game has a backend set but cannot
  // reach it.
  ASSERT_EQ(server_->Stop(), 0);

  Ok(*cli, "press 47");
  Ok(*cli, "net wait");
  json log = cli->Send("log");
  EXPECT_EQ(log["failures"], json::array({4})) << log.dump();
  Ok(*cli, "press 48");
  Ok(*cli, "net wait");
  log = cli->Send("log");
  // A single 4 again, not two: reading the log also empties it, so this one belongs to the load
  // alone.
  EXPECT_EQ(log["failures"], json::array({4})) << log.dump();
  // The game went on meanwhile (the monsters still pay): nothing was taken away.
  const json after = Progress(cli->Send("state"));
  EXPECT_GE(after["coin"].get<double>(), before["coin"].get<double>());
  EXPECT_EQ(after["pieces"], before["pieces"]);
  EXPECT_EQ(after["equip"], before["equip"]);
  Ok(*cli, "restart");
  // No time is advanced after the restart, so here the match is exact, coins included.
  EXPECT_EQ(Progress(cli->Send("state")), after);
}

TEST_F(OnlineCliTest, OfflineTheSaveShowsTheNoConnectionPopup) {
  auto cli = Install("offline", {"--backend", "off"});
  Ok(*cli, "set identity " + std::string(kUuidA) + " Ada");
  Ok(*cli, "press 47");
  Ok(*cli, "net wait");
  const json log = cli->Send("log");
  // A backend switched off gives failure 1, while one that is set but does not answer gives 4.
  EXPECT_EQ(log["failures"], json::array({1})) << log.dump();
  EXPECT_EQ(cli->Send("state")["online"]["backend"], "off");
}

TEST_F(OnlineCliTest, WithoutAGameIdTheSaveShowsTheServiceFailureAndSendsNothing) {
  auto cli = Install("noid");
  Ok(*cli, "press 47");
  Ok(*cli, "net wait");
  const json log = cli->Send("log");
  EXPECT_EQ(log["failures"], json::array({4})) << log.dump();
  // The failure number is the same as with a stopped server; the empty backend log is what shows
  // that no request was made, although the server is running.
  EXPECT_EQ(log["backend"], json::array());
}

// A cloud load is final for the game that took it: the load-success popup stays open, and however long the
// old game goes on (stage changes, the periodic save, a quit) nothing of it reaches the save; the next
// start plays the loaded game. The postbox emptied is the loaded game's.
TEST_F(OnlineCliTest, AfterACloudLoadTheRunningGameWritesNothingOverTheLoadedSave) {
  json saved;
  {
    auto first = Install("first");
    Ok(*first, "set identity " + std::string(kUuidA) + " Ada");
    Ok(*first, "set coin 1280000000");
    Ok(*first, "set diamond 321");
    Ok(*first, "set stage 3 7");
    Ok(*first, "advance 1");
    saved = Progress(first->Send("state"));
    Ok(*first, "press 47");
    Ok(*first, "net wait");
    Ok(*first, "quit");
  }
  auto second = Install("second");
  Ok(*second, "set identity " + std::string(kUuidB) + " Bea");
  Ok(*second, "press 48");  // the save-and-load popup was never opened
  Ok(*second, "net wait");
  Ok(*second, "press 100");
  Ok(*second, "net wait");
  json log = second->Send("log");
  EXPECT_NE(log["popups"].dump().find(R"({"name":"SaveLoadSuccess","number":0})"), std::string::npos) << log.dump();
  bool clearedAsLoaded = false;
  for (const json& e : log["backend"]) {
    clearedAsLoaded = clearedAsLoaded || (e["endpoint"] == "URL_PLAYORVIK_API_POSTBOX_CLEAR" && e["status"] == 100);
  }
  EXPECT_TRUE(clearedAsLoaded) << log.dump();
  EXPECT_EQ(second->Send("state")["online"]["gameUUID"], kUuidA);
  // The old game plays on: monsters, stage changes, the periodic save at 300 s, a pause.
  Ok(*second, "advance 2");
  const json popup = second->Send("objects PopUpCanvas/PopUps/SaveLoadPopUp")["objects"][0];
  EXPECT_EQ(popup["activeInHierarchy"], true) << popup.dump();
  Ok(*second, "set coin 1009");
  Ok(*second, "set stage 1 2");
  Ok(*second, "advance 400");
  Ok(*second, "pause");
  Ok(*second, "resume");
  Ok(*second, "restart");
  const json state = second->Send("state");
  EXPECT_EQ(Progress(state), saved);
  EXPECT_EQ(state["online"]["gameUUID"], kUuidA);
  // From the next start on the game saves again.
  Ok(*second, "set coin 4321");
  Ok(*second, "restart");
  EXPECT_EQ(second->Send("state")["coin"], 4321);
}

// Without a network nothing leaves the device: the start-up chain and the ranking button are answered as
// having no connection, and the server sees no request.
TEST_F(OnlineCliTest, WithoutANetworkNoRequestLeaves) {
  auto cli = Install("offline", {"--backend", server_->Url(), "--network", "off"});
  Ok(*cli, "set identity " + std::string(kUuidA) + " Ada");
  Ok(*cli, "restart");
  Ok(*cli, "net wait");
  Ok(*cli, "press 57");
  Ok(*cli, "net wait");
  const json log = cli->Send("log");
  ASSERT_FALSE(log["backend"].empty()) << log.dump();
  for (const json& e : log["backend"]) EXPECT_EQ(e["status"], 104) << e.dump();  // no connection
  EXPECT_EQ(log["failures"], json::array({1})) << log.dump();
  EXPECT_EQ(cli->Send("state")["online"]["hasToken"], false);
}

}  // namespace
}  // namespace anvil
