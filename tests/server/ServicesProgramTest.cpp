#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "tests/server/PgTestDatabase.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

using PlayORVIK::Endpoint;
using json = nlohmann::json;
using test::ServerClient;
using test::TestPlayer;
using test::TestReply;

// SetUp creates this ranking through the admin command, and the ranking requests pass it in their
// uid field.
constexpr const char* kRanking = "quillon-RANK-0A1B2C3D-4E5F6071";

// A reply without an error gives the empty string, so an unexpected success cannot match an
// expected code.
std::string Code(const TestReply& reply) {
  if (!reply.body.is_object() || !reply.body.contains("error")) return "";
  return reply.body["error"].value("message_code", "");
}

// The running server with the operator's command line beside it, both on the test clock.
class ServicesProgramTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    ServerClient::ResetTs();
    folder_ = test::FreshTestFolder("services");
    if (GetParam() == "postgres") {
      std::string why;
      auto db = test::FreshPgDatabase(&why);
      if (!db) GTEST_SKIP() << why;
      db_ = *db;
    } else {
      db_ = (folder_ / "anvil.db").string();
    }
    ASSERT_EQ(Admin({"ranking", "create", kRanking}).first, 0);
    const auto settings = test::WriteServerSettings(folder_);
    server_ = std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--dev", "--db", db_, "--settings", settings.string(), "--port", "0", "--now",
                                 test::kServerStartText},
        folder_ / "server.err");
    ASSERT_GT(server_->Port(), 0) << server_->ErrorOutput();
    client_ = std::make_unique<ServerClient>(server_->Port());
  }
  // Runs `anvil-server admin`; its exit status and its JSON line.
  std::pair<int, json> Admin(std::vector<std::string> words) {
    std::vector<std::string> args = {"admin", "--db", db_, "--create", "--now", test::kServerStartText};
    args.insert(args.end(), words.begin(), words.end());
    const test::ProgramRun run = test::RunProgram(ANVIL_SERVER_PATH, args, folder_);
    return {run.status, json::parse(run.output, nullptr, false)};
  }
  TestPlayer Player(const std::string& name = "Ada") {
    TestPlayer p = ServerClient::NewPlayer(name);
    EXPECT_EQ(client_->Init(p).status, 200);
    return p;
  }
  TestReply Redeem(const TestPlayer& p, const std::string& code) {
    return client_->Post(Endpoint::CouponUse,
                         client_->Signed(Endpoint::CouponUse,
                                         {{"uuid", p.uuid}, {"nickname", p.nickname}, {"code", code}, {"version", "1"}, {"platform", "AOS"}},
                                         ServerClient::NextTs()),
                         p);
  }
  TestReply List(const TestPlayer& p) { return client_->Post(Endpoint::PostboxItem, client_->PostboxForm(p, ServerClient::NextTs()), p); }
  TestReply Use(const TestPlayer& p, const std::string& uid) {
    return client_->Post(Endpoint::PostboxItemUse,
                         client_->Signed(Endpoint::PostboxItemUse,
                                         {{"uuid", p.uuid}, {"nickname", p.nickname}, {"uid", uid}, {"version", "1"}, {"platform", "AOS"}},
                                         ServerClient::NextTs()),
                         p);
  }
  TestReply Send(const TestPlayer& p, const std::string& item, const std::string& count) {
    return client_->Post(Endpoint::PostboxItemSend,
                         client_->Signed(Endpoint::PostboxItemSend,
                                         {{"uuid", p.uuid}, {"nickname", p.nickname}, {"item_code", item}, {"item_count", count},
                                          {"item_expire_day", "99"}, {"version", "1"}, {"platform", "AOS"}},
                                         ServerClient::NextTs()),
                         p);
  }
  TestReply Record(const TestPlayer& p, double score, const std::string& data) {
    return client_->Post(Endpoint::RankingRecord,
                         client_->Signed(Endpoint::RankingRecord,
                                         {{"uuid", p.uuid}, {"nickname", p.nickname}, {"uid", kRanking}, {"country", "US"},
                                          {"score", std::to_string(score)}, {"player_data", data}},
                                         ServerClient::NextTs()),
                         p);
  }
  // Runs `count` requests at once, each from its own connection; their replies.
  std::vector<TestReply> Parallel(int count, const std::function<TestReply(ServerClient&, int)>& send) {
    std::vector<TestReply> replies(static_cast<std::size_t>(count));
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&, i] {
        ServerClient own(server_->Port());
        replies[static_cast<std::size_t>(i)] = send(own, i);
      });
    }
    for (auto& t : threads) t.join();
    return replies;
  }

  std::filesystem::path folder_;
  std::string db_;
  std::unique_ptr<test::ServerProcess> server_;
  std::unique_ptr<ServerClient> client_;
};

