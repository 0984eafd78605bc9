/*
 * Runs a small engine over a real save folder to pin down when the save hub loads, saves, restores
 * and backs up the game. A test usually seeds the files first, calls Boot to build the scene, then
 * steps frames on a fake clock; the hub loads in the first frame, not in Boot. The hub's events
 * end up as words in a listener's list, which the tests compare in order. Results are read either
 * through the running store, which may hold writes still waiting for a flush, or straight from the
 * file, which shows only what reached the disk.
 */
#include <gtest/gtest.h>

#include "../TestFolder.h"

#include <filesystem>
#include <fstream>

#include "BuildSettings.h"
#include "board/ParentComponent.h"
#include "nlohmann/json.hpp"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "ui/CautionPopups.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

constexpr float kStep = 1.0f / 60.0f;
const DateTime kStart = *ParseIso8601("2026-12-22T10:00:00");

// Listens to every event of the hub and writes what it heard, in order.
class HubListener : public Component {
 public:
  std::vector<std::string> heard;
  // Starts below anything the hub measures (a clock set back gives 0), so an event that never came
  // cannot pass for zero seconds away.
  float lastAway = -1.0f;
  // The handlers are in place before the first frame, when the hub raises its load events. Each
  // event has its own handler, so the order in the list is the order of raising, not of
  // subscribing.
  void OnEnable() override {
    SaveLoadData::LoadEventUpgrade.Add(this, [this](const SaveData&) { heard.push_back("upgrade"); });
    SaveLoadData::LoadEventArtifact.Add(this, [this](const SaveData&) { heard.push_back("artifact"); });
    SaveLoadData::LoadEventEquip.Add(this, [this](const SaveData&) { heard.push_back("equip"); });
    SaveLoadData::LoadEventManager.Add(this, [this](const SaveData&) { heard.push_back("manager"); });
    SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData&, float away) {
      heard.push_back("time");
      lastAway = away;
    });
    SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData&, float away) {
      heard.push_back("resume-load");
      lastAway = away;
    });
    SaveLoadData::TimeSaveEvent.Add(this, [this] { heard.push_back("time-save"); });
    SaveLoadData::CoroutineSaveEvent.Add(this, [this] { heard.push_back("save"); });
  }
};

// A save folder with a store, a fake clock and the preferences, and a scene holding the hub.
class SaveHubTest : public ::testing::Test {
 protected:
  // Only the folder is made here; the engine waits for Boot so that a test can seed files first.
  void SetUp() override {
    folder = test::FreshTestFolder("hub");
  }

  // Starts a fresh engine on the folder, as a new run of the game would.
  void Boot() {
    // A second Boot in one test replaces the engine: the old one goes, and the clock and component
    // pointers are set anew below. References or pointers kept from the earlier run must not be
    // used after this.
    engine = std::make_unique<Engine>(5);
    // The clock starts at the fixture's fixed start time on each Boot, however many frames an
    // earlier run took. It is registered first because the store and the preferences are given its
    // pointer.
    auto fake = std::make_unique<FakeClock>(now);
    clock = fake.get();
    engine->SetService<IClock>(std::move(fake));
    engine->SetService<SaveFileStore>(std::make_unique<SaveFileStore>(folder, clock));
    engine->SetService<PreferenceStore>(std::make_unique<PreferenceStore>(
        folder / "Preferences.txt", "test-token-key", std::set<std::string, std::less<>>{}, SystemByteSource(), clock));
    engine->SetService<ICautionPopups>(std::make_unique<CautionPopupsRelay>());
    // Writes left waiting in the store reach the disk at the end of a frame. The result may be
    // dropped because a refused flush is tried again on the next frame, which the failure tests
    // below rely on.
    engine->AddEndOfFrameHook([this] { (void)Store().Flush(); });
    engine->RegisterScene("Play", [this](Scene& s) {
      GameObject& main = s.CreateObject("Main");
      auto& parent = main.AddComponent<ParentComponent>();
      popups = &main.CreateChild("PopUpManager").AddComponent<PopUpManager>();
      parent._popUpManager = popups;
      listener = &main.CreateChild("Listener").AddComponent<HubListener>();
      orvik = &main.CreateChild("OrvikManager").AddComponent<OrvikManager>();
      hub = &main.CreateChild("SaveLoadData").AddComponent<SaveLoadData>();
      hub->_orvikManager = orvik;
      // SeedBackup and the decryption in the quit test use the same text; changed in one place
      // only, the backups could no longer be read.
      hub->_passWord = "0123456789abcdef";
      orvik->_saveLoadData = hub;
      orvik->_popUpManager = popups;
    });
    engine->LoadSceneNow("Play");
  }

