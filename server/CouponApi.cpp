#include "server/Service.h"

namespace anvil::server {

ServiceReply HandleCoupon(Service&, const VerifiedRequest&) { return Service::ErrorReply(400, "COUPON_NOT_FOUND"); }

}  // namespace anvil::server
