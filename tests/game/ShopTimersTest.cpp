/*
 * Runs the shop's three countdowns, the starter offer, VIP and the warrior buff, against simulated
 * time and checks what is left of each. A test seeds a save or buys packs, moves time by frames,
 * by a spell in the background or by a restart, then compares the live shop, its labels and the
 * save on disk. In the save, SpT holds the starter seconds, MkBT the warrior buff, STRT the VIP
 * seconds, VIpDay the VIP rewards still to claim, and ET the moment the time away is counted from.
 * SeedSave has to come before StartPlay, which reads it, and FreshGame separates cases that share
 * a test body.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "platform/UiText.h"

namespace anvil::test {
namespace {

class ShopTimers : public ShopFixture {};

constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;
// A float holds whole seconds exactly up to 16,777,216, so thirty days is exact here and can be
// compared without rounding.
constexpr float kThirtyDays = 2592000.0f;

// The same seconds read differently on each clock. The starter text lets its hours run past 24, so
// 90000 s is 25:00:00. The warrior text counts whole days only, so 86399 s is already 0d. The VIP
// text shows days from one day up, whole hours below that, and is empty at 59 s. Negative time
// reads like zero.
TEST_F(ShopTimers, LabelsOfTheThreeClocks) {
  struct Case {
    float seconds;
    const char* starter;
    const char* warrior;
    const char* vip;
  };
  const std::vector<Case> cases = {
      {3700.0f, "01:01:40", "0d", "1h"},     {0.0f, "00:00:00", "0d", ""},        {59.0f, "00:00:59", "0d", ""},
      {7200.0f, "02:00:00", "0d", "2h"},     {86399.0f, "23:59:59", "0d", "23h"}, {90000.0f, "25:00:00", "1d", "1d"},
      {259200.0f, "72:00:00", "3d", "3d"},   {kThirtyDays, "720:00:00", "30d", "30d"},
      {-5.0f, "00:00:00", "0d", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ShopManager::StarterTimeText(c.seconds), c.starter);
    EXPECT_EQ(ShopManager::WarriorTimeText(c.seconds), c.warrior);
    EXPECT_EQ(ShopManager::VipTimeText(c.seconds), c.vip);
  }
}

// A save with all three clocks running, closed `away` seconds before the next start.
struct AwayCase {
  const char* label;
  // Seconds between the save and the next start; negative when the device clock was set back.
  double away;
};
// The cases sit on both sides of each limit: 10 d outlasts the three-day starter offer but not the
// other clocks, 29 d 23 h leaves those one hour, and 30 d uses them up exactly.
const std::vector<AwayCase> kAways = {
    {"1 h", kHour},          {"1 d", kDay},       {"10 d", 10 * kDay}, {"29 d 23 h", 29 * kDay + 23 * kHour},
    {"30 d", 30 * kDay},     {"31 d", 31 * kDay}, {"clock set back 1 d", -kDay}, {"no time", 0.0},
};

TEST_F(ShopTimers, TheClocksLoseTheRealTimeAwayAtRestartAndNeverGainAny) {
  constexpr float kStarter = 259200.0f;
  for (const AwayCase& c : kAways) {
    SCOPED_TRACE(c.label);
    FreshGame("away");
    SeedSave({{"ET", FormatDateTimeText(kNow)},
              {"SpT", kStarter},
              {"MkBT", kThirtyDays},
              {"Cat", true},
              {"STRT", kThirtyDays},
              {"VIpDay", 30}});
    StartPlay(kNow.Plus(c.away), "none");
    // A clock set back counts as no time away, and starting play costs one more step. That step is
    // why exactly 30 d away ends a thirty-day clock instead of leaving it at the edge.
    const double away = std::max(c.away, 0.0) + GameSession::STEP;
    auto expect = [away](float stored) { return std::max(stored - away, 0.0); };
    const double starter = expect(kStarter), buff = expect(kThirtyDays), vip = expect(kThirtyDays);
    // Less than a second left counts as over, so the expected value drops to zero at the same
    // limit that decides the running flags below.
    EXPECT_NEAR(shop().StarterLeft(), starter < 1.0 ? 0.0 : starter, 1.0);
    EXPECT_NEAR(shop().WarriorBuffLeft(), buff < 1.0 ? 0.0 : buff, 1.0);
    EXPECT_NEAR(shop().VipLeft(), vip < 1.0 ? 0.0 : vip, 1.0);
    EXPECT_EQ(shop().StarterRunning(), starter >= 1.0);
    EXPECT_EQ(gm()._warriorPack, buff >= 1.0);
    EXPECT_EQ(shop().WarriorBuffRunning(), buff >= 1.0);
    EXPECT_EQ(gm()._vip, vip >= 1.0);
    EXPECT_EQ(shop().VipRunning(), vip >= 1.0);
    EXPECT_EQ(shop().starterClock->ActiveSelf(), starter >= 1.0);
    // Nothing ever comes back longer than it was saved.
    EXPECT_LE(shop().StarterLeft(), kStarter);
    // These upper bounds matter most for the clock set back by a day, where a plain subtraction
    // would turn three days of starter offer into four.
    EXPECT_LE(shop().VipLeft(), kThirtyDays);
    Frames(1);
    const SaveData disk = OnDisk();
    // An ended VIP loses its tag from the save altogether, while the other two clocks keep theirs
    // at zero.
    if (vip < 1.0) {
      EXPECT_FALSE(disk.Exists("STRT"));
    }
    if (buff < 1.0) {
      EXPECT_EQ(disk.GetFloat("MkBT"), 0.0f);
    }
    if (starter < 1.0) {
      EXPECT_EQ(disk.GetFloat("SpT"), 0.0f);
    }
  }
}

TEST_F(ShopTimers, TheClocksLoseTheTimeInTheBackground) {
  for (const AwayCase& c : kAways) {
    if (c.away < 0.0) continue;  // the background cannot run the clock backwards
    SCOPED_TRACE(c.label);
    FreshGame("pause");
    StartShop("none");
    shop().GetSpecial(ShopManager::WARRIOR_PACK);
    shop().GetSpecial(ShopManager::VIP_PACK);
    const float starter = shop().StarterLeft();
    Frames(60);
    Away(c.away);
    // The 60 frames above are one second of play, so one second goes in addition to the time in
    // the background. After 1 d away, 2592000 - 1 - 86400 = 2505599 s are left.
    const double buff = kThirtyDays - 1.0 - c.away;
    EXPECT_NEAR(shop().WarriorBuffLeft(), std::max(buff, 0.0), 1.5);
    EXPECT_NEAR(shop().VipLeft(), std::max(buff, 0.0), 1.5);
    EXPECT_NEAR(shop().StarterLeft(), std::max(starter - 1.0 - c.away, 0.0), 1.5);
    EXPECT_EQ(gm()._vip, buff >= 1.0);
    EXPECT_EQ(gm()._warriorPack, buff >= 1.0);
    EXPECT_EQ(shop().VipRunning(), buff >= 1.0);
  }
}

// The three clocks are seeded to end one after another, at 3, 90 and 120 s. The frames add up to
// 181, 5401 and 7201, which is each end time at 60 frames a second plus one frame to get past it.
TEST_F(ShopTimers, ClocksEndAtOnceWhenTheyReachZero) {
  SeedSave({{"ET", FormatDateTimeText(kNow)}, {"SpT", 3.0f}, {"MkBT", 90.0f}, {"STRT", 120.0f}, {"VIpDay", 1}});
  StartPlay(kNow, "none");
  ASSERT_TRUE(gm()._vip);
  ASSERT_TRUE(gm()._warriorPack);
  EXPECT_EQ(shop().starterTimerText->GetText(), "00:00:03");
  Frames(60 * 3 + 1);
  EXPECT_FALSE(shop().StarterRunning());
  EXPECT_FALSE(shop().starterClock->ActiveSelf());
  Frames(60 * 87);
  EXPECT_FALSE(gm()._warriorPack);  // 90 s, not the next whole minute
  EXPECT_EQ(shop().WarriorBuffLeft(), 0.0f);
  Frames(60 * 30);
  EXPECT_FALSE(gm()._vip);
  EXPECT_FALSE(shop().vipIcon->ActiveSelf());
  EXPECT_FALSE(shop().vipGetBuffBtn->ActiveSelf());
  Frames(1);
  EXPECT_FALSE(OnDisk().Exists("STRT"));
  EXPECT_EQ(OnDisk().GetFloat("MkBT"), 0.0f);
  // Less than a second left at start is already over.
  FreshGame("tiny");
  SeedSave({{"ET", FormatDateTimeText(kNow)}, {"STRT", 0.5f}, {"MkBT", 0.5f}, {"SpT", 0.5f}});
  StartPlay(kNow, "none");
  EXPECT_FALSE(gm()._vip);
  EXPECT_FALSE(gm()._warriorPack);
  EXPECT_FALSE(shop().StarterRunning());
}

TEST_F(ShopTimers, AFreshGameRunsTheStarterOfferForSeventyTwoHours) {
  StartShop("none");
  EXPECT_TRUE(shop().StarterRunning());
  EXPECT_TRUE(shop().starterClock->ActiveSelf());
  Frames(60 * 10);
  EXPECT_NEAR(shop().StarterLeft(), 259200.0f - 10.0f, 1.0f);
  // Ten seconds were already played, so being away the full 72 hours is more than the offer had
  // left.
  Restart(259200.0, "none");
  EXPECT_FALSE(shop().StarterRunning());
  EXPECT_FALSE(shop().starterClock->ActiveSelf());
  Restart(60.0, "none");  // an ended offer stays ended
  EXPECT_FALSE(shop().StarterRunning());
}

// The purchase has to outlive its clock: after the restart the speed bonus is still there and the
// pack stays hidden, although the saved time is zero.
TEST_F(ShopTimers, ABoughtStarterOfferStopsItsClock) {
  StartShop("none");
  shop().GetSpecial(ShopManager::STARTER_PACK);
  EXPECT_FALSE(shop().StarterRunning());
  Frames(1);
  EXPECT_EQ(OnDisk().GetFloat("SpT"), 0.0f);
  Restart(10.0, "none");
  EXPECT_FALSE(shop().StarterRunning());
  EXPECT_EQ(player()._starterSpeed, ShopManager::STARTER_SPEED);
  EXPECT_FALSE(shop()._packs[0]->ActiveSelf());
}

TEST_F(ShopTimers, EachClockRunsOnOneRoutineHoweverOftenItIsStarted) {
  StartShop("none");
  // Counted before the purchases, so it already includes the starter offer's routine.
  const size_t idle = Routines(shop());
  // Goes through the different ways a clock can be started: buying again, a gift of VIP time,
  // setting the buff directly and coming back from the background.
  for (int i = 0; i < 4; ++i) {
    shop().GetSpecial(ShopManager::VIP_PACK);
    shop().GetSpecial(ShopManager::WARRIOR_PACK);
    shop().MailStorkReward(30.0f);
    shop().SetWarriorPack(true);
    Away(5.0);
    Frames(3);
  }
  EXPECT_EQ(Routines(shop()), idle + 2);  // VIP and the warrior buff, besides the starter offer
  const float vip = shop().VipLeft();
  Frames(60 * 60);
  // A doubled routine would show here as well: two of them would take 120 s off in these 60 s of
  // play.
  EXPECT_NEAR(vip - shop().VipLeft(), 60.0f, 0.1f);
}

TEST_F(ShopTimers, OneVipRewardADayForTheThirtyDaysOfAPurchase) {
  StartShop("none");
  shop().GetSpecial(ShopManager::VIP_PACK);
  Frames(1);
  int claimed = 0;
  // Two days longer than the purchase lasts. Days 0 to 29 pay, and on days 30 and 31 VIP is off,
  // so the claim must be refused and the button stay hidden.
  for (int day = 0; day < 32; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    const bool due = gm()._vip;
    EXPECT_EQ(shop().VipRewardDue(), due);
    EXPECT_EQ(shop().vipGetBuffBtn->ActiveSelf(), due);
    if (shop().ClaimVipReward()) ++claimed;
    EXPECT_FALSE(shop().ClaimVipReward());  // never twice a day
    EXPECT_FALSE(shop().vipGetBuffBtn->ActiveSelf());
    Frames(1);
    const auto saved = OnDisk().GetInt("VIpDay");
    // The value is dereferenced next, so a missing tag has to stop the test here.
    ASSERT_TRUE(saved.has_value());
    EXPECT_GE(*saved, 0);
    Away(kDay);
    Frames(1);
  }
  EXPECT_EQ(claimed, 30);
  EXPECT_FALSE(gm()._vip);
}

TEST_F(ShopTimers, TheVipRewardPaysDiamondsAndAnHourOfEachShopBoost) {
  StartShop("none");
  shop().GetSpecial(ShopManager::VIP_PACK);
  ASSERT_TRUE(shop().ClaimVipReward());
  EXPECT_EQ(gm().Diamond(), ShopManager::VIP_REWARD_DIAMONDS);
  for (BoostKind kind : {BoostKind::Forge, BoostKind::Coin, BoostKind::Speed}) {
    EXPECT_NEAR(boost(kind, true).RemainTime(), 3600.0f, 1.0f);
    EXPECT_TRUE(offer(kind)._lockBtn->ActiveSelf());
  }
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("VIpDay"), 29);  // the first claim leaves 29, never -1
  EXPECT_EQ(OnDisk().GetDouble("Dia"), ShopManager::VIP_REWARD_DIAMONDS);
}

TEST_F(ShopTimers, MissedDaysLapseAndARenewalAddsThirtyDaysAndThirtyRewards) {
  StartShop("none");
  shop().GetSpecial(ShopManager::VIP_PACK);
  ASSERT_TRUE(shop().ClaimVipReward());
  Away(10 * kDay + kHour);  // ten days without a visit: one reward waits, not ten
  EXPECT_TRUE(shop().ClaimVipReward());
  EXPECT_FALSE(shop().ClaimVipReward());
  const float left = shop().VipLeft();
  shop().GetSpecial(ShopManager::VIP_PACK);
  // Renewing adds to the time left, 19 d 23 h at this point, instead of starting again from thirty
  // days.
  EXPECT_NEAR(shop().VipLeft(), left + kThirtyDays, 1.0f);
  EXPECT_FALSE(shop().VipRewardDue());  // today's reward was taken before the renewal
  int claimed = 0;
  // With 49 d 23 h left after the renewal, the first 49 of these days find VIP running; the other
  // 11 show that no further reward turns up.
  for (int day = 0; day < 60; ++day) {
    Away(kDay);
    if (shop().ClaimVipReward()) ++claimed;
  }
  // Days 19 down to 1 of the first period, then the thirty days of the renewal.
  EXPECT_EQ(claimed, 19 + 30);
}

TEST_F(ShopTimers, VipFromTheSaveAndItsGifts) {
  SeedSave({{"ET", FormatDateTimeText(kNow)}, {"STRT", 90000.0f}, {"VIpDay", 2}});
  StartPlay(kNow, "none");
  EXPECT_TRUE(gm()._vip);
  // 90000 s is one day and one hour: the label rounds down to 1d, while the reward count below
  // rounds up to 2.
  EXPECT_EQ(shop().vipTimerText[0]->GetText(), "1d");
  EXPECT_TRUE(shop().VipRewardDue());
  EXPECT_EQ(shop().vipDay, 2);  // two days left, a started one counting whole
  // A VIP-time gift while VIP is off adds time but does not turn VIP on.
  FreshGame("gift");
  StartShop("none");
  // The gift is given in minutes: 60 becomes 3600 s.
  shop().MailStorkReward(60.0f);
  EXPECT_FALSE(gm()._vip);
  EXPECT_NEAR(shop().VipLeft(), 3600.0f, 1.0f);
  Frames(1);
  EXPECT_EQ(OnDisk().GetFloat("STRT"), 3600.0f);
}

TEST_F(ShopTimers, DamagedClockTagsGrantNothingAndNeverGoNegative) {
  // The last three entries all spell exactly thirty days, so only their type is wrong. A clock tag
  // must be stored as a float, and no other type is converted.
  const std::vector<std::pair<const char*, SaveValue>> damaged = {
      {"negative", -500.0f}, {"huge", 3.0e9f}, {"text", std::string("2592000")}, {"whole number", 2592000},
      {"double", 2592000.0},
  };
  for (const auto& [label, value] : damaged) {
    SCOPED_TRACE(label);
    FreshGame("damaged");
    SeedSave({{"ET", FormatDateTimeText(kNow)},
              {"SpT", value},
              {"MkBT", value},
              {"STRT", value},
              {"VIpDay", std::string("many")}});
    StartPlay(kNow.Plus(60.0), "none");
    EXPECT_FALSE(gm()._vip);
    EXPECT_FALSE(gm()._warriorPack);
    EXPECT_FALSE(shop().StarterRunning());
    EXPECT_EQ(shop().VipLeft(), 0.0f);
    EXPECT_EQ(shop().WarriorBuffLeft(), 0.0f);
    EXPECT_EQ(shop().StarterLeft(), 0.0f);
    EXPECT_EQ(shop().vipDay, 0);
    EXPECT_FALSE(shop().ClaimVipReward());
  }
}

TEST_F(ShopTimers, TheCloudCopyKeepsPaidVipTime) {
  StartShop("none");
  shop().GetSpecial(ShopManager::VIP_PACK);
  shop().GetSpecial(ShopManager::WARRIOR_PACK);
  ASSERT_TRUE(shop().ClaimVipReward());
  Away(1.0);
  CloudDictionary dic;
  shop().OrvikSave(OnDisk(), dic);
  for (const char* key : {"STRT", "VIpDay", "MkBT", "SpT", "Pay"}) EXPECT_TRUE(dic.contains(key)) << key;
  EXPECT_EQ(dic["VIpDay"], "29");
  EXPECT_EQ(dic["Pay"], "1");
  // Written back into a fresh save, VIP comes back with its time and its rewards.
  FreshGame("restored");
  StartShop("none");
  shop().OrvikLoad(dic);
  // Both entries fail to parse as their tag's type, so the values from the first load must still
  // be on disk below.
  shop().OrvikLoad({{"STRT", "lots"}, {"VIpDay", "2.5"}});  // ignored, logged
  Frames(1);
  SaveData disk = OnDisk();
  EXPECT_NEAR(*disk.GetFloat("STRT"), kThirtyDays - 1.0f, 2.0f);
  EXPECT_EQ(disk.GetInt("VIpDay"), 29);
  // The load is checked on disk first; the running game is checked only after this restart has
  // read that save.
  Restart(0.0, "none");
  EXPECT_TRUE(gm()._vip);
  EXPECT_EQ(shop().vipDay, 29);
  EXPECT_TRUE(gm()._warriorPack);
}

TEST_F(ShopTimers, PaidVipTimeSurvivesARestoreFromTheBackup) {
  StartShop("none");
  shop().GetSpecial(ShopManager::VIP_PACK);
  ASSERT_TRUE(shop().ClaimVipReward());
  engine().Quit();  // the quit writes the encrypted backup
  session_.reset();
  {
    // The header announces 999 bytes but only seven follow, so the file cannot pass as a whole
    // save. The enclosing block closes the stream, which puts the text on disk before the next
    // start reads it.
    std::ofstream out(folder_ / "Save.txt", std::ios::binary);
    out << "ANVIL-SAVE v1 len=999 crc32=00000000\ngarbage";
  }
  StartPlay(kNow.Plus(3600.0), "none");  // the damaged save is rebuilt from the backup
  Restart(0.0, "none");                    // and the rebuilt save is played from the next start
  EXPECT_TRUE(gm()._vip);
  // The hour away is still charged when the time comes from the backup.
  EXPECT_NEAR(shop().VipLeft(), kThirtyDays - 3600.0f, 5.0f);
  EXPECT_EQ(shop().vipDay, 29);
  EXPECT_FALSE(shop().VipRewardDue());
  EXPECT_TRUE(shop().Payer());
}

// Each label shows the time left at the start of its step: every second of the starter offer shows, and
// a day and thirty seconds of VIP or warrior buff left read one day until the next minute's step.
TEST_F(ShopTimers, EachStepsLabelShowsTheTimeLeftAtItsStart) {
  StartShop("none");
  std::vector<std::string> starter{shop().starterTimerText->GetText()};
  for (int frame = 0; frame < 3 * 60; ++frame) {
    Frames(1);
    // Keeps a label only when it changes, so three seconds of frames give four entries, and a
    // skipped or repeated second would break the comparison.
    if (starter.back() != shop().starterTimerText->GetText()) starter.push_back(shop().starterTimerText->GetText());
  }
  EXPECT_EQ(starter, (std::vector<std::string>{"72:00:00", "71:59:59", "71:59:58", "71:59:57"}));
  // VIP and the warrior buff started a while into the game.
  Frames(60 * 60);
  shop().SetVip(false, 86490.0f);
  shop().warriorBuffRemainTime = 86490.0f;
  shop().SetWarriorPack(true);
  // 86490 - 60 = 86430 s is still over a day. The next minute leaves 86370 s, under 86400, which
  // VIP shows as 23h and the buff as 0d.
  Frames(60 * 60 + 1);  // one step: 86,430 s left
  EXPECT_EQ(shop().vipTimerText[0]->GetText(), "1d");
  EXPECT_EQ(shop().warriorBuffTimerText->GetText(), "1d");
  Frames(60 * 60);
  EXPECT_EQ(shop().vipTimerText[0]->GetText(), "23h");
  EXPECT_EQ(shop().warriorBuffTimerText->GetText(), "0d");
}

}  // namespace
}  // namespace anvil::test