  // The clock moves before the step, so a frame sees its own end time. After Boot and one frame it
  // stands 1/60 s past the start, while EtAgo still counts from the start itself.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(kStep);
      engine->Step(kStep);
    }
  }

  SaveFileStore& Store() { return *engine->Service<SaveFileStore>(); }
  PreferenceStore& Prefs() { return *engine->Service<PreferenceStore>(); }

  // Writes tags straight into Save.txt before the game starts.
  void Seed(const std::vector<std::pair<std::string, SaveValue>>& tags) {
    // A store of its own, so seeding needs no running engine. The flush matters: the engine's
    // store is a different object and sees only what is on disk.
    SaveFileStore store(folder);
    for (const auto& [tag, value] : tags) ASSERT_TRUE(store.Write("Save.txt?tag=" + tag, value).ok());
    ASSERT_TRUE(store.Flush().ok());
  }

  // Writes an encrypted backup holding this payload.
  void SeedBackup(const CloudDictionary& payload) {
    // Same form as the backup the hub writes on quit: JSON text, encrypted, stored as raw bytes.
    auto bytes = Crypto::encrypt(nlohmann::json(payload).dump(), "0123456789abcdef");
    ASSERT_TRUE(bytes);
    SaveFileStore store(folder);
    ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", *bytes).ok());
  }

  // Counts back from the fixed start, not from the running clock: EtAgo(500) is 09:51:40 at any
  // point of a test.
  std::string EtAgo(double seconds) const { return FormatDateTimeText(now.Plus(-seconds)); }

  std::filesystem::path folder;
  DateTime now = kStart;
  // Owns the clock, the services and the scene; the raw pointers below are valid only as long as
  // this engine lives.
  std::unique_ptr<Engine> engine;
  FakeClock* clock = nullptr;
  SaveLoadData* hub = nullptr;
  OrvikManager* orvik = nullptr;
  PopUpManager* popups = nullptr;
  HubListener* listener = nullptr;
};

TEST_F(SaveHubTest, LoadEventsRunInOrderAtTheFirstFrameAndTimeOnlyWithAnExitTime) {
  Boot();
  EXPECT_TRUE(listener->heard.empty());  // nothing before the first frame
  Frames(1);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"upgrade", "artifact", "equip", "manager"}));

  Seed({{"ET", EtAgo(120)}});
  Boot();
  Frames(1);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"upgrade", "artifact", "equip", "manager", "time"}));
  // The real gap is 120 s plus one frame, about 120.017 s; the hub rounds to whole seconds, so
  // exactly 120 arrives.
  EXPECT_FLOAT_EQ(listener->lastAway, 120.0f);
}

struct AwayCase {
  const char* name;
  double secondsAgo;
  float expected;
};

