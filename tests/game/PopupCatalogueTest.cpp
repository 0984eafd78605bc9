/*
 * Drives the popups, the button events and the cloud, news and option code inside a started play
 * scene, and reads the outcome from scene objects, logs and the save on disk. A test either calls
 * a manager directly or sends an event number through the dispatcher, then runs frames so that the
 * scene can react. Popup requests, sounds, opened addresses and channel entries pile up in logs
 * that a Take call empties, so a test drains a log before the step it wants to measure. Server and
 * advert replies are handed straight to their receivers.
 */
#include <gtest/gtest.h>

#include "PlaySceneFixture.h"
#include "board/MainPanels.h"
#include "backend/Protocol.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "platform/DateTimeText.h"
#include "online/OrvikManager.h"
#include "platform/AddressOpener.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/LocalNotifier.h"
#include "platform/Localization.h"
#include "platform/LocalizedText.h"
#include "platform/NetworkReachability.h"
#include "platform/RectTransform.h"
#include "platform/UiText.h"
#include "shop/AdVedioCallBack.h"
#include "ui/BtnAni.h"
#include "ui/Languages.h"
#include "ui/OptionManager.h"
#include "ui/SoundManager.h"

namespace anvil::test {
namespace {

class PopupCatalogue : public PlaySceneFixture {
 protected:
  void SetUp() override {
    PlaySceneFixture::SetUp();
    // The save is seeded before StartPlay, so that the scene starts from it.
    SeedSave({{"PFir", 1}});
    StartPlay();
  }
  BtnAni& dispatcher() { return Get<BtnAni>("Main/BtnAni"); }
  SoundManager& sounds() { return Get<SoundManager>("Main/SoundManager"); }
  Generator& gen() { return Get<Generator>("Main/Generator"); }
  StageManager& stages() { return Get<StageManager>("Main/StageManager"); }
  OptionManager& options() { return Get<OptionManager>("Main/OptionManager"); }
  // Sends the event as a button would and runs one frame. Tests that need the slower effects of an
  // event, such as a reward reaching its counter, run more frames themselves.
  void Press(int event) {
    dispatcher().Dispatch(event);
    Frames(1);
  }
  // Empties the whole request log and keeps the numbers of the failure popups in their order.
  // Requests for other popups are dropped on the way, so a later TakeRequests no longer sees them.
  std::vector<int> Failures() {
    std::vector<int> out;
    for (const auto& r : popups().TakeRequests()) {
      if (r.name == "FailPopUp") out.push_back(r.number);
    }
    return out;
  }
  // Taking the entries empties the channel log; a second call returns just what was logged in
  // between.
  std::vector<ChannelLogEntry> Channel() { return engine().Service<IChannelSdk>()->KeptLog().TakeEntries(); }
  // Relies on the engine of this fixture having a FixedReachability as its reachability service;
  // the plain interface has no setter here.
  void SetNetwork(bool on) { dynamic_cast<FixedReachability*>(engine().Service<INetworkReachability>())->Set(on); }
  // Runs frames until the popup has put itself away.
  bool ClosesWithin(GameObject* popup, int frames) {
    // A negative result stands for a wait that ran out. A 0 is turned down as well, so the popup
    // has to be still open when the wait begins.
    return FramesUntil(frames, [&] { return !popup->ActiveSelf(); }) > 0;
  }
};

TEST_F(PopupCatalogue, EveryPopupOpensAndTheBackKeyClosesIt) {
  PopUpManager& p = popups();
  struct Case {
    const char* name;
    std::function<void()> open;
    GameObject* popup;
  };
  // The popup pointers are copied while the table is built, so the scene must already have filled
  // them in. The lambdas only hold a reference to the manager and open nothing until their turn in
  // the loop.
  const std::vector<Case> cases = {
      {"first reward", [&] { p.FirstRewardPopUp(); }, p._firstRewardPopUp},
      {"free reward", [&] { p.RewardPopUp(1, 1234.0); }, p._rewardPopUp[0]},
      {"advert offer", [&] { p.AdPopUp(0, "X 50"); }, p._rewardPopUp[1]},
      {"chapter", [&] { p.StagePopUp(true, 2, "Dark Forest", "chapter_2"); }, p._stagePopUp},
      {"dungeon", [&] { p.SpecialStagePopUp(2, "01:20:00"); }, p._specialPopUp},
      {"cloud question", [&] { p.LoadPopUp(4); }, p._saveLoadPopUp},
      {"cloud result", [&] { p.SaveLoadSuccess(true); }, p._saveLoadPopUp},
      {"news", [&] { p.NewsPopUp(); }, p._newsPopUp},
      {"review", [&] { p.ReviewPopUp(); }, p._reviewPopUp},
      {"boss reward", [&] { p.ShowBossRewardPop(); }, p._bossRewardPop},
      {"vip reward", [&] { p.VipRewardClick(); }, p._vipRewardPopUp},
      {"gift card", [&] { p.ShowGiftCardView(1, 0, nullptr, nullptr, {}, false); }, p._giftCardViewPop},
      {"boost mail", [&] { p.BuffMailClick(true); }, p._buffMailPopUp},
      {"coupon mail", [&] { p.CouponMailPopUp(); }, p._couponMailPopUp},
      {"ranking", [&] { p.RankingPopUp(12, 3400); }, p._rankingPopUp},
      {"ranking unread", [&] { p.RankCrackPopUp(); }, p._crackPopUp},
      {"failure", [&] { p.FailPopUp(FAIL_SOCIAL_LOGIN); }, p._failPopUp},
      {"book entry", [&] { p.BookPopUp("weapon_3", "Wooden Axe", 3); }, p._bookPopUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.popup, nullptr);
    c.open();
    Frames(1);
    ASSERT_TRUE(c.popup->ActiveInHierarchy());
    // Exactly one open popup also shows that the case before left nothing behind.
    EXPECT_EQ(popups().OpenPopups().size(), 1u);
    engine().Touch().Back();
    Frames(1);
    // A popup closes over several frames, so the Back key gets 30 of them, half a second at 60
    // frames a second, before the list must be empty.
    EXPECT_TRUE(ClosesWithin(c.popup, 30));
    EXPECT_TRUE(popups().OpenPopups().empty());
  }
}

TEST_F(PopupCatalogue, VariantsFollowTheirNumbers) {
  PopUpManager& p = popups();
  p.FailPopUp(FAIL_SOCIAL_LOGIN);
  EXPECT_TRUE(p._failKind[FAIL_SOCIAL_LOGIN]->ActiveSelf());
  EXPECT_FALSE(p._failSocial[0]->ActiveSelf());
  EXPECT_TRUE(p._failSocial[1]->ActiveSelf());
  // The second failure opens over the first without a close between, so the two social variants
  // have to swap: index 0 is now shown and index 1 hidden.
  p.FailPopUp(FAIL_NO_NETWORK);
  EXPECT_TRUE(p._failSocial[0]->ActiveSelf());
  EXPECT_FALSE(p._failSocial[1]->ActiveSelf());
  // The first argument picks the kind picture, the second is the amount: 1234 is divided by 1000
  // to 1.234, cut to two decimals and given the suffix A, hence "X 1.23 A".
  p.RewardPopUp(1, 1234.0);
  EXPECT_EQ(p._rewardText[0]->GetText(), "X 1.23 A");
  EXPECT_TRUE(p._rewardKindNom[1]->ActiveSelf());
  EXPECT_FALSE(p._rewardKindNom[0]->ActiveSelf());
  // Kind 3 hides the amount line even though a text is passed. The call for kind 1 after it must
  // bring the line back with its own text.
  p.AdPopUp(3, "ignored");
  EXPECT_FALSE(p._rewardText[1]->gameObject().ActiveSelf());
  EXPECT_TRUE(p._rewardKindAd[3]->ActiveSelf());
  p.AdPopUp(1, "X 50");
  EXPECT_EQ(p._rewardText[1]->GetText(), "X 50");
  // The array of best stages counts chapters from 0, so index 2 belongs to chapter 3 opened on the
  // next line, and the popup must show 40.
  gen()._chapterMaxStage[2] = 40;
  p.StagePopUp(true, 3, "Burning Desert", "chapter_3");
  EXPECT_EQ(p._coinGetRateText->GetText(), "200%");
  EXPECT_EQ(p._curChapMaxStageText->GetText(), "40");
  EXPECT_EQ(p._powerRateText->GetText(), "120%");
  EXPECT_TRUE(p.unLock[1]->ActiveSelf());
  // The first argument chooses between the two unLock objects: true showed index 1, false must
  // show index 0 and hide the other.
  p.StagePopUp(false, 4, "Frozen Peaks", "chapter_4");
  EXPECT_TRUE(p.unLock[0]->ActiveSelf());
  EXPECT_FALSE(p.unLock[1]->ActiveSelf());
  p.SpecialStagePopUp(2, "02:10:00");
  EXPECT_EQ(p._specialTimeText->GetText(), "02:10:00");
  EXPECT_TRUE(p._specialBox[2]->ActiveSelf());
  EXPECT_FALSE(p._specialBox[0]->ActiveSelf());
}

TEST_F(PopupCatalogue, CautionAndFailureTextsMatchTheirNumbers) {
  const std::vector<std::pair<int, const char*>> cautions = {
      {CAUTION_NOT_ENOUGH_COINS, "coins"}, {CAUTION_NOT_ENOUGH_DIAMONDS, "diamonds"}, {CAUTION_TAB_FULL, "full"},
      {CAUTION_BOSS_STAGE, "boss"},        {CAUTION_STAGE_LOST, "too strong"},              {CAUTION_BAG_FULL, "pocket is full"},
      {CAUTION_DUNGEON_OVER, "dungeon"},   {CAUTION_POCKET_CLOSED, "pocket page"},    {CAUTION_WARRIOR_IN_USE, "warrior"},
      {CAUTION_ADVERT_FAILED, "advert"}};
  for (const auto& [number, word] : cautions) {
    // The cautions follow each other without a frame or a close between them, so the right text
    // has to be active as soon as the call returns.
    popups().CautionPopUp(number);
    GameObject* shown = popups()._cautionText[static_cast<size_t>(number)];
    ASSERT_TRUE(shown->ActiveSelf()) << number;
    // Just one telling word is looked for, so the rest of a sentence can be reworded without
    // breaking the test. The number is printed on failure to tell which entry was wrong.
    EXPECT_NE(shown->GetComponent<Text>()->GetText().find(word), std::string::npos) << number;
  }
  const std::vector<std::pair<int, const char*>> failures = {{FAIL_ADVERT, "advert"},   {FAIL_NO_NETWORK, "network"},
                                                             {FAIL_PURCHASE, "purchase"}, {FAIL_COUPON, "coupon"},
                                                             {FAIL_BACKEND, "request"},  {FAIL_SOCIAL_LOGIN, "Sign"}};
  for (const auto& [number, word] : failures) {
    popups().FailPopUp(number);
    EXPECT_NE(popups()._failKind[static_cast<size_t>(number)]->GetComponent<Text>()->GetText().find(word), std::string::npos)
        << number;
  }
}

TEST_F(PopupCatalogue, ACautionUsesItsTriggerAndTheErrorSound) {
  (void)sounds().TakePlayed();
  popups().CautionPopUp(CAUTION_NOT_ENOUGH_DIAMONDS);
  auto* animator = popups()._cautionPopUpAni->GetComponent<Animator>();
  EXPECT_TRUE(animator->IsTriggerSet("Caution"));
  // The whole list is compared, so a second sound or a repeated one would fail the test too.
  EXPECT_EQ(sounds().TakePlayed(), std::vector<std::string>{"error"});
  // It fades by itself.
  EXPECT_TRUE(ClosesWithin(popups()._cautionPopUpAni, 200));
}

TEST_F(PopupCatalogue, TheBackKeyClosesTheFirstOpenPopupInItsOrderOnly) {
  // Both popups are open at the same time, and one press of Back may reach just one of them.
  popups().FailPopUp(FAIL_BACKEND);
  popups().NewsPopUp();
  Frames(1);
  engine().Touch().Back();
  Frames(1);
  ASSERT_TRUE(ClosesWithin(popups()._newsPopUp, 30));
  EXPECT_TRUE(popups()._failPopUp->ActiveSelf()) << "the failure comes later in the order";
  engine().Touch().Back();
  Frames(1);
  EXPECT_TRUE(ClosesWithin(popups()._failPopUp, 30));
  // The third Back finds both popups closed and must bring up the exit question instead of leaving
  // at once.
  engine().Touch().Back();
  Frames(1);
  EXPECT_TRUE(popups()._exitPopUp->ActiveSelf()) << "nothing open: the question before leaving";
}

TEST_F(PopupCatalogue, ClosingTheFirstSkillPopupHidesItsDarkScreen) {
  GameObject* skill = popups()._popUpTotal.front();  // any popup of the list stands in for it here
  popups()._firstOpenSkillPop = skill;
  popups()._blockBg->SetActive(true);
  // The popup has to be active, or the Back key would pass it over and the dark screen would not
  // be tied to its closing.
  skill->SetActive(true);
  engine().Touch().Back();
  Frames(1);
  EXPECT_FALSE(popups()._blockBg->ActiveSelf());
  // The dark screen is raised again so that event 99 is seen to hide it on its own, without the
  // Back key.
  popups()._blockBg->SetActive(true);
  Press(99);
  EXPECT_FALSE(popups()._blockBg->ActiveSelf());
}

TEST_F(PopupCatalogue, TheLoadingPopupTimesOutAfterThirtySeconds) {
  popups().ShowLoadingPopUp(true);
  (void)popups().TakeRequests();
  // 29.9 seconds are 1794 frames, just short of the 1800 that make thirty seconds. The 12 frames
  // that follow bring the count to 1806, so the time-out has to fall between the two checks.
  Frames(static_cast<int>(29.9 * 60));
  EXPECT_TRUE(Failures().empty());
  Frames(12);
  // The time-out is reported once, as a backend failure, and the loading popup is put away with
  // it.
  EXPECT_EQ(Failures(), std::vector<int>{FAIL_BACKEND});
  EXPECT_FALSE(popups()._loadingPopUp->ActiveSelf());
  popups().ShowLoadingPopUp(true);
  Frames(60);
  popups().ShowLoadingPopUp(false);
  (void)popups().TakeRequests();
  // The popup was shown for 60 frames and then hidden. Waiting 1860 more goes past the limit
  // counted from the showing and from the hiding, so a timer left running would show up here.
  Frames(31 * 60);
  EXPECT_TRUE(Failures().empty()) << "hidden in time: no time-out";
}

TEST_F(PopupCatalogue, AdvertEventsAskForTheirPositionsOneAtATime) {
  // The range takes in numbers without an advert as well: 91 to 93, 95, 97 and 99 must give an
  // empty result.
  for (int event = 76; event <= 99; ++event) {
    auto advert = BtnAni::AdvertOf(event);
    const bool expected = (event >= 76 && event <= 90) || event == 94 || event == 96 || event == 98;
    EXPECT_EQ(advert.has_value(), expected) << event;
  }
  // Positions do not follow the event numbers: 85 gives 10 while 90 gives 4, so the mapping cannot
  // be replaced by a subtraction.
  EXPECT_EQ(BtnAni::AdvertOf(90)->position, 4);
  EXPECT_EQ(BtnAni::AdvertOf(94)->position, 16);
  EXPECT_EQ(BtnAni::AdvertOf(85)->position, 10);
  EXPECT_STREQ(BtnAni::AdvertOf(85)->logName, "no_gold_moveSpeed_ads");
  (void)Channel();
  // The channel of this fixture never answers: the first advert stays on its way.
  Press(94);
  // Pressed while the advert of event 94 is still pending, so it must not reach the channel.
  Press(90);
  std::vector<std::string> positions;
  for (const auto& e : Channel()) {
    if (e.kind == ChannelLogKind::Advert) positions.push_back(e.name);
  }
  EXPECT_EQ(positions, std::vector<std::string>{"16"}) << "a second request waits for the first result";
  const double before = gm().Diamond();
  // The result goes straight to the shared receiver, in place of the answer the channel never
  // gives. It settles the pending request for position 16, which pays 30 diamonds.
  AdVedioCallBack::GetInstanceCallBack()->handleResult(CHANNEL_RESULT_SUCCESS);
  Frames(120);
  EXPECT_DOUBLE_EQ(gm().Diamond(), before + 30) << "one result pays one request";
  // The count is emptied first so that the refill to the maximum can be seen. Event 90 is pressed
  // anew, now that no other advert is pending.
  gm().SetMakeCount(0);
  Press(90);
  AdVedioCallBack::GetInstanceCallBack()->handleResult(CHANNEL_RESULT_SUCCESS);
  EXPECT_EQ(gm().CurMakeNum(), gm()._maxPutNum);
}

TEST_F(PopupCatalogue, UnlistedEventsDoNothingAndUnbuiltOnesFailWithoutPaying) {
  (void)popups().TakeRequests();
  (void)Channel();
  const double diamonds = gm().Diamond();
  // Neither number is known to the dispatcher, so there is no popup request and no channel entry,
  // not even a failure.
  Press(64);
  Press(1000);
  EXPECT_TRUE(popups().TakeRequests().empty());
  EXPECT_TRUE(Channel().empty());
  // Failures empties the log on each round, so every event has to report exactly one failure of
  // its own.
  for (int event : {4, 44, 48, 55, 57}) {
    Press(event);
    EXPECT_EQ(Failures(), std::vector<int>{FAIL_BACKEND}) << event;
  }
  // Event 4 is in both lists: with a network it failed as a backend error, without one it must
  // report the missing network, so that check has to come first.
  SetNetwork(false);
  for (int event : {4, 43, 47, 49, 54}) {
    Press(event);
    EXPECT_EQ(Failures(), std::vector<int>{FAIL_NO_NETWORK}) << event;
  }
  EXPECT_FALSE(engine().ExitRequested()) << "event 54 without network leaves the game running";
  // Compared once at the end, so it covers both loops: a failed event neither pays nor costs
  // diamonds.
  EXPECT_DOUBLE_EQ(gm().Diamond(), diamonds);
}

TEST_F(PopupCatalogue, TheStorePageEventOpensItAndEndsTheGame) {
  Press(54);
  // The size is compared rather than the address, so the test does not depend on where the store
  // page is.
  EXPECT_EQ(engine().Service<IAddressOpener>()->TakeOpened().size(), 1u);
  EXPECT_TRUE(engine().ExitRequested());
}

TEST_F(PopupCatalogue, ASocialPageRewardsItsFirstVisitOnly) {
  const double before = gm().Diamond();
  Press(49);
  // The second visit is made before any reward can have been counted, so the visit must be marked
  // as used on the press itself and not when the diamonds arrive.
  Press(49);
  Frames(120);
  EXPECT_DOUBLE_EQ(gm().Diamond(), before + 10);
  EXPECT_FALSE(options()._firstVisit[0]);
  EXPECT_FALSE(options()._visitReward[0]->ActiveSelf());
  Frames(1);
  // The saved flag has the opposite sense of the one in memory: "Vs0" is true once the page was
  // visited, while _firstVisit turns false.
  EXPECT_EQ(OnDisk().GetBool("Vs0"), true);
}

TEST_F(PopupCatalogue, OptionPanelsAndSwitches) {
  gm().ClickMainBtn(PANEL_OPTION);
  Press(38);
  EXPECT_TRUE(options()._optionPanel[0]->ActiveSelf());
  EXPECT_TRUE(gm()._optionBackBtn->ActiveSelf());
  // Panel 2 hides the back button that panel 0 showed, so switching panels has to set it both
  // ways.
  Press(40);
  EXPECT_TRUE(options()._optionPanel[2]->ActiveSelf());
  EXPECT_FALSE(gm()._optionBackBtn->ActiveSelf());
  (void)sounds().TakePlayed();
  // Switch 1 is the sound effects. They start switched on, so this call turns them off and shows
  // the cross; the saved "OnOffBtn1" is true for off.
  options().SetOnOff(1);
  EXPECT_TRUE(options()._xBtn[1]->ActiveSelf());
  // A caution plays the error sound while effects are on, which makes the empty list below
  // meaningful.
  popups().CautionPopUp(0);
  EXPECT_TRUE(sounds().TakePlayed().empty()) << "effects switched off are silent";
  Frames(1);
  EXPECT_EQ(OnDisk().GetBool("OnOffBtn1"), true);
  options().LanguageOnOff(2);
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("LangNum"), 2);
}

TEST_F(PopupCatalogue, NotificationsAtQuitWithTheDungeonClampedToItsMinutes) {
  auto* notifier = engine().Service<LocalNotifier>();
  // The visit began 100 minutes before the start time. The second notification is expected 320
  // minutes from now, so the dungeon's span is 420 minutes: 420 - 100 = 320.
  stages()._specialEnterTime = FormatDateTimeText(kNow.Plus(-100 * 60.0));
  (void)notifier->TakeLog();
  options().QuitGameSetNotification();
  const auto pending = notifier->Pending();
  ASSERT_EQ(pending.size(), 2u);
  // The first notification is due one day after quitting, 1440 minutes, whatever the dungeon does.
  EXPECT_EQ(pending[0].due, engine().Service<IClock>()->Now().Plus(1440 * 60.0));
  // The clock may have moved on since kNow, from which the visit was counted, so a minute of
  // difference is allowed.
  EXPECT_NEAR(pending[1].due.SecondsSince(engine().Service<IClock>()->Now()), 320 * 60.0, 60.0);
  // A visit longer ago than the dungeon's minutes adds nothing.
  stages()._specialEnterTime = FormatDateTimeText(kNow.Plus(-500 * 60.0));
  // Quitting again replaces what was pending. 500 minutes exceed the span of 420, so only the
  // daily notification is left, not three.
  options().QuitGameSetNotification();
  EXPECT_EQ(notifier->Pending().size(), 1u);
  // Switched off: nothing is cancelled or scheduled.
  options().SetOnOff(2);
  (void)notifier->TakeLog();
  options().QuitGameSetNotification();
  EXPECT_TRUE(notifier->TakeLog().empty());
  // The notification from the call before is still there, because a switched-off quit leaves
  // earlier ones alone.
  EXPECT_EQ(notifier->Pending().size(), 1u);
}

// The social buttons open their pages and show no failure: the two fan pages, and the forum once the
// access token is made sure of (the forum needs a game id and a nickname; without them failure 4).
TEST_F(PopupCatalogue, TheSocialButtonsOpenTheirPagesWithoutAFailure) {
  OrvikManager& orvik = Get<OrvikManager>("Main/PlayORVIK");
  orvik.gameUUID = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
  orvik.gameNickname = "Ada";
  auto* opener = engine().Service<IAddressOpener>();
  (void)opener->TakeOpened();
  (void)popups().TakeRequests();
  // The pages are compared in the order of these presses.
  for (int event : {49, 50, 51}) Press(event);
  // The forum opens after the token step, so it is given two more frames than its press runs.
  Frames(2);
  EXPECT_EQ(opener->TakeOpened(), (std::vector<std::string>{"https://anvil.invalid/fans/first",
                                                            "https://anvil.invalid/fans/second",
                                                            "https://anvil.invalid/forum"}));
  for (const PopupRequest& r : popups().TakeRequests()) EXPECT_NE(r.name, "FailPopUp") << r.number;
  // The nickname is optional; taking it away while the id stays shows that the id alone is not
  // enough for the forum.
  orvik.gameNickname.reset();
  Press(51);
  std::vector<int> failures;
  for (const PopupRequest& r : popups().TakeRequests()) {
    if (r.name == "FailPopUp") failures.push_back(r.number);
  }
  EXPECT_EQ(failures, std::vector<int>{FAIL_BACKEND});
  EXPECT_TRUE(opener->TakeOpened().empty());
}

// Each cloud popup offers only what its question is about: one wrong tap never loads over the game.
TEST_F(PopupCatalogue, EachCloudPopupOffersOnlyItsOwnButton) {
  PopUpManager& p = popups();
  struct Case {
    const char* name;
    std::function<void()> open;
    PopUpManager::SaveLoadButton shown;
  };
  // Number 0 asks about loading, 3 and 4 about saving; both results share the plain OK button,
  // whichever way the data went.
  const std::vector<Case> cases = {
      {"load question", [&] { p.LoadPopUp(0); }, PopUpManager::SAVE_LOAD_LOAD},
      {"save reminder", [&] { p.LoadPopUp(3); }, PopUpManager::SAVE_LOAD_SAVE},
      {"save question", [&] { p.LoadPopUp(4); }, PopUpManager::SAVE_LOAD_SAVE},
      {"saved", [&] { p.SaveLoadSuccess(true); }, PopUpManager::SAVE_LOAD_OK},
      {"loaded", [&] { p.SaveLoadSuccess(false); }, PopUpManager::SAVE_LOAD_OK},
      {"last question", [&] { p.LoadConfirmPopUp({}); }, PopUpManager::SAVE_LOAD_CONFIRM},
  };
  // The popup is not closed between cases, so each opening must hide the button and the text that
  // the one before had shown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    Frames(1);
    for (int b = 0; b < PopUpManager::SAVE_LOAD_BUTTONS; ++b) {
      // Each button is compared with the expected one, so a second visible button fails as surely
      // as a missing one.
      EXPECT_EQ(p._saveLoadButtons[static_cast<size_t>(b)]->ActiveInHierarchy(), b == c.shown) << b;
    }
    EXPECT_EQ(p._loadConfirmText->gameObject().ActiveSelf(), c.shown == PopUpManager::SAVE_LOAD_CONFIRM);
  }
}