INSTANTIATE_TEST_SUITE_P(Storage, ServicesProgramTest, ::testing::Values("sqlite", "postgres"));

// A client resends a signed request whose connection dropped before the reply came: the resend, byte for
// byte the same, gets the first reply and is not applied again; a copy that differs is still a replay.
TEST_P(ServicesProgramTest, AResentRequestGetsItsFirstReplyAndGrantsNothingTwice) {
  ASSERT_EQ(Admin({"coupon", "add", "SPRING", "--item", "GEM", "--count", "70"}).first, 0);
  const TestPlayer ada = Player();
  const NameValues coupon = client_->Signed(
      Endpoint::CouponUse, {{"uuid", ada.uuid}, {"nickname", "Ada"}, {"code", "SPRING"}, {"version", "1"}, {"platform", "AOS"}},
      ServerClient::NextTs());
  const TestReply redeemed = client_->Post(Endpoint::CouponUse, coupon, ada);
  ASSERT_EQ(redeemed.status, 200) << redeemed.body.dump();
  const TestReply box = List(ada);
  ASSERT_EQ(box.body.size(), 1u) << box.body.dump();
  const std::string uid = box.body[0]["uid"];
  const NameValues use = client_->Signed(
      Endpoint::PostboxItemUse, {{"uuid", ada.uuid}, {"nickname", "Ada"}, {"uid", uid}, {"version", "1"}, {"platform", "AOS"}},
      ServerClient::NextTs());
  const TestReply used = client_->Post(Endpoint::PostboxItemUse, use, ada);
  ASSERT_EQ(used.status, 200) << used.body.dump();
  const std::string identity = ServerClient::IdentityFor("g900");
  const NameValues save = client_->Signed(Endpoint::StorageSave, {{"uuid", ada.uuid}, {"skey", "g900"}, {"svalue", "first"}},
                                          ServerClient::NextTs());
  const TestReply saved = client_->Post(Endpoint::StorageSave, save, ada, {{"X-Playorvik-Identity", identity}});
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  ASSERT_EQ(client_->Save(ada, "g900", "second", identity).status, 200);

  struct Resend {
    const char* name;
    std::function<TestReply()> send;
    TestReply first;
  };
  const std::vector<Resend> resends = {
      {"coupon use", [&] { return client_->Post(Endpoint::CouponUse, coupon, ada); }, redeemed},
      {"postbox use", [&] { return client_->Post(Endpoint::PostboxItemUse, use, ada); }, used},
      {"cloud save", [&] { return client_->Post(Endpoint::StorageSave, save, ada, {{"X-Playorvik-Identity", identity}}); }, saved},
  };
  for (const Resend& r : resends) {
    for (int i = 0; i < 2; ++i) {
      const TestReply again = r.send();
      EXPECT_EQ(again.status, r.first.status) << r.name;
      EXPECT_EQ(again.body, r.first.body) << r.name;
    }
  }
  // Nothing was granted or written twice: one item, used; the later save stands.
  EXPECT_EQ(List(ada).body, json::array());
  EXPECT_EQ(Code(Redeem(ada, "SPRING")), "COUPON_ALREADY_USED");
  EXPECT_EQ(client_->Load(ada, "g900", identity).body["value"], "second");

  // The same signature with another unsigned value, or from another device, is a replay.
  NameValues changed = save;
  for (auto& [name, value] : changed) {
    if (name == "svalue") value = "forged";
  }
  EXPECT_EQ(Code(client_->Post(Endpoint::StorageSave, changed, ada, {{"X-Playorvik-Identity", identity}})), "REQUEST_REPLAYED");
  TestPlayer moved = ada;
  moved.device = Crypto::NewGuid();
  EXPECT_EQ(Code(client_->Post(Endpoint::PostboxItemUse, use, moved)), "REQUEST_REPLAYED");
  // A read is not kept: its resend stays refused.
  const NameValues list = client_->PostboxForm(ada, ServerClient::NextTs());
  ASSERT_EQ(client_->Post(Endpoint::PostboxItem, list, ada).status, 200);
  EXPECT_EQ(Code(client_->Post(Endpoint::PostboxItem, list, ada)), "REQUEST_REPLAYED");
  EXPECT_EQ(client_->Load(ada, "g900", identity).body["value"], "second");
}

