// The main scene started on saves and backups a careless player or a damaged disk can leave behind.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>

#include "BuildSettings.h"
#include "PlaySceneFixture.h"
#include "board/BigNumberText.h"
#include "board/EquipWeapon.h"
#include "board/MouseEventEquip.h"
#include "combat/MonsterMove.h"
#include "combat/PlayerWpState.h"
#include "nlohmann/json.hpp"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Crypto.h"
#include "platform/Log.h"

namespace anvil::test {
namespace {

class HostileSave : public PlaySceneFixture {
 protected:
  // Writes the encrypted backup of `payload` with the build's password, as a quit of the game would.
  void SeedBackup(const CloudDictionary& payload) {
    auto bytes = Crypto::encrypt(nlohmann::json(payload).dump(), settings::BACKUP_PASSWORD);
    ASSERT_TRUE(bytes);
    SaveFileStore store(folder_, &diskClock_);
    ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", *bytes).ok());
  }
  // The payload the running game would write into its backup now.
  CloudDictionary PayloadNow() {
    auto parsed = OrvikManager::ParsePayload(Get<OrvikManager>("Main/PlayORVIK").JsonSave());
    EXPECT_TRUE(parsed);
    return parsed.value_or(CloudDictionary{});
  }
  std::vector<std::string> Requests() {
    std::vector<std::string> names;
    for (const auto& r : popups().TakeRequests()) names.push_back(r.name + ":" + std::to_string(r.number));
    return names;
  }
  int PiecesOf(int kind) {
    int count = 0;
    GameObject* folder = gm()._tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
      GameObject& child = folder->Child(i);
      count += child.ActiveSelf() && !child.CompareTag("ObjPool") && child.GetComponent<MouseEventEquip>() ? 1 : 0;
    }
    return count;
  }
};

TEST_F(HostileSave, StoredAmountsOutOfRangeAreHeldWithinTheirBoundsLikeEveryGrant) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* label;
    double stored;
    double coin;     // what the game holds after the load
    double diamond;
  };
  const std::vector<Case> cases = {
      {"nan", nan, 0.0, 0.0},
      {"plus_inf", inf, GameManager::COIN_MAX, GameManager::DIAMOND_MAX},
      {"minus_inf", -inf, 0.0, 0.0},
      {"negative", -5.0, 0.0, 0.0},
      {"too_many", 1e305, GameManager::COIN_MAX, GameManager::DIAMOND_MAX},
      {"fine", 1234.5, 1234.5, 1234.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    SeedSave({{"PFir", true}, {"Coin", c.stored}, {"Dia", c.stored}});
    ScopedLogCapture log;
    StartPlay();
    EXPECT_EQ(gm().Coin(), c.coin);
    EXPECT_EQ(gm().Diamond(), c.diamond);
    EXPECT_EQ(log.Contains("save tag Coin", LogLevel::Warning), c.stored != c.coin);
    // What the game saves back is the held amount, never the bad one.
    engine().SetPaused(true);
    EXPECT_EQ(OnDisk().GetDouble("Coin"), c.coin);
  }
}

TEST_F(HostileSave, AHugeMakeStockWithADayAwayEndsFullInsteadOfOverflowing) {
  for (const int stored : {INT_MAX, INT_MAX - 5, INT_MIN, -1}) {
    SCOPED_TRACE(stored);
    FreshGame(std::to_string(stored));
    SeedSave({{"PFir", true}, {"CurMN", stored}, {"ET", FormatDateTimeText(kNow.Plus(-86400.0 * 3))}});
    StartPlay();
    const GameManager& m = gm();
    EXPECT_GE(m.CurMakeNum(), 0);
    EXPECT_LE(m.CurMakeNum(), m._makeNum);
    if (stored > 0) {
      EXPECT_EQ(m.CurMakeNum(), m._makeNum);
    }
  }
}

TEST_F(HostileSave, MonstersComingAndGoingFromThePoolKeepTheirHandlerListsSmall) {
  SeedSave({{"PFir", true}});
  StartPlay();
  auto& weapon = Get<PlayerWpState>("Main/EquipWeapon0");
  weapon._artifactBonus[0] = 20000.0;  // quick kills, many spawns
  weapon.TotalValue();
  int spawns = 0;
  EventOwner listener;
  MonsterMove::MonsterAppearEvent.Add(&listener, [&](MonsterMove*) { ++spawns; });
  Frames(2 * 3600 * 60);
  ASSERT_GT(spawns, 200);
  size_t most = 0;
  int monsters = 0;
  engine().ForEachObject([&](GameObject& o) {
    if (auto* move = o.GetComponent<MonsterMove>()) {
      most = std::max(most, move->DetacherCount());
      ++monsters;
    }
  });
  ASSERT_GT(monsters, 0);
  EXPECT_LE(most, 32u) << "handler records grow with every spawn";
}

