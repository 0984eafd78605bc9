/*
 * Turns the text of a backend reply into one result dictionary. ReadReply first has
 * OnReceiveController sort the text into a status; only a SUCCESS goes on to ReadFields, which
 * copies the members its reply kind calls for. The small readers throw ReadFailure on a missing or
 * wrongly typed member, and ReadReply alone catches it, so a half-filled result is dropped and a
 * fresh failure result returned. Kinds that carry a signature also pass through CheckSigned.
 * Nothing is kept between calls.
 */
#include "backend/Replies.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "backend/Configure.h"
#include "platform/Log.h"

namespace anvil::PlayORVIK {
namespace {

using json = nlohmann::json;

// A reply that cannot be read as its endpoint says; the message says what was wrong.
struct ReadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Returns a reference into `object`, so it is valid only as long as the caller's JSON lives.
// Throwing on a missing name lets the typed readers below use the value without a test of their
// own.
const json& Member(const json& object, const char* name) {
  if (!object.is_object()) throw ReadFailure("the reply is not an object");
  auto it = object.find(name);
  if (it == object.end()) throw ReadFailure(std::string("the reply has no \"") + name + "\"");
  return *it;
}

// Guards the optional members. A member that is present but null still counts, so {"nickname":
// null} passes here and then makes Text throw, which fails the reply instead of skipping the
// field.
bool Has(const json& object, const char* name) { return object.is_object() && object.contains(name); }

std::string Text(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (!value.is_string()) throw ReadFailure(std::string("\"") + name + "\" is not a text");
  std::string text = value.get<std::string>();
  // The limit counts bytes, not characters. An overlong text is shortened and kept, while a value
  // of the wrong type throws.
  if (text.size() > kMaxReplyText) {
    Log::Warning(std::string("a backend reply's \"") + name + "\" was cut to its first characters");
    text.resize(kMaxReplyText);
  }
  return text;
}

// Accepts whole numbers only: 5 passes, while 5.0 is stored as a floating-point value and throws.
std::int32_t Integer(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (value.is_number_integer()) {
    // Out-of-range integers are held at the ends of the 32-bit range rather than wrapped.
    if (value.is_number_unsigned()) {
      // The parser stores non-negative integers as unsigned 64-bit, so they are compared in that
      // type before narrowing. 3000000000 comes back as 2147483647.
      const auto v = value.get<std::uint64_t>();
      return v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                 ? std::numeric_limits<std::int32_t>::max()
                 : static_cast<std::int32_t>(v);
    }
    // Reached by negative numbers from the parser: -3000000000 comes back as -2147483648.
    const auto v = value.get<std::int64_t>();
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  }
  throw ReadFailure(std::string("\"") + name + "\" is not a whole number");
}

double Double(const json& object, const char* name) {
  const json& value = Member(object, name);
  if (!value.is_number()) throw ReadFailure(std::string("\"") + name + "\" is not a number");
  const double v = value.get<double>();
  if (!std::isfinite(v)) throw ReadFailure(std::string("\"") + name + "\" is not finite");
  return v;
}

// Checks the type and logs an overlong list but returns it whole; the cut itself happens in Rows.
const json& Array(const json& value, const char* what) {
  if (!value.is_array()) throw ReadFailure(std::string(what) + " is not a list");
  if (value.size() > kMaxReplyRows) Log::Warning(std::string("a backend reply's ") + what + " was cut to its first rows");
  return value;
}

// Calls `row` for each of the first kMaxReplyRows elements.
template <typename Fn>
json Rows(const json& list, const char* what, Fn row) {
  json out = json::array();
  std::size_t n = 0;
  for (const json& element : Array(list, what)) {
    // The test runs before the copy, so 1000 rows are kept and the 1001st ends the loop. A `row`
    // call that throws abandons the whole list, so one unreadable element fails the reply.
    if (n++ == kMaxReplyRows) break;
    out.push_back(row(element));
  }
  return out;
}

// The text of any member, as the storage reply copies it: texts as they are, anything else as its JSON.
std::string AsText(const json& value) {
  // The number 5 becomes "5" and true becomes "true". The replace handler substitutes invalid
  // UTF-8, where the default handler would throw.
  return value.is_string() ? value.get<std::string>() : value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Checks a signed reply: the hash must be there, match, and the reply must be for the asking player.
void CheckSigned(const json& data, const ReplyContext& context, std::string_view part) {
  if (!Has(data, "hash")) throw ReadFailure(std::string(Configure::MSG_HASH));
  const std::string uuid = Text(data, "uuid");
  const json& hash = Member(data, "hash");
  if (!hash.is_string()) throw ReadFailure(std::string(Configure::MSG_HASH));
  // Rebuilds the signature from the reply's own game id and `part`, so `part` must be the same
  // text the server signed: the item code for coupons and postbox use, empty for a storage record.
  const std::string expected = HashMessage(ReplyMessage(context.keys, uuid, part), context.keys.secretKey);
  if (!Crypto::ConstantTimeEquals(hash.get<std::string>(), expected)) throw ReadFailure(std::string(Configure::MSG_HASH));
  // A matching hash only shows that the reply was signed for the id it names. This comparison
  // refuses a correctly signed reply that belongs to another player.
  if (uuid != context.uuid) throw ReadFailure(std::string(Configure::MSG_HASH));
}

// Token and time are required and throw when absent; the count and the lists are copied only when
// the reply has them, so callers must expect them to be missing.
json ReadInit(json& result, const json& data, bool withForum) {
  result["token"] = Text(data, "token");
  result["time"] = Double(data, "time");
  if (Has(data, "postbox_count")) result["postbox_count"] = Integer(data, "postbox_count");
  if (Has(data, "postbox_subscription")) {
    result["postbox_subscription"] = Rows(data["postbox_subscription"], "postbox_subscription", [](const json& e) {
      return json{{"product", Text(e, "product")}, {"ttl", Double(e, "ttl")}};
    });
  }
  if (withForum && Has(data, "forum_notification")) {
    result["forum_notification"] = Rows(data["forum_notification"], "forum_notification", [](const json& e) {
      return json{{"language", Text(e, "language")}, {"id", Text(e, "id")}};
    });
  }
  return result;
}

json RankingRow(const json& e, bool withSeason) {
  json row = {{"uuid", Text(e, "uuid")}, {"nickname", Text(e, "nickname")}};
  if (withSeason) row["season"] = Integer(e, "season");
  row["country"] = Text(e, "country");
  row["score"] = Integer(e, "score");
  // The reply calls this member "data"; the result uses "player_data", the name the ranking record
  // request sends it under.
  row["player_data"] = Text(e, "data");
  return row;
}

// Copies the endpoint's fields of a SUCCESS result; throws ReadFailure when the reply does not fit.
void ReadFields(ReplyKind kind, json& result, const json& data, const ReplyContext& context) {
  switch (kind) {
    case ReplyKind::Init:
    case ReplyKind::InitWithForum:
      ReadInit(result, data, kind == ReplyKind::InitWithForum);
      return;
    case ReplyKind::Coupon:
    case ReplyKind::PostboxUse:
      result["item_code"] = Text(data, "item_code");
      result["item_count"] = Integer(data, "item_count");
      // The fields are already in `result` when the check runs. That is harmless because a throw
      // here makes ReadReply discard the whole result.
      CheckSigned(data, context, result["item_code"].get<std::string>());
      return;
    case ReplyKind::Forum:
      result["thread"] = Rows(data, "the thread list", [](const json& e) {
        // Threads are copied whole, without picking members, so being an object is the one thing
        // checked.
        if (!e.is_object()) throw ReadFailure("a thread is not an object");
        return e;
      });
      return;
    case ReplyKind::PostboxList:
      result["item"] = Rows(data, "the postbox list", [](const json& e) {
        return json{{"uid", Text(e, "uid")},
                    {"message", Text(e, "message")},
                    {"item_code", Text(e, "item_code")},
                    {"item_count", Integer(e, "item_count")},
                    {"expire_sec", Integer(e, "expire_sec")}};
      });
      return;
    case ReplyKind::Plain:
      return;
    case ReplyKind::StorageLoad: {
      if (!data.is_object()) throw ReadFailure("the record is not an object");
      // An empty object has no hash to check, so it returns before CheckSigned, which would
      // otherwise throw, and adds nothing to the result.
      if (data.empty()) return;
      CheckSigned(data, context, "");
      for (const auto& [name, value] : data.items()) {
        if (name != "hash") result[name] = AsText(value);
      }
      return;
    }
    case ReplyKind::RankingSeasonInfo:
      result["season"] = Integer(data, "season");
      result["expire_sec"] = Integer(data, "expire_sec");
      return;
    case ReplyKind::RankingList:
      result["order"] = Rows(data, "the ranking list", [](const json& e) { return RankingRow(e, false); });
      return;
    case ReplyKind::RankingTopRecord:
      result["order"] = Rows(data, "the top records", [](const json& e) { return RankingRow(e, true); });
      return;
    case ReplyKind::RankingMy:
      result["ranking"] = Integer(data, "ranking");
      if (Has(data, "nickname")) result["nickname"] = Text(data, "nickname");
      if (Has(data, "country")) result["country"] = Text(data, "country");
      if (Has(data, "score")) result["score"] = Integer(data, "score");
      if (Has(data, "data")) result["player_data"] = Text(data, "data");
      if (Has(data, "total_player")) result["total_player"] = Integer(data, "total_player");
      return;
  }
}

// Must list the same kinds that call CheckSigned in ReadFields, since it decides whether a failed
// read is reported as HASH or as ERROR.
bool Guarded(ReplyKind kind) {
  return kind == ReplyKind::Coupon || kind == ReplyKind::PostboxUse || kind == ReplyKind::StorageLoad;
}

}  // namespace

ResultType StatusOf(const ResultDictionary& result) {
  if (!result.is_object()) return ResultType::ERROR;
  auto it = result.find("status");
  if (it == result.end() || !it->is_number_integer()) return ResultType::ERROR;
  // The number is not matched against the named values, so a status outside the enum comes back as
  // an unnamed ResultType.
  return static_cast<ResultType>(it->get<std::int32_t>());
}

ResultDictionary MakeResult(ResultType status, std::string_view message) {
  ResultDictionary result = {{"status", static_cast<std::int32_t>(status)}};
  if (!message.empty()) result["message"] = std::string(message);
  return result;
}

ResultDictionary OnInternetConnection() { return MakeResult(ResultType::INTERNET, Configure::MSG_INTERNET); }

ResultDictionary OnReceiveController(std::string_view text) {
  if (text == Configure::MSG_ERROR) return MakeResult(ResultType::ERROR, Configure::MSG_UNKNOWN);
  // With exceptions turned off, bad JSON yields a discarded value, tested on the next line.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return MakeResult(ResultType::ERROR, Configure::MSG_UNKNOWN);
  if (!parsed.is_object() || !parsed.contains("error")) {
    ResultDictionary result = MakeResult(ResultType::SUCCESS);
    result["data"] = std::move(parsed);
    return result;
  }
  const json& error = parsed["error"];
  // Looks up the code only in an object; for any other type the iterator is never read, because
  // the condition below tests is_object first.
  auto code = error.is_object() ? error.find("http_code") : error.end();
  if (!error.is_object() || code == error.end() || !code->is_number_integer()) {
    return MakeResult(ResultType::ERROR, Configure::MSG_UNKNOWN);
  }
  const std::int64_t http = code->get<std::int64_t>();
  if (http == 400 || http == 401 || http == 403 || http == 503) {
    auto message = error.find("message_code");
    std::string text = message != error.end() && message->is_string() ? message->get<std::string>()
                                                                      : std::string(Configure::MSG_UNKNOWN);
    if (text.size() > kMaxReplyText) text.resize(kMaxReplyText);
    // For example, 401 gives ERROR and 503 gives UPDATE, while 404 skips this branch and ends as
    // FAILED.
    return MakeResult(http == 503 ? ResultType::UPDATE : ResultType::ERROR, text);
  }
  return MakeResult(ResultType::FAILED, Configure::MSG_UNKNOWN);
}

ResultDictionary ReadReply(ReplyKind kind, std::string_view text, const ReplyContext& context) {
  ResultDictionary result = OnReceiveController(text);
  if (StatusOf(result) != ResultType::SUCCESS) return result;
  // Moves the payload out and then erases the emptied member, so the finished result holds the
  // fields read from it and not the raw reply.
  const json data = std::move(result["data"]);
  result.erase("data");
  try {
    // The catch takes std::exception, so errors thrown by the JSON library are turned into a
    // result just like ReadFailure.
    ReadFields(kind, result, data, context);
  } catch (const std::exception& e) {
    if (Guarded(kind)) return MakeResult(ResultType::HASH, e.what());
    Log::Warning(std::string("a backend reply could not be read: ") + e.what());
    return MakeResult(ResultType::ERROR, Configure::MSG_UNKNOWN);
  }
  return result;
}

}  // namespace anvil::PlayORVIK
