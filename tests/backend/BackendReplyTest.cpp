/*
 * Checks how reply texts become result dictionaries, without any transport: each test hands a text
 * to OnReceiveController or ReadReply and compares the JSON that comes back. Coupon, postbox use
 * and storage load replies are checked against a hash, so the tests sign their own replies through
 * Signed with the keys that kContext also carries. Cases that differ only in their text stand in
 * tables, and the failure message names the row. The last tests cover list replies, refused shapes
 * and the limits on size.
 */
#include <gtest/gtest.h>

#include "backend/Configure.h"
#include "backend/Replies.h"

namespace anvil {
namespace {

using namespace PlayORVIK;
using json = nlohmann::json;

const Keys kKeys{"Ab3Cd4Ef5Gh6Ij7", "quillon", "S3cr3tK3yS3cr3tK3yS3cr3tK3yS3cr3"};
constexpr const char* kUuid = "0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0";
// The identity replies are held against: their hash must be made with these keys and, for the
// guarded kinds, their uuid must be this one.
const ReplyContext kContext{kKeys, kUuid};

// Makes the hash a genuine reply carries. It uses the same ReplyMessage and HashMessage as the
// client's code, so these tests show that the check accepts and refuses the right replies, not
// that the hash itself agrees with another implementation. The part is the item code for coupon
// and postbox replies and empty for storage records.
std::string Signed(std::string_view uuid, std::string_view part) {
  return HashMessage(ReplyMessage(kKeys, uuid, part), kKeys.secretKey);
}

// The http_code picks the status: 400, 401 and 403 give ERROR and 503 gives UPDATE, each with the
// reply's message_code as the message, while 402, 404 and 500 give FAILED with a fixed text. An
// error without a numeric code, an empty text and broken JSON all end as ERROR.
TEST(BackendReplies, ClassificationTable) {
  struct Case {
    std::string text;
    ResultType status;
    std::string message;  // "" for none
  };
  // Quotes decide the third and fourth rows: "error" in quotes is a valid JSON string and counts
  // as a success, while the bare word is an error.
  const std::vector<Case> cases = {
      {R"({"token":"t"})", ResultType::SUCCESS, ""},
      {R"([1,2])", ResultType::SUCCESS, ""},
      {R"("error")", ResultType::SUCCESS, ""},
      {"error", ResultType::ERROR, "Unknown error"},
      {R"({"error":{"http_code":400,"message_code":"FIELD_MISSING"}})", ResultType::ERROR, "FIELD_MISSING"},
      {R"({"error":{"http_code":401,"message_code":"HASH_INVALID"}})", ResultType::ERROR, "HASH_INVALID"},
      {R"({"error":{"http_code":403,"message_code":"X"}})", ResultType::ERROR, "X"},
      {R"({"error":{"http_code":503,"message_code":"UPDATE_NEEDED"}})", ResultType::UPDATE, "UPDATE_NEEDED"},
      {R"({"error":{"http_code":402,"message_code":"PAY"}})", ResultType::FAILED, "Unknown error"},
      {R"({"error":{"http_code":500,"message_code":"BOOM"}})", ResultType::FAILED, "Unknown error"},
      {R"({"error":{"http_code":404}})", ResultType::FAILED, "Unknown error"},
      {R"({"error":{"http_code":401}})", ResultType::ERROR, "Unknown error"},
      {R"({"error":"bad"})", ResultType::ERROR, "Unknown error"},
      {R"({"error":{"http_code":"401"}})", ResultType::ERROR, "Unknown error"},
      {"", ResultType::ERROR, "Unknown error"},
      {"<html>502 Bad Gateway</html>", ResultType::ERROR, "Unknown error"},
      {R"({"token":)", ResultType::ERROR, "Unknown error"},
      {"\xff\xfe{}", ResultType::ERROR, "Unknown error"},
  };
  for (const Case& c : cases) {
    const ResultDictionary result = OnReceiveController(c.text);
    EXPECT_EQ(StatusOf(result), c.status) << c.text;
    if (c.message.empty()) {
      // The member has to be absent, not just empty, so callers can test for its presence.
      EXPECT_FALSE(result.contains("message")) << c.text;
    } else {
      EXPECT_EQ(result.value("message", ""), c.message) << c.text;
    }
    if (c.status == ResultType::SUCCESS) {
      EXPECT_TRUE(result.contains("data")) << c.text;
    }
  }
  // A lost connection has no reply text to classify, so its result comes from a function of its
  // own.
  EXPECT_EQ(StatusOf(OnInternetConnection()), ResultType::INTERNET);
  EXPECT_EQ(OnInternetConnection()["message"], "Please check your internet connection");
}

// A reply that grants an item must carry a matching hash, this player's uuid and well-formed
// members; otherwise the status is HASH. An error sent by the server keeps its own ERROR status
// although it has no hash.
TEST(BackendReplies, GuardedRepliesGoodTamperedForeignAndIncomplete) {
  const std::string good =
      json{{"uuid", kUuid}, {"item_code", "DIA"}, {"item_count", 50}, {"hash", Signed(kUuid, "DIA")}}.dump();
  std::string flipped = Signed(kUuid, "DIA");
  // Changes one character and keeps the length. A fixed replacement could equal the character
  // already there and leave the hash valid, hence the choice between A and B.
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  // This reply is correctly signed for its own uuid, so only the comparison with the context's
  // player can refuse it.
  const std::string foreignUuid = "11111111-2222-4333-8444-555555555555";
  struct Case {
    const char* name;
    std::string text;
    ResultType status;
  };
  // The two count rows carry a hash that matches, since Signed covers the uuid and the item code;
  // they are refused because item_count is absent or is text.
  const std::vector<Case> cases = {
      {"good", good, ResultType::SUCCESS},
      {"tampered hash", json{{"uuid", kUuid}, {"item_code", "DIA"}, {"item_count", 50}, {"hash", flipped}}.dump(),
       ResultType::HASH},
      {"tampered code", json{{"uuid", kUuid}, {"item_code", "COIN"}, {"item_count", 50}, {"hash", Signed(kUuid, "DIA")}}.dump(),
       ResultType::HASH},
      {"signed for another player",
       json{{"uuid", foreignUuid}, {"item_code", "DIA"}, {"item_count", 50}, {"hash", Signed(foreignUuid, "DIA")}}.dump(),
       ResultType::HASH},
      {"no hash", json{{"uuid", kUuid}, {"item_code", "DIA"}, {"item_count", 50}}.dump(), ResultType::HASH},
      {"no count", json{{"uuid", kUuid}, {"item_code", "DIA"}, {"hash", Signed(kUuid, "DIA")}}.dump(), ResultType::HASH},
      {"count as text", json{{"uuid", kUuid}, {"item_code", "DIA"}, {"item_count", "50"}, {"hash", Signed(kUuid, "DIA")}}.dump(),
       ResultType::HASH},
      {"an array", "[]", ResultType::HASH},
      {"server error", R"({"error":{"http_code":400,"message_code":"COUPON_USED"}})", ResultType::ERROR},
  };
  // Both kinds must follow the same rules, so every row runs once for each.
  for (ReplyKind kind : {ReplyKind::Coupon, ReplyKind::PostboxUse}) {
    for (const Case& c : cases) {
      const ResultDictionary result = ReadReply(kind, c.text, kContext);
      EXPECT_EQ(StatusOf(result), c.status) << c.name;
      // The raw reply is not handed on even after a success; callers get the checked members by
      // name.
      EXPECT_FALSE(result.contains("data")) << c.name;
      if (c.status == ResultType::SUCCESS) {
        EXPECT_EQ(result["item_code"], "DIA");
        EXPECT_EQ(result["item_count"], 50);
      }
      if (c.status == ResultType::HASH) {
        EXPECT_EQ(result.size(), 2u) << c.name;  // only status and message
      }
    }
  }
  std::string tampered = json{{"uuid", kUuid}, {"item_code", "DIA"}, {"item_count", 50}, {"hash", flipped}}.dump();
  EXPECT_EQ(ReadReply(ReplyKind::Coupon, tampered, kContext)["message"], "Please check hash");
}

TEST(BackendReplies, StorageLoadCopiesEveryMemberAsTextAfterItsCheck) {
  // An empty object needs no hash and gives nothing but the status, pinned here as a number. The
  // extra parentheses keep the macro from splitting its argument at the comma.
  const ResultDictionary empty = ReadReply(ReplyKind::StorageLoad, "{}", kContext);
  EXPECT_EQ(empty, (json{{"status", 100}}));
  // The value is itself JSON text and must come through unchanged, while the number 3 turns into
  // the text "3". The hash is used for the check and then left out of the result.
  const std::string good = json{{"uuid", kUuid}, {"value", "{\"Coin\":\"5_\"}"}, {"n", 3}, {"hash", Signed(kUuid, "")}}.dump();
  const ResultDictionary loaded = ReadReply(ReplyKind::StorageLoad, good, kContext);
  EXPECT_EQ(StatusOf(loaded), ResultType::SUCCESS);
  EXPECT_EQ(loaded["uuid"], kUuid);
  EXPECT_EQ(loaded["value"], "{\"Coin\":\"5_\"}");
  EXPECT_EQ(loaded["n"], "3");
  EXPECT_FALSE(loaded.contains("hash"));
  // Once a record has members, a missing hash is refused, unlike the empty object above.
  const std::string unsignedRecord = json{{"uuid", kUuid}, {"value", "x"}}.dump();
  EXPECT_EQ(StatusOf(ReadReply(ReplyKind::StorageLoad, unsignedRecord, kContext)), ResultType::HASH);
}

TEST(BackendReplies, AccessReplyWithAndWithoutItsOptionalMembers) {
  const ResultDictionary bare = ReadReply(ReplyKind::Init, R"({"token":"abc","time":1709294400})", kContext);
  EXPECT_EQ(StatusOf(bare), ResultType::SUCCESS);
  EXPECT_EQ(bare["token"], "abc");
  // Read as a double because the time may carry a fraction, as the 1.5 in the next reply does.
  EXPECT_DOUBLE_EQ(bare["time"].get<double>(), 1709294400.0);
  EXPECT_FALSE(bare.contains("postbox_count"));
  EXPECT_FALSE(bare.contains("postbox_subscription"));
  const std::string full =
      R"({"token":"abc","time":1.5,"postbox_count":4,"postbox_subscription":[{"product":"jf0009","ttl":86400.5}],)"
      R"("forum_notification":[{"language":"en_US","id":"7"}]})";
  // The same text is read under two kinds: Init drops the forum notifications and InitWithForum
  // keeps them.
  const ResultDictionary routed = ReadReply(ReplyKind::Init, full, kContext);
  EXPECT_EQ(routed["postbox_count"], 4);
  EXPECT_EQ(routed["postbox_subscription"][0]["product"], "jf0009");
  EXPECT_FALSE(routed.contains("forum_notification"));
  EXPECT_EQ(ReadReply(ReplyKind::InitWithForum, full, kContext)["forum_notification"][0]["id"], "7");
  // The token is required and must be text, so leaving it out or sending the number 5 turns the
  // whole reply into an error.
  EXPECT_EQ(StatusOf(ReadReply(ReplyKind::Init, R"({"time":1})", kContext)), ResultType::ERROR);
  EXPECT_EQ(StatusOf(ReadReply(ReplyKind::Init, R"({"token":5,"time":1})", kContext)), ResultType::ERROR);
}

TEST(BackendReplies, ListRepliesReadTheirRowsAndRefuseWhatIsNotAList) {
  const std::string postbox =
      R"([{"uid":"u1","message":"hi","item_code":"DIA","item_count":5,"expire_sec":60}])";
  const ResultDictionary items = ReadReply(ReplyKind::PostboxList, postbox, kContext);
  ASSERT_EQ(StatusOf(items), ResultType::SUCCESS);
  EXPECT_EQ(items["item"][0]["uid"], "u1");
  EXPECT_EQ(items["item"][0]["item_count"], 5);
  // An empty ranking is a success with an empty array, so callers can loop over the order without
  // a special case.
  const ResultDictionary order = ReadReply(ReplyKind::RankingList, "[]", kContext);
  EXPECT_EQ(StatusOf(order), ResultType::SUCCESS);
  EXPECT_EQ(order["order"], json::array());
  // The row's data member appears as player_data in the result, and the score is far above what a
  // 32-bit signed integer holds.
  const ResultDictionary row = ReadReply(
      ReplyKind::RankingList, R"([{"uuid":"P-1","nickname":"A","country":"US","score":99999999999,"data":"{}"}])", kContext);
  EXPECT_EQ(row["order"][0]["score"], 2147483647);  // held at the end of the range
  EXPECT_EQ(row["order"][0]["player_data"], "{}");
  // Shapes that must be refused: an object in place of a list, a row that is no object, rows with
  // absent or mistyped members, and a fractional season. These come back as ERROR rather than
  // HASH.
  for (auto [kind, text] : std::vector<std::pair<ReplyKind, std::string>>{
           {ReplyKind::PostboxList, "{}"},
           {ReplyKind::PostboxList, R"([{"uid":1}])"},
           {ReplyKind::Forum, R"({"thread":[]})"},
           {ReplyKind::Forum, "[1]"},
           {ReplyKind::RankingList, R"([{"uuid":"P"}])"},
           {ReplyKind::RankingMy, R"({"nickname":"A"})"},
           {ReplyKind::RankingSeasonInfo, R"({"season":1.5,"expire_sec":1})"},
       }) {
    EXPECT_EQ(StatusOf(ReadReply(kind, text, kContext)), ResultType::ERROR) << text;
  }
  const ResultDictionary forum = ReadReply(ReplyKind::Forum, R"([{"title":"News"}])", kContext);
  EXPECT_EQ(forum["thread"][0]["title"], "News");
  EXPECT_FALSE(forum.contains("data"));
}

TEST(BackendReplies, HostileRepliesAreCutToBounds) {
  json rows = json::array();
  // Builds 1500 rows with nicknames of 10000 characters each. The reply is well formed, so it has
  // to be shortened and still succeed.
  for (int i = 0; i < 1500; ++i) rows.push_back({{"uuid", "P"}, {"nickname", std::string(10000, 'n')}, {"country", "US"},
                                                 {"score", i}, {"data", ""}});
  const ResultDictionary result = ReadReply(ReplyKind::RankingList, rows.dump(), kContext);
  ASSERT_EQ(StatusOf(result), ResultType::SUCCESS);
  // Rows past the limit are dropped and the first row stays first; long texts are cut to their own
  // limit separately.
  EXPECT_EQ(result["order"].size(), kMaxReplyRows);
  EXPECT_EQ(result["order"][0]["nickname"].get<std::string>().size(), kMaxReplyText);
}

}  // namespace
}  // namespace anvil