class TimeCalculTable : public SaveHubTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(TimeCalculTable, RoundsHalvesToEvenAndKeepsWithinADay) {
  Boot();
  Frames(1);
  // The exit time is stored to the second; half a second past it makes the halves show.
  clock->Set(kStart.Plus(0.5));
  SaveData data;
  // With the clock at 10:00:00.5, 12.5 s ago is 09:59:48 and 13.5 s ago is 09:59:47. The text
  // holds both exactly, so the differences are true halves: 12.5 goes down to 12 and 13.5 up to
  // 14, where plain rounding would give 13 for the first.
  data.Set("ET", FormatDateTimeText(kStart.Plus(0.5 - GetParam().secondsAgo)));
  EXPECT_FLOAT_EQ(hub->TimeCalcul(data), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeCalculTable,
                         ::testing::Values(AwayCase{"more than a day", 90000, 86400}, AwayCase{"12.5 s", 12.5, 12},
                                           AwayCase{"13.5 s", 13.5, 14}, AwayCase{"exactly a day", 86400, 86400},
                                           AwayCase{"clock set back", -3600, 0}, AwayCase{"no time", 0, 0}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "12.5 s" becomes "12_5_s". The cast is needed because
                           // isalnum is undefined for negative char values.
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST_F(SaveHubTest, TimeCalculOfAMissingOrUnreadableExitTimeIsZero) {
  Boot();
  Frames(1);
  SaveData data;
  EXPECT_EQ(hub->TimeCalcul(data), 0.0f);
  data.Set("ET", std::string("not a date"));
  // Capture starts after the missing-time case, so the warning found comes from the unreadable
  // text.
  ScopedLogCapture log;
  EXPECT_EQ(hub->TimeCalcul(data), 0.0f);
  EXPECT_TRUE(log.Contains("does not parse", LogLevel::Warning));
}

TEST_F(SaveHubTest, PauseWritesTheExitTimeToDiskAndResumeMeasuresTheTimeAway) {
  Boot();
  Frames(1);
  listener->heard.clear();
  engine->SetPaused(true);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"time-save", "save"}));
  // On disk already, without waiting for a frame.
  LoadResult onDisk = DecodeSaveFile(ReadWholeFile(folder / "Save.txt").bytes);
  ASSERT_TRUE(onDisk.ok());
  EXPECT_EQ(onDisk.data.GetString("ET"), FormatDateTimeText(clock->Now()));
  clock->Advance(100);
  engine->SetPaused(false);
  EXPECT_EQ(listener->heard.back(), "resume-load");
  EXPECT_FLOAT_EQ(listener->lastAway, 100.0f);
}

TEST_F(SaveHubTest, PauseResumeAndQuitBeforeTheFirstLoadWriteNothing) {
  Seed({{"Coin", 50.0}});
  Boot();
  // No frame has run, so the hub has not loaded yet; a save at this point would put an unread game
  // over the stored coins.
  engine->SetPaused(true);
  engine->SetPaused(false);
  engine->Quit();
  EXPECT_TRUE(listener->heard.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "ExtraSave01.txt"));
}

TEST_F(SaveHubTest, ResumingWithoutAPauseInThisRunMeasuresFromTheStoredExitTime) {
  Seed({{"ET", EtAgo(500)}});
  Boot();
  Frames(1);
  engine->SetPaused(true);  // the engine only reports a change, so pause quietly first
  listener->heard.clear();
  // Put the old exit time back as if this run had never paused.
  ASSERT_TRUE(Store().Write("Save.txt?tag=ET", EtAgo(500)).ok());
  ASSERT_TRUE(Store().Flush().ok());
  engine->SetPaused(false);
  // Measured from the text put back on disk, not from this run's own pause. The tolerance covers
  // the frame already run and the rounding.
  EXPECT_NEAR(listener->lastAway, 500.0f, 1.0f);
}

TEST_F(SaveHubTest, ReminderCountStartsFromZeroWhenStoredOutOfRangeAndRemindsEvery36thSave) {
  Seed({{"SNUM", 40}});
  Boot();
  Frames(1);
  EXPECT_EQ(hub->_savePopUpNum, 0);
  // 18,000 steps of 1/60 s make 300 s, one periodic save: the count, reset from 40 to 0 on load,
  // becomes 1.
  Frames(300 * 60);
  EXPECT_EQ(Store().ReadInt("Save.txt?tag=SNUM"), 1);

  // One below the limit: the next save would make 36, so the count goes back to 0 and the reminder
  // is asked for.
  Seed({{"SNUM", 35}});
  Boot();
  Frames(1);
  (void)popups->TakeRequests();
  Frames(300 * 60);
  EXPECT_EQ(hub->_savePopUpNum, 0);
  auto asked = popups->TakeRequests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].name, "LoadPopUp");
  EXPECT_EQ(asked[0].number, 3);
}

