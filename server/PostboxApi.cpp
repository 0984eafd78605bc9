#include <algorithm>
#include <limits>

#include "platform/Crypto.h"
#include "server/Service.h"

namespace anvil::server {

using PlayORVIK::Endpoint;

namespace {

// Replies carry 32-bit numbers, so wider values stick at the nearest limit instead of wrapping:
// 3000000000 becomes 2147483647.
std::int64_t Clamp32(std::int64_t v) {
  return std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

// A count as a form sends it, when it is a count of one item the server accepts.
std::optional<std::int64_t> ItemCount(const Service& service, const std::string& text) {
  const std::int64_t count = std::stoll(text);  // the form check made it a 32-bit whole number
  // Both ends are inclusive: with a maximum of 100, 1 and 100 pass, while 0 and 101 give nullopt,
  // which the callers answer with ITEM_INVALID.
  if (count < 1 || count > service.Settings().maxItemCount) return std::nullopt;
  return count;
}

}  // namespace

// An empty result means that no random bytes could be had.
std::string NewItemUid() {
  auto bytes = Crypto::RandomBytes(12);
  return bytes ? "pb-" + Crypto::Hex(*bytes) : std::string();
}

// An empty message goes out as the four-letter text "null", not as a JSON null. The expiry is sent
// as time left: expiresAt 1000 at now 400 gives 600.
nlohmann::json PostboxJson(const PostboxRow& item, std::int64_t now) {
  return {{"uid", item.uid},
          {"message", item.message.empty() ? "null" : item.message},
          {"item_code", item.itemCode},
          {"item_count", Clamp32(item.itemCount)},
          {"expire_sec", Clamp32(item.expiresAt - now)}};
}

ServiceReply HandlePostbox(Service& service, const VerifiedRequest& request) {
  Storage& storage = service.GetStorage();
  switch (request.endpoint) {
    case Endpoint::PostboxItem: {
      nlohmann::json list = nlohmann::json::array();
      for (const PostboxRow& item : storage.OpenPostbox(request.uuid, request.now)) list.push_back(PostboxJson(item, request.now));
      return Service::JsonReply(list);
    }
    case Endpoint::PostboxItemUse: {
      // The request is remembered, the item used and the reply kept in one transaction.
      const auto kept = storage.UsePostboxItemOnce(request.mark, request.uuid, request.Field("uid"), request.now,
                                                   [&](const std::optional<PostboxRow>& used) {
                                                     const ServiceReply reply =
                                                         used ? Service::JsonReply({{"uuid", request.uuid},
                                                                                    {"item_code", used->itemCode},
                                                                                    {"item_count", Clamp32(used->itemCount)},
                                                                                    {"hash", service.SignReply(request, used->itemCode)}})
                                                              : Service::ErrorReply(400, "ITEM_NOT_FOUND");
                                                     return KeptReply{reply.status, reply.body};
                                                   });
      if (!kept) return service.ResentReply(request);
      return {kept->status, kept->body};
    }
    case Endpoint::PostboxItemSend: {
      // The game's acknowledgement of a redeemed coupon: it matches a redemption of this player once and
      // creates nothing (the gift was deposited with the redemption).
      const std::string code = request.Field("item_code");
      const auto count = ItemCount(service, request.Field("item_count"));
      if (!PlayORVIK::IsPostboxItemCode(code) || !count) return Service::ErrorReply(400, "ITEM_INVALID");
      if (!storage.AcknowledgeRedemption(request.uuid, code, *count)) return Service::ErrorReply(403, "SEND_REFUSED");
      return Service::JsonReply(nlohmann::json::object());
    }
    case Endpoint::PostboxFriendItemSend:
      // A player's gift to a friend would be made from nothing the server can check (any item, any count,
      // to any game id): the server takes none.
      return Service::ErrorReply(403, "NOT_ENABLED");
    case Endpoint::PostboxClear:
    {
      // Cleared items stay in the storage, marked, so the operator can restore them. The request is
      // remembered, the items cleared and the reply kept in one transaction.
      const ServiceReply cleared = Service::JsonReply(nlohmann::json::object());
      if (!storage.ClearPostboxOnce(request.mark, {cleared.status, cleared.body}, request.uuid, request.now)) {
        return service.ResentReply(request);
      }
      return cleared;
    }
    case Endpoint::PostboxSubscriptionRegister:
      if (!service.Settings().subscriptionsEnabled) return Service::ErrorReply(403, "NOT_ENABLED");
      storage.AddSubscription(request.uuid, request.Field("product_uid"), request.now + 30 * 86400);
      return Service::JsonReply(nlohmann::json::object());
    case Endpoint::PostboxSubscriptionCancel:
      return Service::JsonReply(nlohmann::json::object());
    default:
      return Service::ErrorReply(404, "UNKNOWN_ENDPOINT");
  }
}

}  // namespace anvil::server