TEST_P(ServicesProgramTest, ACouponIsRedeemedOncePerPlayerAndNeverBeyondItsLimit) {
  ASSERT_EQ(Admin({"coupon", "add", "ONEEACH", "--item", "GEM", "--count", "500"}).first, 0);
  ASSERT_EQ(Admin({"coupon", "add", "TENONLY", "--item", "GOLD", "--count", "7", "--limit", "10"}).first, 0);
  const TestPlayer ada = Player();
  // The code was added as ONEEACH and is sent in lower case, so it must match regardless of case.
  // Each thread takes its own time stamp; identical forms would be refused as replays and not as a
  // used coupon.
  const auto fifty = Parallel(50, [&](ServerClient& c, int) {
    return c.Post(Endpoint::CouponUse,
                  c.Signed(Endpoint::CouponUse, {{"uuid", ada.uuid}, {"nickname", "Ada"}, {"code", "oneeach"}, {"version", "1"}, {"platform", "AOS"}},
                           ServerClient::NextTs()),
                  ada);
  });
  int granted = 0;
  for (const TestReply& r : fifty) {
    if (r.status == 200) {
      ++granted;
      EXPECT_EQ(r.body["item_code"], "GEM");
      EXPECT_EQ(r.body["item_count"], 500);
      // Recomputed from the keys, the player's uuid and the item code, so a reply made for another
      // player or item would not match.
      EXPECT_EQ(r.body["hash"], PlayORVIK::HashMessage(PlayORVIK::ReplyMessage(client_->Keys(), ada.uuid, "GEM"), client_->Keys().secretKey));
    } else {
      EXPECT_EQ(Code(r), "COUPON_ALREADY_USED") << r.status << " " << r.body.dump();
    }
  }
  // Zero would mean that the rivals shut each other out, and more than one that the check and the
  // grant came apart.
  EXPECT_EQ(granted, 1);
  // The gift is already in the postbox, once.
  const TestReply box = List(ada);
  ASSERT_EQ(box.body.size(), 1u) << box.body.dump();
  EXPECT_EQ(box.body[0]["item_code"], "GEM");
  // The expected message is the text "null", not a JSON null.
  EXPECT_EQ(box.body[0]["message"], "null");
  // 99 days of 86400 seconds are 8,553,600. The value counts what is left, so up to a minute may
  // already be gone.
  EXPECT_NEAR(box.body[0]["expire_sec"].get<double>(), 99 * 86400.0, 60.0);

  std::vector<TestPlayer> twenty;
  // Different players, so the once-per-player rule plays no part and the limit of 10 alone
  // decides. They are registered one by one before the threads start.
  for (int i = 0; i < 20; ++i) twenty.push_back(Player("P" + std::to_string(i)));
  const auto replies = Parallel(20, [&](ServerClient& c, int i) {
    const TestPlayer& p = twenty[static_cast<std::size_t>(i)];
    return c.Post(Endpoint::CouponUse,
                  c.Signed(Endpoint::CouponUse, {{"uuid", p.uuid}, {"nickname", p.nickname}, {"code", "TENONLY"}, {"version", "1"}, {"platform", "AOS"}},
                           ServerClient::NextTs()),
                  p);
  });
  int ok = 0;
  for (const TestReply& r : replies) {
    if (r.status == 200) {
      ++ok;
    } else {
      EXPECT_EQ(Code(r), "COUPON_LIMIT_REACHED");
    }
  }
  // Exactly ten: fewer would be places lost in the rush, more would be an overrun limit.
  EXPECT_EQ(ok, 10);
  // The operator's count must agree with the replies, so the ten refused tries are not in it.
  EXPECT_EQ(Admin({"coupon", "show", "TENONLY"}).second["coupon"]["used"], 10);
}