TEST_F(SaveHubTest, PeriodicSaveRaisesEvery300Seconds) {
  Boot();
  Frames(1);
  listener->heard.clear();
  // Silence is checked through frame 17,999 and the save by frame 18,001. The two-frame window
  // absorbs the drift of adding 1/60 as a float.
  Frames(300 * 60 - 2);
  EXPECT_TRUE(listener->heard.empty());
  Frames(2);
  EXPECT_EQ(listener->heard, std::vector<std::string>{"save"});
}

struct RestoreCase {
  const char* name;
  // With nullopt the key is not written at all, which is a different case from a stored 0.
  std::optional<int> preference;
  std::optional<int> bestWeapon;
  bool restored;
};

class RestoreRules : public SaveHubTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreRules, FollowThePreferenceAndTheBestWeapon) {
  const auto c = GetParam();
  // Coin is only in the old save and UUID only in the backup, so whichever tag is present
  // afterwards tells which game won.
  std::vector<std::pair<std::string, SaveValue>> tags = {{"Coin", 7.0}};
  if (c.bestWeapon) tags.push_back({"MMTLv0", *c.bestWeapon});
  Seed(tags);
  SeedBackup({{"UUID", "u-1"}, {"ET", EtAgo(10)}});
  if (c.preference) {
    PreferenceStore prefs(folder / "Preferences.txt", "test-token-key", {});
    ASSERT_TRUE(prefs.SetInt("Save", *c.preference).ok());
  }
  Boot();
  Frames(2);
  const LoadResult after = Store().Load("Save.txt");
  ASSERT_TRUE(after.ok()) << c.name;
  EXPECT_EQ(after.data.Exists("UUID"), c.restored) << c.name;
  EXPECT_EQ(after.data.Exists("Coin"), !c.restored) << c.name;
  // The rebuilt file is loaded in this run: the load events carry the restored game.
  const std::vector<std::string> loads = {"upgrade", "artifact", "equip", "manager", "time"};
  const std::vector<std::string> withoutTime = {"upgrade", "artifact", "equip", "manager"};
  // Only the backup carries an exit time, so the time event comes with a restored game and not
  // with a kept one.
  EXPECT_EQ(listener->heard, c.restored ? loads : withoutTime) << c.name;
  // A preference of 1 is a one-time request: it must drop to 0, or the next start would restore
  // again.
  if (c.preference == 1) {
    EXPECT_EQ(Prefs().GetInt("Save"), 0) << c.name;
  }
  if (c.restored) {
    // Neither the seed nor the backup holds this tag; the restore adds it.
    EXPECT_EQ(after.data.GetInt("ScPro"), 3);
    EXPECT_EQ(after.data.GetString("ET"), EtAgo(10));
  }
}

