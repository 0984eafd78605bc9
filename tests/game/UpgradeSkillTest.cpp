#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpgradeHelpers.h"
#include "shop/AdVedioCallBack.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"

namespace anvil::test {
namespace {

class UpgradeSkill : public UpgradeFixture {
 protected:
  SkillOnOff& Skill(const std::string& button) { return *Object(button).GetComponent<SkillOnOff>(); }
  WarriorUpgrade_CrazyMode& SkillRow(const std::string& key) { return Row<WarriorUpgrade_CrazyMode>(key); }
  Text& CoolText(const std::string& button) { return *Object(button).Find("CoolTimer")->GetComponent<Text>(); }
  // Runs whole seconds of game time.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  // The channel's answer to the advert that waits.
  void AdvertAnswered(bool watched) { AdVedioCallBack::GetInstanceCallBack()->handleResult(watched ? "1" : "0"); }
};

TEST_F(UpgradeSkill, ALockedSkillHasNoButtonUntilItsWeaponTierOpensIt) {
  StartWith(1e6, 0);
  for (const char* button : {"RageSkillBtn", "LightningSkillBtn", "MakeFullSkill", "AnvilSkill"}) {
    EXPECT_FALSE(Object(button).ActiveSelf()) << button;
  }
  // A locked row cannot be bought, whatever the coins.
  WarriorUpgrade_CrazyMode& anvil = SkillRow("WUp7");
  anvil.CheckPrice();
  EXPECT_EQ(anvil._curLevel, 0);
  // Weapon tier 4 offers the anvil skill: its popup, its row opened, its button ready at once.
  equip(0).HideCheckBtn(4);
  std::vector<std::pair<std::string, int>> asked;
  for (const PopupRequest& r : Requests()) asked.emplace_back(r.name, r.number);
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"ShowFirstSkillPop", 3}}));
  EXPECT_TRUE(popups()._blockBg->ActiveSelf());
  EXPECT_TRUE(popups()._skillView[3]->ActiveSelf());
  EXPECT_FALSE(popups()._skillView[0]->ActiveSelf());
  EXPECT_EQ(anvil._curLevel, 1);
  EXPECT_TRUE(Object("AnvilSkill").ActiveSelf());
  EXPECT_TRUE(Skill("AnvilSkill").Ready());
  EXPECT_EQ(CoolText("AnvilSkill").GetText(), "Start");
  EXPECT_FLOAT_EQ(Skill("AnvilSkill").Delay(), 900.0f);
  // The row is for sale from now on, and is offered once only.
  equip(0).HideCheckBtn(4);
  EXPECT_TRUE(Requests().empty());
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("WUp7"), 1);
}

// Each locked skill row says which weapon tier opens it, and that tier does open it.
TEST_F(UpgradeSkill, EachLockNamesTheWeaponTierThatOpensIt) {
  StartWith(1e6, 0);
  struct Case {
    const char* key;
    int tier;
  };
  for (const Case& c : {Case{"WUp7", 4}, Case{"WUp4", 7}, Case{"WUp5", 10}, Case{"WUp6", 15}}) {
    SCOPED_TRACE(c.key);
    WarriorUpgrade_CrazyMode& row = SkillRow(c.key);
    ASSERT_NE(row._lockText, nullptr);
    EXPECT_TRUE(row._lockBtn->ActiveSelf());
    EXPECT_EQ(row._lockText->GetText(), "Locked: forge a tier " + std::to_string(c.tier) + " weapon");
    equip(0).HideCheckBtn(c.tier - 1);
    EXPECT_EQ(row._curLevel, 0) << "one tier short";
    equip(0).HideCheckBtn(c.tier);
    EXPECT_EQ(row._curLevel, 1);
    EXPECT_FALSE(row._lockBtn->ActiveSelf());
  }
}

