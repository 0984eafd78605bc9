#pragma once
#include <string>
#include <vector>

#include "BoardHelpers.h"
#include "persistence/SaveLoadData.h"
#include "platform/RoutineScheduler.h"
#include "platform/ScriptedChannelSdk.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/AdManager.h"
#include "rewards/BuffOnOff.h"
#include "shop/GoblineShop.h"
#include "shop/PayCallback.h"
#include "shop/ShopBuff.h"
#include "shop/ShopBuffOnOff.h"
#include "shop/ShopManager.h"

namespace anvil::test {

// The main scene with handles on the shop: its manager, the boosts, the scripted channel and a way to
// close the game and start it again some time later.
class ShopFixture : public BoardFixture {
 protected:
  ShopManager& shop() { return Get<ShopManager>("Main/ShopManager"); }
  AdManager& ads() { return Get<AdManager>("Main/AdManager"); }
  ScriptedChannelSdk& sdk() { return *static_cast<ScriptedChannelSdk*>(engine().Service<IChannelSdk>()); }
  // The advert (false) or shop (true) boost of a kind.
  Ad_MakeDouble& boost(BoostKind kind, bool shopBoost) {
    auto& list = shopBoost ? ads()._shop_MakeDouble : ads()._ad_MakeDouble;
    return *list[static_cast<size_t>(kind)];
  }
  ShopBuff& offer(BoostKind kind) { return *shop()._shopBuffs[static_cast<size_t>(kind)]; }

  // Starts the main scene with the channel answering as `channel` says.
  void StartShop(const std::string& channel = "approve") { StartPlay(std::nullopt, channel); }

  // Closes the game as a player would (quit moment, saves written) and starts it again `away` seconds
  // later on the clock; a negative `away` is a clock set back.
  void Restart(double away, const std::string& channel = "approve") {
    const DateTime now = session_->Clock()->Now();
    engine().Quit();
    session_.reset();
    StartPlay(now.Plus(away), channel);
  }
  // The app goes to the background for `away` seconds and comes back (no frames run meanwhile).
  void Away(double away) {
    engine().SetPaused(true);
    session_->Clock()->Advance(away);
    engine().SetPaused(false);
  }

  // Channel calls of a kind logged since the start (or the last TakeChannel), by their name or code.
  std::vector<std::string> Calls(ChannelLogKind kind) {
    std::vector<std::string> out;
    for (const auto& e : sdk().KeptLog().Entries()) {
      if (e.kind == kind) out.push_back(e.name);
    }
    return out;
  }
  // Runs frames until no payment waits (at most two seconds); true when none waits.
  bool Settled() {
    auto* receiver = PayCallback::GetInstanceCallBack();
    return FramesUntil(120, [receiver] { return !receiver->PaymentPending(); }) >= 0;
  }
  // Goblin bags on a tab with their tiers.
  std::vector<int> Bags(int kind) {
    std::vector<int> tiers;
    GameObject* folder = gm()._tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      GameObject& c = folder->Child(i);
      if (!c.ActiveSelf()) continue;
      if (auto* bag = c.GetComponent<MouseEventGobline>()) tiers.push_back(bag->tearLevel);
    }
    return tiers;
  }
  // Routines the component runs now.
  size_t Routines(const Component& owner) { return engine().Routines().RunningCount(&owner); }
};

}  // namespace anvil::test