// A fetched cloud record replaces nothing until the player has seen its coins, stage and time against this
// game's and said yes; then it is on disk.
TEST_F(PopupCatalogue, ACloudLoadAsksOnceMoreNamingTheRecordBeforeReplacingAnything) {
  OrvikManager& orvik = Get<OrvikManager>("Main/PlayORVIK");
  // Adds the difference to 1234, so the total is 1234 whatever the game started with, and the
  // question can be compared word for word.
  Get<GameManager>("Main/GameManager").AddCoin(1234.0 - Get<GameManager>("Main/GameManager").Coin());
  gen()._curChapter = 1;
  gen()._curStage = 5;
  const std::string before = OnDisk().GetString("UUID").value_or("");
  // The record carries its values as text, numbers included. The coins are there twice, encoded
  // and as an exact amount, and both stand for 25000.
  const nlohmann::json record = {{"UUID", "cloud-id"},
                                 {"NickName", "Bea"},
                                 {"Coin", EncodeCloudAmount(25000.0, FormatBigNumber(25000.0))},
                                 {GameManager::EXACT_COIN_KEY, ExactAmountText(25000.0)},
                                 {"NewNum", "1"},
                                 {"CurCp", "2"},
                                 {"CurSg", "14"},
                                 {"ET", "3/1/2024 11:30:00 AM"}};
  // Stands in for the server's reply: the record travels as one JSON string under "value", beside
  // a success status.
  orvik.OnStorageLoad(PlayORVIK::ResultDictionary{{"status", static_cast<int>(PlayORVIK::ResultType::SUCCESS)}, {"value", record.dump()}});
  Frames(2);
  ASSERT_TRUE(popups()._saveLoadPopUp->ActiveInHierarchy());
  EXPECT_TRUE(popups()._saveLoadButtons[PopUpManager::SAVE_LOAD_CONFIRM]->ActiveInHierarchy());
  // The question sets both games side by side. The record's time is turned from month-first text
  // with seconds into a year-first form without them.
  EXPECT_EQ(popups()._loadConfirmText->GetText(),
            "The cloud record of 2024-03-01 11:30: " + FormatBigNumber(25000.0) +
                " coins, chapter 2, stage 14. Load it in place of this game (" + FormatBigNumber(1234.0) +
                " coins, chapter 1, stage 5)?");
  // While the question is open the save must still hold the old id; the next check rules out that
  // the old id was the cloud's to begin with.
  EXPECT_EQ(OnDisk().GetString("UUID").value_or(""), before);
  EXPECT_NE(OnDisk().GetString("UUID").value_or(""), "cloud-id");

  // Event 100 is the yes to the question; only now may the record reach the disk.
  Press(100);
  Frames(1);
  EXPECT_EQ(OnDisk().GetString("UUID"), "cloud-id");
  EXPECT_EQ(OnDisk().GetDouble("Coin"), 25000.0);
  EXPECT_EQ(OnDisk().GetInt("CurCp"), 2);
  // A second answer has no record left to apply.
  Press(100);
  EXPECT_EQ(OnDisk().GetString("UUID"), "cloud-id");
}