TEST_P(ServicesProgramTest, CouponRefusalsTable) {
  // These dates work because the test clock lies after 2021-01-01 and before 2030-01-01.
  ASSERT_EQ(Admin({"coupon", "add", "LATER1", "--item", "GEM", "--starts", "2030-01-01"}).first, 0);
  ASSERT_EQ(Admin({"coupon", "add", "OLDONE", "--item", "GEM", "--starts", "2020-01-01", "--ends", "2021-01-01"}).first, 0);
  ASSERT_EQ(Admin({"coupon", "add", "GONE01", "--item", "GEM"}).first, 0);
  ASSERT_EQ(Admin({"coupon", "disable", "GONE01"}).first, 0);
  const TestPlayer p = Player();
  // NOSUCH is well formed but unknown, while the COUPON_INVALID rows are refused for their form: 3
  // characters, 33 characters, a percent sign, a letter outside ASCII, and nothing at all. The
  // literal ending in "fer" is split because f is a hex digit and would be read as part of the
  // escape before it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"NOSUCH", "COUPON_NOT_FOUND"},   {"LATER1", "COUPON_NOT_STARTED"}, {"OLDONE", "COUPON_EXPIRED"},
      {"GONE01", "COUPON_DISABLED"},    {"abc", "COUPON_INVALID"},        {std::string(33, 'A'), "COUPON_INVALID"},
      {"SPR%NG", "COUPON_INVALID"},     {"K\xC3\xBC" "fer", "COUPON_INVALID"},  {"", "COUPON_INVALID"},
  };
  for (const auto& [code, expected] : cases) {
    const TestReply r = Redeem(p, code);
    EXPECT_EQ(r.status, 400) << code;
    EXPECT_EQ(Code(r), expected) << code;
  }
  // None of the refused codes may leave a gift behind.
  EXPECT_EQ(List(p).body, json::array());
}

TEST_P(ServicesProgramTest, AnItemIsUsedOnceAndASendOnlyAcknowledgesARedemption) {
  ASSERT_EQ(Admin({"coupon", "add", "GIFT500", "--item", "GEM", "--count", "500"}).first, 0);
  const TestPlayer p = Player();
  const TestPlayer other = Player("Eve");
  // Without a redemption a send is refused and creates nothing.
  EXPECT_EQ(Code(Send(p, "GEM", "500")), "SEND_REFUSED");
  EXPECT_EQ(List(p).body, json::array());
  // Redeeming already puts the gift in the postbox. The send that acknowledges it must agree in
  // player, item and count.
  ASSERT_EQ(Redeem(p, "GIFT500").status, 200);
  EXPECT_EQ(Code(Send(p, "GEM", "999")), "SEND_REFUSED");     // not what was redeemed
  EXPECT_EQ(Code(Send(other, "GEM", "500")), "SEND_REFUSED");  // not this player's redemption
  // An unknown item code gets its own error instead of being reported as a refused send.
  EXPECT_EQ(Code(Send(p, "JUNK", "500")), "ITEM_INVALID");
  EXPECT_EQ(Send(p, "GEM", "500").status, 200);
  EXPECT_EQ(Code(Send(p, "GEM", "500")), "SEND_REFUSED");      // acknowledged once
  // One item after a redemption and an accepted send: the send did not add a second.
  const TestReply box = List(p);
  ASSERT_EQ(box.body.size(), 1u);
  const std::string uid = box.body[0]["uid"];

  // Answered just like an item that does not exist, so the reply does not tell Eve that the uid is
  // real. The attempt must not use up the item either, as the next step needs it.
  EXPECT_EQ(Code(Use(other, uid)), "ITEM_NOT_FOUND");  // another player's item
  const auto fifty = Parallel(50, [&](ServerClient& c, int) {
    return c.Post(Endpoint::PostboxItemUse,
                  c.Signed(Endpoint::PostboxItemUse, {{"uuid", p.uuid}, {"nickname", "Ada"}, {"uid", uid}, {"version", "1"}, {"platform", "AOS"}},
                           ServerClient::NextTs()),
                  p);
  });
  int used = 0;
  for (const TestReply& r : fifty) {
    if (r.status == 200) {
      ++used;
      EXPECT_EQ(r.body["item_code"], "GEM");
      EXPECT_EQ(r.body["uuid"], p.uuid);
    } else {
      // The late requests find the item gone and get the same code as for an unknown uid.
      EXPECT_EQ(Code(r), "ITEM_NOT_FOUND");
    }
  }
  EXPECT_EQ(used, 1);
  EXPECT_EQ(List(p).body, json::array());
}

