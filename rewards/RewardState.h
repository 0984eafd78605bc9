#pragma once

namespace anvil {

// The reward an advert or the free reward popup has still to pay.
enum class RewardState {
  Null = 0,           // nothing pending
  RewardCoin = 1,     // free coins
  RewardDiamond = 2,  // free diamonds
  MakeX2 = 3,         // the forge boost, after an advert
  CoinX2 = 4,         // the coin boost, after an advert
  SpeedX2 = 5,        // the speed boost, after an advert
  AdCoin = 6,         // coins, after an advert
  AdDiamond = 7,      // diamonds, after an advert
  OffLine = 8,        // the offline earnings doubled, after an advert
};

// The name of a state as the command line shows it ("Null", "RewardCoin", ...).
const char* RewardStateName(RewardState state);

}  // namespace anvil
