#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../TestFolder.h"
#include "server/PgStorage.h"
#include "server/SqliteStorage.h"
#include "tests/server/PgTestDatabase.h"

#include <sqlite3.h>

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

// A redemption remembers its request and keeps its reply in its own transaction: a resend redeems nothing
// more, and a refused redemption keeps its refusal while nothing else of it stays.
TEST_P(StorageWritesTest, ARedemptionRemembersItsRequestAndKeepsItsReplyInOneWrite) {
  CouponRow coupon;
  coupon.code = "ONCE-1";
  coupon.itemCode = "dia";
  coupon.itemCount = 50;
  coupon.totalLimit = 1;
  coupon.createdAt = 1;
  ASSERT_TRUE(storage_->AddCoupon(coupon));
  auto reply = [](const Redemption& r) {
    return KeptReply{r.status == RedeemStatus::Redeemed ? 200 : 400, "status " + std::to_string(static_cast<int>(r.status))};
  };
  const auto redeem = [&](const std::string& key, const std::string& uuid, const std::string& uid) {
    return storage_->RedeemCouponOnce({key, 10'000, "digest-" + key}, "ONCE-1", uuid, uid, 100, reply);
  };
  const auto first = redeem("k1", "p1", "box-1");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, RedeemStatus::Redeemed);
  EXPECT_EQ(storage_->FindRequest("k1")->reply, (KeptReply{200, "status 0"}));
  // The same request again: nothing redeemed, nothing deposited.
  EXPECT_FALSE(redeem("k1", "p1", "box-2"));
  EXPECT_EQ(storage_->CountOpenPostbox("p1", 100), 1);
  // Past the limit: the request is remembered with its refusal, and the refused player holds nothing.
  const auto late = redeem("k2", "p2", "box-3");
  ASSERT_TRUE(late);
  EXPECT_EQ(late->status, RedeemStatus::LimitReached);
  EXPECT_EQ(storage_->FindRequest("k2")->reply, (KeptReply{400, "status 6"}));
  EXPECT_EQ(storage_->CountOpenPostbox("p2", 100), 0);
  EXPECT_TRUE(storage_->Redemptions("ONCE-1", "", 10).size() == 1u);
  EXPECT_EQ(storage_->FindCoupon("ONCE-1")->usedCount, 1);
  EXPECT_FALSE(storage_->RememberRequest("k2", 10'000, "d"));
}

// A ranking record remembers its request, records the score in the total ranking and in the running
// season, and keeps its reply, in one write; a resend records nothing.
TEST_P(StorageWritesTest, ARankingRecordIsRememberedAndRecordedInBothRankingsInOneWrite) {
  storage_->UpsertPlayer({"p1", "Nick", "pc", "P-000000000001", 1, 1, 1, false});
  ASSERT_TRUE(storage_->AddRanking("stage", "Stages", 1));
  ASSERT_TRUE(storage_->AddSeason("stage", 1, 0, 50));
  ASSERT_TRUE(storage_->AddSeason("stage", 2, 50, 500));
  ASSERT_TRUE(storage_->RecordScoreOnce({"r1", 10'000, "digest-r1"}, {200, "{}"}, "stage", "p1", "FR", 12, "d", 100));
  EXPECT_EQ(storage_->FindRequest("r1")->reply, (KeptReply{200, "{}"}));
  EXPECT_FALSE(storage_->RecordScoreOnce({"r1", 10'000, "digest-r1"}, {200, "{}"}, "stage", "p1", "FR", 99, "d", 100));
  for (const std::int32_t season : {0, 2}) {
    const std::vector<RankingRow> rows = storage_->RankingOrder("stage", season, "", 10);
    ASSERT_EQ(rows.size(), 1u) << season;
    EXPECT_EQ(rows[0].score, 12) << season;
  }
  EXPECT_TRUE(storage_->RankingOrder("stage", 1, "", 10).empty());
  // Between seasons only the total ranking takes it.
  ASSERT_TRUE(storage_->RecordScoreOnce({"r2", 10'000, "digest-r2"}, {200, "{}"}, "stage", "p1", "FR", 30, "d", 600));
  EXPECT_EQ(storage_->RankingOrder("stage", 0, "", 10)[0].score, 30);
  EXPECT_EQ(storage_->RankingOrder("stage", 2, "", 10)[0].score, 12);
}

// Using a postbox item and clearing the postbox remember their request and keep their reply in their own
// write: a resend uses or clears nothing more.
TEST_P(StorageWritesTest, APostboxUseAndClearAreRememberedInTheirOwnWrite) {
  for (const char* uid : {"pb-1", "pb-2", "pb-3"}) {
    PostboxRow item;
    item.uid = uid;
    item.uuid = "p1";
    item.itemCode = "dia";
    item.itemCount = 5;
    item.source = "operator";
    item.createdAt = 10;
    item.expiresAt = 1000;
    storage_->AddPostboxItem(item);
  }
  auto reply = [](const std::optional<PostboxRow>& used) {
    return used ? KeptReply{200, "used " + used->uid} : KeptReply{400, "none"};
  };
  EXPECT_EQ(storage_->UsePostboxItemOnce({"u1", 10'000, "d"}, "p1", "pb-1", 100, reply), (KeptReply{200, "used pb-1"}));
  EXPECT_EQ(storage_->FindRequest("u1")->reply, (KeptReply{200, "used pb-1"}));
  EXPECT_FALSE(storage_->UsePostboxItemOnce({"u1", 10'000, "d"}, "p1", "pb-2", 100, reply));
  // Another player's item is not found, and that answer is kept too.
  EXPECT_EQ(storage_->UsePostboxItemOnce({"u2", 10'000, "d"}, "p2", "pb-2", 100, reply), (KeptReply{400, "none"}));
  EXPECT_EQ(storage_->FindRequest("u2")->reply, (KeptReply{400, "none"}));
  EXPECT_EQ(storage_->CountOpenPostbox("p1", 100), 2);
  EXPECT_TRUE(storage_->ClearPostboxOnce({"c1", 10'000, "d"}, {200, "{}"}, "p1", 100));
  EXPECT_EQ(storage_->FindRequest("c1")->reply, (KeptReply{200, "{}"}));
  EXPECT_EQ(storage_->CountOpenPostbox("p1", 100), 0);
  EXPECT_EQ(storage_->RestoreClearedPostbox("p1", 100), 2);
  EXPECT_FALSE(storage_->ClearPostboxOnce({"c1", 10'000, "d"}, {200, "{}"}, "p1", 100));
  EXPECT_EQ(storage_->CountOpenPostbox("p1", 100), 2);
}

// A file of the schema before records became one row each: its records, their columns in their order,
// are what the migrated file loads, and the next save keeps them as a version.
TEST(SqliteRecordRows, AFileOfTheEarlierSchemaKeepsItsRecordsWhole) {
  const auto file = test::FreshTestFolder("record-rows") / "anvil.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* schema =
        "CREATE TABLE records (skey TEXT PRIMARY KEY, owner TEXT NOT NULL, private INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
        "CREATE TABLE record_columns (skey TEXT NOT NULL, col TEXT NOT NULL, value TEXT NOT NULL, position INTEGER NOT NULL,"
        "  PRIMARY KEY (skey, col));"
        "CREATE TABLE record_versions (id INTEGER PRIMARY KEY AUTOINCREMENT, skey TEXT NOT NULL, columns TEXT NOT NULL,"
        "  saved_at INTEGER NOT NULL);"
        "CREATE TABLE seen_requests (request_key TEXT PRIMARY KEY, expires_at INTEGER NOT NULL, request_digest TEXT,"
        "  reply_status INTEGER, reply_body TEXT) WITHOUT ROWID;"
        "INSERT INTO records VALUES ('g1', 'g1', 0, 50), ('g2', 'g2', 1, 60), ('shared', '', 0, 70);"
        // Stored out of their order, one with a quote and a line break in it.
        "INSERT INTO record_columns VALUES ('g1', 'Stage', '3', 2), ('g1', 'Coin', '1', 0), ('g1', 'Dia', 'a\"b' || char(10), 1),"
        "  ('g2', 'value', '{\"Coin\":\"9\"}', 0);"
        "PRAGMA user_version = 4;";
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
  }
  SqliteStorage storage(file);
  EXPECT_EQ(storage.StoredSchemaVersion(), SqliteStorage::SchemaVersion());
  const auto g1 = storage.LoadRecord("g1");
  ASSERT_TRUE(g1);
  EXPECT_EQ(g1->columns, (NameValues{{"Coin", "1"}, {"Dia", "a\"b\n"}, {"Stage", "3"}}));
  EXPECT_EQ(g1->updatedAt, 50);
  const auto g2 = storage.LoadRecord("g2");
  ASSERT_TRUE(g2);
  EXPECT_TRUE(g2->isPrivate);
  EXPECT_EQ(g2->columns, (NameValues{{"value", "{\"Coin\":\"9\"}"}}));
  const auto shared = storage.LoadRecord("shared");
  ASSERT_TRUE(shared);
  EXPECT_TRUE(shared->columns.empty());
  ASSERT_EQ(storage.SaveRecordOnce({"k", 10'000, "d"}, {200, "{}"}, "g1", "g1", false, {{"Coin", "2"}}, 100, 5), SaveOutcome::Saved);
  const std::vector<RecordVersion> versions = storage.RecordVersions("g1");
  ASSERT_EQ(versions.size(), 1u);
  EXPECT_EQ(versions[0].columns, g1->columns);
}

// A name given twice in one save keeps its last value at its last place, as the table of columns did.
TEST(SqliteRecordRows, ANameGivenTwiceKeepsItsLastValue) {
  SqliteStorage storage(test::FreshTestFolder("record-twice") / "anvil.db");
  storage.SaveSharedRecord("news", {{"a", "1"}, {"b", "2"}, {"a", "3"}}, 100, 5);
  EXPECT_EQ(storage.LoadRecord("news")->columns, (NameValues{{"b", "2"}, {"a", "3"}}));
}

}  // namespace
}  // namespace anvil::server