TEST_P(ServicesProgramTest, AClearedPostboxStaysRecoverableByTheOperator) {
  const TestPlayer p = Player();
  auto sent = Admin({"postbox", "send", "--player", p.uuid, "--item", "GOLD", "--count", "100", "--message", "Welcome"});
  ASSERT_EQ(sent.first, 0) << sent.second.dump();
  // The --all send reaches one player, because the database is new and p is the only one
  // registered.
  ASSERT_EQ(Admin({"postbox", "send", "--all", "--item", "WP", "--count", "12"}).second["sent"], 1);
  ASSERT_EQ(List(p).body.size(), 2u);
  // Both admin runs start their clock at the same --now, yet the item sent first must be listed
  // first.
  EXPECT_EQ(List(p).body[0]["message"], "Welcome");
  const TestReply clear = client_->Post(
      Endpoint::PostboxClear,
      client_->Signed(Endpoint::PostboxClear, {{"uuid", p.uuid}, {"nickname", "Ada"}, {"version", "1"}, {"platform", "AOS"}},
                      ServerClient::NextTs()),
      p);
  ASSERT_EQ(clear.status, 200);
  EXPECT_EQ(List(p).body, json::array());
  // The operator still sees both items after the clear, marked by a cleared value that is not
  // null, and restore brings both back to the player.
  const json all = Admin({"postbox", "list", "--player", p.uuid}).second;
  ASSERT_EQ(all["items"].size(), 2u);
  EXPECT_FALSE(all["items"][0]["cleared"].is_null());
  EXPECT_EQ(Admin({"postbox", "restore", "--player", p.uuid}).second["restored"], 2);
  EXPECT_EQ(List(p).body.size(), 2u);
  // Codes the game does not know and counts beyond any pack are refused at the door.
  EXPECT_EQ(Admin({"postbox", "send", "--player", p.uuid, "--item", "JUNK"}).first, 2);
  // Cut to 32 bits, 99999999999 would become 1,215,752,191, so the count has to be checked before
  // it is narrowed.
  EXPECT_EQ(Admin({"postbox", "send", "--player", p.uuid, "--item", "GEM", "--count", "99999999999"}).first, 2);
  // An unknown player ends with status 1, while the refused item code and count end with 2.
  EXPECT_EQ(Admin({"postbox", "send", "--player", "nobody", "--item", "GEM"}).first, 1);
}

TEST_P(ServicesProgramTest, TheRankingOrdersByScoreShowsPseudonymsAndTheOwnRank) {
  std::vector<TestPlayer> players;
  // Index i belongs to player Ni. With N4's second record the order becomes N1 (729000012), N2 and
  // N3 (5000 each), N0 (12), N4 (2).
  const std::vector<double> scores = {12, 729000012, 5000, 5000, 3};
  for (std::size_t i = 0; i < scores.size(); ++i) {
    players.push_back(Player("N" + std::to_string(i)));
    const std::string data = R"({"ID":"1","Chap":"0","Stage":")" + std::to_string(i) + R"("})";
    ASSERT_EQ(Record(players.back(), scores[i], data).status, 200);
  }
  // The player's last record stands, even a lower one.
  ASSERT_EQ(Record(players[4], 2, R"({"ID":"2"})").status, 200);
  const TestReply order = client_->Post(
      Endpoint::RankingOrder,
      client_->Signed(Endpoint::RankingOrder, {{"uuid", players[0].uuid}, {"nickname", "N0"}, {"uid", kRanking}, {"limit", "50"}},
                      ServerClient::NextTs()),
      players[0]);
  ASSERT_EQ(order.status, 200);
  // Six records came from five players, so N4's second one replaced the first instead of adding a
  // row.
  ASSERT_EQ(order.body.size(), 5u);
  // N2 and N3 tie; recorded within one second of the server's clock, their order is the server's to choose.
  const std::vector<std::set<std::string>> places = {{"N1"}, {"N2", "N3"}, {"N2", "N3"}, {"N0"}, {"N4"}};
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i].count(order.body[i]["nickname"].get<std::string>()), 1u) << i;
    // rfind with position 0 is a prefix test: the uuid shown to others is a pseudonym that begins
    // with "P-".
    EXPECT_EQ(order.body[i]["uuid"].get<std::string>().rfind("P-", 0), 0u);
  }
  // The two tied places each accept N2 or N3, so this rules out one player standing in both.
  EXPECT_NE(order.body[1]["nickname"], order.body[2]["nickname"]);
  EXPECT_EQ(order.body[0]["score"], 729000012);
  EXPECT_EQ(order.body[4]["data"], R"({"ID":"2"})");
  // Searches the text of the whole reply, so a real uuid would be found in whichever field it
  // appeared.
  for (const TestPlayer& p : players) EXPECT_EQ(order.body.dump().find(p.uuid), std::string::npos);

  const TestReply mine = client_->Post(
      Endpoint::RankingMy,
      client_->Signed(Endpoint::RankingMy, {{"uuid", players[0].uuid}, {"nickname", "N0"}, {"uid", kRanking}}, ServerClient::NextTs()),
      players[0]);
  ASSERT_EQ(mine.status, 200);
  // Three scores lie above 12 (729000012, 5000 and 5000), which makes rank 4; tied players are
  // counted one by one.
  EXPECT_EQ(mine.body["ranking"], 4);
  EXPECT_EQ(mine.body["total_player"], 5);
  EXPECT_EQ(mine.body["score"], 12);
  const TestPlayer newcomer = Player("New");
  const TestReply none = client_->Post(
      Endpoint::RankingMy,
      client_->Signed(Endpoint::RankingMy, {{"uuid", newcomer.uuid}, {"nickname", "New"}, {"uid", kRanking}}, ServerClient::NextTs()),
      newcomer);
  // Rank 0 marks a player without a record, and the reply then carries no nickname.
  EXPECT_EQ(none.body["ranking"], 0);
  EXPECT_FALSE(none.body.contains("nickname"));
}

