#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "board/EquipPet.h"
#include "combat/AniEvent.h"
#include "combat/BossTimer.h"
#include "persistence/SaveLoadData.h"
#include "combat/ClickPlayer.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/Pet.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiText.h"

namespace anvil::test {
namespace {

// The accessors look their object up on every call, so they stay valid after Restart has replaced
// the session. A reference or pointer kept from before Restart does not.
class CombatScene : public PlaySceneFixture {
 protected:
  Generator& gen() { return Get<Generator>("Main/Generator"); }
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  FakeClock& clock() { return *session_->Clock(); }

  // The monster on the strip, if any.
  MonsterDamage* Monster() {
    // The strip is empty between a kill and the next arrival, so callers test the result for null
    // inside their wait conditions.
    GameObject* m = gen().CurrentMonster();
    return m ? m->GetComponent<MonsterDamage>() : nullptr;
  }
  // Runs until the warrior fights a monster (at most a minute of game time).
  MonsterDamage& UntilFighting() {
    // Both conditions are awaited: the target is dereferenced below, and a target alone does not
    // mean that the fight has begun.
    const int frames = FramesUntil(3600, [this] { return player()._attacking && player()._monsterDamage; });
    EXPECT_GT(frames, 0) << "the warrior never met a monster";
    return *player()._monsterDamage;
  }
  // Active copies of a general-pool effect at the scene root.
  size_t Active(const std::string& name) { return FlyingCopies(name).size(); }
  // Popup requests of one name since the last call, by number.
  std::vector<int> Requests(const std::string& name) {
    // Taking the requests removes those of every name, not only the one asked for. A test that
    // needs two names from the same stretch of play cannot get them with two calls.
    std::vector<int> numbers;
    for (const auto& r : popups().TakeRequests()) {
      if (r.name == name) numbers.push_back(r.number);
    }
    return numbers;
  }
  // The app goes to the background for `seconds` and comes back (the save hub's pause and resume).
  void Away(double seconds) {
    // One frame runs after each switch so that the game notices the pause and the resume. Only the
    // clock moves in between, so hours away cost no simulated frames.
    engine().SetPaused(true);
    Frames(1);
    clock().Advance(seconds);
    engine().SetPaused(false);
    Frames(1);
  }
  // Quits as a player closing the game would and starts again on the same folder.
  void Restart() {
    // The time is read first because the clock is reached through the session destroyed below.
    // Passing it on makes the new game start at the moment the old one ended, with no time away in
    // between.
    const DateTime now = clock().Now();
    engine().Quit();
    // The old session is gone before the new one is built on the same folder, so the two never use
    // the save at once.
    session_.reset();
    SessionOptions options;
    options.saveDir = folder_;
    options.tablesDir = ANVIL_SOURCE_DATA_DIR;
    options.seed = kSeed;
    options.now = now;
    options.scene = "Play";
    options.channel = "none";
    session_ = std::make_unique<GameSession>(std::move(options));
    session_->Start();
    Frames(1);
  }
};

TEST_F(CombatScene, NewGameFiguresAndTheFirstKillPay) {
  StartPlay();
  EXPECT_EQ(gen()._curChapter, 1);
  EXPECT_EQ(gen()._curStage, 1);
  EXPECT_DOUBLE_EQ(gen()._monsterHp, 300.0);
  EXPECT_DOUBLE_EQ(gm()._totalCoin, 30.0);
  // Tier-1 pieces (power 1) and no bonus: 1 + 98.
  EXPECT_DOUBLE_EQ(player()._totalDamage, 99.0);
  // The base health of 1500 is added to the damage figure: 1500 + 99 = 1599.
  EXPECT_DOUBLE_EQ(player()._hp, 1599.0);
  EXPECT_DOUBLE_EQ(player()._lightningDmg, 99.0);
  MonsterDamage& monster = UntilFighting();
  EXPECT_DOUBLE_EQ(monster._maxHp, 300.0);
  EXPECT_LT(monster.gameObject().Position().x, 1.5f);
  // Read once the fight is on and before the kill, so the difference below is the pay for this one
  // monster.
  const double coins = gm().Coin();
  ASSERT_GT(FramesUntil(3600, [&] { return gen()._curMonKillCount == 1; }), 0);
  EXPECT_DOUBLE_EQ(gm().Coin() - coins, 30.0);
  EXPECT_FALSE(player()._attacking) << "the warrior walks on after the kill";
}

TEST_F(CombatScene, StageBossWonAdvancesTheStageAndLostRestartsIt) {
  StartPlay();
  // A strong warrior clears stage 1: the boss comes tenth, pays five kills and the stage advances.
  gen().SetPosition(1, 1, 9);
  // A critical hit has its own total, so both are raised to make every blow lethal.
  player()._totalDamage = player()._criTotalDamage = 1e6;
  Requests("");
  ASSERT_GT(FramesUntil(3600, [&] { return Monster() && Monster()->IsBoss(); }), 0);
  EXPECT_EQ(Requests("CautionPopUp"), std::vector<int>{3});
  const double coins = gm().Coin();
  ASSERT_GT(FramesUntil(3600, [&] { return gen()._curStage == 2; }), 0);
  // Five times the ordinary pay of 30, so 150 coins.
  EXPECT_DOUBLE_EQ(gm().Coin() - coins, 5 * 30.0);
  EXPECT_EQ(gen()._curMonKillCount, 0);
  // The array counts chapters from 0, so entry 0 is chapter 1.
  EXPECT_EQ(gen()._chapterMaxStage[0], 2);
  EXPECT_EQ(stages()._rankingRecords, 1);
  EXPECT_TRUE(gm()._firstBossKill);
  // The stage bonus of the new best stage raised every figure by 2 %.
  EXPECT_DOUBLE_EQ(gen()._stageBonus, 2.0);
  // 99 raised by 2 % is 100.98, and the figure expected is the whole number 101. The recalculation
  // also replaces the 1e6 forced above, which is why the second half sets the damage again.
  EXPECT_DOUBLE_EQ(player()._totalDamage, 101.0);

  // A weak warrior loses the boss fight at the clock: caution 4, the same stage from monster 1.
  gen().SetPosition(1, 2, 9);
  player()._totalDamage = player()._criTotalDamage = 1.0;
  // Lightning has a damage figure of its own that the two totals do not lower, so it is switched
  // off to keep the boss alive until the clock runs out.
  player()._lightningRate = 0;
  ASSERT_GT(FramesUntil(3600, [&] { return Monster() && Monster()->IsBoss() && player()._attacking; }), 0);
  auto& timer = Get<BossTimer>("Canvas/BossBar");
  EXPECT_TRUE(timer.gameObject().ActiveSelf());
  // Copied at the moment the fight begins, since the frames counted below start from here too.
  const float limit = timer._limitTime;
  EXPECT_LE(limit, 30.0f);
  const double before = gm().Coin();
  Requests("");
  // The condition takes the requests on every frame, so the caution that ends the wait is used up
  // by it. The tolerance of 0.05 s below allows three frames.
  const int frames = FramesUntil(3600, [&] { return !Requests("CautionPopUp").empty(); });
  ASSERT_GT(frames, 0);
  EXPECT_NEAR(frames / 60.0, limit, 0.05) << "the clock empties in its limit, frame by frame";
  // An ordinary monster on the strip shows that the stage has really begun again, so the position
  // is checked only after it.
  ASSERT_GT(FramesUntil(600, [&] { return Monster() && !Monster()->IsBoss(); }), 0);
  EXPECT_EQ(gen()._curStage, 2);
  EXPECT_EQ(gen()._curMonKillCount, 0);
  EXPECT_DOUBLE_EQ(gm().Coin(), before) << "a withdrawn boss pays nothing";
}

TEST_F(CombatScene, SecondLethalHitOnADeadMonsterReportsNothing) {
  StartPlay();
  int reports = 0;
  EventOwner listener;
  // The event also reports withdrawals, with success false; only kills are counted here.
  MonsterDamage::MonsterDieEvent.Add(&listener, [&](bool success, GameObject*) { reports += success ? 1 : 0; });
  MonsterDamage& monster = UntilFighting();
  // Both blows far exceed the monster's 300 health and land with no frame between them, so the
  // second meets a monster that is already dead but may not have left the strip. The kill count
  // must be right at once as well.
  monster.Damaged(false, 1e9, 0, nullptr);
  monster.Damaged(false, 1e9, 1, nullptr);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(gen()._curMonKillCount, 1);
}

TEST_F(CombatScene, AClearedStageWaitsForTheNextRewriteAndThePeriodicSaveOrAPauseWritesIt) {
  StartPlay();
  // A strong warrior clears the stage; a weak one then holds it there while the game runs on.
  auto clearStage = [&](int stage) {
    gen().SetPosition(1, stage, 9);
    player()._totalDamage = player()._criTotalDamage = 1e6;
    ASSERT_GT(FramesUntil(3600, [&] { return gen()._curStage == stage + 1; }), 0);
    player()._totalDamage = player()._criTotalDamage = 1.0;
    player()._lightningRate = 0;
    Frames(2);
  };
  // The first boss kill brings its own reward, which is saved at once.
  clearStage(1);
  Away(60);
  struct Case {
    const char* moment;
    std::function<void()> save;
  };
  const Case cases[] = {
      {"the periodic save", [&] { Frames(static_cast<int>(Get<SaveLoadData>("Main/SaveLoadData").saveTime * 60) + 2); }},
      {"a pause", [&] { Away(60); }},
  };
  for (const Case& c : cases) {
    const int stage = gen()._curStage;
    ASSERT_EQ(OnDisk().GetInt("CurSg"), stage) << c.moment;
    clearStage(stage);
    // A kill now would cost this stage, and only this stage: the store has it, the disk not yet.
    EXPECT_EQ(store().Read<int>("Save.txt?tag=CurSg").value, stage + 1) << c.moment;
    EXPECT_EQ(OnDisk().GetInt("CurSg"), stage) << c.moment;
    EXPECT_TRUE(store().HasPendingWrites()) << c.moment;
    EXPECT_FALSE(store().HasWritesDueNow()) << c.moment;
    c.save();
    EXPECT_EQ(OnDisk().GetInt("CurSg"), stage + 1) << c.moment;
    EXPECT_EQ(OnDisk().GetInt("CMS0"), gen()._chapterMaxStage[0]) << c.moment;
    EXPECT_FALSE(store().HasPendingWrites()) << c.moment;
  }
}

TEST_F(CombatScene, SwitchingWarriorInRageKeepsTheLookWithoutASecondBoom) {
  StartPlay();
  PlayerState& p = player();
  p.CrazyAttackStart(false);
  EXPECT_TRUE(p._crazyMode);
  EXPECT_EQ(p._crazyModeSpeed, 100);
  // A rage speed of 100 % on top of the base 1 gives 1 + 100 / 100 = 2.
  EXPECT_FLOAT_EQ(p._attackSpeedTotal, 2.0f);
  EXPECT_EQ(Active("WarriorBoom"), 1u);
  EXPECT_TRUE(p._crazyBody[0]->ActiveSelf());
  // The button acts on the warrior marked here, as a tap in the list would leave it.
  p._selectWarrior = 1;
  p.SelectWarriorBtn();
  // The switch itself shows one boom; the rage look moves over without another.
  EXPECT_EQ(Active("WarriorBoom"), 2u);
  EXPECT_EQ(p._warriorId, 1);
  EXPECT_TRUE(p._crazyBody[1]->ActiveSelf());
  EXPECT_FALSE(p._normalBody[1]->ActiveSelf());
  EXPECT_TRUE(p._crazyMode);
  EXPECT_TRUE(p._blackFire->ActiveSelf());
  EXPECT_EQ(p._playerScale->LocalScale(), p.crazySacle);
  EXPECT_TRUE(p._playerAnimator[1]->gameObject().ActiveSelf());
  EXPECT_FALSE(p._playerAnimator[0]->gameObject().ActiveSelf());
  EXPECT_EQ(store().Read<int>("Save.txt?tag=ID").value, 1);
  // Selecting the warrior in use again is refused.
  Requests("");
  p.SelectWarriorBtn();
  EXPECT_EQ(Requests("CautionPopUp"), std::vector<int>{8});
}

TEST_F(CombatScene, RageLastsItsTimeAndAFreeRageRestartsItsFifteenSeconds) {
  StartPlay();
  PlayerState& p = player();
  // The skill's rage counts down on the button and ends after `_crazyModeTime`.
  p._crazyModeTime = 5.0f;
  p.CrazyAttackStart(false);
  EXPECT_EQ(Get<Text>("Canvas/RageSkillBtn/Face/Timer").GetText(), "00:05");
  Frames(4 * 60);
  EXPECT_TRUE(p._crazyMode);
  // Together with the 4 s above this is 5 s and two frames, just past the end of the rage.
  Frames(60 + 2);
  EXPECT_FALSE(p._crazyMode);
  EXPECT_EQ(p._crazyModeSpeed, 0);
  EXPECT_FALSE(p._skillOnOff[0]->ActiveSelf()) << "the rage skill of a new game is locked: its button stays hidden";
  p._skillOnOff[0]->SetActive(true);

  // A free rage restarted 10 s into its 15 s ends 15 s after the restart.
  p.CrazyAttackStart(true);
  Frames(10 * 60);
  p.CrazyAttackStart(true);
  // Had the second start been ignored, the rage would have ended 5 s after it. Three frames before
  // the new end it still runs, and three frames after it is over.
  Frames(15 * 60 - 3);
  EXPECT_TRUE(p._crazyMode);
  Frames(6);
  EXPECT_FALSE(p._crazyMode);
  EXPECT_FLOAT_EQ(p._attackSpeedTotal, 1.0f);
}

TEST_F(CombatScene, PetsAttackOnTheirRhythmBesideTheWarrior) {
  StartPlay();
  PlayerState& p = player();
  // The rate takes effect only through the calculation that follows: 1 + 100 / 100 = 2, which
  // halves the pets' delays.
  p._attackSpeedRate = {100.0f, 0.0f};  // attack speed total 2
  p.AttackSpeedCalculate();
  MonsterDamage& monster = UntilFighting();
  // Enough health to outlast every blow below, so the fight is not broken off by a kill while
  // attacks are counted.
  monster._maxHp = monster._curHp = 1e15;
  // Tier 1 (slow, 2.76 s, strikes by animation) and tier 2 (fast, 1.84 s, shoots), both at speed 2.
  struct Case { int tier; double power; float every; };
  // The periods are the delays divided by the speed: 2.76 / 2 = 1.38 s and 1.84 / 2 = 0.92 s.
  const std::vector<Case> cases = {{1, 99.0, 1.38f}, {2, 100.0, 0.92f}};
  std::vector<Pet*> fighters;
  for (const Case& c : cases) {
    const PrefabRef& prefab = Get<EquipPet>("Main/EquipPet")._pets.at(static_cast<size_t>(c.tier - 1));
    GameObject* object = EquipObjectPool::current->GetObject(*prefab);
    ASSERT_NE(object, nullptr);
    object->SetParent(scene().Find("Strip/Pets"));
    object->SetLocalPosition({-1.0f, 0.0f});
    // The pet gets its parent and place before it is switched on. No frame runs before the checks
    // below, so its power, rhythm and part in the fight must be settled by then.
    object->SetActive(true);
    Pet* pet = object->GetComponent<Pet>();
    ASSERT_NE(pet, nullptr);
    pet->_monsterDamage = &monster;
    EXPECT_DOUBLE_EQ(pet->_power, c.power) << c.tier;
    EXPECT_TRUE(pet->_attacking) << "a pet placed during a fight joins it";
    EXPECT_FLOAT_EQ(pet->_speedTime, c.every) << c.tier;
    fighters.push_back(pet);
  }
  // 13.8 s is a whole number of both periods: 13.8 / 1.38 = 10 attacks and 13.8 / 0.92 = 15.
  Frames(static_cast<int>(13.8 * 60));
  EXPECT_EQ(fighters[0]->AttackCount(), 10);
  EXPECT_EQ(fighters[1]->AttackCount(), 15);
  // The warrior walks: the pets stop.
  p.MonsterReset(&monster.gameObject());
  EXPECT_FALSE(fighters[0]->_attacking);
  EXPECT_FALSE(fighters[1]->_attacking);
}

TEST_F(CombatScene, DungeonOpensHalvesForgeTimeCountsDownClosesAndIsFreeAfterSixHours) {
  StartPlay();
  StageManager& s = stages();
  auto* pets = &Get<EquipPet>("Main/EquipPet");
  ASSERT_NE(pets, nullptr);
  Requests("");
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{0}) << "locked below the pet tier";
  // Reaching the required tier exactly is enough to unlock the dungeon.
  pets->_maxMakeTearLevel = s._unlockPtLv;
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{1}) << "the first visit is free";