// Without a server a tap on Mail shows the failure and nothing else: no empty postbox under it, and the
// first Back closes what the player sees.
TEST_F(PopupCatalogue, WithoutAServerMailShowsTheFailureAlone) {
  OrvikManager& orvik = Get<OrvikManager>("Main/PlayORVIK");
  orvik.gameUUID = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
  orvik.gameNickname = "Ada";
  (void)popups().TakeRequests();
  Press(4);
  // With an id and a nickname set, the failure may take a while to arrive, so up to 600 frames,
  // ten seconds, are allowed.
  ASSERT_GT(FramesUntil(600, [&] { return popups()._failPopUp->ActiveSelf(); }), 0);
  // Another half second gives a late postbox or loading popup time to appear before both are ruled
  // out.
  Frames(30);
  EXPECT_FALSE(orvik._postboxPanel->ActiveSelf());
  EXPECT_FALSE(popups()._loadingPopUp->ActiveSelf());
  EXPECT_EQ(popups().OpenPopups(), std::vector<std::string>{"FailPopUp"});
  engine().Touch().Back();
  Frames(1);
  EXPECT_TRUE(ClosesWithin(popups()._failPopUp, 30));
  EXPECT_TRUE(popups().OpenPopups().empty());
  EXPECT_FALSE(orvik._postboxPanel->ActiveSelf());
}