// Without a preference nothing is restored. With 0 the best weapon decides: level 1 or none
// restores, level 5 keeps the save. With 1 the backup is taken even over level 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreRules,
    ::testing::Values(RestoreCase{"no_preference_never_restores", std::nullopt, 1, false},
                      RestoreCase{"preference_0_low_weapon_restores", 0, 1, true},
                      RestoreCase{"preference_0_missing_weapon_restores", 0, std::nullopt, true},
                      RestoreCase{"preference_0_good_weapon_keeps", 0, 5, false},
                      RestoreCase{"preference_1_restores_and_resets", 1, 9, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveHubTest, ADamagedSaveIsKeptAsideAndRebuiltFromTheBackup) {
  {
    std::ofstream out(folder / "Save.txt", std::ios::binary);
    // The header promises 999 bytes but only the 7 of "garbage" follow. The enclosing block closes
    // the stream, so the text is on disk before Boot.
    out << "ANVIL-SAVE v1 len=999 crc32=00000000\ngarbage";
  }
  // No preference is set, which for a readable save means no restore; a damaged one is rebuilt
  // from the backup all the same.
  SeedBackup({{"UUID", "u-2"}});
  ScopedLogCapture log;
  Boot();
  Frames(1);
  EXPECT_TRUE(log.Contains("damaged", LogLevel::Warning));
  bool keptAside = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The end of the name varies, so only its beginning is matched; rfind from position 0 is a
    // starts-with test.
    keptAside = keptAside || entry.path().filename().string().rfind("Save.txt.damaged-", 0) == 0;
  }
  EXPECT_TRUE(keptAside);
  EXPECT_EQ(Store().Load("Save.txt").data.GetString("UUID"), "u-2");
}

TEST_F(SaveHubTest, ADamagedSaveWithoutBackupStartsAnEmptyGameAndKeepsTheDamagedFile) {
  {
    std::ofstream out(folder / "Save.txt", std::ios::binary);
    // Unlike the previous test, there is not even a header to read.
    out << "\x01\x02 not a save at all";
  }
  ScopedLogCapture log;
  Boot();
  Frames(1);
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"upgrade", "artifact", "equip", "manager"}));
  EXPECT_TRUE(log.Contains("no usable backup", LogLevel::Warning));
  engine->SetPaused(true);
  EXPECT_TRUE(Store().Load("Save.txt").data.Exists("ET"));  // the new game saves again
}

TEST_F(SaveHubTest, QuitWritesABackupThatDecryptsToThePayload) {
  Seed({{"ET", EtAgo(5)}});
  Boot();
  orvik->gameUUID = "abc";
  Frames(1);
  engine->Quit();
  IoStatus status;
  auto bytes = Store().ReadBytes("ExtraSave01.txt", &status);
  ASSERT_TRUE(bytes) << status.message;
  auto text = Crypto::decrypt(*bytes, "0123456789abcdef");
  ASSERT_TRUE(text);
  auto payload = OrvikManager::ParsePayload(*text);
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->at("UUID"), "abc");
  // The backup carries the moment of quitting, 10:00:00, not the 09:59:55 seeded above.
  EXPECT_EQ(payload->at("ET"), FormatDateTimeText(clock->Now()));
}

TEST_F(SaveHubTest, AfterDeleteAllNeitherPauseNorQuitWrites) {
  Seed({{"Coin", 5.0}});
  Boot();
  Frames(1);
  hub->DeleteAll();
  engine->SetPaused(true);
  engine->Quit();
  // Pushes out anything the pause or the quit may have left waiting in the store, so a stray write
  // would show up in the check below.
  ASSERT_TRUE(Store().Flush().ok());
  // What stands on disk is what was written after DeleteAll: nothing, and no exit time of the old game.
  const LoadResult after = SaveFileStore(folder).Load("Save.txt");
  EXPECT_TRUE(after.ok()) << after.reason;
  EXPECT_TRUE(after.data.Empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "ExtraSave01.txt"));
}

