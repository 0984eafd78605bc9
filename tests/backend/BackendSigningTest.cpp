/*
 * Checks what the backend plugin sends: address, form fields and their order, headers, time stamp
 * and signature, and the cases where nothing may be sent. The tests call plugin_, take the
 * recorded request from the fake transport, decode its body and compare the hash with one computed
 * over service key, channel, uuid, a middle that depends on the call, and the time stamp. Expected
 * stamps rest on the fake clock standing at kStart and on the last stamp kept in the preferences,
 * so one request shifts the stamp of the next.
 */
#include <functional>


#include "tests/backend/BackendFixture.h"

#include "platform/Log.h"

namespace anvil {
namespace {

using PlayORVIK::ResultDictionary;
using test::kChannel;
using test::kSecret;
using test::kServiceKey;
using test::kStart;
using test::kUuid;

// The fields of a sent form body, decoded.
NameValues Decode(const std::string& body) {
  // Keeps the order of the fields and repeated names, since the tests compare both; a column save
  // sends column[] twice.
  NameValues out;
  std::size_t start = 0;
  auto unescape = [](std::string_view text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '%' && i + 2 < text.size() + 1) {
        // The two hex digits become one byte: "%C3" gives 0xC3. A character of several bytes is
        // put together again from several escapes.
        s += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        s += text[i];
      }
    }
    return s;
  };
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    // The pair is cut out and split before unescaping, so an escaped '&' (%26) or '=' (%3D) inside
    // a value does not divide it.
    const std::string pair = body.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    out.emplace_back(unescape(pair.substr(0, eq)), unescape(pair.substr(eq + 1)));
    // Steps over the '&'; after the last pair this lands beyond the body and ends the loop.
    start = end + 1;
  }
  return out;
}

std::vector<std::string> Names(const NameValues& fields) {
  std::vector<std::string> names;
  for (const auto& [n, v] : fields) names.push_back(n);
  return names;
}

using BackendSigningTest = test::BackendFixture;