TEST_F(UpgradeSkill, TheRageCooldownRunsFromTheFireLessTheRage) {
  StartWith(0, 0);
  SkillRow("WUp4").CheckOpen();
  player()._crazyModeTime = 16.0f;
  SkillOnOff& rage = Skill("RageSkillBtn");
  ASSERT_FLOAT_EQ(rage.Delay(), 300.0f);
  ASSERT_TRUE(Press("RageSkillBtn"));
  EXPECT_TRUE(player()._crazyMode);
  EXPECT_FLOAT_EQ(rage.Remaining(), 284.0f);
  EXPECT_FLOAT_EQ(rage.SecondsToReady(), 300.0f);
  EXPECT_FALSE(rage.Ready());
  EXPECT_FALSE(Press("RageSkillBtn")) << "not pressable while it cools down";
  EXPECT_TRUE(Object("RageSkillBtn").Find("Cool")->ActiveSelf());
  Seconds(17);
  EXPECT_FALSE(player()._crazyMode);
  EXPECT_TRUE(Object("RageSkillBtn").ActiveSelf()) << "the button stays, showing its cooldown";
  EXPECT_EQ(Object("RageSkillBtn").Find("Face/Timer")->GetComponent<Text>()->GetText(), "");
  EXPECT_EQ(CoolText("RageSkillBtn").GetText(), "04:43");
  Seconds(282);
  EXPECT_FALSE(rage.Ready());
  Seconds(2);
  EXPECT_TRUE(rage.Ready());
  EXPECT_EQ(CoolText("RageSkillBtn").GetText(), "Start");
  EXPECT_TRUE(Press("RageSkillBtn"));
}

TEST_F(UpgradeSkill, EachSkillWaitsItsCooldownWithItsAllowance) {
  struct Case {
    const char* key;
    const char* button;
    float cooldown;
    float readyAfter;  // seconds from the fire
  };
  const std::vector<Case> cases = {
      {"WUp5", "MakeFullSkill", 600.0f, 600.0f},       // no run of its own
      {"WUp6", "LightningSkillBtn", 300.0f, 300.0f},   // no run of its own
      {"WUp7", "AnvilSkill", 900.0f, 900.0f},          // the count of 720 s starts after its 180 s
      {"WUp7", "AnvilSkill", 100.0f, 180.0f},          // shorter than the run: ready as the run ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.cooldown));
    FreshGame(c.button);
    StartWith(0, 0);
    gm()._maxPutNum = 1000;
    SkillRow(c.key).CheckOpen();
    SkillOnOff& skill = Skill(c.button);
    skill.SetDelay(c.cooldown);
    gm().SetMakeCount(0);
    ASSERT_TRUE(Press(c.button));
    if (std::string(c.button) == "MakeFullSkill") {
      EXPECT_EQ(gm().CurMakeNum(), gm()._makeNum);
      gm().SetMakeCount(0);
      EXPECT_FALSE(Press(c.button)) << "used again at once";
      EXPECT_EQ(gm().CurMakeNum(), 0);
    }
    if (std::string(c.button) == "AnvilSkill") {
      EXPECT_TRUE(gm()._anvilSkill);
      EXPECT_EQ(Object("AnvilSkill").Child(0).Child(1).GetComponent<Text>()->GetText(), "03:00");
    }
    Seconds(c.readyAfter - 2.0f);
    EXPECT_FALSE(skill.Ready());
    Seconds(3.0f);
    EXPECT_TRUE(skill.Ready());
    EXPECT_FALSE(gm()._anvilSkill);
    EXPECT_TRUE(Object(c.button).ActiveSelf());
  }
}

TEST_F(UpgradeSkill, TheAnvilSkillsTimerIsNotWrittenByTheCooldown) {
  StartWith(0, 0);
  gm()._maxPutNum = 1000;
  SkillRow("WUp7").CheckOpen();
  Skill("AnvilSkill").SetDelay(200.0f);
  Text& run = *Object("AnvilSkill").Child(0).Child(1).GetComponent<Text>();
  ASSERT_TRUE(Press("AnvilSkill"));
  // Second by second the run's count only goes down, and the cooldown's count is hidden meanwhile.
  float last = 181.0f;
  for (int s = 0; s < 170; ++s) {
    Frames(60);
    const std::string t = run.GetText();
    const float now = static_cast<float>(std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2)));
    ASSERT_LE(now, last) << "at " << s << " s: " << t;
    last = now;
    ASSERT_FALSE(Object("AnvilSkill").Find("CoolTimer")->ActiveSelf());
  }
  // A second start while it runs (the advert refill made it ready) begins the one run again.
  Skill("AnvilSkill").ReStart();
  ASSERT_TRUE(Press("AnvilSkill"));
  Frames(2);
  EXPECT_EQ(run.GetText(), "03:00");
  Seconds(182);
  EXPECT_FALSE(gm()._anvilSkill);
}