  // Kept from before the visit, because the dungeon halves the live value and closing has to bring
  // back this one.
  const float makeTime = gm()._makeTime;
  s.ClickStartDungen();
  EXPECT_TRUE(gen()._special);
  EXPECT_FLOAT_EQ(gm()._makeTime, makeTime * 0.5f);
  EXPECT_FLOAT_EQ(s._specialRemainTime, s._specialTime);
  ASSERT_TRUE(store().Read<std::string>("Save.txt?tag=SpEnT").ok());
  Frames(5 * 60);
  EXPECT_EQ(s._stageText->GetText(), "09:56");
  // Only normal monsters, and kills are not counted.
  Frames(60 * 60);
  EXPECT_EQ(gen()._curMonKillCount, 0);
  EXPECT_GT(gm().Coin(), 0.0);
  // The clock runs out: caution 6, 3 s later the dungeon closes.
  Requests("");
  // 65 s have already been played. The remainder plus 150 frames stops 2.5 s after the clock runs
  // out, when the caution is out but the 3 s closing delay is not over.
  Frames(static_cast<int>((s._specialTime - 65.0f) * 60) + 150);
  EXPECT_EQ(Requests("CautionPopUp"), std::vector<int>{6});
  EXPECT_TRUE(gen()._special);
  Frames(3 * 60);
  EXPECT_FALSE(gen()._special);
  EXPECT_FLOAT_EQ(gm()._makeTime, makeTime);
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{2});
  EXPECT_EQ(s._reEnterTime, "06:50 (Min)") << "ten minutes after the free entry began";
  Frames(51 * 60 * 60);
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{2});
  EXPECT_EQ(s._reEnterTime, "05:59 (Min)") << "61 minutes after the free entry began";

  // Six hours after the free entry began it is free again (checked at the return from the background).
  Away(6 * 3600.0 - 3725.0);
  EXPECT_FALSE(s._todaySpecial);
  Away(120.0);
  EXPECT_TRUE(s._todaySpecial);
  EXPECT_FLOAT_EQ(s._specialRemainTime, s._specialTime);
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{1});
}