// The news popup has a row for each thread the reply lists and no more; with none, its general line.
TEST_F(PopupCatalogue, TheNewsShowsTheThreadsThereAreAndNothingElse) {
  OrvikManager& orvik = Get<OrvikManager>("Main/PlayORVIK");
  auto thread = [](const std::string& title) { return nlohmann::json{{"title", title}, {"url", "https://anvil.invalid/" + title}}; };
  struct Case {
    const char* name;
    nlohmann::json threads;
    std::vector<std::string> rows;
  };
  // The order matters, since the same popup is filled again each time: going from three threads to
  // two and then to none shows that old rows are hidden, and one after none that a row and not the
  // general line comes back.
  const std::vector<Case> cases = {
      {"three", nlohmann::json::array({thread("a"), thread("b"), thread("c")}), {"a", "b", "c"}},
      {"two after three", nlohmann::json::array({thread("d"), thread("e")}), {"d", "e"}},
      {"none", nlohmann::json::array(), {}},
      {"one after none", nlohmann::json::array({thread("f")}), {"f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvik.OnForumThread(PlayORVIK::ResultDictionary{{"status", static_cast<int>(PlayORVIK::ResultType::SUCCESS)},
                                                    {"thread", c.threads}});
    Frames(1);
    ASSERT_TRUE(popups()._newsPopUp->ActiveInHierarchy());
    std::vector<std::string> shown;
    for (Text* title : orvik._newsTitleText) {
      // Hidden rows may still hold an old title, so only those visible in the scene are collected.
      if (title->gameObject().ActiveInHierarchy()) shown.push_back(title->GetText());
    }
    EXPECT_EQ(shown, c.rows);
    EXPECT_EQ(orvik._newsEmptyLine->ActiveInHierarchy(), c.rows.empty());
  }
}

