#include "app/sim/CasualPolicy.h"

#include "upgrades/WarriorUpgrade.h"

namespace anvil {

Turn CasualPolicy::Play(Hands& hands) {
  const bool acted = AnswerPopups(hands) || CloseStrayPanel(hands) || FollowGuide(hands) || PickChapter(hands) || ClaimDoublings(hands) || MergeAPair(hands) ||
                     ChangePocket(hands) || OpenABag(hands) || BuyUpgrades(hands) || ChangeTab(hands) || Forge(hands);
  return acted ? Turn::Acted : Turn::Waited;
}

UpgradeChoice CasualPolicy::ChooseUpgrade(Hands& hands, bool) {
  for (UpgradeCurrency currency : {UpgradeCurrency::Coin, UpgradeCurrency::Diamond}) {
    const UpgradeRow* cheapest = nullptr;
    for (const UpgradeRow& row : hands.UpgradeRows()) {
      if (row.row->Currency() != currency || !Available(row) || !CanPay(hands, row)) continue;
      if (!cheapest || row.row->_price < cheapest->row->_price) cheapest = &row;
    }
    if (cheapest) return {cheapest, false};
  }
  return {};
}

}  // namespace anvil
