#include <gtest/gtest.h>

#include "../TestFolder.h"
#include "server/PgStorage.h"
#include "server/SqliteStorage.h"
#include "tests/server/PgTestDatabase.h"

namespace anvil::server {
namespace {

constexpr const char* kTable = "quillon-RANK-SEASONS";

// The top record of a ranking table on both storages: the best of each season that has ended.
class RankingSeasonsTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string why;
      auto db = test::FreshPgDatabase(&why);
      if (!db) GTEST_SKIP() << why;
      storage_ = std::make_unique<PgStorage>(*db, 2);
    } else {
      storage_ = std::make_unique<SqliteStorage>(test::FreshTestFolder("seasons") / "anvil.db");
    }
    ASSERT_TRUE(storage_->AddRanking(kTable, "Seasons", 0));
  }
  void Player(const std::string& uuid) {
    storage_->UpsertPlayer({uuid, "Name-" + uuid, "AOS", "P-" + uuid, 1, 0, 0, false});
  }
  std::unique_ptr<Storage> storage_;
};

INSTANTIATE_TEST_SUITE_P(Storage, RankingSeasonsTest, ::testing::Values("sqlite", "postgres"));

TEST_P(RankingSeasonsTest, TheTopRecordIsTheBestOfEachEndedSeasonLatestFirst) {
  Storage& s = *storage_;
  for (const char* uuid : {"a", "b", "c"}) Player(uuid);
  ASSERT_TRUE(s.AddSeason(kTable, 1, 0, 100));
  ASSERT_TRUE(s.AddSeason(kTable, 2, 100, 200));
  ASSERT_TRUE(s.AddSeason(kTable, 3, 200, 300));
  ASSERT_TRUE(s.AddSeason(kTable, 4, 300, 400));  // no records
  // Season 1: b best. Season 2: a and c tie, a recorded first. Season 3: still running at 250.
  s.RecordScore(kTable, 1, "a", "US", 10, "{}", 10);
  s.RecordScore(kTable, 1, "b", "KR", 30, "{}", 11);
  s.RecordScore(kTable, 2, "c", "US", 50, "{}", 120);
  s.RecordScore(kTable, 2, "a", "US", 50, "{}", 110);
  s.RecordScore(kTable, 3, "c", "US", 99, "{}", 210);
  // The total ranking is no season.
  s.RecordScore(kTable, 0, "c", "US", 1000, "{}", 210);

  const std::vector<RankingRow> top = s.PastSeasonsTop(kTable, 250, 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].season, 2);
  EXPECT_EQ(top[0].pseudonym, "P-a");
  EXPECT_EQ(top[0].score, 50);
  EXPECT_EQ(top[1].season, 1);
  EXPECT_EQ(top[1].pseudonym, "P-b");
  EXPECT_EQ(top[1].country, "KR");

  EXPECT_EQ(s.PastSeasonsTop(kTable, 250, 1).size(), 1u);
  // Once the third season has ended it leads; the empty fourth gives no row.
  const std::vector<RankingRow> later = s.PastSeasonsTop(kTable, 1000, 10);
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[0].season, 3);
  EXPECT_EQ(later[0].pseudonym, "P-c");
  EXPECT_TRUE(s.PastSeasonsTop(kTable, 50, 10).empty());
  EXPECT_TRUE(s.PastSeasonsTop("quillon-RANK-OTHER", 1000, 10).empty());
}

}  // namespace
}  // namespace anvil::server