TEST_F(HostileSave, ADamagedSaveRestoredFromTheBackupIsPlayedAndSavedInTheSameRun) {
  // A game with pieces, coins that do not fit three figures, and a day's progress.
  SeedSave({{"PFir", true}, {"Coin", 5606.0}, {"Dia", 1234.0}, {"MMTLv0", 6}, {"LC0", 3}, {"CurPN0", 3},
            {"0FLv0", 6}, {"0FLv1", 5}, {"0FLv2", 5}, {"CurMN", 4}});
  StartPlay();
  ASSERT_EQ(PiecesOf(0), 3);
  const CloudDictionary payload = PayloadNow();
  EXPECT_EQ(payload.at("Coin"), "5.60 A");
  session_.reset();
  SeedBackup(payload);
  {
    std::ofstream torn(folder_ / "Save.txt", std::ios::binary | std::ios::trunc);
    torn << "ANVIL-SAVE v1 len=4000 crc32=0badf00d\nd Coin=56";
  }

  StartPlay();
  // The restored game is on the board now, with its exact amounts, and the player is told.
  EXPECT_EQ(gm().Coin(), 5606.0);
  EXPECT_EQ(gm().Diamond(), 1234.0);
  EXPECT_EQ(PiecesOf(0), 3);
  const auto requests = Requests();
  EXPECT_NE(std::find(requests.begin(), requests.end(), "SaveLoadSuccess:0"), requests.end());
  // And what the player does from here is saved.
  gm().SetCoin(gm().Coin() + 10.0);
  engine().SetPaused(true);
  EXPECT_EQ(OnDisk().GetDouble("Coin"), 5616.0);
  engine().SetPaused(false);
  Frames(301 * 60);
  EXPECT_EQ(OnDisk().GetInt("SNUM"), 1) << "the periodic save runs";
  // The next start plays the same game.
  engine().SetPaused(true);
  const double saved = gm().Coin();
  EXPECT_GT(saved, 5616.0) << "the fights paid";
  session_.reset();
  StartPlay();
  EXPECT_EQ(gm().Coin(), saved);
  EXPECT_EQ(PiecesOf(0), 3);
}

TEST_F(HostileSave, ABackupMadeWithAnotherPasswordIsKeptAsideAndNeverOverwritten) {
  // Another build's backup (another password): the game cannot read it, a build with that password can.
  SeededByteSource random(31);
  const auto foreign =
      Crypto::encrypt(R"({"UUID":"u","NewNum":"1","Coin":"5.60 A","Dia":"0_"})", "AnotherBuildsKey", random);
  ASSERT_TRUE(foreign);
  struct Case {
    const char* label;
    bool damagedSave;  // the start needs the backup (and finds it unreadable), or never reads it
  };
  for (const Case c : {Case{"damaged_save", true}, Case{"good_save", false}}) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    if (c.damagedSave) {
      std::ofstream torn(folder_ / "Save.txt", std::ios::binary | std::ios::trunc);
      torn << "not a save";
    } else {
      SeedSave({{"PFir", true}, {"MMTLv0", 6}, {"Coin", 77.0}});
    }
    {
      SaveFileStore store(folder_, &diskClock_);
      ASSERT_TRUE(store.WriteBytes("ExtraSave01.txt", *foreign).ok());
    }
    StartPlay();
    engine().Quit();
    session_.reset();

    // The foreign backup is kept byte for byte under a name of its own; the quit wrote a readable one.
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (entry.path().filename().string().starts_with("ExtraSave01.txt.damaged-")) kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    SaveFileStore store(folder_, &diskClock_);
    EXPECT_EQ(store.ReadBytes(kept[0].filename().string()), *foreign);
    const auto fresh = store.ReadBytes("ExtraSave01.txt");
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(Crypto::decrypt(*fresh, settings::BACKUP_PASSWORD)) << "the quit's backup is not the game's own";
  }
}

TEST_F(HostileSave, TheExactAmountIsTakenOnlyWhenItMatchesTheTextBesideIt) {
  struct Case {
    const char* label;
    const char* text;
    const char* exact;  // nullptr: no exact key, as from an older game
    double coin;
  };
  const std::vector<Case> cases = {
      {"exact", "5.60 A", "5606", 5606.0},
      {"older_game", "5.60 A", nullptr, 5600.0},
      {"edited_text", "9.00 B", "5606", 9e6},
      {"garbage_exact", "5.60 A", "5606abc", 5600.0},
      {"nan_exact", "5.60 A", "nan", 5600.0},
      {"small", "12.5_", "12.5", 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FreshGame(c.label);
    CloudDictionary payload = {{"UUID", "u"}, {"NewNum", "1"}, {"Coin", c.text}, {"Dia", "0_"}};
    if (c.exact) payload["CoinEx"] = c.exact;
    SeedBackup(payload);
    {
      std::ofstream torn(folder_ / "Save.txt", std::ios::binary | std::ios::trunc);
      torn << "not a save";
    }
    StartPlay();
    EXPECT_EQ(gm().Coin(), c.coin);
  }
}

}  // namespace
}  // namespace anvil::test
