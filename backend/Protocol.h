#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Crypto.h"
#include "platform/HttpClient.h"

// What the game's backend client and anvil-server agree on: the endpoints, the headers, the signed message and
// the error codes. Header-only, so the server uses the same table without linking the game.
namespace anvil::PlayORVIK {

// Second path segment of every endpoint.
inline constexpr std::string_view API_VERSION = "v20180501";

// The result code of every backend reply.
enum class ResultType : std::int32_t { SUCCESS = 100, ERROR = 101, UPDATE = 102, FAILED = 103, INTERNET = 104, HASH = 105 };

// The endpoints of the API and storage services.
enum class Endpoint {
  AccessInit, Adid, ForumThread, CouponUse, PostboxItem, PostboxItemUse, PostboxItemSend, PostboxFriendItemSend,
  PostboxClear, PostboxSubscriptionRegister, PostboxSubscriptionCancel, StorageLoad, StorageSave, RankingRecord,
  RankingOrder, RankingMy, RankingTopRecord, RankingSeasonInfo, UserBlock,
};

// One endpoint: its name in the configuration, its path below "{base}/{API_VERSION}", which base address it
// uses, which form fields every request carries, which go into the signed message between the player's game
// id and the time stamp (in this order), and whether it is signed and carries the bearer token.
struct EndpointInfo {
  Endpoint id;
  std::string_view name;
  std::string_view path;
  bool storage;
  std::array<std::string_view, 12> required;
  std::array<std::string_view, 4> signedFields;
  bool isSigned = true;
  bool bearer = true;
};

inline constexpr std::array<EndpointInfo, 19> kEndpoints = {{
    {Endpoint::AccessInit, "URL_PLAYORVIK_API_ACCESS_INIT", "/access/init", false,
     {"uuid", "nickname", "version", "platform", "ts", "hash"}, {}, true, false},
    {Endpoint::Adid, "URL_PLAYORVIK_API_ADID", "/access/adid", false, {"uuid", "nickname", "version", "platform", "adid"},
     {}, false, false},
    {Endpoint::ForumThread, "URL_PLAYORVIK_FORUM_THREAD", "/forum/thread", false,
     {"uuid", "language", "section", "limit", "version", "platform", "ts", "hash"}, {}},
    {Endpoint::CouponUse, "URL_PLAYORVIK_API_COUPON_USE", "/coupon/code_use", false,
     {"uuid", "nickname", "code", "version", "platform", "ts", "hash"}, {"code"}},
    {Endpoint::PostboxItem, "URL_PLAYORVIK_API_POSTBOX_ITEM", "/postbox/item", false,
     {"uuid", "nickname", "version", "platform", "ts", "hash"}, {}},
    {Endpoint::PostboxItemUse, "URL_PLAYORVIK_API_POSTBOX_ITEM_USE", "/postbox/item_use", false,
     {"uuid", "nickname", "uid", "version", "platform", "ts", "hash"}, {"uid"}},
    {Endpoint::PostboxItemSend, "URL_PLAYORVIK_API_POSTBOX_ITEM_SEND", "/postbox/item_send", false,
     {"uuid", "nickname", "item_code", "item_count", "item_expire_day", "version", "platform", "ts", "hash"},
     {"item_code", "item_count", "item_expire_day"}},
    {Endpoint::PostboxFriendItemSend, "URL_PLAYORVIK_API_POSTBOX_FRIEND_ITEM_SEND", "/postbox/item_send_friend", false,
     {"uuid", "nickname", "friend_uuid", "item_code", "item_count", "item_expire_day", "version", "platform", "ts",
      "hash"},
     {"friend_uuid", "item_code", "item_count", "item_expire_day"}},
    {Endpoint::PostboxClear, "URL_PLAYORVIK_API_POSTBOX_CLEAR", "/postbox/clear", false,
     {"uuid", "nickname", "version", "platform", "ts", "hash"}, {}},
    {Endpoint::PostboxSubscriptionRegister, "URL_PLAYORVIK_API_POSTBOX_SUBSCRIPTION_REGISTER",
     "/postbox/subscription_register", false, {"uuid", "nickname", "product_uid", "offset", "version", "platform", "ts", "hash"},
     {"product_uid"}},
    {Endpoint::PostboxSubscriptionCancel, "URL_PLAYORVIK_API_POSTBOX_SUBSCRIPTION_CANCEL",
     "/postbox/subscription_cancel", false, {"uuid", "nickname", "product_uid", "version", "platform", "ts", "hash"},
     {"product_uid"}},
    {Endpoint::StorageLoad, "URL_PLAYORVIK_API_STORAGE_LOAD", "/storage/load", true, {"uuid", "skey", "ts", "hash"}, {}},
    {Endpoint::StorageSave, "URL_PLAYORVIK_API_STORAGE_SAVE", "/storage/save", true, {"uuid", "skey", "ts", "hash"}, {}},
    {Endpoint::RankingRecord, "URL_PLAYORVIK_API_RANKING_RECORD", "/ranking/record", false,
     {"uuid", "nickname", "uid", "country", "score", "player_data", "ts", "hash"}, {"uid", "score"}},
    {Endpoint::RankingOrder, "URL_PLAYORVIK_API_RANKING_ORDER", "/ranking/order", false,
     {"uuid", "nickname", "uid", "limit", "ts", "hash"}, {"uid"}},
    {Endpoint::RankingMy, "URL_PLAYORVIK_API_RANKING_MY", "/ranking/my_ranking", false, {"uuid", "nickname", "uid", "ts", "hash"},
     {"uid"}},
    {Endpoint::RankingTopRecord, "URL_PLAYORVIK_API_RANKING_TOP_RECORD", "/ranking/top_record", false,
     {"uuid", "nickname", "uid", "limit", "ts", "hash"}, {"uid"}},
    {Endpoint::RankingSeasonInfo, "URL_PLAYORVIK_API_RANKING_SEASON_INFO", "/ranking/season_info", false,
     {"uuid", "nickname", "uid", "ts", "hash"}, {"uid"}},
    {Endpoint::UserBlock, "URL_PLAYERORVIK_API_USER_BLOCK", "/user/block", false,
     {"uuid", "nickname", "block_uuid", "block_nickname", "ts", "hash"}, {"block_uuid"}},
}};

// The table row of an endpoint.
constexpr const EndpointInfo& Info(Endpoint id) { return kEndpoints[static_cast<std::size_t>(id)]; }

// The full address of an endpoint: "{base}/{API_VERSION}{path}".
inline std::string EndpointUrl(std::string_view base, Endpoint id) {
  return std::string(base) + "/" + std::string(API_VERSION) + std::string(Info(id).path);
}

// The postbox item codes the game grants, in the order of its table.
inline constexpr std::array<std::string_view, 22> kPostboxItemCodes = {
    "GOLD", "GEM", "CRAFT_X2", "GOLD_X2", "SPEED_X2", "CRAFT_X3", "GOLD_X3", "SPEED_X3", "WP", "SD", "HM",
    "PT", "STORK", "STARTERPACK", "MASTERPACK", "VIP30", "MONKEYPACK", "NOADS", "Ach_W", "Ach_S", "Ach_H", "Ach_P"};

// True for a code of the postbox table.
constexpr bool IsPostboxItemCode(std::string_view code) {
  for (std::string_view known : kPostboxItemCodes) {
    if (known == code) return true;
  }
  return false;
}

// The storage key of the shared service-info record.
inline constexpr std::string_view SERVICE_INFO_KEY = "ORVIK_GAME_INFO";

// Request headers, in the order the client adds them after the bearer token.
inline constexpr std::string_view HEADER_AUTHORIZATION = "Authorization";
inline constexpr std::string_view HEADER_KEY = "X-Playorvik-Key";
inline constexpr std::string_view HEADER_DEVICE = "X-Playorvik-Device";
inline constexpr std::string_view HEADER_ID = "X-Playorvik-Id";
// The social login identity token, sent with the storage requests so the server knows whose record it is.
inline constexpr std::string_view HEADER_IDENTITY = "X-Playorvik-Identity";

// Error codes of the server's replies ("message_code"); the client drops its access token on
// TOKEN_REFUSED.
inline constexpr std::string_view CODE_TOKEN_REFUSED = "ACCESS_TOKEN_REFUSED";

// The product's credentials: the service key and channel id travel in headers and open every signed message;
// the secret key signs and never travels.
struct Keys {
  std::string serviceKey;
  std::string channelId;
  std::string secretKey;
};

// The bytes of `text` as 7-bit ASCII: every byte outside it becomes '?' (0x3F). A character outside ASCII
// that UTF-8 writes as several bytes becomes one '?'.
inline std::string AsciiBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // One replacement per character: skip the continuation bytes of a well-formed sequence.
    std::size_t length = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    std::size_t k = 1;
    while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
    out += '?';
    i += k < length ? 1 : length;
  }
  return out;
}

