/*
 * Plays the opening scenes of the game, from the intro through the story, the selection and the
 * tutorial to the main scene, and checks both the live objects and what the save on disk holds. A
 * test first seeds the save folder and sets the options, because the intro reads them when Start
 * runs; it then moves frames or seconds on and taps buttons by name. A change reaches the disk at
 * the end of a frame, so a frame is run between an action and a look at OnDisk(). Tests that loop
 * over several starts end the running session and move to a fresh folder before seeding again.
 */
#include <gtest/gtest.h>

#include <regex>

#include "FirstRunFixture.h"
#include "platform/DateTimeText.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/StoragePermission.h"
#include "ui/IntroManager.h"
#include "ui/Languages.h"
#include "ui/Load.h"
#include "ui/SelectManager.h"
#include "ui/Story.h"
#include "ui/Tuto.h"

namespace anvil::test {
namespace {

class IntroFlowTest : public FirstRunFixture {
 protected:
  // Looked up at every call, so a loop that restarts the session gets the new intro and not a
  // reference into the one just destroyed.
  IntroManager& intro() { return Find<IntroManager>(); }
  std::string Language() { return engine().Service<Localization>()->CurrentLanguage(); }
};

// Both "-" and "_" separate the parts of a code. The script outranks the region: "zh-Hans-HK" is
// 11 although "zh_HK" alone is 12. An unknown or empty code gives 0, the same number as English.
TEST(LanguageNumbers, DeviceCodesMapToTheLanguageNumbers) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"en", 0},     {"en-US", 0}, {"ko-KR", 1},   {"fr", 2},        {"fr_CA", 2},      {"de-DE", 3},
      {"id", 4},     {"in_ID", 4}, {"it", 5},      {"ja-JP", 6},     {"pt-BR", 7},      {"ru", 8},
      {"es-419", 9}, {"tr", 10},   {"zh-CN", 11},  {"zh-Hans", 11},  {"zh", 11},        {"zh-TW", 12},
      {"zh_HK", 12}, {"zh-Hant", 12}, {"zh-Hans-HK", 11}, {"th-TH", 13}, {"vi", 14}, {"nl", 0},
      {"", 0},       {"xx-YY", 0}};
  for (const auto& [code, number] : cases) EXPECT_EQ(LanguageNumberOfDevice(code), number) << code;
}

