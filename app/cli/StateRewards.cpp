// The reward layer in the driver: the `rewards`, `giftCards`, `slotMachine` and `offline` keys of `state`,
// and in `log` the adverts the reward layer asked for with their answers.
#include "app/cli/CliParts.h"
#include "platform/GameObject.h"
#include "rewards/AdManager.h"
#include "rewards/GiftCardView.h"
#include "rewards/SlotMachineView.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil {
namespace {

using nlohmann::json;

// When the object is missing or hidden, only `on` is present and there is no position, so a reader
// must check `on` before using x and y.
json Flyer(const GameObject* flyer) {
  if (!flyer || !flyer->ActiveInHierarchy()) return {{"on", false}};
  const Vec2 at = flyer->Position();
  return {{"on", true}, {"x", at.x}, {"y", at.y}};
}

void RewardsState(CliContext& cli, json& out) {
  auto* ads = cli.Find<AdManager>();
  // All four keys depend on the AdManager. Without one, `giftCards`, `slotMachine` and `offline`
  // are left out as well, even if their views exist.
  if (!ads) return;
  // `timer` is null while no timer runs, which keeps it apart from a running timer with 0 left.
  // Entry 0 of _stork is reported as the stork and entry 1 as the goblin.
  out["rewards"] = {{"state", RewardStateName(ads->_curState)},
                    {"pendingReward", ads->_curReward},
                    {"freeRewardWaiting", ads->FreeRewardWaiting()},
                    {"storkCount", ads->_storkCount},
                    {"storkOffer", ads->_storkShopPopUp},
                    {"countTime", ads->_countTime},
                    {"adViewCount", ads->_adViewCount},
                    {"timer", ads->TimerRunning() ? json(ads->TimerLeft()) : json(nullptr)},
                    {"stork", Flyer(ads->_stork[0])},
                    {"goblin", Flyer(ads->_stork[1])}};
  // Used for the two `open` flags below. A missing manager, or a popup it does not hold, counts as
  // closed.
  auto* popups = cli.Find<PopUpManager>();
  if (auto* view = cli.Find<GiftCardView>()) {
    const bool open = popups && popups->_giftCardViewPop && popups->_giftCardViewPop->ActiveInHierarchy();
    // `firstCard` is null as long as firstOpen is true, because firstNum is reported only after
    // that flag has been cleared. `cards` holds two tiers, for positions 0 and 1.
    out["giftCards"] = {{"open", open},
                        {"faceUp", view->mCardState == GiftCardView::CardState::Front},
                        {"turning", view->isActive},
                        {"cardLevel", view->cardLevel},
                        {"cards", {view->ShownTier(0), view->ShownTier(1)}},
                        {"firstCard", view->firstOpen ? json(nullptr) : json(view->firstNum)},
                        {"advertPending", view->AdvertPending()},
                        {"gifted", view->Gifted()}};
  }
  if (auto* slot = cli.Find<SlotMachineView>()) {
    // `canSpin` needs both flags: the reels have stopped and a move is allowed. `open` comes from
    // the view's own object, unlike the gift cards, whose flag comes from the popup manager.
    out["slotMachine"] = {{"open", slot->gameObject().ActiveInHierarchy()},
                          {"spinning", slot->Spinning()},
                          {"canSpin", slot->Stopped && slot->CanMove},
                          {"spun", slot->HaveMove},
                          {"symbols", slot->RewardName},
                          {"multiplier", slot->Multiplier()},
                          {"gold", slot->GoldNum},
                          {"plain", slot->CommonNum},
                          {"advertPending", slot->AdvertPending()},
                          {"paid", slot->Paid()}};
  }
  const bool offlineOpen = popups && popups->_offLineRewardPopUp && popups->_offLineRewardPopUp->ActiveInHierarchy();
  // The total falls back to 0.0 when the AdManager has no _offAddCoin, so 0 does not prove that
  // such a row exists.
  out["offline"] = {{"total", ads->_offAddCoin ? ads->_offAddCoin->_totalCoin : 0.0}, {"open", offlineOpen}};
}

// `adverts` is written even without an AdManager, as an empty array. Each record pairs what was
// asked for with its answer.
void AdvertLog(CliContext& cli, json& out) {
  json adverts = json::array();
  if (auto* ads = cli.Find<AdManager>()) {
    for (const AdvertRecord& r : ads->TakeAdverts()) {
      adverts.push_back({{"what", r.what}, {"position", r.position}, {"answer", r.answer}});
    }
  }
  out["adverts"] = adverts;
}

}  // namespace

// RewardsState only reads fields and asks questions, while AdvertLog takes the records from the
// AdManager, so the two are kept apart as `state` and `log`.
void AddRewardsCliPart(CliCommands& commands) {
  commands.AddState(RewardsState);
  commands.AddLog(AdvertLog);
}

}  // namespace anvil