TEST_F(CombatScene, DungeonTimeDrainsOutsideAndABoughtVisitCostsDiamonds) {
  StartPlay();
  StageManager& s = stages();
  auto* pets = &Get<EquipPet>("Main/EquipPet");
  pets->_maxMakeTearLevel = s._unlockPtLv;
  s.ClickStartDungen();
  Frames(60);
  // A short, round rest makes the sums below easy: 200 - 150 leaves 50 s, and another minute uses
  // that up.
  s._specialRemainTime = 200.0f;
  // Leaving through a chapter start keeps the time left, which drains while outside.
  s._clickChapNum = 1;
  s.ClickStart();
  EXPECT_FALSE(gen()._special);
  Frames(150 * 60);
  Requests("");
  s.ClickDungenBtn();
  // While time is left the visit can be resumed; once it has drained the answer is 2.
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{1});
  EXPECT_NEAR(s._specialRemainTime, 50.0f, 0.1f);
  Frames(60 * 60);
  s.ClickDungenBtn();
  EXPECT_EQ(Requests("SpecialStagePopUp"), std::vector<int>{2});
  // A visit for 100 diamonds.
  s.PassCheck();
  EXPECT_EQ(Requests("CautionPopUp"), std::vector<int>{1});
  EXPECT_FALSE(gen()._special);
  gm().SetDiamond(150.0);
  s.PassCheck();
  EXPECT_TRUE(gen()._special);
  EXPECT_DOUBLE_EQ(gm().Diamond(), 50.0);
  EXPECT_FLOAT_EQ(s._specialRemainTime, s._specialTime);
}

