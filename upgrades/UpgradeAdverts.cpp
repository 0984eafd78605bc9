#include "upgrades/UpgradeAdverts.h"

#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "shop/AdVedioCallBack.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

constexpr UpgradeAdvert kAdverts[] = {
    {76, "violent_ads", 3},          {77, "forging_ads", 3},           {78, "lightning_ads", 3},
    {79, "auto_forging_ads", 3},     {80, "no_gold_uplv_ads", 5},      {81, "no_gold_light_ads", 6},
    {82, "no_gold_crit1_ads", 7},    {83, "no_gold_crit2_ads", 8},     {84, "no_gold_ATKspeed_ads", 9},
    {85, "no_gold_moveSpeed_ads", 10}, {86, "no_gold_violentCD_ads", 11}, {87, "no_gold_refreshCD_ads", 12},
    {88, "no_gold_lightCD_ads", 13}, {89, "no_gold_forgingCD_ads", 14}};

}  // namespace

const UpgradeAdvert* UpgradeAdverts::Find(int event) {
  for (const UpgradeAdvert& advert : kAdverts) {
    if (advert.event == event) return &advert;
  }
  return nullptr;
}

bool UpgradeAdverts::AdvertButton(int event) {
  const UpgradeAdvert* advert = Find(event);
  if (!advert) {
    Log::Warning("advert button " + std::to_string(event) + " is not an upgrade advert");
    return false;
  }
  if (Pending(event)) return false;
  auto* sdk = GetEngine().Service<IChannelSdk>();
  AdVedioCallBack* receiver = AdVedioCallBack::GetInstanceCallBack();
  if (!sdk || !receiver) {
    Log::Warning("no advert channel: advert " + std::to_string(event) + " not asked for");
    return false;
  }
  sdk->LogEvent(std::string(advert->logName), "");
  if (!receiver->RequestAdvert(this, advert->position, [this, event](bool watched) { Reward(event, watched); })) {
    return false;
  }
  pending_.insert(event);
  return true;
}

void UpgradeAdverts::Reward(int event, bool watched) {
  pending_.erase(event);
  if (!watched) return;
  if (event >= FIRST_FREE_LEVEL) {
    if (WarriorUpgrade* row = _freeLevelRows[static_cast<size_t>(event - FIRST_FREE_LEVEL)]) row->FreeUpLevel();
    return;
  }
  if (SkillOnOff* skill = _refillSkills[static_cast<size_t>(event - FIRST_REFILL)]) skill->ReStart();
}

}  // namespace anvil