// The new-equipment popup names its figure by the piece's kind, never a bare number.
TEST_F(PopupCatalogue, TheNewEquipmentPopupNamesItsFigure) {
  // The array is indexed by kind, so its order has to match the kind numbers.
  const std::array<const char*, KIND_COUNT> names = {"Damage", "Hit points", "Lightning damage", "Pet damage"};
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    // Picture, name, power and number stay the same in each round; only the kind changes, so a
    // changed caption can come from nothing else.
    popups().EquipPopUp("weapon_6", "Stone Sword", kind, 32.0, nullptr, 6);
    Frames(1);
    EXPECT_EQ(popups()._equipKindText->GetText(), names[static_cast<size_t>(kind)]) << kind;
    EXPECT_TRUE(popups()._equipKindText->gameObject().ActiveInHierarchy());
    EXPECT_EQ(popups()._equipPowerText->GetText(), "32");
  }
}

// The board's and the popups' short captions follow the language chosen in the options.
TEST_F(PopupCatalogue, ShortCaptionsFollowTheLanguage) {
  // The language is changed before the popups open, so that their captions are checked in the new
  // one.
  engine().Service<Localization>()->SetCurrentLanguage(LANGUAGE_NAMES[1]);  // as the options' Korean button
  Frames(1);
  popups().EquipPopUp("weapon_6", "Stone Sword", KIND_SHIELD, 32.0, nullptr, 6);
  popups().ShowBookRewardPop(0);
  Frames(1);
  const std::vector<std::pair<std::string, std::string>> captions = {
      {"Canvas/ArrayBtn/Caption", "정렬"},
      {"PopUpCanvas/PopUps/EquipPopUp/EquipPopUpBtn/Caption", "확인"},
      {"PopUpCanvas/PopUps/EquipPopUp/Kind", "체력"},
      {"PopUpCanvas/PopUps/BookRewardPop/BookRewardBtn/Caption", "받기"},
  };
  for (const auto& [path, text] : captions) {
    GameObject* object = scene().Find(path);
    ASSERT_NE(object, nullptr) << path;
    EXPECT_EQ(object->GetComponent<Text>()->GetText(), text) << path;
  }
  int levelLabels = 0;
  scene().ForEachObject([&](GameObject& o) {
    if (o.Name() != "Lv") return;
    ++levelLabels;
    EXPECT_EQ(o.GetComponent<Text>()->GetText(), "Lv");  // Korean keeps the Latin abbreviation
    EXPECT_NE(o.GetComponent<LocalizedText>(), nullptr) << "a level label outside the language table";
  });
  // Without this the loop above would pass on a scene that has no level labels at all.
  EXPECT_GT(levelLabels, 0);
}

