/*
 * Buys from the shop of a child game process and checks what the purchases leave behind after
 * kills, restarts and jumps of the clock. The payment channel's mode decides whether a purchase is
 * approved, declined or left waiting, and a waiting one can be answered by hand with "channel
 * send". Answers land on a later frame, so a test sends "frames" between a purchase and the check
 * of its result. Balances are read from the top of the state, packs and timed boosts from its
 * "shop" part.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ShopCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(ANVIL_TEST_TMP) / ("cli-shop-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { cli_.reset(); }
  void Start(const std::string& channel = "approve") {
    // The new process is built before the old one is let go. A test that starts twice on the same
    // data must therefore end the first process itself, by a kill or by "quit" and Wait.
    cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "data", {"--channel", channel}), folder_ / "stderr.txt");
  }
  json Ok(const std::string& line) {
    json answer = cli_->Send(line);
    EXPECT_EQ(answer["ok"], true) << line << ": " << answer.dump();
    return answer;
  }
  json Shop() { return Ok("state")["shop"]; }

  fs::path folder_;
  std::unique_ptr<CliProcess> cli_;
};

TEST_F(ShopCliTest, AGrantSurvivesAKillOnTheFrameItLands) {
  struct Case {
    int button;
    const char* key;  // what the next process must show
  };
  for (const Case& c : {Case{3, "diamond"}, Case{7, "vip"}, Case{13, "warriorBuff"}}) {
    SCOPED_TRACE(c.button);
    // Without a fresh save the payer mark of the case before would still be set, and the check for
    // false below would fail.
    fs::remove_all(folder_ / "data");
    // In this mode a purchase stays unanswered, which lets the test choose the frame the grant
    // lands on.
    Start("none");
    Ok("buy " + std::to_string(c.button));
    Ok("frames 10");
    ASSERT_EQ(Shop()["payer"], false);
    // The channel's answer lands at the end of the next frame; the process dies right after it.
    Ok("channel send pay 1");
    Ok("frames 1");
    ASSERT_EQ(Shop()["payer"], true);
    // A process ended by a signal reports 128 plus the signal's number, so 128 + 9 = 137 here.
    EXPECT_EQ(cli_->Kill(), 128 + SIGKILL);
    Start("approve");
    json after = Ok("state");
    EXPECT_EQ(after["shop"]["payer"], true);
    if (std::string(c.key) == "diamond") {
      EXPECT_EQ(after["diamond"], 1100.0);
      EXPECT_EQ(after["shop"]["diaBuyCount"], 1100);
    } else {
      EXPECT_EQ(after["shop"][c.key]["on"], true);
      // 2592000 seconds are 30 days of 86400. The five seconds allow for time that has run since
      // the grant.
      EXPECT_GT(after["shop"][c.key]["remaining"].get<double>(), 2592000.0 - 5.0);
    }
    // The process has to be gone before the next case deletes its data folder.
    Ok("quit");
    cli_->Wait();
  }
}

TEST_F(ShopCliTest, TheChannelCanBeSwitchedAndSentStrayResults) {
  Start("decline");
  Ok("buy 1");
  Ok("frames 2");
  EXPECT_EQ(Ok("state")["diamond"], 0.0);
  Ok("channel none");
  Ok("buy 2");
  Ok("frames 30");
  json waiting = Shop();
  EXPECT_EQ(waiting["pendingPayment"], "gem_525_tier5");
  // The second press is not sent while the first waits; a stray advert result grants nothing.
  Ok("buy 2");
  Ok("channel send advert 1");
  Ok("frames 2");
  json log = Ok("log");
  int charges = 0;
  // The log was not read before, so it covers the whole session. A second press that got through
  // would make this three.
  for (const auto& e : log["channel"]) charges += e["kind"] == "charge" ? 1 : 0;
  EXPECT_EQ(charges, 2);  // the declined one and the one waiting
  EXPECT_EQ(Ok("state")["diamond"], 0.0);
  // The answer the channel finally gives is granted, once.
  Ok("channel send pay 1");
  Ok("frames 1");
  EXPECT_EQ(Ok("state")["diamond"], 525.0);
  Ok("channel send pay 1");
  Ok("frames 2");
  // The first answer used up the waiting payment, so this one has nothing to grant.
  EXPECT_EQ(Ok("state")["diamond"], 525.0);
  // The mode lasts across a restart; bad words are refused.
  Ok("channel approve");
  Ok("restart");
  Ok("buy 1");
  Ok("frames 1");
  // 525 kept over the restart plus 200 from button 1. Had the mode gone back to "decline", it
  // would still be 525.
  EXPECT_EQ(Ok("state")["diamond"], 725.0);
  for (const char* bad : {"channel maybe", "channel send", "channel send card 1", "buy", "buy x", "buy 99", "buy -1"}) {
    EXPECT_EQ(cli_->Send(bad)["ok"], false) << bad;
  }
  Ok("quit");
}

TEST_F(ShopCliTest, RestartAfterSecondsClosedMovesTheClocks) {
  Start("approve");
  Ok("buy 13");
  Ok("frames 1");
  const double buff = Shop()["warriorBuff"]["remaining"].get<double>();
  Ok("restart 86400");
  json later = Shop();
  EXPECT_NEAR(later["warriorBuff"]["remaining"].get<double>(), buff - 86400.0, 2.0);
  const double left = later["warriorBuff"]["remaining"].get<double>();
  // Part days are cut off: a buff a moment under 29 days reads "28d".
  EXPECT_EQ(later["warriorBuff"]["label"], std::to_string(static_cast<int>(left / 86400.0)) + "d");
  Ok("restart -86400");  // the clock set back: nothing gained
  EXPECT_LE(Shop()["warriorBuff"]["remaining"].get<double>(), later["warriorBuff"]["remaining"].get<double>());
  // This is the buff's full length, so whatever was left runs out, and the remaining time stops at
  // zero instead of going below it.
  Ok("restart 2592000");
  json over = Shop();
  EXPECT_EQ(over["warriorBuff"]["on"], false);
  EXPECT_EQ(over["warriorBuff"]["remaining"], 0.0);
  EXPECT_EQ(cli_->Send("restart soon")["ok"], false);
  Ok("quit");
}

TEST_F(ShopCliTest, StateListsTheShopAndTheBoosts) {
  Start("approve");
  json state = Ok("state");
  json shop = state["shop"];
  for (const char* key : {"payer", "diaBuyCount", "productId", "pendingPayment", "pendingAdvert", "starter", "vip",
                          "warriorBuff", "packs", "goblin"}) {
    EXPECT_TRUE(shop.contains(key)) << key;
  }
  EXPECT_EQ(shop["starter"]["on"], true);
  // Hours are not folded into days here: three days read as 72:00:00.
  EXPECT_EQ(shop["starter"]["label"], "72:00:00");
  EXPECT_EQ(shop["packs"]["listed"], json::array({true, true, true}));
  ASSERT_EQ(state["boosts"].size(), 6u);
  for (const auto& b : state["boosts"]) {
    for (const char* key : {"kind", "source", "on", "remaining", "full", "value"}) EXPECT_TRUE(b.contains(key)) << key;
  }
  Ok("buy 0");
  Ok("frames 1");
  shop = Shop();
  EXPECT_EQ(shop["packs"]["starter"], true);
  // Buying the starter pack takes it off the list and ends its countdown, while the other two stay
  // on sale.
  EXPECT_EQ(shop["packs"]["listed"], json::array({false, true, true}));
  EXPECT_EQ(shop["starter"]["on"], false);
  Ok("quit");
}

}  // namespace
}  // namespace anvil
