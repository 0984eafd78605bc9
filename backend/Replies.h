#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "backend/Protocol.h"

namespace anvil::PlayORVIK {

// A backend result as the game receives it: a JSON object that always holds "status" (a ResultType number)
// and, by endpoint, texts, integers, doubles and lists of objects.
using ResultDictionary = nlohmann::json;

// The status of a result; ERROR for a dictionary without a readable one.
ResultType StatusOf(const ResultDictionary& result);
// A result with a status and, when not empty, a "message".
ResultDictionary MakeResult(ResultType status, std::string_view message = {});
// The no-connection result: INTERNET with its message.
ResultDictionary OnInternetConnection();

// Turns a reply text into a result (the classification every reply handler starts with): "error" gives
// ERROR; a JSON value without an "error" member gives SUCCESS with the value under "data"; an "error"
// member's "http_code" 400, 401 or 403 gives ERROR and 503 UPDATE, both with its "message_code" as
// "message"; any other code FAILED. A text that is not JSON, or an error member that cannot be read, gives
// ERROR with the unknown-error message.
ResultDictionary OnReceiveController(std::string_view text);

// The reply handlers of the endpoint catalogue, by what they read.
enum class ReplyKind {
  Init,               // token, time, postbox count and subscriptions
  InitWithForum,      // the same and the forum notifications (the callback form of the access request)
  Coupon,             // signed: item code and count
  Forum,              // the thread list moves to "thread"
  PostboxList,        // the item list under "item"
  PostboxUse,         // signed: item code and count
  Plain,              // the writes that copy nothing
  StorageLoad,        // signed: every member of the record as text
  RankingSeasonInfo,  // season and seconds left
  RankingList,        // the order list under "order"
  RankingMy,          // the player's own rank
  RankingTopRecord,   // the top records under "order"
};

// What a reply handler needs besides the text: the keys that check signed replies and the game id the
// request was sent for (a signed reply for another game id is refused).
struct ReplyContext {
  Keys keys;
  std::string uuid;
};

// The result of a reply text for one handler. Never throws and never crashes on any input: a SUCCESS
// reply whose fields are missing or of the wrong kind gives ERROR (HASH for the signed replies, whose
// check and reading are guarded together), so each request yields exactly one result.
ResultDictionary ReadReply(ReplyKind kind, std::string_view text, const ReplyContext& context);

// Longest text kept from any one member of a reply; longer texts are cut (with a log line).
inline constexpr std::size_t kMaxReplyText = 4096;
// Most list elements kept from one reply; the rest are dropped (with a log line).
inline constexpr std::size_t kMaxReplyRows = 1000;

}  // namespace anvil::PlayORVIK