TEST_F(CombatScene, StagePositionAndDungeonSurviveARestartAndTheCloud) {
  StartPlay();
  gen().SetPosition(3, 42, 4);
  auto* pets = &Get<EquipPet>("Main/EquipPet");
  pets->_maxMakeTearLevel = stages()._unlockPtLv;
  stages().ClickStartDungen();
  Frames(100 * 60);
  // Copied, because the manager it comes from is destroyed by the restart.
  const float remain = stages()._specialRemainTime;
  Restart();
  EXPECT_EQ(gen()._curChapter, 3);
  EXPECT_EQ(gen()._curStage, 42);
  EXPECT_EQ(gen()._curMonKillCount, 4);
  EXPECT_EQ(gen()._chapterMaxStage[2], 42);
  // The level is 50 * c * (c - 1) + c * s for chapter c and stage s, here 300 + 126 = 426. Chapter
  // 2, stage 1 gives 100 + 2 = 102 in the chapter test below.
  EXPECT_EQ(gen()._stageLevel, 50 * 3 * 2 + 3 * 42);
  EXPECT_FALSE(stages()._todaySpecial);
  EXPECT_FALSE(gen()._special) << "a restart starts outside the dungeon";
  EXPECT_NEAR(stages()._specialRemainTime, remain, 1.0f);

  const std::string payload = Get<OrvikManager>("Main/PlayORVIK").JsonSave();
  const auto dic = OrvikManager::ParsePayload(payload);
  ASSERT_TRUE(dic.has_value());
  EXPECT_EQ(dic->at("CurCp"), "3");
  EXPECT_EQ(dic->at("CurSg"), "42");
  // The key counts chapters from 0 like the array, so CMS2 belongs to chapter 3.
  EXPECT_EQ(dic->at("CMS2"), "42");
  EXPECT_TRUE(dic->count("SpEnT"));
  EXPECT_TRUE(dic->count("SpRT"));

  // The payload restores the position in a fresh game.
  FreshGame("cloud");
  StartPlay();
  EXPECT_EQ(gen()._curChapter, 1);
  ASSERT_TRUE(Get<OrvikManager>("Main/PlayORVIK").JsonLoad(payload));
  EXPECT_EQ(gen()._curChapter, 1) << "a cloud load changes the file, not the running game";
  Frames(1);
  // The game being quit still stands in chapter 1, so this also proves that quitting does not
  // write its old position over the loaded one.
  Restart();
  EXPECT_EQ(gen()._curChapter, 3);
  EXPECT_EQ(gen()._curStage, 42);
  EXPECT_EQ(gen()._chapterMaxStage[2], 42);
  EXPECT_FALSE(stages()._todaySpecial);
}

