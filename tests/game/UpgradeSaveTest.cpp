/*
 * Checks that upgrade levels, the figures they set, automatic timers and offline earnings survive
 * a restart, a trip through the cloud payload, damaged values and time away. A test usually seeds
 * a save, starts play, changes rows through the scene and then starts again or runs a frame before
 * it reads the disk. Components are looked up again after a new start, since pointers into the
 * earlier scene no longer serve. Offline earnings are checked twice over: as a formula with worked
 * totals, and as an offer that can be paid once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "board/AutoMakeOnOff.h"
#include "combat/Generator.h"
#include "combat/PlayerWpState.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"
#include "online/OrvikManager.h"
#include "platform/DateTimeText.h"
#include "shop/AdVedioCallBack.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/Upgrade_MaxPut.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil::test {
namespace {

// Treats rows and artifacts alike by save key, walking the children of one holder object, so that
// a single map of levels can cover both kinds.
class UpgradeSave : public UpgradeFixture {
 protected:
  // Every row and artifact at a level of its own, below its maximum where it can be.
  std::map<std::string, int> MiddleLevels() {
    // The map is filled from the scene itself, so a row or artifact added there is tested without
    // a change here.
    std::map<std::string, int> levels;
    GameObject* holders = scene().Find("Main/Upgrades");
    for (size_t i = 0; i < holders->ChildCount(); ++i) {
      GameObject& h = holders->Child(i);
      if (auto* row = h.GetComponent<WarriorUpgrade>()) {
        if (row->SaveKey() == "Up11") continue;  // the meteor shower keeps a lock, not a level
        // The child index spreads the levels over 3 to 9, so that levels swapped between
        // neighbours show up. With a maximum of 20, child 9 gets 3 + 2 = 5; with a maximum of 3 it
        // gets 2; with a maximum of 1 the outer max lifts 0 back to 1, so a level is never left at
        // its unbought value.
        levels[row->SaveKey()] = std::max(1, std::min(row->MaxLevel() - 1, 3 + static_cast<int>(i % 7)));
      } else if (auto* a = h.GetComponent<Artifact_03>()) {
        // The same scheme with a spread of 2 to 6.
        levels[a->SaveKey()] = std::max(1, std::min(a->_maxLevel - 1, 2 + static_cast<int>(i % 5)));
      }
    }
    return levels;
  }
  int LevelOf(const std::string& key) {
    GameObject* holders = scene().Find("Main/Upgrades");
    for (size_t i = 0; i < holders->ChildCount(); ++i) {
      GameObject& h = holders->Child(i);
      if (auto* row = h.GetComponent<WarriorUpgrade>(); row && row->SaveKey() == key) return row->_curLevel;
      if (auto* a = h.GetComponent<Artifact_03>(); a && a->SaveKey() == key) return a->_curLevel;
    }
    // No holder has this key. A test expecting a level of 0 or more then fails instead of passing
    // by chance.
    return -1;
  }
  // An unknown key changes nothing and raises no error; the mistake shows only when LevelOf
  // returns -1 for it.
  void SetLevelOf(const std::string& key, int level) {
    GameObject* holders = scene().Find("Main/Upgrades");
    for (size_t i = 0; i < holders->ChildCount(); ++i) {
      GameObject& h = holders->Child(i);
      if (auto* row = h.GetComponent<WarriorUpgrade>(); row && row->SaveKey() == key) row->SetLevel(level);
      if (auto* a = h.GetComponent<Artifact_03>(); a && a->SaveKey() == key) a->SetLevel(level);
    }
  }
  // The figures a few rows and artifacts set, to compare before and after.
  std::vector<double> Figures() {
    PlayerState& p = player();
    GameManager& m = gm();
    // Compared as a whole and without tolerance, so a figure must come back exactly as it was, and
    // the order matters only in being the same for both calls.
    return {m._defaultMakeTime, static_cast<double>(m._makeNum),  static_cast<double>(m._maxPutNum),
            static_cast<double>(m.doubleRate), static_cast<double>(m._starRate), static_cast<double>(m._makeFastRateUp),
            static_cast<double>(p._criticalDamage), static_cast<double>(p._criticalRate[0]), p._attackSpeedRate[0],
            static_cast<double>(p._masterSpeed), static_cast<double>(m._getCoinRate[0]),
            static_cast<double>(m._getCoinRate[1]), static_cast<double>(p._crazyModeDmgRate), p._crazyModeTime,
            static_cast<double>(m._anvilSkillTime), static_cast<double>(equip(0)._defaultTearLevel),
            static_cast<double>(Row<Upgrade_MaxPut>("Up4")._pocketCount), equip(0)._playerWpState->_warriorBonus[0]};
  }
};

TEST_F(UpgradeSave, EveryLevelAndFigureComesBackAfterARestart) {
  StartWith(0, 0);
  const auto levels = MiddleLevels();
  for (const auto& [key, level] : levels) SetLevelOf(key, level);
  // Taken after the levels are set, because setting a level is what moves these figures.
  const std::vector<double> figures = Figures();
  Restart();
  for (const auto& [key, level] : levels) EXPECT_EQ(LevelOf(key), level) << key;
  EXPECT_EQ(Figures(), figures);
}

TEST_F(UpgradeSave, EveryLevelTravelsThroughTheCloudPayload) {
  StartWith(0, 0);
  const auto levels = MiddleLevels();
  for (const auto& [key, level] : levels) SetLevelOf(key, level);
  auto& level = Row<WarriorUpgrade_Level>("WUp0");
  // Replaces the middle level chosen for this row, which is why the comparison with the map skips
  // WUp0, and Up16 likewise, and checks them on their own.
  level.SetLevel(60);
  level.GetBonus(true);
  Row<Upgrade_Auto>("Up16").SetLevel(2);
  Frames(1);
  const std::string payload = orvik().JsonSave();
  const CloudDictionary dic = *OrvikManager::ParsePayload(payload);
  // Payload values are text, so numbers are compared as strings.
  EXPECT_EQ(dic.at("WUp0"), "60");
  EXPECT_EQ(dic.at("WUp0Root"), "1");
  EXPECT_TRUE(dic.count("Up16RT"));
  EXPECT_TRUE(dic.count("BCN"));
  EXPECT_EQ(dic.at("Ar3"), std::to_string(levels.at("Ar3")));
  // A fresh device takes the payload and starts from it.
  FreshGame("cloud-target");
  StartWith(0, 0);
  ASSERT_TRUE(orvik().JsonLoad(payload));
  // A new session follows the load, so the levels checked below are those read at a start, not
  // those of rows that were already running.
  session_.reset();
  StartPlay();
  for (const auto& [key, lv] : levels) {
    if (key == "WUp0" || key == "Up16") continue;
    EXPECT_EQ(LevelOf(key), lv) << key;
  }
  EXPECT_EQ(LevelOf("WUp0"), 60);
  EXPECT_EQ(Row<WarriorUpgrade_Level>("WUp0")._curRoot, 1);
  EXPECT_EQ(LevelOf("Up16"), 2);
}

TEST_F(UpgradeSave, LevelsFromTheSaveOrTheCloudOutOfRangeOrOfTheWrongTypeAreBroughtInside) {
  // Each tag is damaged in its own way: below zero, above the maximum, text or a fraction where a
  // whole number belongs, a negative time, a time that is not a number. Up4 and Up16 hold ordinary
  // levels, so that only their companion tags are at fault.
  SeedSave({{"PFir", true},
            {"WUp0", -5},
            {"Up1", 99999},
            {"WUp14", std::string("three")},
            {"WUp1", 2.5f},
            {"Up4", 5},
            {"BCN", 9},
            {"WUp4", 1},
            {"WUp4RT", -50.0f},
            {"Ar3", 1000},
            {"Up16", 1},
            {"Up16RT", std::numeric_limits<float>::quiet_NaN()}});
  StartPlay();
  EXPECT_EQ(LevelOf("WUp0"), 0);
  EXPECT_DOUBLE_EQ(Row("WUp0")._price, 10.0) << "never a negative price";
  EXPECT_EQ(LevelOf("Up1"), 20);
  EXPECT_TRUE(Row("Up1")._isMax);
  EXPECT_EQ(LevelOf("WUp14"), 0);
  // A fraction counts as a wrong type and gives level 0; 2.5 is not cut down to 2.
  EXPECT_EQ(LevelOf("WUp1"), 0);
  EXPECT_EQ(Row<Upgrade_MaxPut>("Up4")._pocketCount, 3) << "only the pockets that exist";
  // A remaining time of -50 seconds counts as run out, so the skill is ready.
  EXPECT_TRUE(Object("WUp4Row").GetComponent<WarriorUpgrade_CrazyMode>()->Skill()->Ready());
  EXPECT_EQ(LevelOf("Ar3"), Artifact("Ar3")._maxLevel);
  auto* timer = gm()._autoIcon[0]->GetComponent<AutoMakeOnOff>();
  // A damaged remaining time starts a fresh count (the count has taken its first second already).
  EXPECT_TRUE(std::isfinite(timer->Remaining()));
  // Equality with the delay alone would fail by that one second.
  EXPECT_FLOAT_EQ(timer->Remaining(), timer->Delay() - 1.0f);
  for (const char* key : {"WUp0", "Up1", "WUp14", "Up4"}) EXPECT_GE(Row(key)._price, 0.0) << key;
  // The cloud: values out of range are brought inside, others are refused and leave the local tag.
  orvik().OrvikLoadEvent.Raise(CloudDictionary{
      {"WUp0", "30"}, {"WUp0Root", "999"}, {"Up1", "many"}, {"WUp11", "-3"}, {"BCN", "0"}, {"Ar4", "12"}});
  Frames(1);
  const SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("WUp0"), 30);
  // The 999 comes down to 1 while the level of 30 sent beside it is accepted as it is.
  EXPECT_EQ(disk.GetInt("WUp0Root"), 1);
  EXPECT_EQ(disk.GetInt("Up1"), 99999) << "the local tag is kept (and brought inside again at load)";
  EXPECT_EQ(disk.GetInt("WUp11"), 0);
  // The lower bound here is 1, not 0: one pocket column is the least there can be.
  EXPECT_EQ(disk.GetInt("BCN"), 1);
  EXPECT_EQ(disk.GetInt("Ar4"), 12);
}

TEST_F(UpgradeSave, AutomaticTimersKeepTheirDelayOnOffAndTimeAcrossRestartsAndTimeAway) {
  StartWith(0, 1e6);
  auto& maker = Row<Upgrade_Auto>("Up16");
  ASSERT_TRUE(Buy("Up16"));
  AutoMakeOnOff* timer = gm()._autoIcon[0]->GetComponent<AutoMakeOnOff>();
  EXPECT_TRUE(gm()._autoIcon[0]->ActiveSelf());
  EXPECT_FLOAT_EQ(timer->Delay(), 30.0f);
  // Switched off, a shorter delay does not switch it on again.
  ASSERT_TRUE(Press("Up16OnOffBtn"));
  EXPECT_FALSE(gm()._autoIcon[0]->ActiveSelf());
  EXPECT_EQ(Object("Up16OnOffBtn").Find("Caption")->GetComponent<Text>()->GetText(), "Off");
  ASSERT_TRUE(Buy("Up16"));
  EXPECT_FLOAT_EQ(timer->Delay(), 28.0f);
  EXPECT_FALSE(gm()._autoIcon[0]->ActiveSelf());
  Restart();
  EXPECT_FALSE(Row<Upgrade_Auto>("Up16")._on);
  EXPECT_FALSE(gm()._autoIcon[0]->ActiveSelf());
  OpenPanelOf("Up16");
  ASSERT_TRUE(Press("Up16OnOffBtn"));
  EXPECT_TRUE(gm()._autoIcon[0]->ActiveSelf());
  timer = gm()._autoIcon[0]->GetComponent<AutoMakeOnOff>();
  // Away longer than the count: a fresh full delay, not a make at once.
  timer->Start(10.0f);
  // The time is read before the session is dropped, because the clock belongs to the session.
  const DateTime now = session_->Clock()->Now();
  engine().Quit();
  session_.reset();
  StartPlay(now.Plus(100.0));
  timer = gm()._autoIcon[0]->GetComponent<AutoMakeOnOff>();
  // 100 seconds away exceed the 10 that were left, so the count begins again at the full 28.
  EXPECT_FLOAT_EQ(timer->Remaining(), 28.0f - 1.0f) << "a fresh count, its first second taken";
  // Away shorter: the time away comes off.
  timer->Start(20.0f);
  const DateTime later = session_->Clock()->Now();
  engine().Quit();
  session_.reset();
  StartPlay(later.Plus(5.0));
  // 20 seconds left less 5 away gives 15. The tolerance of one second leaves room for the tick a
  // fresh start may already have taken.
  EXPECT_NEAR(gm()._autoIcon[0]->GetComponent<AutoMakeOnOff>()->Remaining(), 15.0f, 1.0f);
  (void)maker;
}

TEST_F(UpgradeSave, OfflineEarningsFollowTheWorkedCases) {
  StartWith(0, 0);
  auto& offline = Row<WarriorUpgrade_OffAddCoin>("WUp13");
  struct Case {
    int chapNum, bestStage, level, bonus;
    float seconds;
    double coins;
  };
  // With m in minutes, the totals follow R(k × m × 0.45 × level factor), where R rounds to a whole
  // number. A full day is 1440 minutes, so 30 × 1440 × 0.45 = 19440, and longer absences stay at
  // that figure.
  const std::vector<Case> cases = {
      {1, 1, 0, 0, 30.0f, 0.0},     // a minute or less earns nothing
      {1, 1, 0, 0, 60.0f, 0.0},
      {1, 1, 0, 0, 61.0f, 14.0},    // k 30, m 61/60: R(30 × 1.01667 × 0.45) = 14
      {1, 1, 0, 0, 120.0f, 27.0},   // R(30 × 2 × 0.45) = R(27.0)
      {1, 1, 3, 0, 120.0f, 35.0},   // × 1.3: R(35.1)
      {1, 1, 0, 50, 61.0f, 21.0},   // coin bonus 50 %: k = R(30 × 1.5) = 45; R(20.5875)
      {1, 1, 0, 0, 86400.0f, 19440.0},
      {1, 1, 0, 0, 259200.0f, 19440.0},  // three days pay as one
      {2, 10, 0, 0, 61.0f, 0.0},   // filled in below from the formula's parts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " s, level " + std::to_string(c.level));
    stages()._chapNum = c.chapNum;
    // Chapters count from 1 and the array from 0.
    Get<Generator>("Main/Generator")._chapterMaxStage[static_cast<size_t>(c.chapNum - 1)] = c.bestStage;
    // Written straight to the field, so that only the input of the formula changes and no purchase
    // or refresh takes part.
    offline._curLevel = c.level;
    gm()._getCoinRate = {c.bonus, 0};
    if (c.chapNum == 2) {
      // Chapter 2, best stage 10: level v = 100 + 20 = 120; k = R(1.048^119 × 60).
      const double k = std::nearbyint(std::pow(1.048, 119) * 60.0);
      // The quotient is taken in float and then widened. A quotient taken in double differs
      // slightly, which could tip a total lying near a half to the other side.
      EXPECT_DOUBLE_EQ(offline.Earnings(c.seconds), std::nearbyint(k * static_cast<double>(61.0f / 60.0f) * 0.15 * 3.0));
      continue;
    }
    EXPECT_DOUBLE_EQ(offline.Earnings(c.seconds), c.coins);
  }
}

TEST_F(UpgradeSave, AHalfWayTotalRoundsToTheEvenNeighbour) {
  StartWith(0, 0);
  auto& offline = Row<WarriorUpgrade_OffAddCoin>("WUp13");
  stages()._chapNum = 1;
  Get<Generator>("Main/Generator")._chapterMaxStage[0] = 1;
  gm()._getCoinRate = {0, 0};
  offline._curLevel = 0;
  // k = 30: three minutes give 30 × 3 × 0.45 = 40.5 exactly, five minutes 67.5; both go to the even side.
  EXPECT_DOUBLE_EQ(offline.Earnings(180.0f), 40.0);
  // The two cases work as a pair: rounding halves up would give 41 for the first, and rounding
  // them down would give 67 here.
  EXPECT_DOUBLE_EQ(offline.Earnings(300.0f), 68.0);
}

TEST_F(UpgradeSave, OfflineEarningsAreOfferedOnceAndPaidOnceOrTwiceWithTheAdvert) {
  // An exit time 61 seconds before the start matches the worked case that earns 14.
  SeedSave({{"PFir", true}, {"CMS0", 1}, {"ET", FormatDateTimeText(kNow.Plus(-61.0))}});
  StartPlay();
  auto& offline = Row<WarriorUpgrade_OffAddCoin>("WUp13");
  bool offered = false;
  for (const PopupRequest& r : Requests()) offered = offered || r.name == "OffLineRewardPopUp";
  ASSERT_TRUE(offered);
  EXPECT_DOUBLE_EQ(offline._totalCoin, 14.0);
  EXPECT_TRUE(popups()._offLineRewardPopUp->ActiveSelf());
  EXPECT_EQ(popups()._offLineRewardText->GetText(), "14");
  // The balance is read after the offer appears, so its increase can only come from the payment.
  const double coins = gm().Coin();
  ASSERT_TRUE(Press("OffLineGetBtn"));
  Frames(40);
  EXPECT_FALSE(popups()._offLineRewardPopUp->ActiveSelf());
  EXPECT_DOUBLE_EQ(gm().Coin(), coins + 14.0);
  // The popup is already closed, so this calls the handler directly: a late press must find
  // nothing left to pay.
  offline.ClickGet(true);
  EXPECT_DOUBLE_EQ(gm().Coin(), coins + 14.0) << "paid once";
  // A return from the background offers again; the advert pays twice, once, and closes the popup.
  engine().SetPaused(true);
  // The clock moves on while the game is paused, which makes the 120 seconds time away, worth 27.
  session_->Clock()->Advance(120.0);
  engine().SetPaused(false);
  Frames(1);
  ASSERT_DOUBLE_EQ(offline._totalCoin, 27.0);
  const double before = gm().Coin();
  offline.ClickGetAd();
  offline.ClickGetAd();
  // One advert result arrives after two presses. The total is 2 × 27 = 54; paying for each press
  // would give 108.
  AdVedioCallBack::GetInstanceCallBack()->handleResult("1");
  EXPECT_DOUBLE_EQ(gm().Coin(), before + 54.0);
  // The ordinary button must not add a further 27 once the advert has paid.
  offline.ClickGet(false);
  EXPECT_DOUBLE_EQ(gm().Coin(), before + 54.0);
}

}  // namespace
}  // namespace anvil::test

namespace anvil::test {
namespace {

// A new player's save has no exit time, so no time load comes at the start; the first return from the
// background must still offer the earnings of the time away.
TEST_F(UpgradeSave, ANewPlayerIsOfferedOfflineEarningsOnTheFirstReturn) {
  // Unlike the test above, the save holds no ET tag, so the time away can only be measured from
  // the pause.
  SeedSave({{"PFir", true}, {"CMS0", 1}});
  StartPlay();
  auto& offline = Row<WarriorUpgrade_OffAddCoin>("WUp13");
  // Two seconds of play at 60 frames each, enough to show that no offer turns up late.
  Frames(120);
  EXPECT_FALSE(popups()._offLineRewardPopUp->ActiveSelf()) << "nothing to offer at the start";
  engine().SetPaused(true);
  session_->Clock()->Advance(120.0);
  engine().SetPaused(false);
  Frames(1);
  // The same 120 seconds and the same 27 as for a returning player: the missing exit time costs
  // nothing.
  EXPECT_DOUBLE_EQ(offline._totalCoin, 27.0);
  EXPECT_TRUE(popups()._offLineRewardPopUp->ActiveSelf());
}

}  // namespace
}  // namespace anvil::test
