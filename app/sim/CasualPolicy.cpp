/*
 * Picks what a casual bot does next: Play tries its actions in a fixed order, and Cheapest finds
 * the lowest-priced upgrade for the buying steps.
 */
#include "app/sim/CasualPolicy.h"

#include "upgrades/WarriorUpgrade.h"

namespace anvil {

Turn CasualPolicy::Play(Hands& hands) {
  // The chain stops at the first action that succeeds, so its order is the priority, and forging
  // waits until nothing else applies.
  const bool acted = AnswerPopups(hands) || CloseStrayPanel(hands) || FollowGuide(hands) || PickChapter(hands) || ClaimDoublings(hands) || MergeAPair(hands) ||
                     ChangePocket(hands) || OpenABag(hands) || BuyUpgrades(hands) || OpenChest(hands) ||
                     SwitchOnAutomatic(hands) || ChangeTab(hands) || Forge(hands);
  return acted ? Turn::Acted : Turn::Waited;
}

const UpgradeRow* CasualPolicy::Cheapest(Hands& hands, UpgradeCurrency currency, bool affordable) const {
  const UpgradeRow* cheapest = nullptr;
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    if (row.row->Currency() != currency || !Available(row) || (affordable && !CanPay(hands, row))) continue;
    if (!cheapest || row.row->_price < cheapest->row->_price) cheapest = &row;
  }
  return cheapest;
}

}  // namespace anvil
