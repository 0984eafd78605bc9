#pragma once
#include <string_view>

#include "platform/ChannelSdk.h"

namespace anvil {

// The channel's product codes of the shop: "jf0001".."jf0010", the prefix and four digits.
inline constexpr std::string_view PRODUCT_CODE_PREFIX = "jf";
inline constexpr int PRODUCT_CODE_FIRST = 1;
inline constexpr int PRODUCT_CODE_LAST = 10;

// The rewarded advert positions the game asks for.
inline constexpr int ADVERT_POSITION_MIN = 1;
inline constexpr int ADVERT_POSITION_MAX = 17;

// True for a product code of the shop; called before a payment request is passed to the channel.
bool IsShopProductCode(std::string_view code);
// True for an advert position 1..17; called before an advert request is passed to the channel.
bool IsAdvertPosition(int position);
// The catalogue the channel stand-ins check requests against.
ChannelCatalogue ShopChannelCatalogue();

}  // namespace anvil
