/*
 * Checks the game manager in the running play scene: flying rewards, currencies, warrior
 * purchases, local and cloud saves, panels, badges, tabs and pockets. A test starts a game, often
 * from a seeded save, calls the manager the way a button or event would, runs frames, and compares
 * fields, visible objects, popup requests and the file on disk. Timing matters throughout: amounts
 * change at once, while counters wait for a reward to land and the file is read a frame later.
 * Tables that need a clean state per row call `FreshGame` with a name of its own before starting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "board/BigNumberText.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"
#include "ui/OptionManager.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/Upgrade_MaxPut.h"

namespace anvil {
namespace {

using test::PlaySceneFixture;

class GameManagerTest : public PlaySceneFixture {
 protected:
  // Starts a returning player's game: the first-play guide is done, so no button is locked.
  void StartPlay() {
    // Tests seed their own tags before calling this, so they rely on the seed here adding one tag
    // and not replacing theirs.
    SeedSave({{"PFir", true}});
    PlaySceneFixture::StartPlay();
  }
  // Reads the state that a trigger led to. A copy without an animator yields a text that matches
  // no state, so the comparison fails with a readable message.
  static std::string StateOf(GameObject* copy) {
    auto* animator = copy->GetComponent<Animator>();
    return animator ? animator->CurrentStateName() : std::string("(no animator)");
  }
  // Turns a row of objects into flags that can be compared in one go. A null entry counts as
  // hidden.
  static std::vector<bool> Shown(const std::vector<GameObject*>& objects) {
    std::vector<bool> shown;
    for (GameObject* o : objects) shown.push_back(o && o->ActiveSelf());
    return shown;
  }
  // Builds the expected counterpart to `Shown`: `count` flags with only the given positions set.
  // The positions are not checked, so each must be below `count`.
  static std::vector<bool> OnlyAt(size_t count, std::vector<size_t> on) {
    std::vector<bool> shown(count, false);
    for (size_t i : on) shown[i] = true;
    return shown;
  }
  // Takes the waiting requests out of the popup manager, so a second call returns only what was
  // asked for since. Each reads as name and number, as in "CautionPopUp:1".
  std::vector<std::string> RequestNames() {
    std::vector<std::string> names;
    for (const auto& r : popups().TakeRequests()) names.push_back(r.name + ":" + std::to_string(r.number));
    return names;
  }
};

TEST_F(GameManagerTest, FlyingCopiesArePlacedATenthOfASecondApartAndTheLastGetsItsOwnTrigger) {
  struct Case {
    int num;
    std::vector<std::string> states;  // trigger taken by each copy, in order of placement
  };
  const std::vector<Case> cases = {
      {-2, {}}, {0, {}}, {1, {"LastMove"}}, {3, {"Move", "Move", "LastMove"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("num " + std::to_string(c.num));
    // Adding 10 keeps the names distinct and free of a minus sign: -2 becomes "8" and 0 becomes
    // "10".
    FreshGame(std::to_string(c.num + 10));
    StartPlay();
    GameManager& m = gm();
    ASSERT_EQ(Idle("FlyCoin"), 12u);
    m.StartItemMoveAniCoroutine(c.num, m._coinPrefab[0], 2.0f, 3.0f, "Move", "LastMove");
    // 0.1 s is six frames; copies fly for 0.6 s, so every copy placed is still in the air here.
    for (size_t placed = 1; placed <= c.states.size(); ++placed) {
      // Five frames bring nothing new and the sixth brings the next copy. The first copy waits its
      // tenth of a second too, so three copies appear at frames 6, 12 and 18.
      Frames(5);
      EXPECT_EQ(FlyingCopies("FlyCoin").size(), placed - 1);
      Frames(1);
      const auto copies = FlyingCopies("FlyCoin");
      ASSERT_EQ(copies.size(), placed);
      EXPECT_EQ(copies.back()->Position(), (Vec2{2.0f, 3.0f}));
      EXPECT_EQ(copies.back()->Parent(), nullptr);
      EXPECT_EQ(StateOf(copies.back()), c.states[placed - 1]);
      EXPECT_EQ(Idle("FlyCoin"), 12u - placed);
    }
    // With three copies this is frame 30. The first copy has been flying for 24 of its 36 frames,
    // so a fourth one, or a trigger changed later, would still be noticed. For counts of zero or
    // below, it is the only wait, and nothing may appear in it.
    Frames(12);
    std::vector<std::string> states;
    for (GameObject* copy : FlyingCopies("FlyCoin")) states.push_back(StateOf(copy));
    EXPECT_EQ(states, c.states);
  }
}

TEST_F(GameManagerTest, MonsterCoinsArePaidAtOnceButTheCounterWaitsForTheLastCopy) {
  struct Case {
    bool boss;
    size_t copies;
    std::string shown;
  };
  // Each copy is worth `_totalCoin`, here 120. One copy makes 1000 into 1120, shown as "1.12 A";
  // the boss's five make it 1600, shown as "1.60 A".
  const std::vector<Case> cases = {{false, 1, "1.12 A"}, {true, 5, "1.60 A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boss ? "boss" : "monster");
    FreshGame(c.boss ? "boss" : "monster");
    StartPlay();
    GameManager& m = gm();
    m._totalCoin = 120.0;
    m.SetCoin(1000.0);
    // `SetCoin` changes the amount without touching the counter, so any change of text seen below
    // comes from the landing reward.
    ASSERT_EQ(m._coinText->GetText(), "0");
    m.MonsterDieEvent(c.boss);
    EXPECT_DOUBLE_EQ(m.Coin(), 1000.0 + 120.0 * static_cast<double>(c.copies));

    size_t mostInFlight = 0;
    bool returnedBeforeCredit = false;
    int changes = 0;
    std::string last = m._coinText->GetText();
    // Four seconds is well beyond the last landing: five copies start within half a second and
    // each flies for 0.6 seconds.
    for (int frame = 0; frame < 240; ++frame) {
      Frames(1);
      const size_t inFlight = FlyingCopies("FlyCoin").size();
      const std::string now = m._coinText->GetText();
      if (now != last) {
        ++changes;
        // The counter moves when the last copy lands: nothing is in the air any more.
        EXPECT_EQ(inFlight, 0u);
        EXPECT_EQ(Idle("FlyCoin"), 12u);
        last = now;
      } else if (changes == 0 && inFlight < mostInFlight) {
        // A copy has gone back to the pool while the counter still shows the old text. That can
        // only happen with several copies, where the early ones land without updating it.
        returnedBeforeCredit = true;
      }
      mostInFlight = std::max(mostInFlight, inFlight);
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(last, c.shown);
    EXPECT_EQ(mostInFlight, c.copies);
    EXPECT_EQ(returnedBeforeCredit, c.copies > 1);
  }
}

// The cap is not applied when the amount is added but when the reward lands, so for a while the
// field may stand above its limit.
TEST_F(GameManagerTest, CurrenciesAreCutToTheirCapsWhenTheFlyingRewardArrives) {
  enum class Action { FirstBossKill, CheatGem, CheatCoin };
  struct Case {
    const char* label;
    Action action;
    double start;
    double afterAction;  // the field right after the action, before anything arrived
    double capped;
    std::string shown;
  };
  // The first row starts 5 below the diamond cap and adds 10, which leaves it 5 over until the
  // landing. In the coin row, 1e78 is far too small to alter a double of 1.5e303, so the amount
  // stays as it was until it is cut.
  const std::vector<Case> cases = {
      {"diamond-reward", Action::FirstBossKill, 999989995.0, 999990005.0, 999990000.0, "999.99 B"},
      {"cheat-gem", Action::CheatGem, 5.0, 5.0 + 1e78, GameManager::DIAMOND_MAX, "999.99 B"},
      {"cheat-coin", Action::CheatCoin, 1.5e303, 1.5e303 + 1e78, 9.999900000000007e302, "999.99 CV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    StartPlay();
    GameManager& m = gm();
    const bool coin = c.action == Action::CheatCoin;
    // Lets one loop body serve both currencies; it reads the field afresh on each call.
    auto field = [&] { return coin ? m.Coin() : m.Diamond(); };
    Text* counter = coin ? m._coinText : m._diamondText;
    if (coin) {
      m.SetCoin(c.start);
    } else {
      m.SetDiamond(c.start);
    }
    switch (c.action) {
      case Action::FirstBossKill: m.FirstBossKill(); break;
      case Action::CheatGem: m.CheatGem(); break;
      case Action::CheatCoin: m.CheatCoin(); break;
    }
    EXPECT_EQ(field(), c.afterAction);
    const std::string before = counter->GetText();
    // Waits for the counter to change, not for a fixed number of frames, so the check falls on the
    // very frame in which the reward arrives. No change within 300 frames ends the test.
    ASSERT_GT(FramesUntil(300, [&] { return counter->GetText() != before; }), 0);
    EXPECT_EQ(field(), c.capped);
    EXPECT_EQ(counter->GetText(), c.shown);
    Frames(1);
    const SaveData disk = OnDisk();
    if (coin) {
      EXPECT_EQ(m._coinMax, 9.999900000000007e302);
      // A landing coin must not write the diamond tag, whereas landing diamonds are stored right
      // away.
      EXPECT_FALSE(disk.Exists("Dia"));
    } else {
      EXPECT_EQ(m._diaMax, 999990000.0);
      EXPECT_EQ(disk.GetDouble("Dia"), c.capped);
    }
  }
}

TEST_F(GameManagerTest, TheFirstBossRewardPopupOpensOnceAndIsRemembered) {
  StartPlay();
  GameManager& m = gm();
  (void)popups().TakeRequests();
  m.CheckFirstBossKill();
  m.CheckFirstBossKill();
  // Two calls but one request: the flag set by the first call holds back the second.
  EXPECT_EQ(RequestNames(), std::vector<std::string>{"FirstRewardPopUp:-1"});
  EXPECT_TRUE(m._firstBossKill);
  Frames(1);
  EXPECT_EQ(OnDisk().GetBool("FK"), true);

  // The next run loads the flag and does not offer the reward again.
  const auto savedFolder = folder_;
  session_.reset();
  folder_ = savedFolder;
  StartPlay();
  (void)popups().TakeRequests();
  gm().CheckFirstBossKill();
  EXPECT_TRUE(RequestNames().empty());
}

TEST_F(GameManagerTest, PeriodicSaveWritesMakesLeftAndCoins) {
  StartPlay();
  gm().SetMakeCount(13);
  gm().SetCoin(4567.25);
  // Raised by hand, so the test need not wait for the periodic save to come round.
  SaveLoadData::CoroutineSaveEvent.Raise();
  Frames(1);
  const SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("CurMN"), 13);
  EXPECT_EQ(disk.GetDouble("Coin"), 4567.25);
}

TEST_F(GameManagerTest, LoadTakesCurrenciesMakesAndTheFirstBossFlag) {
  SeedSave({{"Coin", 1234.0}, {"Dia", 56780000.0}, {"CurMN", 7}, {"FK", true}});
  StartPlay();
  GameManager& m = gm();
  EXPECT_EQ(m.Coin(), 1234.0);
  EXPECT_EQ(m.Diamond(), 56780000.0);
  // Each letter stands for another factor of 1000: 1234 is 1.23 thousand, and 56780000 is 56.78
  // million with the letter B. Loading fills the counters itself, with no reward having to land.
  EXPECT_EQ(m._coinText->GetText(), "1.23 A");
  EXPECT_EQ(m._diamondText->GetText(), "56.78 B");
  EXPECT_EQ(m.CurMakeNum(), 7);
  EXPECT_TRUE(m._firstBossKill);
}

// Works out ownership from the tags. Without "OID" the value of "ID" is taken over, or 0 if that
// is absent too, and the result is written back as "OID". With "OID" 1 and no "MG" only warrior 1
// is owned; with "MG" both 0 and 1 are.
TEST_F(GameManagerTest, LoadSettlesWhichWarriorsAreOwned) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, SaveValue>> tags;
    int oriId;  // -1: not settled by this save
    std::vector<size_t> owned;
    // One less than the number of owned warriors in each row, because the one the player started
    // with was not bought.
    int buyCount;
    int savedOid;  // "OID" on disk after the load
  };
  std::vector<Case> cases = {
      {"no-oid-copies-id", {{"ID", 1}}, 1, {1}, 0, 1},
      {"empty-save", {}, 0, {0}, 0, 0},
      {"oid-without-mg", {{"OID", 1}, {"ID", 0}}, 1, {1}, 0, 1},
      {"oid-with-mg", {{"OID", 1}, {"MG", true}}, -1, {0, 1}, 1, 1},
      {"first-default-only", {{"OID", 0}}, 0, {0}, 0, 0},
      {"all-eight",
       {{"OID", 0}, {"MG", true}, {"Mk", true}, {"Orc", true}, {"Elf", true}, {"Monk", true}, {"Robot", true},
        {"Cat", true}},
       -1,
       {0, 1, 2, 3, 4, 5, 6, 7},
       7,
       0},
  };
  const char* warriorTags[] = {"Mk", "Orc", "Elf", "Monk", "Robot", "Cat"};
  // The six tags belong to warriors 2 to 7 in this order, hence `i + 2`. Each is tried alone to
  // catch a tag that is tied to the wrong warrior.
  for (size_t i = 0; i < 6; ++i) {
    cases.push_back({warriorTags[i], {{"OID", 0}, {warriorTags[i], true}}, 0, {0, i + 2}, 1, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    SeedSave(c.tags);
    StartPlay();
    PlayerState& p = player();
    if (c.oriId >= 0) {
      EXPECT_EQ(p._oriId, c.oriId);
    }
    std::vector<bool> owned(p._warriorBuy.begin(), p._warriorBuy.end());
    EXPECT_EQ(owned, OnlyAt(8, c.owned));
    EXPECT_EQ(p._warriorBuyCount, c.buyCount);
    Frames(1);
    EXPECT_EQ(OnDisk().GetInt("OID"), c.savedOid);
  }
}

TEST_F(GameManagerTest, AWarriorPurchaseWithTooFewDiamondsShowsCautionOneAndChangesNothing) {
  StartPlay();
  GameManager& m = gm();
  PlayerState& p = player();
  // One short of the price of 1000, so a comparison that is off by one would let the purchase
  // through.
  m.SetDiamond(999.0);
  p._selectWarrior = 3;
  const auto ownedBefore = p._warriorBuy;
  (void)popups().TakeRequests();
  m.BuyWarriorBtn(true);
  EXPECT_EQ(RequestNames(), std::vector<std::string>{"CautionPopUp:1"});
  EXPECT_EQ(m.Diamond(), 999.0);
  EXPECT_EQ(p._warriorBuy, ownedBefore);
  EXPECT_EQ(m._markOn[2], false);
  Frames(1);
  const SaveData disk = OnDisk();
  EXPECT_FALSE(disk.Exists("Orc"));
  EXPECT_FALSE(disk.Exists("Dia"));
}

// Starts with warrior 0 owned and exactly the price in diamonds. Selections 0 and 1 both buy
// warrior 1 under the tag "MG"; from 2 on the selection is the index of the warrior. The badge
// comes on for "MG" bought with `true` and stays off for the other warriors, even with `true`.
TEST_F(GameManagerTest, AWarriorPurchaseBuysTheSelectedWarrior) {
  struct Case {
    int select;
    bool warriorPannel;
    const char* tag;
    std::vector<size_t> owned;
    bool badge;
  };
  const std::vector<Case> cases = {
      {0, true, "MG", {0, 1}, true},   {1, false, "MG", {0, 1}, false}, {2, true, "Mk", {0, 2}, false},
      {3, true, "Orc", {0, 3}, false}, {4, true, "Elf", {0, 4}, false}, {5, true, "Monk", {0, 5}, false},
      {6, true, "Robot", {0, 6}, false}, {7, true, "Cat", {0, 7}, false},
  };
  const std::vector<std::string> allTags = {"MG", "Mk", "Orc", "Elf", "Monk", "Robot", "Cat"};
  for (const Case& c : cases) {
    SCOPED_TRACE("selectWarrior " + std::to_string(c.select));
    FreshGame("buy" + std::to_string(c.select));
    StartPlay();
    GameManager& m = gm();
    PlayerState& p = player();
    m.SetDiamond(1000.0);
    p._selectWarrior = c.select;
    (void)popups().TakeRequests();
    m.BuyWarriorBtn(c.warriorPannel);
    EXPECT_TRUE(RequestNames().empty());
    EXPECT_EQ(m.Diamond(), 0.0);
    EXPECT_EQ(m._diamondText->GetText(), "0");
    std::vector<bool> owned(p._warriorBuy.begin(), p._warriorBuy.end());
    EXPECT_EQ(owned, OnlyAt(8, c.owned));
    EXPECT_EQ(p._warriorBuyCount, 1);
    EXPECT_TRUE(p._priceBox[0]->ActiveSelf());  // the selection panel now shows "Owned"
    EXPECT_EQ(m._markOn[2], c.badge);
    EXPECT_EQ(m._marks[2]->ActiveSelf(), c.badge);
    EXPECT_EQ(m._moreMark->ActiveSelf(), c.badge);
    Frames(1);
    const SaveData disk = OnDisk();
    // Looks at every purchase tag and not just the bought one, so a purchase that also wrote a
    // neighbour's tag would fail.
    for (const std::string& tag : allTags) {
      EXPECT_EQ(disk.Exists(tag), tag == c.tag) << tag;
    }
    EXPECT_EQ(disk.GetBool(c.tag), true);
  }
}

// Amounts below 1000 are written as a whole number with a trailing underscore, larger ones in the
// counter's form. 999 becomes "999_", while 1000 is already "1.00 A".
TEST_F(GameManagerTest, CloudSaveWritesSmallAmountsPlainAndLargeOnesAsShown) {
  struct Case {
    double coin;
    double diamond;
    std::string coinText;
    std::string diamondText;
  };
  const std::vector<Case> cases = {
      {999.0, 0.0, "999_", "0_"},
      {1234.0, 512.0, "1.23 A", "512_"},
      {1000.0, 56780000.0, "1.00 A", "56.78 B"},
  };
  StartPlay();
  GameManager& m = gm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coinText);
    m.SetCoin(c.coin);
    m.SetDiamond(c.diamond);
    // Setting an amount leaves its counter behind. These two calls, the ones made for an arriving
    // reward, bring the coin and diamond counters up to date before the cloud texts are made.
    m.GetItem(0);
    m.GetItem(1);
    CloudDictionary dic;
    m.OrvikSave(SaveData{}, dic);
    EXPECT_EQ(dic["Coin"], c.coinText);
    EXPECT_EQ(dic["Dia"], c.diamondText);
  }
}

// The local save only decides which tags are written; the values come from the running game.
// "NewNum" and the amounts are written even when the local save is empty.
TEST_F(GameManagerTest, CloudSaveWritesFlagsOnlyForTagsOfTheLocalSave) {
  struct Case {
    const char* label;
    std::vector<std::string> localTags;
    CloudDictionary expected;  // besides "Coin" and "Dia"
  };
  const std::vector<Case> cases = {
      {"empty", {}, {{"NewNum", "1"}}},
      {"some",
       {"CurMN", "FK", "Mk", "Cat", "OID", "Coin"},
       {{"NewNum", "1"}, {"CurMN", "17"}, {"FK", "1"}, {"Mk", "1"}, {"Cat", "1"}, {"OID", "1"}}},
      {"all",
       {"CurMN", "FK", "MG", "Mk", "Orc", "Elf", "Monk", "Robot", "Cat", "OID"},
       {{"NewNum", "1"}, {"CurMN", "17"}, {"FK", "1"}, {"MG", "1"}, {"Mk", "1"}, {"Orc", "1"}, {"Elf", "1"},
        {"Monk", "1"}, {"Robot", "1"}, {"Cat", "1"}, {"OID", "1"}}},
  };
  StartPlay();
  GameManager& m = gm();
  m.SetMakeCount(17);    // the current values are written, not the ones in the file
  player()._oriId = 1;
  m.SetCoin(5.0);
  m.SetDiamond(6.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SaveData local;
    // The numbers are 3 here and differ from the 17 and 1 set above, so a value copied from the
    // local save would show up in the comparison.
    for (const std::string& tag : c.localTags) local.Set(tag, tag == "CurMN" || tag == "OID" ? SaveValue(3) : true);
    CloudDictionary dic;
    m.OrvikSave(local, dic);
    CloudDictionary expected = c.expected;
    expected["Coin"] = "5_";
    expected["Dia"] = "6_";
    expected["CoinEx"] = "5";
    expected["DiaEx"] = "6";
    // Compares whole dictionaries, so a tag written without being asked for fails the test just
    // like a missing one.
    EXPECT_EQ(dic, expected);
  }

  // The service manager's event reaches the manager.
  CloudDictionary viaEvent;
  // Goes through the event and not the method, which proves that the manager is subscribed. The
  // empty save is enough, since "NewNum" and "Coin" do not depend on it.
  OrvikManager::OrvikSaveEvent.Raise(SaveData{}, viaEvent);
  EXPECT_EQ(viaEvent["NewNum"], "1");
  EXPECT_EQ(viaEvent["Coin"], "5_");
}

// Loading from the cloud only writes the file. Tags the dictionary does not hold are left out of
// it and not stored as false.
TEST_F(GameManagerTest, CloudLoadWritesTheLocalTags) {
  SeedSave({{"Coin", 1.0}, {"CurMN", 5}});
  StartPlay();
  GameManager& m = gm();
  const CloudDictionary dic = {{"NewNum", "1"}, {"Coin", "1.23 A"}, {"Dia", "512_"}, {"CurMN", "12"},
                               {"OID", "1"},    {"FK", "1"},        {"Cat", "1"}};
  OrvikManager::OrvikLoadEvent.Raise(dic);
  EXPECT_TRUE(m._newSaved);
  EXPECT_EQ(m.Coin(), 1.0);  // the values take effect through the next load
  Frames(1);
  const SaveData disk = OnDisk();
  // The text carries just two decimals, so an amount of 1234 sent as "1.23 A" comes back from it
  // as 1230.
  EXPECT_EQ(disk.GetDouble("Coin"), 1230.0);
  EXPECT_EQ(disk.GetDouble("Dia"), 512.0);
  EXPECT_EQ(disk.GetInt("CurMN"), 12);
  EXPECT_EQ(disk.GetInt("OID"), 1);
  EXPECT_EQ(disk.GetBool("FK"), true);
  EXPECT_EQ(disk.GetBool("Cat"), true);
  for (const char* absent : {"MG", "Mk", "Orc", "Elf", "Monk", "Robot"}) EXPECT_FALSE(disk.Exists(absent)) << absent;
}

// Covers trailing letters, an empty text, a fraction, a number too large for an int and a word.
// Each must be refused as a whole, with a warning and the stored 5 left alone, so "12x" does not
// count as 12.
TEST_F(GameManagerTest, CloudLoadRefusesMakeCountsThatAreNotWholeNumbers) {
  const std::vector<std::string> texts = {"12x", "", "1.5", "99999999999", "twelve"};
  SeedSave({{"CurMN", 5}});
  StartPlay();
  for (const std::string& text : texts) {
    SCOPED_TRACE("\"" + text + "\"");
    // A new capture for each text, so a warning from an earlier one cannot stand in for a missing
    // one.
    ScopedLogCapture log;
    gm().OrvikLoad({{"CurMN", text}});
    EXPECT_TRUE(log.Contains("CurMN", LogLevel::Warning));
    Frames(1);
    EXPECT_EQ(OnDisk().GetInt("CurMN"), 5);
  }
}

// "NewNum" tells which list of units a text was written with. In the newer list A to Z are the
// powers 1 to 26, AA is 27 and AB is 28. The older one writes 28 as "BB" and does not know "AB". A
// unit that is not in the list gives 0.
TEST_F(GameManagerTest, CloudLoadDecodesAmountsWithTheUnitListOfTheirVersion) {
  struct Case {
    bool newNum;
    std::string text;
    double value;
  };
  const double p28 = std::pow(1000.0, 28);
  const std::vector<Case> cases = {
      {true, "4.56 AB", 4.56 * p28},  {false, "4.56 BB", 4.56 * p28}, {false, "4.56 AB", 0.0},
      {true, "1.23 A", 1230.0},       {false, "1.23 A", 1230.0},      {true, "7.5 AC", 7.5 * p28 * 1000.0},
      {true, "512_", 512.0},          {true, "3.00 ?", 0.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + (c.newNum ? " with NewNum" : " without NewNum"));
    // The counter gives each row its own name, as the same text appears both with and without
    // "NewNum".
    FreshGame("unit" + std::to_string(n++));
    StartPlay();
    CloudDictionary dic = {{"Coin", c.text}, {"Dia", c.text}};
    if (c.newNum) dic["NewNum"] = "1";
    gm().OrvikLoad(dic);
    EXPECT_EQ(gm()._newSaved, c.newNum);
    Frames(1);
    const SaveData disk = OnDisk();
    ASSERT_TRUE(disk.GetDouble("Coin").has_value());
    // The tolerance is relative, because amounts around 1e84 cannot be compared by a fixed margin.
    // For an expected 0 it shrinks to nothing, so the result must be exactly 0.
    EXPECT_NEAR(*disk.GetDouble("Coin"), c.value, c.value * 1e-12);
    EXPECT_NEAR(*disk.GetDouble("Dia"), c.value, c.value * 1e-12);
  }
}

TEST_F(GameManagerTest, OpeningAPanelShowsOnlyItAndFoldsTheMoreMenu) {
  StartPlay();
  GameManager& m = gm();
  m.ClickMoreBtn();
  ASSERT_TRUE(m._moreOn);
  m.ClickMainBtn(3);
  EXPECT_EQ(Shown(m._panel), OnlyAt(m._panel.size(), {3}));
  EXPECT_TRUE(m._panelBacks[0]->ActiveSelf());
  EXPECT_TRUE(m._panelBacks[1]->ActiveSelf());
  EXPECT_FALSE(m._upBtnPanel->ActiveSelf());
  EXPECT_EQ(Shown({m._moreBtn.begin(), m._moreBtn.end()}), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(m._moreOn);

  // Switches straight from one panel to the next, without going back in between; the earlier one
  // has to close by itself.
  m.ClickMainBtn(7);
  EXPECT_EQ(Shown(m._panel), OnlyAt(m._panel.size(), {7}));
}

// With popups open, a press switches the panel and closes one popup, the first that is open. The
// second stays, and the rest of the press is skipped, including the step that would clear the
// warrior badge for panel 9.
TEST_F(GameManagerTest, OpeningAPanelWithAPopupOpenClosesTheFirstOpenPopupAfterSwitching) {
  StartPlay();
  GameManager& m = gm();
  PopUpManager& pm = popups();
  pm.FirstRewardPopUp();
  pm.FailPopUp(2);
  // Gives both popups time to finish opening before the press.
  Frames(30);
  m._markOn[2] = true;
  m.CheckMark();

  m.ClickMainBtn(9);
  EXPECT_EQ(Shown(m._panel), OnlyAt(m._panel.size(), {9}));
  // Checked before another frame runs, while the trigger is still set and not yet used up by the
  // animator.
  EXPECT_TRUE(pm._firstRewardPopUp->GetComponent<Animator>()->IsTriggerSet("Close"));
  EXPECT_FALSE(pm._failPopUp->GetComponent<Animator>()->IsTriggerSet("Close"));
  EXPECT_TRUE(m._markOn[2]);  // the popup took this press: the warrior badge stays
  Frames(30);
  EXPECT_FALSE(pm._firstRewardPopUp->ActiveSelf());
  EXPECT_TRUE(pm._failPopUp->ActiveSelf());
}

// Pressing the button of the panel already open returns before anything else happens: the more
// menu stays unfolded and the open popup is not told to close.
TEST_F(GameManagerTest, OpeningAnOpenPanelDoesNothing) {
  StartPlay();
  GameManager& m = gm();
  m.ClickMainBtn(2);
  m.ClickMoreBtn();
  popups().FirstRewardPopUp();
  Frames(30);
  m.ClickMainBtn(2);
  EXPECT_TRUE(m._moreOn);
  EXPECT_TRUE(m._moreBtn[1]->ActiveSelf());
  EXPECT_FALSE(popups()._firstRewardPopUp->GetComponent<Animator>()->IsTriggerSet("Close"));
}

// Only panel 9 clears the badge; panel 4 stands for the others. When it goes, the mark on the more
// button goes with it, as no other badge is on.
TEST_F(GameManagerTest, TheWarriorPanelClearsTheWarriorBadge) {
  struct Case {
    int panel;
    bool badgeAfter;
  };
  for (const Case c : {Case{4, true}, Case{9, false}}) {
    SCOPED_TRACE("panel " + std::to_string(c.panel));
    FreshGame("badge" + std::to_string(c.panel));
    StartPlay();
    GameManager& m = gm();
    m._markOn[2] = true;
    m.CheckMark();
    ASSERT_TRUE(m._marks[2]->ActiveSelf());
    m.ClickMainBtn(c.panel);
    EXPECT_EQ(m._markOn[2], c.badgeAfter);
    EXPECT_EQ(m._marks[2]->ActiveSelf(), c.badgeAfter);
    EXPECT_EQ(m._moreMark->ActiveSelf(), c.badgeAfter);
  }
}

TEST_F(GameManagerTest, TheWarriorBadgeSitsOnTheButtonThatOpensTheWarriorPanel) {
  StartPlay();
  GameManager& m = gm();
  m.SetDiamond(1000.0);
  player()._selectWarrior = 1;
  m.BuyWarriorBtn(true);
  ASSERT_TRUE(m._marks[2]->ActiveSelf());
  // The button is found from the badge itself and not by name, so the test fails if the badge is
  // ever attached to a button that opens a different panel.
  GameObject* holder = m._marks[2]->Parent();
  ASSERT_NE(holder, nullptr);
  Button* button = holder->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->Click());
  EXPECT_TRUE(m._panel[9]->ActiveSelf());
  EXPECT_FALSE(m._markOn[2]);
  EXPECT_FALSE(m._marks[2]->ActiveSelf());
}

// The option screen has pages of its own. Whichever way it is left, its back button must be hidden
// and its third page shown again, or the next visit would open in the middle of a page.
TEST_F(GameManagerTest, LeavingTheOptionScreenRestoresIt) {
  enum class Leave { OtherPanel, Back };
  for (const Leave leave : {Leave::OtherPanel, Leave::Back}) {
    SCOPED_TRACE(leave == Leave::Back ? "back" : "other panel");
    FreshGame(leave == Leave::Back ? "back" : "other");
    StartPlay();
    GameManager& m = gm();
    auto& options = Get<OptionManager>("Main/OptionManager");
    m.ClickMainBtn(8);
    m._optionBackBtn->SetActive(true);
    // Puts the screen on its first page directly, without going through its buttons.
    for (size_t i = 0; i < options._optionPanel.size(); ++i) options._optionPanel[i]->SetActive(i == 0);
    if (leave == Leave::Back) {
      m.ClickBackBtn();
    } else {
      m.ClickMainBtn(1);
    }
    EXPECT_FALSE(m._optionBackBtn->ActiveSelf());
    EXPECT_EQ(Shown(options._optionPanel), (std::vector<bool>{false, false, true}));
  }
}

TEST_F(GameManagerTest, TheBackButtonClosesEveryPanelAndShowsTheBar) {
  StartPlay();
  GameManager& m = gm();
  m.ClickMainBtn(4);
  // Going back must also forget which panel was open. A press for the open panel is ignored, so
  // the same panel could not be opened again otherwise.
  m.ClickBackBtn();
  EXPECT_EQ(Shown(m._panel), std::vector<bool>(m._panel.size(), false));
  EXPECT_FALSE(m._panelBacks[0]->ActiveSelf());
  EXPECT_FALSE(m._panelBacks[1]->ActiveSelf());
  EXPECT_TRUE(m._upBtnPanel->ActiveSelf());
  // A panel can be opened again after going back.
  m.ClickMainBtn(4);
  EXPECT_TRUE(m._panel[4]->ActiveSelf());
}

// Entry 0 is the button that opens the menu, 1 the one that closes it and 2 the menu itself. The
// second round proves that the menu comes back after its closing clip has switched it off.
TEST_F(GameManagerTest, TheMoreButtonOpensAndClosesItsMenu) {
  StartPlay();
  GameManager& m = gm();
  Animator& menu = *m._moreBtnClose;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    m.ClickMoreBtn();
    EXPECT_TRUE(m._moreOn);
    EXPECT_EQ(Shown({m._moreBtn.begin(), m._moreBtn.end()}), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(menu.IsTriggerSet("Open"));
    Frames(30);
    EXPECT_TRUE(m._moreBtn[2]->ActiveInHierarchy());

    m.ClickMoreBtn();
    EXPECT_FALSE(m._moreOn);
    // Entry 2 is left out here: the buttons swap at once, while the menu stays active until its
    // closing clip has run.
    EXPECT_TRUE(m._moreBtn[0]->ActiveSelf());
    EXPECT_FALSE(m._moreBtn[1]->ActiveSelf());
    EXPECT_TRUE(menu.IsTriggerSet("Close"));
    // The menu's closing clip puts it away, so its buttons no longer take touches.
    Frames(30);
    EXPECT_FALSE(m._moreBtn[2]->ActiveSelf());
  }
}

TEST_F(GameManagerTest, CheckMarkShowsExactlyTheBadgesThatAreOn) {
  const std::vector<std::vector<bool>> cases = {
      {false, false, false, false, false},
      {false, false, true, false, false},
      {true, false, false, false, true},
      {true, true, true, true, true},
  };
  StartPlay();
  GameManager& m = gm();
  for (const auto& on : cases) {
    // Replaces the whole vector, so each row needs one flag per badge.
    m._markOn = on;
    m.CheckMark();
    EXPECT_EQ(Shown(m._marks), on);
    // The more button carries a mark as soon as at least one badge is on.
    EXPECT_EQ(m._moreMark->ActiveSelf(), std::find(on.begin(), on.end(), true) != on.end());
  }
}

TEST_F(GameManagerTest, ATabShowsOnlyItsFolderAndIconAndWritesItsCounters) {
  StartPlay();
  GameManager& m = gm();
  // Gives the tabs 3, 5, 7 and 9 pieces, all different, so a counter filled from the wrong tab is
  // noticed.
  for (int tab = 0; tab < KIND_COUNT; ++tab) m.SetPieceCount(tab, 3 + 2 * tab);
  m._maxPutNum = 12;
  m._curPutNumText[1]->SetText("old");
  const std::string hiddenCur = m._curPutNumText[1]->GetText();
  const std::string hiddenMax = m._maxPutNumText[1]->GetText();
  // Tab 1 is left out on purpose: its counters, one of them set to "old", must come through the
  // three switches unchanged.
  for (int tab : {2, 0, 3}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    m.ClickEquipBtn(tab);
    EXPECT_EQ(m._curTap, tab);
    const auto only = OnlyAt(4, {static_cast<size_t>(tab)});
    EXPECT_EQ(Shown({m._tapForder.begin(), m._tapForder.end()}), only);
    EXPECT_EQ(Shown({m._tapIcon.begin(), m._tapIcon.end()}), only);
    EXPECT_EQ(m._curPutNumText[static_cast<size_t>(tab)]->GetText(), std::to_string(m.PutNum(tab)));
    EXPECT_EQ(m._maxPutNumText[static_cast<size_t>(tab)]->GetText(), "12");
  }
  EXPECT_EQ(m._curPutNumText[1]->GetText(), hiddenCur);  // a tab not shown keeps its old counters
  EXPECT_EQ(m._maxPutNumText[1]->GetText(), hiddenMax);
}

// With several pockets a tab switch goes back to pocket 1 without waiting a frame and raises one
// event. With a single pocket it leaves `_curPocket` alone, even at 3.
TEST_F(GameManagerTest, ATabSwitchReturnsToTheFirstPocketAtOnceWhenThereAreSeveral) {
  struct Case {
    int pocketCount;
    int pocketAfter;
    int moves;
  };
  for (const Case c : {Case{1, 3, 0}, Case{3, 1, 1}}) {
    SCOPED_TRACE("pockets " + std::to_string(c.pocketCount));
    FreshGame("pockets" + std::to_string(c.pocketCount));
    StartPlay();
    GameManager& m = gm();
    m._maxPut->_pocketCount = c.pocketCount;
    m.CheckPocket(3);
    // A pocket switch takes effect a frame later, so the starting point is not in place before
    // this.
    Frames(1);
    ASSERT_EQ(m._curPocket, 3);
    int moves = 0;
    EventOwner listener;
    // Added after the switch to pocket 3, so only the event of the tab switch is counted.
    GameManager::MoveEvent.Add(&listener, [&] { ++moves; });
    m.ClickEquipBtn(1);
    EXPECT_EQ(m._curPocket, c.pocketAfter);
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(m._pocketBack->LocalPosition(), m._backPos[static_cast<size_t>(c.pocketAfter - 1)]->LocalPosition());
  }
}

TEST_F(GameManagerTest, APocketSwitchWaitsThenMovesTheHighlightAndRaisesMoveEventOnce) {
  struct Case {
    const char* label;
    bool activeBtn;  // PocketActiveBtn (0.3 s) rather than CheckPocket (one frame)
    int pocket;
    int frames;
  };
  const std::vector<Case> cases = {
      {"check-2", false, 2, 1}, {"check-3", false, 3, 1}, {"active-2", true, 2, 18}, {"active-3", true, 3, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    StartPlay();
    GameManager& m = gm();
    int moves = 0;
    int pocketSeen = 0;
    EventOwner listener;
    GameManager::MoveEvent.Add(&listener, [&] {
      ++moves;
      // Notes the pocket from inside the event. Listeners must already find the new value there,
      // so it has to be set before the event is raised.
      pocketSeen = m._curPocket;
    });
    const Vec2 before = m._pocketBack->LocalPosition();
    if (c.activeBtn) {
      m.PocketActiveBtn(c.pocket);
    } else {
      m.CheckPocket(c.pocket);
    }
    EXPECT_EQ(m._curPocket, 1);
    // Stops one frame short of the wait, where nothing may have changed yet. For `CheckPocket`
    // that is zero frames, straight after the call; for the other it is 17 of the 18 that make 0.3
    // seconds.
    Frames(c.frames - 1);
    EXPECT_EQ(m._curPocket, 1);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(m._pocketBack->LocalPosition(), before);
    Frames(1);
    EXPECT_EQ(m._curPocket, c.pocket);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(pocketSeen, c.pocket);
    EXPECT_EQ(m._pocketBack->LocalPosition(), m._backPos[static_cast<size_t>(c.pocket - 1)]->LocalPosition());
    // Longer than either wait, so a second, delayed event would be counted.
    Frames(30);
    EXPECT_EQ(moves, 1);
  }
}

// Tries both ways of switching and waits past the longer delay, so a switch that was merely put
// off would still be caught.
TEST_F(GameManagerTest, ASwitchToTheCurrentPocketDoesNothing) {
  StartPlay();
  GameManager& m = gm();
  int moves = 0;
  EventOwner listener;
  GameManager::MoveEvent.Add(&listener, [&] { ++moves; });
  m.CheckPocket(1);
  m.PocketActiveBtn(1);
  Frames(30);
  EXPECT_EQ(moves, 0);
  EXPECT_EQ(m._curPocket, 1);
}

TEST_F(GameManagerTest, ArrivingRewardsRecolourPricesOnlyUnderTheUpgradeAndShopPanels) {
  struct Case {
    int panel;  // -1: none open
    bool recolour;
  };
  const std::vector<Case> cases = {{-1, false}, {0, false}, {1, true}, {2, true},
                                   {3, true},   {4, true},  {5, false}, {9, false}};
  StartPlay();
  GameManager& m = gm();
  auto& colours = Get<CheckPriceColor>("Main");
  // Two clearly different colours, so passing them in the wrong order would fail below.
  colours._buyColor = Color{0.1f, 0.9f, 0.2f, 1.0f};
  colours._notBuyColor = Color{0.8f, 0.1f, 0.1f, 1.0f};
  std::vector<std::pair<Color, Color>> heard;
  EventOwner listener;
  CheckPriceColor::CheckPriceColorEvent.Add(&listener, [&](Color buy, Color notBuy) { heard.emplace_back(buy, notBuy); });
  for (const Case& c : cases) {
    SCOPED_TRACE("panel " + std::to_string(c.panel));
    // Closes the panel of the previous row, so the row with -1 and each press below start with
    // none open.
    m.ClickBackBtn();
    if (c.panel >= 0) m.ClickMainBtn(c.panel);
    // Cleared after the panel is open, so a recolouring caused by opening it is not mistaken for
    // one caused by the rewards.
    heard.clear();
    m.GetItem(0);
    m.GetItem(1);
    // One event for the coins and one for the diamonds under panels 1 to 4, and none elsewhere.
    ASSERT_EQ(heard.size(), c.recolour ? 2u : 0u);
    for (const auto& [buy, notBuy] : heard) {
      EXPECT_EQ(buy, colours._buyColor);
      EXPECT_EQ(notBuy, colours._notBuyColor);
    }
  }
}

}  // namespace
}  // namespace anvil