// Chapter and warrior names come from the language table: the chapter over the stage label and in its
// popup in the language chosen, the map's and the warrior panel's labels bound to their keys.
TEST_F(PopupCatalogue, ChapterAndWarriorNamesFollowTheLanguage) {
  ASSERT_EQ(stages()._chapterText->GetText(), "1. Green Meadow");
  engine().Service<Localization>()->SetCurrentLanguage(LANGUAGE_NAMES[1]);  // Korean
  // No frame runs after the language change, so the label has to be rewritten within the call
  // itself.
  EXPECT_EQ(stages()._chapterText->GetText(), "1. 초록 초원") << "renamed at once, without a stage change";
  stages().ClickChapterBtn(2);
  Frames(1);
  EXPECT_NE(popups()._chapterTitleText->GetText().find("어둠의 숲"), std::string::npos) << popups()._chapterTitleText->GetText();
  const std::vector<std::pair<std::string, std::string>> bound = {
      {"Chapter3Btn/Name", "chapter.name.3"},
      {"WarriorBox2/Name", "select.warrior2"},
      {"WarriorBox7/Name", "select.warrior7"},
      {"SelectWarriorBtn/Caption", "select.choose"},
      {"PriceBox0/Label", "warrior.owned"},
      {"BuyWarriorBtn/Caption", "warrior.buy"},
      {"PriceBox2/Label", "warrior.packonly"},
      {"StarBuffBox", "warrior.starbuff"},
  };
  for (const auto& [path, key] : bound) {
    GameObject* object = nullptr;
    // (a structured binding named in the capture: the browser build's compiler cannot capture one implicitly)
    scene().ForEachObject([&, &path = path](GameObject& o) {
      // The path is tried from each object in the scene, so the table can leave out the parents;
      // the first match is kept.
      if (!object && o.Find(path)) object = o.Find(path);
    });
    ASSERT_NE(object, nullptr) << path;
    auto* local = object->GetComponent<LocalizedText>();
    ASSERT_NE(local, nullptr) << path;
    EXPECT_EQ(local->Key(), key);
    // Applied by hand, so the label shows the current language even if its panel has not been
    // opened yet.
    local->Apply();
    EXPECT_EQ(object->GetComponent<Text>()->GetText(), engine().Service<Localization>()->Get(key)) << path;
  }
}