// The start check, by what the save folder holds before the intro starts.
TEST_F(IntroFlowTest, StartCheckByWhatTheSaveHolds) {
  struct Case {
    // Not only trace text: the words "wrong type", "range" and "negative" in it decide below
    // whether the row must also log a warning, so rewording a label can switch that check off.
    const char* label;
    std::function<void(IntroFlowTest&)> seed;
    std::string device;
    bool firstVisit;
    // A stored ScPro of 1 to 3 is taken as it is. When it is missing, of another type or out of
    // range, the kept preference gives 1 and its absence gives 0: 9 with the preference ends as 1,
    // -1 without it as 0.
    int progress;
    // On a first visit, or with valid progress but no usable LangNum, the number comes from the
    // device: LangNum 99 on "tr" gives 10, and the double 2.0 on "vi" gives 14. With no file but
    // the preference kept, "ja" still expects 0 and not 6; the damaged save on "ru" likewise
    // expects 0 and not 8.
    int langNum;
  };
  const std::vector<Case> cases = {
      {"first visit, French device", [](IntroFlowTest&) {}, "fr-FR", true, 0, 2},
      {"first visit, Korean device", [](IntroFlowTest&) {}, "ko", true, 0, 1},
      {"first visit, unknown language", [](IntroFlowTest&) {}, "nl-NL", true, 0, 0},
      {"returning with progress", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", 2}, {"LangNum", 3}}); }, "fr", false, 2, 3},
      {"returning at the main scene", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", 3}}); }, "de", false, 3, 3},
      {"file without progress, preference kept",
       [](IntroFlowTest& t) {
         // Coin alone makes a save file that exists but holds no progress, which is a different
         // case from no file at all.
         t.SeedSave({{"Coin", 5.0}});
         t.SeedSavePreference();
       },
       "en", false, 1, 0},
      {"file without progress or preference", [](IntroFlowTest& t) { t.SeedSave({{"Coin", 5.0}}); }, "it", true, 0, 5},
      {"no file, preference kept", [](IntroFlowTest& t) { t.SeedSavePreference(); }, "ja", false, 1, 0},
      {"progress of the wrong type", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", std::string("3")}}); }, "en", true, 0, 0},
      {"progress out of range, preference kept",
       [](IntroFlowTest& t) {
         t.SeedSave({{"ScPro", 9}});
         t.SeedSavePreference();
       },
       "en", false, 1, 0},
      {"negative progress", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", -1}}); }, "en", true, 0, 0},
      {"language out of range", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", 3}, {"LangNum", 99}}); }, "tr", false, 3, 10},
      {"language of the wrong type", [](IntroFlowTest& t) { t.SeedSave({{"ScPro", 1}, {"LangNum", 2.0}}); }, "vi", false, 1, 14},
      {"damaged save", [](IntroFlowTest& t) { t.SeedDamagedSave(); }, "ru", false, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    session_.reset();
    // The row's index names its folder, so no row sees another's save. The subtraction needs c to
    // be a reference into the vector; a copy would have an unrelated address.
    folder_ = FreshTestFolder(std::string("intro-") + std::to_string(&c - cases.data()));
    c.seed(*this);
    options().deviceLanguage = c.device;
    // Opened before Start, since the warnings about rejected values are logged while the save is
    // read there.
    ScopedLogCapture log;
    Start();
    EXPECT_EQ(intro()._firstVisit, c.firstVisit);
    EXPECT_EQ(intro()._sceneProccess, c.progress);
    EXPECT_EQ(intro()._langNum, c.langNum);
    const bool badTag = std::string(c.label).find("wrong type") != std::string::npos ||
                        std::string(c.label).find("range") != std::string::npos ||
                        std::string(c.label).find("negative") != std::string::npos;
    if (badTag) {
      EXPECT_TRUE(log.Contains("taken as absent", LogLevel::Warning));
    }
    // Consent is recorded two seconds after the login, and the intro is not ready before that; 2.5
    // s leaves a margin.
    Advance(2.5);
    // The start button always leads somewhere.
    EXPECT_TRUE(intro().Ready());
    EXPECT_FALSE(intro().NextScene().empty());
  }
}

TEST_F(IntroFlowTest, AFirstStartOnAFrenchDeviceSavesEnglishAndShowsIt) {
  options().deviceLanguage = "fr-FR";
  Start();
  // The detected number stays in the field, while the text shown and the number saved are those of
  // English.
  EXPECT_EQ(intro()._langNum, 2);
  EXPECT_EQ(Language(), "English");
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("LangNum"), 0);
  const auto uuid = OnDisk().GetString("UUID");
  ASSERT_TRUE(uuid);
  // The form of a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
}

TEST_F(IntroFlowTest, AReturningPlayerKeepsTheLanguageChosen) {
  // With progress in the save the stored number is also the language shown, unlike the first start
  // above, where 2 was detected and English shown.
  SeedSave({{"ScPro", 3}, {"LangNum", 2}});
  Start();
  EXPECT_EQ(Language(), "French");
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("LangNum"), 2);
}

TEST_F(IntroFlowTest, APreferenceWithoutProgressIsSetToOne) {
  SeedSave({{"Coin", 1.0}});
  SeedSavePreference();
  Start();
  EXPECT_EQ(intro()._sceneProccess, 1);
  EXPECT_EQ(SavePreference(), 1);
}

TEST_F(IntroFlowTest, LoginNamesThePlayerOrLeavesAGuest) {
  for (const char* mode : {"ok", "fail"}) {
    SCOPED_TRACE(mode);
    session_.reset();
    folder_ = FreshTestFolder(std::string("login-") + mode);
    options().login = mode;
    Start();
    // Time for the login's answer to arrive; the further frame below lets the name reach the disk.
    Frames(2);
    const bool ok = std::string(mode) == "ok";
    EXPECT_EQ(intro()._nickName, ok ? "Player" : "Guest");
    Frames(1);
    EXPECT_EQ(OnDisk().GetString("NickName"), ok ? "Player" : "Guest");
    // The name is saved either way, but the StID key appears only after a login that worked.
    EXPECT_EQ(OnDisk().Exists("StID"), ok);
  }
}

TEST_F(IntroFlowTest, AGuestIsNamedOnceTheLoginWorks) {
  // A stored "Guest" counts as no name yet, so a later login replaces it; the next test shows that
  // any other name is kept.
  SeedSave({{"ScPro", 3}, {"NickName", std::string("Guest")}});
  options().login = "ok";
  Start();
  Frames(2);
  EXPECT_EQ(intro()._nickName, "Player");
  Frames(1);
  EXPECT_EQ(OnDisk().GetString("NickName"), "Player");
  EXPECT_TRUE(OnDisk().GetString("StID"));
}

TEST_F(IntroFlowTest, ANamedPlayerKeepsTheName) {
  SeedSave({{"ScPro", 3}, {"NickName", std::string("Smith")}});
  options().login = "ok";
  Start();
  Frames(2);
  EXPECT_EQ(intro()._nickName, "Smith");
}

TEST_F(IntroFlowTest, ConsentIsRecordedTwoSecondsAfterTheLoginWithoutThePopup) {
  ScopedLogCapture log;
  Start();
  EXPECT_FALSE(intro().Ready());
  // 1.9 s and then 0.2 s more bracket the two-second delay: nothing is recorded at 1.9 s, and it
  // is done by 2.1 s.
  Advance(1.9);
  EXPECT_FALSE(intro().Ready());
  EXPECT_FALSE(OnDisk().Exists("GDRP"));
  Advance(0.2);
  EXPECT_TRUE(intro().Ready());
  EXPECT_FALSE(intro()._caution->ActiveSelf());
  EXPECT_EQ(OnDisk().GetBool("GDRP"), true);
  EXPECT_TRUE(log.Contains("consent recorded without showing the consent popup"));
}

TEST_F(IntroFlowTest, TheConsentPopupRecordsConsentEvenWithItsBoxesCleared) {
  SeedSave({{"ScPro", 3}, {"GDRP", true}});
  Start();
  // The normal start records consent without this popup, so the test has to raise it by a direct
  // call.
  intro().CheckGDRP();
  Frames(1);
  ASSERT_TRUE(intro()._gDRPPopUp->ActiveSelf());
  ASSERT_TRUE(Tap("AgreeBtn0"));
  EXPECT_TRUE(intro()._gDRPMark[0]->ActiveSelf());
  EXPECT_TRUE(intro()._gDRPMark[1]->ActiveSelf());
  ASSERT_TRUE(Tap("AgreeBtn1"));
  EXPECT_FALSE(intro()._gDRPMark[0]->ActiveSelf());
  ScopedLogCapture log;
  ASSERT_TRUE(Tap("AgreeOKBtn"));
  EXPECT_FALSE(intro()._gDRPPopUp->ActiveSelf());
  EXPECT_TRUE(log.Contains("consent recorded with its boxes cleared"));
  EXPECT_TRUE(intro().Ready());
}

TEST_F(IntroFlowTest, ARefusedPermissionKeepsItsPopupUntilGranted) {
  for (const char* mode : {"deny", "ask"}) {
    SCOPED_TRACE(mode);
    session_.reset();
    folder_ = FreshTestFolder(std::string("perm-") + mode);
    options().permission = mode;
    Start();
    Advance(2.1);
    EXPECT_FALSE(intro().Ready());
    ASSERT_TRUE(intro()._permissionPopUp->ActiveSelf());
    EXPECT_TRUE(intro()._caution->ActiveSelf());
    ASSERT_TRUE(Tap("PermissionBtn"));
    // Both modes start without the permission. The tap is what gets it in "ask", while "deny"
    // refuses again and leaves the popup up.
    const bool granted = std::string(mode) == "ask";
    EXPECT_EQ(intro()._permissionPopUp->ActiveSelf(), !granted);
    EXPECT_EQ(intro().Ready(), granted);
    // Exactly one request in all, so a start that asked in addition to the tap would fail here.
    EXPECT_EQ(dynamic_cast<StandInStoragePermission*>(engine().Service<IStoragePermission>())->Requests(), 1);
  }
}

TEST_F(IntroFlowTest, TheLoadingScreenHoldsTheSceneForFiveSecondsAndLoadsOnce) {
  Start();
  Advance(2.1);
  ASSERT_TRUE(Tap("StartBtn"));
  ASSERT_TRUE(Tap("StartBtn"));  // a second tap while loading starts nothing more
  Load& load = Find<Load>();
  EXPECT_TRUE(load._loading->ActiveSelf());
  // 5 s of frame time from the first tap: the scene is still the intro just before, the story just after.
  const int frames = FramesUntil(400, [&] { return scene().Name() != "Intro"; });
  // 5 s at 60 frames a second is 300 frames, with two either way for the frames the taps and the
  // scene change take.
  EXPECT_GE(frames, 298);
  EXPECT_LE(frames, 302);
  EXPECT_EQ(scene().Name(), "Story");
}

TEST_F(IntroFlowTest, AFirstStartWalksToTheMainSceneWritingItsProgress) {
  options().deviceLanguage = "de";
  Start();
  Advance(2.1);
  ASSERT_TRUE(Tap("StartBtn"));
  ASSERT_GT(FramesUntil(400, [&] { return scene().Name() == "Story"; }), 0);
  Frames(1);
  Story& story = Find<Story>();
  for (int picture = 0; picture < 4; ++picture) {
    SCOPED_TRACE(picture);
    // The next button is hidden while a picture comes in, so each tap has to wait for it.
    ASSERT_GT(FramesUntil(120, [&] { return story._nextBtn->ActiveInHierarchy(); }), 0);
    EXPECT_EQ(story._btnNum, picture);
    EXPECT_TRUE(story._storyImages[static_cast<size_t>(picture)]->ActiveSelf());
    ASSERT_TRUE(Tap("StoryNextBtn"));
  }
  Frames(1);
  // Read before the wait for the next scene: the progress is written as the story is left, not
  // when the selection opens. The selection then writes 2 and the tutorial 3.
  EXPECT_EQ(OnDisk().GetInt("ScPro"), 1);
  ASSERT_GT(FramesUntil(400, [&] { return scene().Name() == "Select"; }), 0);
  Frames(1);

  SelectManager& select = Find<SelectManager>();
  EXPECT_EQ(select.Shown(), 0);
  ASSERT_TRUE(Tap("RightArrow"));
  EXPECT_EQ(select.Shown(), 1);
  // The smoke covers the change of choice; the arrows are checked once it has gone. Choice 1 is
  // the last, so only the way back remains.
  ASSERT_GT(FramesUntil(60, [&] { return !select._smoke->ActiveSelf(); }), 0);
  EXPECT_FALSE(select._rightArrow->ActiveSelf());
  EXPECT_TRUE(select._leftArrow->ActiveSelf());
  ASSERT_TRUE(Tap("SelectPlayBtn"));
  Frames(1);
  // The saved ID is the index of the choice shown when play was tapped.
  EXPECT_EQ(OnDisk().GetInt("ID"), 1);
  EXPECT_EQ(OnDisk().GetInt("ScPro"), 2);
  ASSERT_GT(FramesUntil(400, [&] { return scene().Name() == "Tutorial"; }), 0);
  Frames(1);

  Tuto& tuto = Find<Tuto>();
  ASSERT_TRUE(Tap("TutoNextBtn1"));
  EXPECT_EQ(tuto.Current(), Tuto::Page::P_2);
  ASSERT_TRUE(Tap("TutoNextBtn2"));
  Frames(1);
  EXPECT_EQ(OnDisk().GetInt("ScPro"), 3);
  ASSERT_GT(FramesUntil(400, [&] { return scene().Name() == "Play"; }), 0);
}

// Each page of the story shows its own caption alone: the pictures stack, their texts must not.
TEST_F(IntroFlowTest, EachStoryPageShowsOneCaption) {
  Start("Story");
  Story& story = Find<Story>();
  ASSERT_EQ(story._captions.size(), 4u);
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    ASSERT_GT(FramesUntil(120, [&] { return story._nextBtn->ActiveInHierarchy(); }), 0);
    // Gathers every visible caption instead of testing the expected one, so an extra caption fails
    // as surely as a missing one.
    std::vector<int> shown;
    for (size_t i = 0; i < story._captions.size(); ++i) {
      if (story._captions[i]->ActiveInHierarchy()) shown.push_back(static_cast<int>(i));
    }
    EXPECT_EQ(shown, std::vector<int>{page});
    // No tap on the last page, because it would leave the story.
    if (page < 3) {
      ASSERT_TRUE(Tap("StoryNextBtn"));
    }
  }
}

TEST_F(IntroFlowTest, AReturningPlayerGoesStraightToTheMainScene) {
  // 3 is the value the tutorial writes at its end, so nothing before the main scene is left to
  // play.
  SeedSave({{"ScPro", 3}});
  Start();
  Advance(2.1);
  ASSERT_TRUE(Tap("StartBtn"));
  ASSERT_GT(FramesUntil(400, [&] { return scene().Name() == "Play"; }), 0);
}

// A returning player whose save file is gone (the preference remembers the game) still gets a game id and
// a name: without them every backend button would show failure 4.
TEST_F(IntroFlowTest, AReturningPlayerWithoutASaveFileGetsAGameIdAndAName) {
  // The table above expects this start not to be a first visit, so the id and the name must not
  // depend on that flag.
  SeedSavePreference();
  options().login = "ok";
  Start();
  Frames(3);
  const auto uuid = OnDisk().GetString("UUID");
  ASSERT_TRUE(uuid);
  // 32 hex digits and 4 hyphens.
  EXPECT_EQ(uuid->size(), 36u);
  EXPECT_EQ(OnDisk().GetString("NickName"), "Player");
}

// A window given a start time runs on from it in real time, so the intro's first-visit stamps and the
// day's counts are those of that date, not of the machine's.
TEST_F(IntroFlowTest, ARealTimeClockStartsAtTheGivenMoment) {
  options().fixedClock = false;
  Start("Intro");
  const DateTime now = engine().Service<IClock>()->Now();
  EXPECT_GE(now, kNow);
  // A day of slack allows for a slow run, yet still fails a clock that took a machine date later
  // than that.
  EXPECT_LT(now, kNow.Plus(24 * 3600.0)) << FormatIso8601(now);
}

}  // namespace
}  // namespace anvil::test