// Runs one call per table row and compares the whole request. The rows share one plugin and a
// clock that stands still, so a row's index is also its time stamp's distance from kStart, and
// each row must send exactly one request.
TEST_F(BackendSigningTest, EveryRequestOfTheCatalogueIsSignedAndFormedAsItsTableSays) {
  StoreToken("tok");
  // No reply is given in this test; the callback only fills the parameter of the calls that take
  // one.
  const PlayORVIK::PlayORVIKDelegate none = [](const ResultDictionary&) {};
  struct Case {
    const char* name;
    std::function<void(PlayORVIK::Plugin&)> send;
    std::string path;
    std::vector<std::string> fields;
    std::string middle;  // what stands between the game id and the time stamp in the signed message
  };
  // The middle joins values without separators: code DIA, count 50 and 7 days give "DIA507", and
  // friend f-1, COIN, 3 and -1 give "f-1COIN3-1". Other fields, such as the item message, the
  // season, the country or the limit, are sent but not signed. An item message left out drops its
  // field instead of sending it empty, and ranking calls with a season gain a "request" field.
  const std::vector<Case> cases = {
      {"coupon", [](auto& p) { p.CouponCheck("SPRING24"); }, "/v20180501/coupon/code_use",
       {"uuid", "nickname", "code", "version", "platform", "ts", "hash"}, "SPRING24"},
      {"postbox list", [](auto& p) { p.PostboxItem(); }, "/v20180501/postbox/item",
       {"uuid", "nickname", "version", "platform", "ts", "hash"}, ""},
      {"postbox use", [](auto& p) { p.PostboxItemUse("item-42"); }, "/v20180501/postbox/item_use",
       {"uuid", "nickname", "uid", "version", "platform", "ts", "hash"}, "item-42"},
      {"postbox send", [](auto& p) { p.PostboxItemSend("DIA", 50, 7, std::string("hi")); }, "/v20180501/postbox/item_send",
       {"uuid", "nickname", "item_code", "item_count", "item_message", "item_expire_day", "version", "platform", "ts", "hash"},
       "DIA507"},
      {"postbox send without message", [](auto& p) { p.PostboxItemSend("DIA", 50, 7, std::nullopt); },
       "/v20180501/postbox/item_send",
       {"uuid", "nickname", "item_code", "item_count", "item_expire_day", "version", "platform", "ts", "hash"}, "DIA507"},
      {"friend send", [](auto& p) { p.PostboxFriendItemSend("f-1", "COIN", 3, -1, std::nullopt); },
       "/v20180501/postbox/item_send_friend",
       {"uuid", "nickname", "friend_uuid", "item_code", "item_count", "item_expire_day", "version", "platform", "ts", "hash"},
       "f-1COIN3-1"},
      {"postbox clear", [](auto& p) { p.PostboxClear(); }, "/v20180501/postbox/clear",
       {"uuid", "nickname", "version", "platform", "ts", "hash"}, ""},
      {"subscription", [](auto& p) { p.PostboxSubscriptionRegister("jf0009"); }, "/v20180501/postbox/subscription_register",
       {"uuid", "nickname", "product_uid", "offset", "version", "platform", "ts", "hash"}, "jf0009"},
      {"subscription cancel", [none](auto& p) { p.PostboxSubscriptionCancel("jf0009", none); },
       "/v20180501/postbox/subscription_cancel", {"uuid", "nickname", "product_uid", "version", "platform", "ts", "hash"},
       "jf0009"},
      {"forum", [](auto& p) { p.ForumThread("en_US", "news", 3); }, "/v20180501/forum/thread",
       {"uuid", "language", "section", "limit", "version", "platform", "ts", "hash"}, ""},
      {"storage save", [](auto& p) { p.StorageSave("g1", "{}", true); }, "/storage/v20180501/storage/save",
       {"uuid", "skey", "svalue", "private", "ts", "hash"}, ""},
      {"storage load", [](auto& p) { p.StorageLoad("g1"); }, "/storage/v20180501/storage/load",
       {"uuid", "skey", "ts", "hash"}, ""},
      {"storage load column", [](auto& p) { p.StorageLoad("g1", "c"); }, "/storage/v20180501/storage/load",
       {"uuid", "skey", "column", "ts", "hash"}, ""},
      {"season info", [none](auto& p) { p.RankingSeasonInfo("R1", none); }, "/v20180501/ranking/season_info",
       {"uuid", "nickname", "uid", "ts", "hash"}, "R1"},
      {"ranking record", [none](auto& p) { p.RankingRecord("R1", "US", 1234.5, "{}", none); }, "/v20180501/ranking/record",
       {"uuid", "nickname", "uid", "country", "score", "player_data", "ts", "hash"}, "R11234.5"},
      {"ranking total", [none](auto& p) { p.Ranking("R1", 50, none); }, "/v20180501/ranking/order",
       {"uuid", "nickname", "uid", "limit", "ts", "hash"}, "R1"},
      {"ranking season", [none](auto& p) { p.Ranking("R1", 4, 50, none); }, "/v20180501/ranking/order",
       {"uuid", "nickname", "uid", "season", "limit", "request", "ts", "hash"}, "R1"},
      {"ranking country", [none](auto& p) { p.Ranking("R1", 4, "KR", 50, none); }, "/v20180501/ranking/order",
       {"uuid", "nickname", "uid", "season", "country", "limit", "request", "ts", "hash"}, "R1"},
      {"my ranking", [none](auto& p) { p.RankingMy("R1", none); }, "/v20180501/ranking/my_ranking",
       {"uuid", "nickname", "uid", "ts", "hash"}, "R1"},
      {"my ranking season", [none](auto& p) { p.RankingMy("R1", 4, none); }, "/v20180501/ranking/my_ranking",
       {"uuid", "nickname", "uid", "season", "request", "ts", "hash"}, "R1"},
      {"my ranking country", [none](auto& p) { p.RankingMy("R1", 4, "KR", none); }, "/v20180501/ranking/my_ranking",
       {"uuid", "nickname", "uid", "season", "country", "request", "ts", "hash"}, "R1"},
      {"top record", [none](auto& p) { p.RankingTopRecord("R1", 10, none); }, "/v20180501/ranking/top_record",
       {"uuid", "nickname", "uid", "limit", "ts", "hash"}, "R1"},
      {"user block", [none](auto& p) { p.UserBlock("b-1", "Bob", std::nullopt, none); }, "/v20180501/user/block",
       {"uuid", "nickname", "block_uuid", "block_nickname", "ts", "hash"}, "b-1"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Emptied for each row so that sent[0] is this row's request.
    http_->sent.clear();
    c.send(*plugin_);
    // Must stop the test on failure, as the next line indexes the list.
    ASSERT_EQ(http_->sent.size(), 1u) << c.name;
    const HttpRequest& request = http_->sent[0].request;
    EXPECT_EQ(request.url, "http://api.test" + c.path) << c.name;
    const NameValues fields = Decode(request.body);
    // Compares order as well as names, so a field that moves within the form fails the row.
    EXPECT_EQ(Names(fields), c.fields) << c.name;
    // Time stamps move forward one second per request while the clock stands still.
    const std::string ts = std::to_string(kStart + static_cast<std::int64_t>(i));
    EXPECT_EQ(PlayORVIK::FieldValue(fields, "ts").value_or(""), ts) << c.name;
    // For the third row (index 2) the message ends in "item-42" and then 1709294402, with nothing
    // between them.
    const std::string message = std::string(kServiceKey) + kChannel + kUuid + c.middle + ts;
    EXPECT_EQ(PlayORVIK::FieldValue(fields, "hash").value_or(""), test::OpensslHmac(message, kSecret)) << c.name;
    EXPECT_EQ(HeaderOf(request, "Authorization"), "Bearer tok") << c.name;
    EXPECT_EQ(HeaderOf(request, "X-Playorvik-Key"), kServiceKey) << c.name;
    EXPECT_EQ(HeaderOf(request, "X-Playorvik-Id"), kChannel) << c.name;
    EXPECT_EQ(HeaderOf(request, "X-Playorvik-Device"), plugin_->deviceUniqueID) << c.name;
    EXPECT_EQ(request.timeoutSeconds, 60) << c.name;
  }
}

// The fixture's preference file is fresh and no token is stored here, so the request goes out
// without an Authorization header.
TEST_F(BackendSigningTest, TheAccessRequestIsSignedWithoutAMiddleAndCarriesNoBearer) {
  plugin_->Init(false);
  ASSERT_EQ(http_->sent.size(), 1u);
  const HttpRequest& request = http_->sent[0].request;
  EXPECT_EQ(request.url, "http://api.test/v20180501/access/init");
  const NameValues fields = Decode(request.body);
  EXPECT_EQ(Names(fields), (std::vector<std::string>{"uuid", "nickname", "version", "platform", "ts", "hash"}));
  EXPECT_EQ(PlayORVIK::FieldValue(fields, "platform"), "AOS");
  // The version given to SetInfo by the fixture, sent as text.
  EXPECT_EQ(PlayORVIK::FieldValue(fields, "version"), "7");
  const std::string message = std::string(kServiceKey) + kChannel + kUuid + std::to_string(kStart);
  const std::string hash = PlayORVIK::FieldValue(fields, "hash").value_or("");
  // HMAC-SHA256 gives 32 bytes, which Base64 writes as 44 characters with padding. A missing hash
  // would show here as length 0.
  EXPECT_EQ(hash.size(), 44u);
  EXPECT_EQ(hash, test::OpensslHmac(message, kSecret));
  EXPECT_EQ(HeaderOf(request, "Authorization"), "<none>");
}

TEST_F(BackendSigningTest, ACouponWithNonAsciiCharactersIsSignedWithQuestionMarksAndSentAsTyped) {
  StoreToken("tok");
  // The literal is split because a hex escape takes in all hex digits that follow: without the
  // break, the "fe" of "fer" would join \xBC.
  const std::string typed = "K\xC3\xBC" "fer\xE2\x9A\x94";  // "Küfer⚔"
  plugin_->CouponCheck(typed);
  ASSERT_EQ(http_->sent.size(), 1u);
  const NameValues fields = Decode(http_->sent[0].request.body);
  EXPECT_EQ(PlayORVIK::FieldValue(fields, "code"), typed);
  // One question mark stands for each character, not for each byte: the two bytes of "ü" and the
  // three of "⚔" each become a single '?'. The form field keeps the original bytes.
  const std::string message = std::string(kServiceKey) + kChannel + kUuid + "K?fer?" + std::to_string(kStart);
  EXPECT_EQ(PlayORVIK::FieldValue(fields, "hash").value_or(""), test::OpensslHmac(message, kSecret));
}

// SetStorageData gathers columns on the plugin, and this form of StorageSave, without a value
// argument, sends them together and empties the collection.
TEST_F(BackendSigningTest, AColumnSaveSendsValuesThenNamesInColumnOrderAndNeedsAColumn) {
  StoreToken("tok");
  plugin_->StorageSave("g1", false);
  EXPECT_TRUE(http_->sent.empty());  // no column: nothing posted

  EXPECT_TRUE(plugin_->SetStorageData("coins", "12"));
  EXPECT_TRUE(plugin_->SetStorageData("level", "3"));
  // A column name is taken once: the second "coins" is refused and the first value, 12, is the one
  // sent.
  EXPECT_FALSE(plugin_->SetStorageData("coins", "99"));
  plugin_->StorageSave("g1", false);
  ASSERT_EQ(http_->sent.size(), 1u);
  const NameValues fields = Decode(http_->sent[0].request.body);
  // The columns follow ts and hash, unlike the other forms, where hash comes last.
  EXPECT_EQ(Names(fields), (std::vector<std::string>{"uuid", "skey", "ts", "hash", "_pns_coins", "_pns_level", "column[]",
                                                     "column[]"}));
  EXPECT_EQ(fields[4].second, "12");
  // Read by position, because a lookup by name could not tell the two column[] fields apart. Entry
  // 6 names the value in entry 4, and entry 7 the one in entry 5.
  EXPECT_EQ(fields[6].second, "coins");
  EXPECT_EQ(fields[7].second, "level");
  // The save used the columns up, so the next one starts without any.
  EXPECT_TRUE(plugin_->storageData.empty());
  // The middle is empty: neither the save's key nor its columns are part of the signed message.
  const std::string message = std::string(kServiceKey) + kChannel + kUuid + PlayORVIK::FieldValue(fields, "ts").value();
  // Uses the client's own HashMessage, so this line checks which message is signed; the
  // comparisons with openssl check the computation.
  EXPECT_EQ(PlayORVIK::FieldValue(fields, "hash"), PlayORVIK::HashMessage(message, kSecret));
}

TEST_F(BackendSigningTest, TimeStampsKeepMovingForwardAcrossARestartWithinTheSameSecond) {
  StoreToken("tok");
  plugin_->PostboxItem();
  plugin_->PostboxItem();
  // A new run of the game (the preferences persist) in the same second.
  PreferenceStore reopened(folder_ / "Preferences.txt", "token-key", {"PlayORVIKAccessToken"}, random_);
  // The two requests were stamped kStart and kStart + 1. A second store on the same file sees the
  // later one, so the stamp is on disk by the time the request has been handed over.
  ASSERT_EQ(reopened.GetInt(PlayORVIK::Configure::LAST_TIMESTAMP), kStart + 1);
  plugin_->PostboxItem();
  ASSERT_EQ(http_->sent.size(), 3u);
  std::set<std::string> hashes;
  for (const auto& sent : http_->sent) hashes.insert(PlayORVIK::FieldValue(Decode(sent.request.body), "hash").value());
  // The three calls differ only in their stamps, so equal hashes would mean a stamp was used
  // twice.
  EXPECT_EQ(hashes.size(), 3u);
  // The clock is now well past the last stamp, kStart + 2, so the next request takes the clock's
  // second instead of counting on.
  clock_->Advance(100);
  plugin_->PostboxItem();
  EXPECT_EQ(PlayORVIK::FieldValue(Decode(http_->sent.back().request.body), "ts"), std::to_string(kStart + 100));
}

TEST_F(BackendSigningTest, ARequestWithoutIdentityIsLoggedAndNothingIsSent) {
  StoreToken("tok");
  // Only the nickname is removed; the uuid and the token stay, so the missing nickname alone holds
  // the request back.
  plugin_->gameNickname.reset();
  int delivered = 0;
  ScopedLogCapture log;
  plugin_->CouponCheck("X", [&](const ResultDictionary&) { ++delivered; });
  // A few frames give a callback put off to a later frame the chance to run; the count must still
  // be 0.
  Frames(3);
  EXPECT_TRUE(http_->sent.empty());
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(log.Contains("no nickname", LogLevel::Warning));
}

// A kept time stamp gives the next one only while it is at most a minute ahead of the clock: one kept by a
// run with the clock two days ahead, the clock since put right, gives way to the clock's own second.
TEST_F(BackendSigningTest, AKeptTimeStampNeverSignsFarAheadOfTheClock) {
  StoreToken("tok");
  struct Case {
    const char* name;
    std::optional<std::int64_t> kept;  // relative to the clock
    std::int64_t sent;                 // relative to the clock
  };
  // A stamp from the clock's second up to 59 s ahead is followed by the next number: 0 gives 1 and
  // 59 gives 60. At 60 the next would be 61, over the limit, so the clock's own second is used, as
  // it is for a stamp in the past.
  const std::vector<Case> cases = {
      {"none kept", std::nullopt, 0},    {"kept a while ago", -500, 0},        {"kept this second", 0, 1},
      {"kept 59 s ahead", 59, 60},       {"kept 60 s ahead", 60, 0},           {"kept two days ahead", 2 * 86400, 0},
  };
  // The same store the plugin uses, so a stamp written here is the one its next request starts
  // from.
  PreferenceStore& prefs = *engine_->Service<PreferenceStore>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each request leaves its own stamp behind, so the key is cleared before every case.
    ASSERT_TRUE(prefs.DeleteKey(PlayORVIK::Configure::LAST_TIMESTAMP).ok());
    if (c.kept) {
      // The largest value, two days after kStart, is 1709467200 and still fits a 32-bit int.
      ASSERT_TRUE(prefs.SetInt(PlayORVIK::Configure::LAST_TIMESTAMP, static_cast<int>(kStart + *c.kept)).ok());
    }
    plugin_->PostboxItem();
    EXPECT_EQ(PlayORVIK::FieldValue(Decode(http_->sent.back().request.body), "ts"), std::to_string(kStart + c.sent));
    // The stamp sent is also the one kept, even when it is lower: the stamp two days ahead is
    // replaced by the clock's second, and later requests count on from there.
    EXPECT_EQ(prefs.GetInt(PlayORVIK::Configure::LAST_TIMESTAMP), kStart + c.sent);
  }
}

}  // namespace
}  // namespace anvil