// A caution, the goblin's too, never covers the kind tabs or the figures over them.
TEST_F(PopupCatalogue, CautionsStayClearOfTheKindTabs) {
  auto rectOf = [](GameObject& o) { return o.GetComponent<RectTransform>()->WorldRect(); };
  // The comparisons are strict, so rectangles that only share an edge do not overlap: a strip that
  // ends at 2 and a tab that begins at 2 are clear of each other.
  auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  popups().CautionPopUp(CAUTION_NOT_ENOUGH_DIAMONDS);
  Frames(1);
  // Only the plain caution was raised; the goblin's is measured where it lies, without being
  // shown.
  for (GameObject* caution : {popups()._cautionPopUpAni, popups()._goblineCautionPopUpAni}) {
    ASSERT_NE(caution, nullptr);
    const Rect strip = rectOf(*caution);
    for (const char* tab : {"WeaponTab", "ShieldTab", "HelmTab", "PetTab"}) {
      GameObject* o = scene().FindAnywhere(tab);
      ASSERT_NE(o, nullptr) << tab;
      Rect covered = rectOf(*o);
      // 110 * 0.01 adds 1.1 to the height while y stays, so the rectangle grows to one side only,
      // over the figure.
      covered.height += 110.0f * 0.01f;  // the power figure over each tab
      EXPECT_FALSE(overlap(strip, covered)) << caution->Name() << " over " << tab;
    }
  }
}

}  // namespace
}  // namespace anvil::test
