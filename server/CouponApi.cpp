#include <cctype>

#include "server/Service.h"

namespace anvil::server {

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
  return "COUPON_NOT_FOUND";
}

ServiceReply HandleCoupon(Service& service, const VerifiedRequest& request) {
  const auto code = NormalizeCouponCode(request.Field("code"));
  if (!code) return Service::ErrorReply(400, "COUPON_INVALID");
  const std::string uid = NewItemUid();
  if (uid.empty()) return Service::ErrorReply(500, "INTERNAL_ERROR");
  // The gift goes into the player's postbox in the same transaction as the redemption.
  const Redemption redemption = service.GetStorage().RedeemCoupon(*code, request.uuid, uid, request.now);
  if (redemption.status != RedeemStatus::Redeemed) return Service::ErrorReply(400, RedeemStatusCode(redemption.status));
  return Service::JsonReply({{"uuid", request.uuid},
                             {"item_code", redemption.itemCode},
                             {"item_count", redemption.itemCount},
                             {"hash", service.SignReply(request, redemption.itemCode)}});
}

}  // namespace anvil::server
