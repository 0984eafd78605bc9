/*
 * Drives the game as a child process with text commands and checks, from the JSON it answers, how
 * rewards are offered and paid: the stork's gifts, the slot machine over offline earnings, and the
 * advert options. A test starts a game on a data folder of its own, moves game time on with
 * "advance" or "frames", taps buttons by name and compares "state" before and after. The "log"
 * command hands over what happened since it was last asked, so a test discards one log before the
 * step it wants to observe.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/SaveFileStore.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class RewardsCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id keep tests that run at the same time out of each other's saves; the
    // folder is cleared first because a process id can come round again.
    folder_ = fs::path(ANVIL_TEST_TMP) / ("cli-rewards-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { cli_.reset(); }
  // The new process is started before the assignment ends the old one, so a test that starts a
  // second game should reset cli_ first.
  void Start(std::vector<std::string> extra) {
    cli_ = std::make_unique<CliProcess>(StandardCliArgs(folder_ / "data", std::move(extra)), folder_ / "stderr.txt");
  }
  // A refused command fails the test but does not stop it, and the answer is returned either way.
  json Ok(const std::string& line) {
    json answer = cli_->Send(line);
    EXPECT_EQ(answer["ok"], true) << line << ": " << answer.dump();
    return answer;
  }
  // Advances a second at a time until the stork is out (goblins are left to fly away).
  json UntilStork() {
    // The state is read before time moves, so a stork already out costs no game time. After 600
    // tries the failure is recorded and the caller goes on with a null value.
    for (int second = 0; second < 600; ++second) {
      json rewards = Ok("state")["rewards"];
      if (rewards["stork"]["on"] == true) return rewards;
      Ok("advance 1");
    }
    ADD_FAILURE() << "no stork in ten minutes";
    return {};
  }

  fs::path folder_;
  std::unique_ptr<CliProcess> cli_;
};

TEST_F(RewardsCliTest, TheStateShowsTheTimerTheStorkAndTheRewardItGives) {
  Start({"--channel", "approve"});
  json rewards = Ok("state")["rewards"];
  EXPECT_EQ(rewards["state"], "Null");
  EXPECT_EQ(rewards["storkCount"], 0);
  EXPECT_EQ(rewards["stork"]["on"], false);
  EXPECT_NEAR(rewards["timer"].get<double>(), 60.0, 0.1);
  rewards = UntilStork();
  EXPECT_GT(rewards["storkCount"].get<int>(), 0);
  EXPECT_LE(rewards["stork"]["x"].get<double>(), 6.0);
  EXPECT_EQ(rewards["stork"]["y"].get<double>(), 6.0);
  EXPECT_TRUE(rewards["timer"].is_null()) << "no timer while the stork flies";
  // Empties the log, so that the popups found below were opened by the tap.
  Ok("log");
  Ok("tap Stork");
  json state = Ok("state");
  EXPECT_EQ(state["rewards"]["stork"]["on"], false);
  json log = Ok("log");
  bool offered = false;
  for (const json& p : log["popups"]) offered |= p["name"] == "RewardPopUp" || p["name"] == "AdPopUp";
  EXPECT_TRUE(offered) << log.dump();
  EXPECT_TRUE(state["rewards"]["timer"].is_number());
}

// Three storks a minute apart, each tapped as it comes, in two games of the same seed: one declines every
// gift, the other takes it (a free reward with its button, an advert offer watched to the end). Each payment
// is the amount offered, at once; and what the taking game has more at the end, and only that, is what its
// storks offered. A gift whose popup another popup keeps from showing is not taken.
TEST_F(RewardsCliTest, AStorksGiftsArePaidExactlyAsOffered) {
  struct Gift {
    std::string state;
    double amount = 0.0;
    std::string popup;  // the popup that shows it, empty when none does
  };
  // Plays one game and returns its last state, adding to gifts what the storks offered. Both games
  // get the same seed, start time and waits, so the button tapped is what sets them apart.
  auto play = [&](bool take, const std::string& data, std::vector<Gift>& gifts) {
    cli_ = std::make_unique<CliProcess>(
        std::vector<std::string>{"--seed", "7", "--now", "2024-03-01T12:00:00Z", "--data", (folder_ / data).string(),
                                 "--tables", ANVIL_SOURCE_DATA_DIR, "--channel", "approve"},
        folder_ / (data + ".txt"));
    Ok("advance 61.5");
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE("stork " + std::to_string(round + 1) + (take ? ", taken" : ", declined"));
      // With the 0.8 and 0.5 seconds below, 60.8 seconds pass from one tap to the next, just over
      // the minute a stork takes; a round without a popup skips the 0.5 and makes it 60.3.
      if (round > 0) Ok("advance 59.5");
      Ok("tap Stork");
      Ok("advance 0.8");
      json before = Ok("state");
      Gift gift{before["rewards"]["state"], before["rewards"]["pendingReward"].get<double>(), ""};
      const bool free = gift.state == "RewardCoin" || gift.state == "RewardDiamond";
      for (const json& name : before["popups"]) {
        // The popup must suit the gift, and a popup of that name counts for nothing while no gift
        // is pending.
        if (name == (free ? "RewardPopUp" : "AdPopUp") && gift.state != "Null") gift.popup = name;
      }
      // Stored before the skip below, so a gift that was not shown still counts towards the three
      // expected.
      gifts.push_back(gift);
      if (gift.popup.empty()) continue;
      Ok("tap PopUpCanvas/PopUps/" + gift.popup + "/Plate/" + (!take ? "CloseBtn" : free ? "RewardBtn" : "AdYesBtn"));
      Ok("advance 0.5");
      json after = Ok("state");
      // Zero when the gift is declined or is of another kind: a taken AdCoin of 40 expects 40
      // coins and 0 diamonds.
      const double coins = take && (gift.state == "RewardCoin" || gift.state == "AdCoin") ? gift.amount : 0.0;
      const double diamonds = take && (gift.state == "RewardDiamond" || gift.state == "AdDiamond") ? gift.amount : 0.0;
      EXPECT_EQ(after["diamond"].get<double>() - before["diamond"].get<double>(), diamonds) << gift.state;
      if (take) {
        EXPECT_EQ(after["coin"].get<double>() - before["coin"].get<double>(), coins) << gift.state;
      }
    }
    json end = Ok("state");
    cli_.reset();
    return end;
  };
  std::vector<Gift> offered, declinedOffers;
  const json declined = play(false, "declined", declinedOffers);
  const json taken = play(true, "taken", offered);
  ASSERT_EQ(offered.size(), 3u);
  ASSERT_EQ(declinedOffers.size(), 3u);
  // Until the first gift is taken both games are the same; after it, what the storks carry may differ.
  EXPECT_EQ(offered[0].state, declinedOffers[0].state);
  EXPECT_EQ(offered[0].amount, declinedOffers[0].amount);
  double coins = 0.0, diamonds = 0.0;
  int free = 0, adverts = 0;
  std::string gifts;
  for (const Gift& gift : offered) gifts += " " + gift.state + (gift.popup.empty() ? " (not shown)" : "");
  for (const Gift& gift : offered) {
    if (gift.popup.empty()) continue;
    ASSERT_TRUE(gift.state != "MakeX2" && gift.state != "CoinX2" && gift.state != "SpeedX2")
        << "a boost changes the later earnings: the seed must give coins and diamonds alone:" << gifts;
    if (gift.state == "RewardCoin" || gift.state == "AdCoin") coins += gift.amount;
    if (gift.state == "RewardDiamond" || gift.state == "AdDiamond") diamonds += gift.amount;
    free += gift.state == "RewardCoin" || gift.state == "RewardDiamond" ? 1 : 0;
    adverts += gift.state == "AdCoin" || gift.state == "AdDiamond" ? 1 : 0;
  }
  // Without both kinds the sums below could match while one way of paying went untested.
  ASSERT_TRUE(free > 0 && adverts > 0) << "the seed no longer shows both a free gift and an advert one:" << gifts;
  EXPECT_GT(coins, 0.0);
  // Subtracting the declining game cancels what both earned by playing: 1040 coins against 1000
  // leaves the 40 that were offered.
  EXPECT_EQ(taken["coin"].get<double>() - declined["coin"].get<double>(), coins) << gifts;
  EXPECT_EQ(taken["diamond"].get<double>() - declined["diamond"].get<double>(), diamonds) << gifts;
  EXPECT_EQ(taken["rewards"]["adViewCount"].get<int>() - declined["rewards"]["adViewCount"].get<int>(), adverts);
}

TEST_F(RewardsCliTest, TheLogListsTheAdvertsAskedAndTheirAnswers) {
  {
    // A player back after an hour away: the offline earnings popup opens with its slot machine.
    FakeClock clock(*ParseIso8601("2024-03-01T11:00:00"));
    // The store keeps a pointer to the clock, so the clock is declared first and outlives it. The
    // block closes before the game starts, leaving the flushed save to the game alone.
    SaveFileStore store(folder_ / "data", &clock);
    ASSERT_TRUE(store.Write("Save.txt?tag=PFir", true).ok());
    ASSERT_TRUE(store.Write("Save.txt?tag=ET", FormatDateTimeText(clock.Now())).ok());
    ASSERT_TRUE(store.Flush().ok());
  }
  Start({"--channel", "decline"});
  json state = Ok("state");
  ASSERT_EQ(state["offline"]["open"], true) << state.dump();
  const double total = state["offline"]["total"].get<double>();
  EXPECT_GT(total, 0.0);
  EXPECT_EQ(state["slotMachine"]["canSpin"], true);
  Ok("tap SpinBtn");
  Ok("advance 10");
  state = Ok("state");
  ASSERT_EQ(state["slotMachine"]["spun"], true);
  EXPECT_EQ(state["slotMachine"]["symbols"].size(), 3u);
  // The prize is the offline total times the multiplier, so a total of 50 at 3 shows 150. The
  // declined advert below leaves the player the plain 50.
  EXPECT_EQ(state["slotMachine"]["gold"].get<double>(), total * state["slotMachine"]["multiplier"].get<int>());
  Ok("log");
  Ok("tap SlotGetBtn");
  Ok("frames 3");
  json log = Ok("log");
  ASSERT_EQ(log["adverts"].size(), 1u) << log.dump();
  EXPECT_EQ(log["adverts"][0]["what"], "slotMachine");
  EXPECT_EQ(log["adverts"][0]["position"], 1);
  EXPECT_EQ(log["adverts"][0]["answer"], "declined");
  EXPECT_EQ(Ok("log")["adverts"].size(), 0u) << "a second log starts afresh";
  state = Ok("state");
  EXPECT_EQ(state["slotMachine"]["paid"], true);
  EXPECT_EQ(state["offline"]["total"], 0.0) << "the plain earnings were paid, once";
  EXPECT_EQ(state["giftCards"]["open"], false);
}

TEST_F(RewardsCliTest, TheAdNetworkModeIsAnOption) {
  Start({"--adnetwork", "empty"});
  EXPECT_EQ(Ok("state")["rewards"]["adViewCount"], 0);
  cli_.reset();
  CliProcess bad(StandardCliArgs(folder_ / "bad", {"--adnetwork", "sometimes"}), folder_ / "bad.txt");
  // With its input closed, a program that wrongly accepted the mode would run out of commands
  // instead of leaving Wait hanging.
  bad.CloseInput();
  EXPECT_EQ(bad.Wait(), 2);
  EXPECT_NE(bad.ErrorOutput().find("--adnetwork"), std::string::npos);
}

}  // namespace
}  // namespace anvil
