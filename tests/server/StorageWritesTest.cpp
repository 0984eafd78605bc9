#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../TestFolder.h"
#include "server/PgStorage.h"
#include "server/SqliteStorage.h"
#include "tests/server/PgTestDatabase.h"

namespace anvil::server {
namespace {

// The cloud save's write on both storages: the request remembered with the save, in one transaction.
class StorageWritesTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      std::string why;
      auto db = test::FreshPgDatabase(&why);
      if (!db) GTEST_SKIP() << why;
      storage_ = std::make_unique<PgStorage>(*db, 8);
    } else {
      storage_ = std::make_unique<SqliteStorage>(test::FreshTestFolder("writes") / "anvil.db");
    }
  }
  SaveOutcome Save(const std::string& key, const std::string& skey, const std::string& owner, const NameValues& columns,
                   std::int64_t now = 100) {
    return storage_->SaveRecordOnce({key, 10'000, "digest-" + key}, {200, "{}"}, skey, owner, false, columns, now, 5);
  }
  std::unique_ptr<Storage> storage_;
};

INSTANTIATE_TEST_SUITE_P(Storage, StorageWritesTest, ::testing::Values("sqlite", "postgres"));

TEST_P(StorageWritesTest, ASaveIsOnceAndARefusedOneStillUsesUpItsRequest) {
  EXPECT_EQ(Save("k1", "g1", "g1", {{"value", "first"}}), SaveOutcome::Saved);
  EXPECT_EQ(Save("k1", "g1", "g1", {{"value", "replayed"}}), SaveOutcome::Replayed);
  EXPECT_EQ(storage_->LoadRecord("g1")->columns, (NameValues{{"value", "first"}}));
  // Another identity's save is refused, and its request cannot be replayed either.
  EXPECT_EQ(Save("k2", "g1", "g2", {{"value", "theirs"}}), SaveOutcome::NotOwner);
  EXPECT_EQ(Save("k2", "g1", "g1", {{"value", "mine"}}), SaveOutcome::Replayed);
  EXPECT_FALSE(storage_->RememberRequest("k1", 10'000, "d"));
  EXPECT_TRUE(storage_->RememberRequest("k3", 10'000, "digest-k3"));
  EXPECT_EQ(Save("k3", "g1", "g1", {{"value", "x"}}), SaveOutcome::Replayed);
  EXPECT_EQ(storage_->LoadRecord("g1")->columns, (NameValues{{"value", "first"}}));
}

TEST_P(StorageWritesTest, ARememberedRequestKeepsItsDigestAndTheReplyGivenToIt) {
  ASSERT_EQ(Save("k1", "g1", "g1", {{"value", "first"}}), SaveOutcome::Saved);
  EXPECT_EQ(storage_->FindRequest("k1")->digest, "digest-k1");
  EXPECT_EQ(storage_->FindRequest("k1")->reply, (KeptReply{200, "{}"}));
  // A refused save keeps no reply of its own.
  ASSERT_EQ(Save("k2", "g1", "g2", {{"value", "theirs"}}), SaveOutcome::NotOwner);
  EXPECT_FALSE(storage_->FindRequest("k2")->reply);
  ASSERT_TRUE(storage_->RememberRequest("k3", 10'000, "digest-k3"));
  EXPECT_FALSE(storage_->FindRequest("k3")->reply);
  storage_->KeepReply("k3", {400, R"({"error":{"http_code":400,"message_code":"COUPON_ALREADY_USED"}})"});
  EXPECT_EQ(storage_->FindRequest("k3")->reply, (KeptReply{400, R"({"error":{"http_code":400,"message_code":"COUPON_ALREADY_USED"}})"}));
  EXPECT_FALSE(storage_->FindRequest("k4"));
  // Forgotten with the requests of its window.
  storage_->ForgetExpiredRequests(10'001);
  EXPECT_FALSE(storage_->FindRequest("k3"));
}

TEST_P(StorageWritesTest, TheColumnsOfTheLastSaveAreTheRecordAndTheEarlierOnesAVersion) {
  ASSERT_EQ(Save("a", "g1", "g1", {{"Coin", "1"}, {"Dia", "2"}, {"Stage", "3"}}, 100), SaveOutcome::Saved);
  ASSERT_EQ(Save("b", "g1", "g1", {{"Stage", "4"}, {"Pet", "5"}}, 200), SaveOutcome::Saved);
  EXPECT_EQ(storage_->LoadRecord("g1")->columns, (NameValues{{"Stage", "4"}, {"Pet", "5"}}));
  ASSERT_EQ(Save("c", "g1", "g1", {{"Pet", "6"}, {"Coin", "7"}, {"Stage", "8"}}, 300), SaveOutcome::Saved);
  EXPECT_EQ(storage_->LoadRecord("g1")->columns, (NameValues{{"Pet", "6"}, {"Coin", "7"}, {"Stage", "8"}}));
  const std::vector<RecordVersion> versions = storage_->RecordVersions("g1");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].columns, (NameValues{{"Stage", "4"}, {"Pet", "5"}}));
  EXPECT_EQ(versions[1].columns, (NameValues{{"Coin", "1"}, {"Dia", "2"}, {"Stage", "3"}}));
}

TEST_P(StorageWritesTest, ParallelSavesOfOneRequestSaveOnceAndOfManyRequestsSaveEach) {
  constexpr int kThreads = 16;
  std::atomic<int> saved{0}, replayed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Every thread sends the same request once, then its own twenty saves of its own record.
      const SaveOutcome same = Save("shared", "gs", "gs", {{"value", std::to_string(t)}});
      (same == SaveOutcome::Saved ? saved : replayed)++;
      for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(t) + "-" + std::to_string(i);
        EXPECT_EQ(Save("k" + n, "g" + std::to_string(t), "g" + std::to_string(t), {{"value", n}}, 100 + i),
                  SaveOutcome::Saved);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(saved.load(), 1);
  EXPECT_EQ(replayed.load(), kThreads - 1);
  for (int t = 0; t < kThreads; ++t) {
    const auto record = storage_->LoadRecord("g" + std::to_string(t));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->columns, (NameValues{{"value", std::to_string(t) + "-19"}}));
    EXPECT_EQ(storage_->RecordVersions("g" + std::to_string(t)).size(), 5u);
  }
}

}  // namespace
}  // namespace anvil::server