TEST_P(ServicesProgramTest, MalformedRankingRecordsAreRefused) {
  const TestPlayer p = Player();
  struct Case {
    const char* name;
    std::string score, data, code;
  };
  const std::vector<Case> cases = {
      {"not an object", "1", "[1,2]", "PLAYER_DATA_INVALID"},
      {"not JSON", "1", "{", "PLAYER_DATA_INVALID"},
      {"a number value", "1", R"({"ID":1})", "PLAYER_DATA_INVALID"},
      {"a long value", "1", R"({"ID":")" + std::string(100, '9') + "\"}", "PLAYER_DATA_INVALID"},
      {"negative score", "-5", "{}", "SCORE_INVALID"},
      {"huge score", "1e305", "{}", "SCORE_INVALID"},
      {"a subnormal score", "4e-320", "{}", "SCORE_INVALID"},
      {"text after a NUL byte", "1", std::string("{\"ID\":\"1\"}\0{\"ID\":1}", 19), "PLAYER_DATA_INVALID"},
  };
  for (const Case& c : cases) {
    const TestReply r = client_->Post(
        Endpoint::RankingRecord,
        client_->Signed(Endpoint::RankingRecord, {{"uuid", p.uuid}, {"nickname", "Ada"}, {"uid", kRanking}, {"country", "US"},
                                                  {"score", c.score}, {"player_data", c.data}},
                        ServerClient::NextTs()),
        p);
    EXPECT_EQ(r.status, 400) << c.name;
    EXPECT_EQ(Code(r), c.code) << c.name;
  }
  const TestReply nan = client_->Post(
      Endpoint::RankingRecord,
      client_->Signed(Endpoint::RankingRecord, {{"uuid", p.uuid}, {"nickname", "Ada"}, {"uid", kRanking}, {"country", "US"},
                                                {"score", "nan"}, {"player_data", "{}"}},
                      ServerClient::NextTs()),
      p);
  EXPECT_EQ(Code(nan), "FIELD_INVALID");
  const TestReply unknown = client_->Post(
      Endpoint::RankingRecord,
      client_->Signed(Endpoint::RankingRecord, {{"uuid", p.uuid}, {"nickname", "Ada"}, {"uid", "quillon-RANK-NOPE"},
                                                {"country", "US"}, {"score", "1"}, {"player_data", "{}"}},
                      ServerClient::NextTs()),
      p);
  EXPECT_EQ(Code(unknown), "RANKING_UNKNOWN");
}

