// The shop in the driver: the `shop` and `boosts` keys of `state`, the shop buttons, and the answers of
// the channel's stand-in.
#include "app/cli/CliParts.h"
#include "board/GameManager.h"
#include "combat/PlayerState.h"
#include "platform/ScriptedChannelSdk.h"
#include "platform/UiText.h"
#include "rewards/AdManager.h"
#include "shop/AdVedioCallBack.h"
#include "shop/GoblineShop.h"
#include "shop/PayCallback.h"
#include "shop/ShopCatalogue.h"
#include "shop/ShopManager.h"

namespace anvil {
namespace {

using nlohmann::json;

std::string Label(const Text* text) { return text ? text->GetText() : std::string(); }

// Looks at the object's own flag and not at its parents, so a pack still counts as listed while
// the shop window is closed.
bool Listed(const GameObject* object) { return object && object->ActiveSelf(); }

// One shape for the starter, VIP and warrior timers. `remaining` is the figure counted by the game
// and `label` the text on the screen, so the two can be compared.
json Clock(bool on, float left, const std::string& label) {
  return {{"on", on}, {"remaining", left}, {"label", label}};
}

void ShopState(CliContext& cli, json& out) {
  auto* shop = cli.Find<ShopManager>();
  // Without a ShopManager neither `shop` nor `boosts` is written, although the boosts themselves
  // belong to the AdManager.
  if (!shop) return;
  // The two callbacks are reached through their own static accessors and not through cli.Find.
  // Either may be null, which then reads as nothing pending.
  auto* pay = PayCallback::GetInstanceCallBack();
  auto* advert = AdVedioCallBack::GetInstanceCallBack();
  auto* player = cli.Find<PlayerState>();
  // The AdManager is taken from the shop's own pointer. When it is null, the goblin packs and the
  // boosts come out as empty arrays.
  auto* ads = shop->_adManager;
  json s;
  s["payer"] = shop->Payer();
  s["diaBuyCount"] = shop->_diaBuyCount;
  s["productId"] = shop->productId;
  s["pendingPayment"] = pay && pay->PaymentPending() ? json(pay->PendingProduct()) : json(nullptr);
  s["pendingAdvert"] = advert && advert->AdvertPending() ? json(advert->PendingPosition()) : json(nullptr);
  s["starter"] = Clock(shop->StarterRunning(), shop->StarterLeft(), Label(shop->starterTimerText));
  // `on` is the GameManager's flag while `remaining` comes from the shop, so the one is not worked
  // out from the other. Of the several VIP labels only the first is reported, after a check that
  // there is one.
  json vip = Clock(shop->_gameManager && shop->_gameManager->_vip, shop->VipLeft(),
                   shop->vipTimerText.empty() ? std::string() : Label(shop->vipTimerText[0]));
  // VIP has two values that the other clocks lack, so they are added to the common shape before it
  // is stored.
  vip["rewardDays"] = shop->vipDay;
  vip["rewardDue"] = shop->VipRewardDue();
  s["vip"] = vip;
  s["warriorBuff"] = Clock(shop->_gameManager && shop->_gameManager->_warriorPack, shop->WarriorBuffLeft(),
                           Label(shop->warriorBuffTimerText));
  json goblinPacks = json::array();
  if (ads) {
    // Unowned packs are pushed as false, so the position in the array stays the pack's index.
    for (bool owned : ads->_goblinSetBuy) goblinPacks.push_back(owned);
  }
  // The starter pack is recognised by its effect: the player's _starterSpeed equals STARTER_SPEED.
  // Code that changes how that speed is set changes this answer too. The warrior pack is entry 7
  // of _warriorBuy.
  s["packs"] = {{"starter", player && player->_starterSpeed == ShopManager::STARTER_SPEED},
                {"master", ads && ads->_masterBuy},
                {"warrior", player && player->_warriorBuy[7]},
                {"goblin", goblinPacks},
                {"listed", {Listed(shop->_packs[0]), Listed(shop->_packs[1]), Listed(shop->_packs[2])}}};
  json goblin = json::array();
  // Several objects may carry a GoblineShop, so every object is visited where Find would give a
  // single component. The object's name tells the entries apart.
  cli.GetEngine().ForEachObject([&](GameObject& o) {
    if (auto* g = o.GetComponent<GoblineShop>()) {
      goblin.push_back({{"name", o.Name()},
                        {"kind", g->typeNum},
                        {"tier", g->_makeTear},
                        {"price", g->_price},
                        {"currency", g->_diamondPrice ? "diamond" : "coin"},
                        {"bought", g->Bought()}});
    }
  });
  s["goblin"] = goblin;
  out["shop"] = s;

  json boosts = json::array();
  if (ads) {
    // Pass 0 reads the advert boosts and pass 1 the shop boosts, so the advert ones come first.
    // The same kind can occur in both lists, and `source` tells them apart.
    for (int source = 0; source < 2; ++source) {
      const auto& list = source == 0 ? ads->_ad_MakeDouble : ads->_shop_MakeDouble;
      for (const Ad_MakeDouble* b : list) {
        // Empty slots are dropped, so a position in `boosts` is not an index into either list.
        if (!b) continue;
        boosts.push_back({{"kind", BoostKindName(b->Kind())},
                          {"source", source == 0 ? "advert" : "shop"},
                          {"on", b->Running()},
                          {"remaining", b->RemainTime()},
                          {"full", b->FullTime()},
                          {"value", b->_rewardValue}});
      }
    }
  }
  out["boosts"] = boosts;
}

json Buy(CliContext& cli, const std::vector<std::string>& words, const std::string&) {
  if (words.size() != 2) return CliFail("buy takes a shop button number");
  const auto button = CliCount(words[1]);
  // The upper bound keeps the cast to int exact. Whether the button exists is decided by the
  // catalogue lookup below: 1001 is refused here, while a smaller number without a product is
  // refused there.
  if (!button || *button < 0 || *button > 1000) return CliFail("buy takes a shop button number, 0 or more");
  auto* shop = cli.Find<ShopManager>();
  if (!shop) return CliFail("no shop in this scene");
  if (!ProductByButton(static_cast<int>(*button))) return CliFail("no shop button " + words[1]);
  // Goes through the shop's click handler, so the purchase takes the same path as the button. The
  // one frame afterwards lets the game act on it before the reply.
  shop->ClickBuyBtn(static_cast<int>(*button));
  cli.Game().Frames(1);
  return CliOk();
}

json Channel(CliContext& cli, const std::vector<std::string>& words, const std::string& line) {
  // The scripted controls exist only on ScriptedChannelSdk, so the service is cast down to it. The
  // cast gives null both for another implementation and for no service at all, and both end in the
  // same refusal.
  auto* sdk = dynamic_cast<ScriptedChannelSdk*>(cli.GetEngine().Service<IChannelSdk>());
  if (!sdk) return CliFail("this session's channel is not the scripted stand-in");
  // Two words always mean a mode, so `channel send` is also read as one and refused by ParseMode.
  if (words.size() == 2) {
    const auto mode = ScriptedChannelSdk::ParseMode(words[1]);
    if (!mode) return CliFail("channel takes approve, decline or none, or send pay|advert TEXT");
    sdk->SetMode(*mode);
    // Stored only after ParseMode has accepted the word, so an unknown mode never reaches the
    // options.
    cli.NextOptions().channel = words[1];
    return CliOk();
  }
  if (words.size() >= 3 && words[1] == "send" && (words[2] == "pay" || words[2] == "advert")) {
    // The text is the rest of the line after the one space that follows pay or advert (may be empty).
    const size_t at = line.find(words[2], line.find("send") + 4) + words[2].size() + 1;
    // For `channel send pay OK`, "send" is at 8, the search for "pay" starts at 12 and finds 13,
    // and `at` becomes 13 + 3 + 1 = 17, the start of "OK". `channel send pay` is 16 long, so 17
    // lies past its end and the text is empty. Equality is allowed because substr at the exact end
    // returns "".
    const std::string text = at <= line.size() ? line.substr(at) : std::string();
    if (words[2] == "pay") {
      sdk->SendPaymentResult(text);
    } else {
      sdk->SendAdvertResult(text);
    }
    // No frame is run here, unlike in Buy, so anything that needs one waits for a later command
    // that advances the game.
    return CliOk();
  }
  return CliFail("channel takes approve, decline or none, or send pay|advert TEXT");
}

}  // namespace

// Channel and Buy are meant to be used together: the mode is set first, then the purchase is made
// under it, and ShopState shows what is still pending.
void AddShopCliPart(CliCommands& commands) {
  commands.AddState(ShopState);
  commands.AddCommand("buy", "buy N", Buy);
  commands.AddCommand("channel", "channel approve|decline|none|send pay|advert TEXT", Channel);
}

}  // namespace anvil