// The signature of a message: Base64 of HMAC-SHA256 over the ASCII bytes of `message` under the ASCII bytes
// of `secret` (44 characters).
inline std::string HashMessage(std::string_view message, std::string_view secret) {
  const auto digest = Crypto::HmacSha256(AsciiBytes(secret), AsciiBytes(message));
  return Crypto::Base64Encode(digest);
}

// The value of the first field named `name`, or nullopt.
inline std::optional<std::string> FieldValue(const NameValues& fields, std::string_view name) {
  for (const auto& [n, v] : fields) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// The signed message of a request: service key, channel id, the player's game id, the endpoint's signed
// fields (absent fields count as empty) and the time stamp, joined without separators.
inline std::string SignedMessage(const Keys& keys, Endpoint endpoint, const NameValues& fields) {
  std::string message = keys.serviceKey + keys.channelId + FieldValue(fields, "uuid").value_or("");
  for (std::string_view name : Info(endpoint).signedFields) {
    if (!name.empty()) message += FieldValue(fields, name).value_or("");
  }
  return message + FieldValue(fields, "ts").value_or("");
}

// The signed message of a guarded reply: service key, channel id, the reply's game id and `part`.
inline std::string ReplyMessage(const Keys& keys, std::string_view uuid, std::string_view part) {
  return keys.serviceKey + keys.channelId + std::string(uuid) + std::string(part);
}

}  // namespace anvil::PlayORVIK