TEST_P(ServicesProgramTest, NewsServiceInfoPlayersAndRecordVersionsFromTheOperator) {
  // Added without a language, so it must reach a client that asks for en_US; the ja_JP entry after
  // it must not.
  ASSERT_EQ(Admin({"news", "add", "--title", "Patch notes", "--url", "https://example.invalid/1"}).first, 0);
  ASSERT_EQ(Admin({"news", "add", "--title", "Event", "--url", "https://example.invalid/2", "--language", "ja_JP"}).first, 0);
  EXPECT_EQ(Admin({"news", "add", "--title", "Bad", "--url", "javascript:alert(1)"}).first, 2);
  const TestPlayer p = Player();
  const TestReply forum = client_->Post(
      Endpoint::ForumThread,
      client_->Signed(Endpoint::ForumThread, {{"uuid", p.uuid}, {"language", "en_US"}, {"section", "sticky"}, {"limit", "3"},
                                              {"version", "1"}, {"platform", "AOS"}},
                      ServerClient::NextTs()),
      p);
  ASSERT_EQ(forum.status, 200);
  // The request allows 3 entries, so the second one is missing because of its language and not for
  // lack of room.
  ASSERT_EQ(forum.body.size(), 1u);
  EXPECT_EQ(forum.body[0]["title"], "Patch notes");

  // A block_version on its own and an unknown key are both refused with status 1; the document
  // after them is accepted.
  EXPECT_EQ(Admin({"service-info", "set", "--json", R"({"service":{"aos":{"block_version":7}}})"}).first, 1);
  EXPECT_EQ(Admin({"service-info", "set", "--json", R"({"bogus":1})"}).first, 1);
  ASSERT_EQ(Admin({"service-info", "set", "--json", R"({"service":{"aos":{"update":true,"latest_version":5}}})"}).first, 0);
  // Every client reads the shared record; none may write it.
  const TestReply info = client_->Load(p, "ORVIK_GAME_INFO", "");
  // The load was sent with an empty identity, which for a player's own cloud record is not enough.
  ASSERT_EQ(info.status, 200);
  // The value is a string that holds JSON, so it has to be parsed a second time.
  EXPECT_EQ(json::parse(info.body["value"].get<std::string>())["service"]["aos"]["latest_version"], 5);
  // An identity made for the record's own name would open an ordinary record; here even that must
  // not allow a write.
  EXPECT_EQ(Code(client_->Save(p, "ORVIK_GAME_INFO", "{}", ServerClient::IdentityFor("ORVIK_GAME_INFO"))), "RECORD_READ_ONLY");

  // A cloud record's earlier versions can be listed and put back.
  const std::string id = ServerClient::IdentityFor("g555");
  ASSERT_EQ(client_->Save(p, "g555", "first", id).status, 200);
  ASSERT_EQ(client_->Save(p, "g555", "second", id).status, 200);
  const json versions = Admin({"record", "versions", "g555"}).second;
  // Two saves give one earlier version: the list holds what was replaced, not the current value.
  ASSERT_EQ(versions["versions"].size(), 1u);
  ASSERT_EQ(Admin({"record", "restore", "g555", std::to_string(versions["versions"][0]["id"].get<int>())}).first, 0);
  EXPECT_EQ(client_->Load(p, "g555", id).body["value"], "first");

  // Blocking a player refuses its requests and its tokens.
  ASSERT_EQ(Admin({"player", "block", p.uuid}).first, 0);
  EXPECT_EQ(List(p).status, 401);
  // Init writes the new token into its argument and p is const, so a copy is used.
  TestPlayer again = p;
  EXPECT_EQ(Code(client_->Init(again)), "PLAYER_BLOCKED");
  ASSERT_EQ(Admin({"player", "unblock", p.uuid}).first, 0);
  // Unblocking does not bring the old token back, so the player needs a new init before the list
  // works again.
  ASSERT_EQ(client_->Init(again).status, 200);
  EXPECT_EQ(List(again).status, 200);
  EXPECT_EQ(Admin({"player", "show", p.uuid}).second["player"]["blocked"], false);
  EXPECT_EQ(Admin({"player", "revoke", p.uuid}).second["revoked"], 1);  // the block revoked the first token
  // The player is not blocked at this point, so the 401 comes from the revoked token alone.
  EXPECT_EQ(List(again).status, 401);
}

}  // namespace
}  // namespace anvil
