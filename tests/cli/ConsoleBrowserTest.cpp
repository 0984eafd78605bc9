/*
 * Runs one long end-to-end scenario: an operator works in the web console through a real browser
 * while a player's game talks to the same server. The fixture prepares a database with two
 * operators and a ranking, starts the identity provider, then the server, then the browser driver,
 * each step using what the one before produced. The scenario goes back and forth, making a change
 * on a console page and looking for it in the game, or the reverse, and ends with changes that
 * must be refused. Later steps rely on earlier ones, such as the signed-in session, the coupon and
 * the player's account, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "BuildSettings.h"
#include "tests/TestPng.h"
#include "tests/cli/CliProcess.h"

#include <fstream>

namespace anvil {
namespace {

using json = nlohmann::json;

// The player's game id: given to the game with `set identity`, then looked for on the coupon page
// and used to open the player page.
constexpr const char* kUuid = "c0000000-0000-4000-8000-0000000000c9";
// Shared by both operators. AddOperator puts it between single quotes in a shell command, so it
// must not contain a single quote.
constexpr const char* kPassword = "a long enough password";

// Where tools/install-deps.sh put the browser driver.
std::filesystem::path DriverFolder() {
  // A variable that is set but empty counts as unset, so the search falls through to the next
  // place.
  if (const char* set = std::getenv("ANVIL_BROWSER_DRIVER"); set && *set) return set;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return std::filesystem::path(cache) / "anvil" / "browser-driver";
  const char* home = std::getenv("HOME");
  // Without HOME the path leads nowhere, so SetUp finds no puppeteer-core there and skips the
  // test, and no path is built from a null pointer.
  return std::filesystem::path(home ? home : "/nonexistent") / ".cache" / "anvil" / "browser-driver";
}

// The console driven in a real headless browser (the system's chromium through puppeteer-core), beside the
// game driven through anvil-cli: the identity provider, anvil-server with its console, and the game, all on
// loopback in a scratch folder. With ANVIL_CONSOLE_SCREENSHOTS set to a folder, each page is also kept
// there as a picture (tools/console-screenshots.sh).
class ConsoleBrowserTest : public ::testing::Test {
 protected:
  static constexpr const char* kProviderSeed = "2b8e1f4a7c0d3e6b9a2c5f8e1d4b7a0c3f6e9d2b5a8c1f4e7d0a3b6c9e2f5a81";

  void SetUp() override {
    // An empty ANVIL_CHROMIUM is tested before the path is looked up. A skip in SetUp also keeps
    // the test body from running, so the body may count on the browser and both servers having
    // been started.
    if (std::string(ANVIL_CHROMIUM).empty() || !std::filesystem::exists(ANVIL_CHROMIUM)) {
      GTEST_SKIP() << "chromium is not installed (tools/install-deps.sh installs it)";
    }
    if (std::string(ANVIL_NODE).empty() || !std::filesystem::exists(DriverFolder() / "node_modules" / "puppeteer-core")) {
      GTEST_SKIP() << "node or puppeteer-core is missing (tools/install-deps.sh installs it in " << DriverFolder() << ")";
    }
    folder_ = test::FreshTestFolder("console-browser");
    db_ = (folder_ / "anvil.db").string();
    std::filesystem::create_directories(folder_ / "pictures");
    // db_ has to be set by now, because AddOperator writes to it. Operators and ranking are put in
    // with the admin command before the server opens the same database.
    AddOperator("ada", "editor");
    AddOperator("vic", "viewer");
    const test::ProgramRun ranking = test::RunProgram(
        ANVIL_SERVER_PATH, {"admin", "--db", db_, "--now", "2024-03-01T12:00:00Z", "ranking", "create", settings::RANKING_UID, "--title", "Stages"}, folder_);
    ASSERT_EQ(ranking.status, 0) << ranking.output;
    test::WritePrivateFile(folder_ / "identity.key", std::string(kProviderSeed) + "\n");
    // Port 0 lets the system choose a free port, so runs do not collide; the real one is read back
    // through Port(). The fixed `--now` is the same for the provider, the server and the admin
    // commands, so their clocks start from the same moment.
    provider_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"identity", "--db", (folder_ / "accounts.db").string(), "--signing-key",
                                 (folder_ / "identity.key").string(), "--audience", settings::CHANNEL_ID, "--port", "0",
                                 "--now", "2024-03-01T12:00:00Z"},
        folder_ / "identity.err");
    ASSERT_GT(provider_->Port(), 0) << provider_->ErrorOutput();
    // The server needs the public key that the provider prints in its start line, which is why the
    // provider must be up before these settings can be written.
    const auto settings =
        test::WriteServerSettings(folder_, {"SOCIAL_LOGIN_PUBLIC_KEY=" + provider_->StartLine()->value("public_key", "")});
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--db", db_, "--settings", settings.string(), "--port", "0", "--admin-port", "0",
                                 "--pictures", (folder_ / "pictures").string(), "--now", "2024-03-01T12:00:00Z"},
        folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
    // The server listens on two ports: Port() is the one the game uses, and the console has its
    // own, reported as `admin_port` in the start line.
    console_ = "http://127.0.0.1:" + std::to_string(server_->StartLine()->value("admin_port", 0));
    browser_ = std::make_unique<CliProcess>(
        ANVIL_NODE,
        std::vector<std::string>{std::string(ANVIL_SOURCE_DIR) + "/tests/console/browser-driver.cjs", ANVIL_CHROMIUM,
                                 DriverFolder().string()},
        folder_ / "browser.err");
    if (const char* shots = std::getenv("ANVIL_CONSOLE_SCREENSHOTS"); shots && *shots) shots_ = shots;
  }
  // The password reaches the admin command on its standard input, hence the shell and its pipe. A
  // pipeline's status is that of its last command, so the check below sees the result of
  // anvil-server and not of printf.
  void AddOperator(const std::string& name, const std::string& role) {
    const test::ProgramRun run = test::RunProgram(
        "/bin/bash",
        {"-c", "printf '%s\\n' '" + std::string(kPassword) + "' | '" + ANVIL_SERVER_PATH + "' admin --db '" + db_ +
                   "' --create --now 2024-03-01T12:00:00Z operator add " + name + " --role " + role},
        folder_);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;
  }
  // One browser command; its answer, which must be ok.
  json Browse(json command) {
    // An answer without an `ok` field counts as a failure too. The expectation does not stop the
    // test; the answer is returned either way.
    const json answer = browser_->Send(command.dump());
    EXPECT_EQ(answer.value("ok", false), true) << command.dump() << ": " << answer.dump() << browser_->ErrorOutput();
    return answer;
  }
  json Go(const std::string& page) { return Browse({{"op", "goto"}, {"url", console_ + page}}); }
  json Click(const std::string& selector) { return Browse({{"op", "click"}, {"selector", selector}}); }
  void Fill(const std::string& selector, const std::string& value) { Browse({{"op", "fill"}, {"selector", selector}, {"value", value}}); }
  std::string Text() { return Browse({{"op", "text"}}).value("text", ""); }
  void Shot(const std::string& name) {
    if (!shots_.empty()) Browse({{"op", "screenshot"}, {"path", (shots_ / (name + ".png")).string()}, {"width", 1200}});
  }
  // The final address is checked along with the status: after a successful sign-in the browser
  // must have ended on the dashboard at `/`.
  void SignIn(const std::string& name) {
    Go("/sign-in");
    Fill("input[name=name]", name);
    Fill("input[name=password]", kPassword);
    const json reply = Click("form[action='/sign-in'] button");
    ASSERT_EQ(reply["status"], 200) << reply.dump();
    ASSERT_EQ(reply["url"], console_ + "/");
  }
  json Game(const std::string& command) {
    const json answer = game_->Send(command);
    EXPECT_EQ(answer["ok"], true) << command << ": " << answer.dump();
    return answer;
  }
  json Online() { return game_->Send("state")["online"]; }
  // Leaves the postbox open on the game's screen, so callers send `key back` before they go on.
  json OpenPostbox() {
    Game("press 4");
    Game("net wait");
    return Online()["postbox"];
  }

  // Members are destroyed in reverse order, so the game and the browser go before the server and
  // the provider they talk to.
  std::filesystem::path folder_, shots_;
  std::string db_, console_;
  std::unique_ptr<test::ServerProcess> provider_, server_;
  std::unique_ptr<CliProcess> browser_, game_;
};

TEST_F(ConsoleBrowserTest, AnOperatorsDayInTheBrowserReachesTheGame) {
  Go("/sign-in");
  Shot("sign-in");
  SignIn("ada");
  // The session cookie as the browser keeps it: out of scripts' reach and of other sites'.
  const json cookies = Browse({{"op", "cookies"}})["cookies"];
  // Without this flag the loop would pass on an empty cookie list, having checked nothing.
  bool found = false;
  for (const json& c : cookies) {
    if (c["name"] != "anvil_console") continue;
    found = true;
    EXPECT_EQ(c["httpOnly"], true);
    EXPECT_EQ(c["sameSite"], "Strict");
  }
  EXPECT_TRUE(found) << cookies.dump();
  // The same rule seen from inside the page: a script reading the cookies gets an empty string
  // although the session cookie exists.
  EXPECT_EQ(Browse({{"op", "eval"}, {"js", "document.cookie"}})["value"], "");

  // A coupon made in the console is redeemed from the game.
  Go("/coupons");
  Fill("input[name=code]", "SPRING24");
  Browse({{"op", "select"}, {"selector", "select[name=item]"}, {"value", "GEM"}});
  Fill("input[name=count]", "500");
  Fill("input[name=limit]", "100");
  EXPECT_EQ(Click("form[action='/coupons/add'] button")["url"], console_ + "/coupons");
  EXPECT_NE(Text().find("Done: coupon add SPRING24."), std::string::npos);
  Shot("coupons");

  game_ = std::make_unique<CliProcess>(
      StandardCliArgs(folder_ / "game", {"--profile", (folder_ / "account.json").string(), "--identity", provider_->Url(),
                                         "--backend", server_->Url()}),
      folder_ / "game.err");
  Game("set identity " + std::string(kUuid) + " Ada");
  Game("restart");
  Game("net wait");
  Game("key back");
  Game("advance 1");
  Game("tap CouponBtn");
  // Typed in lower case on purpose: the coupon was made as SPRING24, and the redemption below
  // shows that case does not matter.
  Game("type CouponInput spring24");
  Game("press 55");
  Game("net wait");
  EXPECT_NE(Game("log")["popups"].dump().find("CouponMailPopUp"), std::string::npos);
  json box = OpenPostbox();
  // Fatal, because the next line reads the first entry. The coupon's 500 GEM must be the only
  // thing in the postbox, and the game shows it as "500 Diamonds".
  ASSERT_EQ(box.size(), 1u) << box.dump();
  EXPECT_EQ(box[0]["line"], "500 Diamonds");
  Game("key back");
  Go("/coupon?code=SPRING24");
  EXPECT_NE(Text().find(kUuid), std::string::npos);  // the redemption, by the player's game id
  Shot("coupon");

  // A gift to everyone arrives in the game's postbox.
  Go("/postbox");
  Browse({{"op", "eval"}, {"js", "document.querySelector('input[name=target][value=all]').checked = true"}});
  Browse({{"op", "select"}, {"selector", "select[name=item]"}, {"value", "GOLD"}});
  Fill("input[name=count]", "1234");
  Fill("input[name=message]", "Sorry for the outage");
  Click("form[action='/postbox/send'] button");
  EXPECT_NE(Text().find("Done: postbox send."), std::string::npos);
  Shot("postbox");
  box = OpenPostbox();
  bool gift = false;
  // Looks through the whole postbox, so the check depends neither on the gift's position nor on
  // what else is there.
  for (const json& entry : box) gift = gift || entry["message"] == "Sorry for the outage";
  EXPECT_TRUE(gift) << box.dump();
  Game("key back");

  // Two cloud saves; the console puts the first back and the game reads it.
  Game("set coin 111");
  Game("advance 1");
  Game("press 47");
  Game("net wait");
  Game("key back");
  Game("set coin 222");
  Game("advance 1");
  Game("press 47");
  Game("net wait");
  Game("key back");
  // The server's own id for the player, not kUuid; the players page is searched with it and the
  // restore message names it.
  const std::string userId = Online()["userId"];
  ASSERT_FALSE(userId.empty());
  Go("/players?q=" + userId);
  Click("a[href^='/records']");
  EXPECT_NE(Text().find("Kept versions"), std::string::npos);
  Shot("record");
  Click("form[action='/records/restore'] button");
  EXPECT_NE(Text().find("Done: record restore " + userId), std::string::npos);
  Game("press 48");
  Game("net wait");
  Game("press 100");
  Game("net wait");
  Game("restart");
  // The game held 222 before the restore, so 111 can only come from the first save, put back by
  // the console and loaded from the server.
  EXPECT_EQ(game_->Send("state")["coin"], 111);

  // The pages the operator did not need today, for the pictures.
  Go("/");
  Shot("dashboard");
  Go("/players?q=Ada");
  Shot("players");
  Go("/player?uuid=" + std::string(kUuid));
  Shot("player");
  // News, a banner picture uploaded from a file, and the service info that shows it.
  Go("/news");
  // The `<` is there to test escaping: the title must come back in the page's text exactly as
  // typed, not be taken for markup.
  Fill("input[name=title]", "Spring festival <3");
  Fill("input[name=url]", "https://example.invalid/spring");
  Click("form[action='/news/add'] button");
  EXPECT_NE(Text().find("Spring festival <3"), std::string::npos);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the browser is told to upload it. The 640 by 200 size matches the width and height
  // given in the service info below.
  std::ofstream(folder_ / "upload.png", std::ios::binary) << test::PngStart(640, 200);
  Fill("form[action='/pictures/add'] input[name=name]", "spring-banner");
  Browse({{"op", "file"}, {"selector", "input[type=file]"}, {"path", (folder_ / "upload.png").string()}});
  Click("form[action='/pictures/add'] button");
  EXPECT_NE(Text().find("Done: picture add spring-banner."), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "pictures" / "spring-banner.png"));
  // The image address uses the game's port, not the console's, since it is the game that reads the
  // service info.
  Fill("textarea[name=json]", R"({"banner":{"en_US":[{"title":"Spring festival","url":"https://example.invalid/spring","image":")" +
                                  server_->Url() + R"(/pictures/spring-banner.png","image_width":"640","image_height":"200"}]}})");
  Click("form[action='/service-info'] button");
  EXPECT_NE(Text().find("Done: service-info set."), std::string::npos);
  Shot("news");
  Go("/ranking?uid=" + std::string(settings::RANKING_UID));
  Shot("ranking");
  Go("/audit");
  EXPECT_NE(Text().find("console:ada"), std::string::npos);
  Shot("audit");

  // A form stripped of its CSRF token is refused, and so is any change by a viewer.
  Go("/coupons");
  // Only the token is taken away; ada is still signed in as an editor, so the 403 below comes from
  // the missing token. The message is checked as well, because a viewer's refusal has the same
  // status.
  Browse({{"op", "eval"}, {"js", "document.querySelectorAll('input[name=csrf]').forEach(e => e.remove())"}});
  Fill("input[name=code]", "NOCSRF1");
  EXPECT_EQ(Click("form[action='/coupons/add'] button")["status"], 403);
  EXPECT_NE(Text().find("CSRF token is missing or stale"), std::string::npos);
  Browse({{"op", "newSession"}});
  SignIn("vic");
  Go("/coupons");
  EXPECT_EQ(Browse({{"op", "eval"}, {"js", "document.querySelector('form[action=\"/coupons/add\"] fieldset').disabled"}})["value"],
            true);
  // Enabling the fields by hand gets past the page's own barrier, so the 403 shows that the server
  // itself refuses a viewer. The token stays in the form this time, which leaves the role as the
  // reason.
  Browse({{"op", "eval"}, {"js", "document.querySelectorAll('fieldset').forEach(f => f.disabled = false)"}});
  Fill("input[name=code]", "VIEWER1");
  EXPECT_EQ(Click("form[action='/coupons/add'] button")["status"], 403);
  EXPECT_NE(Text().find("Viewers cannot change anything"), std::string::npos);
  Shot("refused");
  Go("/coupons");
  // A refusal must also leave nothing behind: the freshly loaded list shows neither code.
  EXPECT_EQ(Text().find("NOCSRF1"), std::string::npos);
  EXPECT_EQ(Text().find("VIEWER1"), std::string::npos);
  // The driver ends when its input closes, so this has to come before the wait for its exit
  // status.
  browser_->CloseInput();
  EXPECT_EQ(browser_->Wait(), 0) << browser_->ErrorOutput();
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace anvil