TEST_F(CombatScene, OutOfRangeStageInASaveIsClampedAndLogged) {
  // The save is seeded before play starts, because the values are read and clamped while the scene
  // loads. The capture opens before that too, or it would miss the warnings.
  SeedSave({{"CurCp", 12}, {"CurSg", -5}, {"CurMon", 40}, {"CMS0", -3}, {"ChapNum", 20}});
  ScopedLogCapture log;
  StartPlay();
  EXPECT_EQ(gen()._curChapter, 8);
  EXPECT_EQ(gen()._curStage, 1);
  EXPECT_EQ(gen()._curMonKillCount, 10);
  // A best stage may be 0, for a chapter never entered, while the current stage starts at 1.
  EXPECT_EQ(gen()._chapterMaxStage[0], 0);
  EXPECT_TRUE(log.Contains("tag CurCp", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("tag CurSg", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("tag CurMon", LogLevel::Warning));
  // A chapter outside 1..8 spawns nothing.
  gen()._curChapter = 9;
  gen().ChapterCheck(0);
  EXPECT_TRUE(log.Contains("outside 1..8; no monster spawned", LogLevel::Warning));
}


TEST_F(CombatScene, AnExtraWarriorTriplesTheFiguresThroughTheStageBonus) {
  StartPlay();
  player()._warriorBuy[2] = true;
  // The flag above is set directly; the count and the figures are read only after this call has
  // brought them up to date.
  gm().SetLimitedWarrior(false);
  EXPECT_EQ(player()._warriorBuyCount, 1);
  EXPECT_DOUBLE_EQ(player()._totalDamage, 297.0);
  EXPECT_DOUBLE_EQ(player()._hp, (99.0 + 1500.0) * 3.0);
  EXPECT_DOUBLE_EQ(player()._criLightningDmg, 99.0 * 20.0 * 3.0);
}

TEST_F(CombatScene, ANextMonsterDueWhileOneStandsOnTheStripWithdrawsIt) {
  StartPlay();
  ASSERT_GT(FramesUntil(600, [&] { return Monster() != nullptr; }), 0);
  ScopedLogCapture log;
  // The first monster cannot die, so only this extra spawn brings another.
  Monster()->_maxHp = Monster()->_curHp = 1e15;
  gen().Regen();
  // The strip is checked after every frame, since two monsters sharing it for a single frame would
  // already be an error.
  for (int f = 0; f < 200; ++f) {
    Frames(1);
    ASSERT_LE(gen()._genPoint->ChildCount(), 1u);
  }
  EXPECT_TRUE(log.Contains("withdrew the monster"));
  ASSERT_NE(Monster(), nullptr);
  // Health tells the two apart: the withdrawn monster had 1e15. Monsters are pooled, so the new
  // one may be the same object and comparing pointers would prove nothing.
  EXPECT_DOUBLE_EQ(Monster()->_maxHp, 300.0) << "a fresh monster took the place of the withdrawn one";
  EXPECT_EQ(gen()._curMonKillCount, 0) << "a withdrawal is no kill";
}

TEST_F(CombatScene, APetsLateHitOnAWithdrawnMonsterIsNoWin) {
  StartPlay();
  MonsterDamage& monster = UntilFighting();
  const PrefabRef& prefab = Get<EquipPet>("Main/EquipPet")._pets.at(0);
  GameObject* object = EquipObjectPool::current->GetObject(*prefab);
  ASSERT_NE(object, nullptr);
  object->SetParent(scene().Find("Strip/Pets"));
  object->SetActive(true);
  Pet* pet = object->GetComponent<Pet>();
  ASSERT_NE(pet, nullptr);
  pet->_monsterDamage = &monster;
  pet->_petDmg = 1e300;
  const int kills = gen()._curMonKillCount;
  const double coins = gm().Coin();
  // A chapter change withdraws the monster under attack.
  gen().CheckMonsterCount();
  ASSERT_FALSE(monster.gameObject().ActiveInHierarchy());
  EXPECT_EQ(pet->_monsterDamage, nullptr) << "the pet let go of the withdrawn monster";
  // A hit already on its way lands on the withdrawn monster all the same: it is ignored.
  monster.Damaged(false, 1e300, 2, nullptr);
  pet->_monsterDamage = &monster;
  pet->PetAttack();
  Frames(2);
  EXPECT_EQ(gen()._curMonKillCount, kills);
  EXPECT_EQ(gm().Coin(), coins);
}

TEST_F(CombatScene, FailedStageChangeRestartsTheCountAndBackgroundsFollowTheTimeOfDay) {
  StartPlay();
  StageManager& s = stages();
  auto& relay = Get<AniEvent>("Strip/StageChange");
  // Without caution 4 on screen the kill count still restarts.
  gen()._curMonKillCount = 7;
  relay.ChangeStageBackground(1);
  EXPECT_EQ(gen()._curMonKillCount, 0);
  // Chapter 1 shows its fire at dusk and night, not by day; chapter 6 always shows its own.
  struct Case { int chapter, dayTime; bool fire0, fire1; std::string back; };
  for (const Case& c : std::vector<Case>{{1, 0, false, false, "background_1_day"},
                                         {1, 1, true, false, "background_1_dusk"},
                                         {1, 2, true, false, "background_1_night"},
                                         {6, 0, false, true, "background_6_day"},
                                         {3, 2, false, false, "background_3_night"}}) {
    // Chapter and time of day are set afresh for every row, because each change shows the current
    // time and then moves it on: after night (2) comes day, (2 + 1) % 3 = 0.
    gen()._curChapter = c.chapter;
    s._dayTime = c.dayTime;
    s.ChangeStageBackground();
    EXPECT_EQ(s._fires[0]->ActiveSelf(), c.fire0) << c.chapter << " " << c.dayTime;
    EXPECT_EQ(s._fires[1]->ActiveSelf(), c.fire1) << c.chapter << " " << c.dayTime;
    EXPECT_EQ(s._bgBack->Sprite(), c.back);
    EXPECT_EQ(s._dayTime, (c.dayTime + 1) % 3);
  }
}

TEST_F(CombatScene, ChapterStartsAtItsBestStageAndTheCurrentOneDoesNothing) {
  StartPlay();
  StageManager& s = stages();
  Requests("");
  s.ClickChapterBtn(2);
  EXPECT_EQ(Requests("StageLockedPopUp"), std::vector<int>{2}) << "tiers and warrior level too low";
  EXPECT_EQ(s._clickChapNum, 0);
  // The demands of chapter 2 (entry 1) are lowered instead of raising the player, which leaves the
  // other chapters locked as shipped.
  s._unlockWpLv[1] = 1;
  s._unlockWarriorLv[1] = 0;
  s.ClickChapterBtn(2);
  EXPECT_EQ(Requests("StagePopUp"), std::vector<int>{2});
  s.ClickStart();
  EXPECT_EQ(gen()._curChapter, 2);
  EXPECT_EQ(gen()._curStage, 1) << "a chapter never entered starts at stage 1";
  EXPECT_EQ(gen()._chapterMaxStage[1], 1);
  EXPECT_EQ(gen()._stageLevel, 102);
  // A start that was not ignored would go back to the best stage, 1, so staying at 5 shows that
  // nothing happened.
  gen()._curStage = 5;
  s.ClickStart();
  EXPECT_EQ(gen()._curStage, 5) << "choosing the current chapter again does nothing";
  // One chapter unlocks per check, and the count is saved.
  s._chapNum = 1;
  s.CheckMapLevel();
  EXPECT_EQ(s._chapNum, 2);
  // The count stops at 2 because chapter 3 keeps its own, unmet demands.
  s.CheckMapLevel();
  EXPECT_EQ(s._chapNum, 2);
  EXPECT_TRUE(s._chapMark[1]->ActiveSelf());
  EXPECT_EQ(store().Read<int>("Save.txt?tag=ChapNum").value, 2);
  s.ClickChapterBtn(9);
  EXPECT_TRUE(Requests("StagePopUp").empty());
}

TEST_F(CombatScene, TheStripScrollsWhileTheWarriorWalksAndSideButtonsHideOnATap) {
  StartPlay();
  GameObject& layer = *scene().Find("Strip/FrontLayer");
  MonsterDamage& monster = UntilFighting();
  const Vec2 still = layer.LocalPosition();
  Frames(30);
  EXPECT_EQ(layer.LocalPosition(), still) << "the strip stands while the warrior fights";
  // Dropping the target sends the warrior walking again, and the strip then moves to the left.
  player().MonsterReset(&monster.gameObject());
  Frames(30);
  EXPECT_LT(layer.LocalPosition().x, still.x);

  auto& click = Get<ClickPlayer>("Strip/Warrior");
  EXPECT_FALSE(click.Hidden());
  click.ClickPlayerBtn();
  EXPECT_TRUE(click.Hidden());
  // One frame more than the 10 s, so that the timer has surely run out.
  Frames(10 * 60 + 1);
  EXPECT_FALSE(click.Hidden()) << "the buttons come back after 10 s";
  // Opening a panel hides them with the bottom bar, closing it shows them.
  gm().ClickMainBtn(0);
  EXPECT_TRUE(click.Hidden());
  gm().ClickBackBtn();
  EXPECT_FALSE(click.Hidden());
}

}  // namespace
}  // namespace anvil::test
