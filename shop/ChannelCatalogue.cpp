/*
 * Decides which payment codes and advert positions belong to the shop, and bundles both tests into
 * the catalogue given to the channel.
 */
#include "shop/ChannelCatalogue.h"

namespace anvil {

bool IsShopProductCode(std::string_view code) {
  // The prefix, then four digits forming a number of the catalogue.
  if (code.size() != PRODUCT_CODE_PREFIX.size() + 4 || code.substr(0, PRODUCT_CODE_PREFIX.size()) != PRODUCT_CODE_PREFIX) {
    return false;
  }
  int number = 0;
  for (char c : code.substr(PRODUCT_CODE_PREFIX.size())) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  // "jf0010" gives 10 and passes; "jf0000" and "jf0011" have the right shape but fall outside the
  // range.
  return number >= PRODUCT_CODE_FIRST && number <= PRODUCT_CODE_LAST;
}

bool IsAdvertPosition(int position) { return position >= ADVERT_POSITION_MIN && position <= ADVERT_POSITION_MAX; }

ChannelCatalogue ShopChannelCatalogue() { return {IsShopProductCode, IsAdvertPosition}; }

}  // namespace anvil