TEST_F(UpgradeSkill, ARowLevelShortensTheCooldownAndTheAdvertRefillsIt) {
  StartWith(1e6, 0);
  WarriorUpgrade_CrazyMode& row = SkillRow("WUp5");
  row.CheckOpen();
  SkillOnOff& full = Skill("MakeFullSkill");
  ASSERT_TRUE(Press("MakeFullSkill"));
  EXPECT_FLOAT_EQ(full.SecondsToReady(), 600.0f);
  ASSERT_TRUE(Buy("WUp5"));
  EXPECT_EQ(row._curLevel, 2);
  EXPECT_FLOAT_EQ(full.Delay(), 580.0f);
  EXPECT_FLOAT_EQ(full.SecondsToReady(), 580.0f) << "a shorter cooldown takes effect on the count under way";
  gm().ClickBackBtn();
  // The cooldown overlay offers the refill advert; the advert makes it ready.
  ASSERT_TRUE(Press("Canvas/MakeFullSkill/Cool"));
  Frames(1);
  Forget();
  ASSERT_TRUE(Press("AdsResetSkillWatchBtn"));
  Frames(20);
  EXPECT_EQ(Events(), (std::vector<std::pair<std::string, std::string>>{{"forging_ads", ""}}));
  EXPECT_FALSE(full.Ready());
  AdvertAnswered(true);
  EXPECT_TRUE(full.Ready());
}

TEST_F(UpgradeSkill, CooldownsComeBackAfterARestartAsTheyWereSaved) {
  SeedSave({{"PFir", true}, {"WUp4", 1}, {"WUp6", 3}, {"WUp6RT", 123.0f}});
  StartPlay();
  EXPECT_TRUE(Object("RageSkillBtn").ActiveSelf());
  EXPECT_TRUE(Skill("RageSkillBtn").Ready()) << "no time saved: ready";
  SkillOnOff& bolt = Skill("LightningSkillBtn");
  EXPECT_FALSE(bolt.Ready());
  EXPECT_FLOAT_EQ(bolt.SecondsToReady(), 123.0f);
  EXPECT_FLOAT_EQ(bolt.Delay(), 280.0f);
  Seconds(10);
  // Quit and start again an hour later: the cooldown is as it was saved, not shortened by the time away.
  const DateTime now = session_->Clock()->Now();
  engine().Quit();
  session_.reset();
  const float saved = OnDisk().GetFloat("WUp6RT").value_or(-1.0f);
  EXPECT_NEAR(saved, 113.0f, 1.0f);
  StartPlay(now.Plus(3600.0));
  EXPECT_NEAR(Skill("LightningSkillBtn").SecondsToReady(), saved, 0.01f);
  EXPECT_FALSE(Skill("LightningSkillBtn").Ready());
  EXPECT_FALSE(Object("LightningSkillBtn").GetComponent<Button>()->Interactable());
}

TEST_F(UpgradeSkill, AFreeLevelAdvertGivesOneLevelHoweverOftenItIsPressed) {
  StartWith(0, 0);
  WarriorUpgrade& row = Row("WUp10");
  // Short of coins: the offer, whose advert button sends the row's event.
  auto watch = [this] {
    EXPECT_TRUE(Buy("WUp10"));
    Frames(1);
    EXPECT_TRUE(popups()._adsUpLevelPopUp->ActiveSelf());
    EXPECT_TRUE(Press("AdsUpLevelWatchBtn"));
    Frames(20);
  };
  watch();
  EXPECT_EQ(popups()._adsUpLevelNum, 82);
  EXPECT_EQ(popups()._adsUpLevelText->GetText(), "Are you escalating quickly with some magical spells?");
  EXPECT_TRUE(AdVedioCallBack::GetInstanceCallBack()->AdvertPending());
  Forget();
  watch();  // a second press while the first advert waits asks for nothing
  EXPECT_TRUE(Events().empty() || Events().size() == 0);
  AdvertAnswered(true);
  EXPECT_EQ(row._curLevel, 1);
  EXPECT_DOUBLE_EQ(gm().Coin(), 0.0);
  EXPECT_FALSE(AdVedioCallBack::GetInstanceCallBack()->AdvertPending());
  // A declined advert gives nothing.
  watch();
  AdvertAnswered(false);
  EXPECT_EQ(row._curLevel, 1);
  // A late advert for a row already at its maximum gives nothing.
  watch();
  row.SetLevel(row.MaxLevel());
  AdvertAnswered(true);
  EXPECT_EQ(row._curLevel, row.MaxLevel());
}

}  // namespace
}  // namespace anvil::test
