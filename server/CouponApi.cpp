/*
 * Redeems a coupon for a player and words the result as a reply. HandleCoupon normalizes the code,
 * makes the gift's uid, then lets the storage redeem and call back to build the reply. That reply
 * is returned to the storage to be kept and also sent, so both have the same status and body.
 */
#include <cctype>

#include "server/Service.h"

namespace anvil::server {

// Lengths count bytes. Codes are upper-cased so that case does not matter: "spring-24" becomes
// "SPRING-24".
std::optional<std::string> NormalizeCouponCode(std::string_view code) {
  if (code.size() < 4 || code.size() > 32) return std::nullopt;
  std::string out;
  for (char c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '-' && c != '_') return std::nullopt;
    out += static_cast<char>(std::toupper(u));
  }
  return out;
}

std::string_view RedeemStatusCode(RedeemStatus status) {
  switch (status) {
    case RedeemStatus::Redeemed: return "REDEEMED";
    case RedeemStatus::Unknown: return "COUPON_NOT_FOUND";
    case RedeemStatus::Disabled: return "COUPON_DISABLED";
    case RedeemStatus::NotStarted: return "COUPON_NOT_STARTED";
    case RedeemStatus::Expired: return "COUPON_EXPIRED";
    case RedeemStatus::AlreadyUsed: return "COUPON_ALREADY_USED";
    case RedeemStatus::LimitReached: return "COUPON_LIMIT_REACHED";
  }
  // Reached only by a value outside the enumerators above.
  return "COUPON_NOT_FOUND";
}

ServiceReply HandleCoupon(Service& service, const VerifiedRequest& request) {
  const auto code = NormalizeCouponCode(request.Field("code"));
  if (!code) return Service::ErrorReply(400, "COUPON_INVALID");
  const std::string uid = NewItemUid();
  // An empty uid counts as a failure and ends the request before the storage is asked to redeem.
  if (uid.empty()) return Service::ErrorReply(500, "INTERNAL_ERROR");
  // The gift goes into the player's postbox in the same transaction as the redemption, the request is
  // remembered and its reply kept in it too.
  ServiceReply reply;
  const std::optional<Redemption> redemption =
      service.GetStorage().RedeemCouponOnce(request.mark, *code, request.uuid, uid, request.now, [&](const Redemption& r) {
        // Refusals are built here too, so they are kept like successes.
        if (r.status != RedeemStatus::Redeemed) {
          reply = Service::ErrorReply(400, RedeemStatusCode(r.status));
        } else {
          reply = Service::JsonReply({{"uuid", request.uuid},
                                      {"item_code", r.itemCode},
                                      {"item_count", r.itemCount},
                                      {"hash", service.SignReply(request, r.itemCode)}});
        }
        return KeptReply{reply.status, reply.body};
      });
  // Without a redemption the local `reply` is not used; the service answers for the resent
  // request.
  if (!redemption) return service.ResentReply(request);
  return reply;
}

}  // namespace anvil::server