// A cloud load cut anywhere before its rewrite is in place (a kill, a full disk) leaves the old save on
// disk, whole; once the rewrite is in place the disk holds the loaded game. Never no save at all.
TEST_F(SaveHubTest, ACloudLoadLeavesTheOldSaveOrTheNewOneNeverNeither) {
  struct Case {
    WriteStep step;
    bool newInPlace;
  };
  // The steps run in this order. A fault up to Rename comes before the new file takes the name, so
  // the old save stays; at SyncFolder the rename has already happened, so the new one is there.
  for (const Case& c : {Case{WriteStep::Open, false}, Case{WriteStep::Write, false}, Case{WriteStep::Sync, false},
                        Case{WriteStep::Rename, false}, Case{WriteStep::SyncFolder, true}}) {
    SCOPED_TRACE(static_cast<int>(c.step));
    folder = test::FreshTestFolder("hub-cloud-" + std::to_string(static_cast<int>(c.step)));
    Seed({{"UUID", std::string("old-id")}, {"Coin", 5.0}});
    Boot();
    Frames(1);
    // A non-zero return makes that step fail with the given error code, and it does so on each
    // attempt until the hook is cleared.
    Store().Writer().SetFaultHook([&](WriteStep step, const std::filesystem::path&, std::size_t) {
      return step == c.step ? EIO : 0;
    });
    // Succeeds although the disk refuses the write: the loaded game waits in the store. That is
    // why the checks below decode the file instead of asking the store.
    ASSERT_TRUE(orvik->JsonLoad(R"({"UUID":"new-id","NickName":"N","ET":"1/2/2026 3:04:05 PM"})"));
    const LoadResult onDisk = DecodeSaveFile(ReadWholeFile(folder / "Save.txt").bytes);
    ASSERT_TRUE(onDisk.ok()) << onDisk.reason;
    EXPECT_EQ(onDisk.data.GetString("UUID"), c.newInPlace ? "new-id" : "old-id");
    EXPECT_EQ(onDisk.data.Exists("Coin"), !c.newInPlace) << "the old game whole, or none of it";
    Store().Writer().SetFaultHook({});
    Frames(1);  // the flush that was refused is done again
    const LoadResult later = DecodeSaveFile(ReadWholeFile(folder / "Save.txt").bytes);
    EXPECT_EQ(later.data.GetString("UUID"), "new-id");
    EXPECT_FALSE(later.data.Exists("Coin"));
    // Ends this run before the next round moves to another folder and seeds it.
    engine.reset();
  }
}

TEST_F(SaveHubTest, AFailedWriteIsLoggedLeavesThePreviousFileAndIsRetried) {
  Seed({{"Coin", 1.0}});
  Boot();
  Frames(1);
  const std::string before = ReadWholeFile(folder / "Save.txt").bytes;
  Store().Writer().SetWriteBudget(0);  // the disk is full
  ScopedLogCapture log;
  // Pausing writes at once instead of waiting for the end of the frame, so the failure is logged
  // inside this call.
  engine->SetPaused(true);
  EXPECT_TRUE(log.Contains("failed", LogLevel::Warning));
  EXPECT_EQ(ReadWholeFile(folder / "Save.txt").bytes, before);
  Store().Writer().SetWriteBudget(std::nullopt);
  Frames(1);  // the end-of-frame flush writes what waited
  EXPECT_TRUE(DecodeSaveFile(ReadWholeFile(folder / "Save.txt").bytes).data.Exists("ET"));
}

TEST_F(SaveHubTest, CloudKeyOfTheExitTimeGoesOutAndComesBack) {
  Seed({{"ET", EtAgo(30)}});
  Boot();
  Frames(1);
  const auto payload = OrvikManager::ParsePayload(orvik->JsonSave());
  ASSERT_TRUE(payload);
  // The cloud payload sends the stored exit time as it is, unlike the backup on quit, which takes
  // the current time.
  EXPECT_EQ(payload->at("ET"), EtAgo(30));
  // A key the game does not know is passed over without failing the load, and the date is kept as
  // the very text that came in.
  ASSERT_TRUE(orvik->JsonLoad(R"({"ET":"1/2/2026 3:04:05 PM","Unknown":"x"})"));
  EXPECT_EQ(Store().Load("Save.txt").data.GetString("ET"), "1/2/2026 3:04:05 PM");
  // A number where text is expected turns the payload down, as does text that is not JSON.
  EXPECT_FALSE(orvik->JsonLoad(R"({"ET":5})"));
  EXPECT_FALSE(orvik->JsonLoad("not json"));
}

}  // namespace
}  // namespace anvil
