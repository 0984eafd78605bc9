/*
 * Maps short popup names to small functions that call the popup manager with sample figures, so
 * that a script can open a popup without playing up to it. OpenScriptPopup finds the manager in
 * the active scene, packs it with the script's number into a Context and runs the entry whose name
 * matches. An entry answers false when it has no such variant, and the caller turns that into the
 * error text. ScriptPopupNames walks the same table, so the list and the lookup cannot drift
 * apart.
 */
#include "app/window/ScriptPopups.h"

#include <functional>
#include <map>

#include "board/EquipWeapon.h"
#include "board/ParentComponent.h"
#include "combat/StageManager.h"
#include "persistence/EquipmentTable.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "rewards/AdManager.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

// What an opener may use. `hub` is null when the scene's Main object has no ParentComponent, so
// openers test it before reading through it; `n` is the script's number, 0 when none was given.
struct Context {
  Engine& engine;
  PopUpManager& popups;
  ParentComponent* hub;
  int n;
};

using Opener = std::function<bool(Context&)>;

// Falls back to the plain word "Weapon" when the engine has no equipment table or the tier lies
// outside 1 to the table's top tier.
std::string PieceName(Engine& engine, int tier) {
  const auto* table = engine.Service<EquipmentTable>();
  return table && tier >= 1 && tier <= table->TopTier(KIND_WEAPON) ? table->Name(KIND_WEAPON, tier) : "Weapon";
}

// Built on the first call and shared from then on; a vector keeps the written order, which
// ScriptPopupNames reports. In entries of the form `range && (call, true)` the range test comes
// first, so a bad number never reaches the popup manager, and the comma turns the finished call
// into true.
const std::vector<std::pair<std::string, Opener>>& Catalogue() {
  static const std::vector<std::pair<std::string, Opener>> kOpeners = {
      {"caution", [](Context& c) { return c.n >= 0 && c.n < CAUTION_COUNT && (c.popups.CautionPopUp(c.n), true); }},
      {"goblin-caution", [](Context& c) { return c.n >= 0 && c.n < 2 && (c.popups.GoblineCautionPopUp(c.n), true); }},
      {"fail", [](Context& c) { return c.n >= 0 && c.n < FAIL_COUNT && (c.popups.FailPopUp(c.n), true); }},
      {"news", [](Context& c) { return c.popups.NewsPopUp(), true; }},
      {"artifact", [](Context& c) { return c.popups.ArtifactPopUp("chest", "Artifact"), true; }},
      {"equip", [](Context& c) {
         const int tier = std::max(1, c.n);
         EquipWeapon* ew = c.hub ? c.hub->_equips[KIND_WEAPON] : nullptr;
         // The fourth argument doubles with each tier, 1 for tier 1 and 16 for tier 5; the shift
         // stops at 30 because a larger one would overflow an int.
         c.popups.EquipPopUp("weapon_" + std::to_string(tier), PieceName(c.engine, tier), KIND_WEAPON,
                             static_cast<double>(1 << std::min(tier - 1, 30)), ew, tier);
         return true;
       }},
      {"book", [](Context& c) {
         const int tier = std::max(1, c.n);
         c.popups.BookPopUp("weapon_" + std::to_string(tier), PieceName(c.engine, tier), tier);
         return true;
       }},
      {"reward", [](Context& c) { return c.n >= 0 && c.n < 2 && (c.popups.RewardPopUp(c.n, 1250.0), true); }},
      {"ad", [](Context& c) { return c.n >= 0 && c.n < 5 && (c.popups.AdPopUp(c.n, "X 50"), true); }},
      {"buff", [](Context& c) { return c.n >= 0 && c.n < 3 && (c.popups.BuffPopUp(c.n), true); }},
      {"ads-up-level", [](Context& c) { return c.popups.AdsUpLevel(c.n), true; }},
      {"ads-reset-skill", [](Context& c) { return c.popups.AdsResetSkill(c.n), true; }},
      {"vip-reward", [](Context& c) { return c.popups.VipRewardClick(), true; }},
      {"boss-reward", [](Context& c) { return c.popups.ShowBossRewardPop(), true; }},
      {"book-reward", [](Context& c) { return c.n >= 0 && c.n < KIND_COUNT && (c.popups.ShowBookRewardPop(c.n), true); }},
      {"gift-card", [](Context& c) { return c.popups.ShowGiftCardView(0, 1, nullptr, nullptr, {}, false), true; }},
      {"first-skill", [](Context& c) { return c.n >= 0 && c.n < 4 && (c.popups.ShowFirstSkillPop(c.n), true); }},
      {"stage", [](Context& c) {
         StageManager* stages = c.hub ? c.hub->_stageManager : nullptr;
         // Chapters count from 1, so "stage" without a number is refused. A missing stage manager
         // gives the same answer, and the script then reads that the variant does not exist.
         if (!stages || c.n < 1 || c.n > CHAPTER_COUNT) return false;
         stages->ClickChapterBtn(c.n);
         return true;
       }},
      {"special", [](Context& c) { return c.n >= 0 && c.n < 3 && (c.popups.SpecialStagePopUp(c.n, "06:59 (Min)"), true); }},
      {"offline", [](Context& c) { return c.popups.OffLineRewardPopUp("12.50 A", 12500.0), true; }},
      {"review", [](Context& c) { return c.popups.ReviewPopUp(), true; }},
      {"first-reward", [](Context& c) { return c.popups.FirstRewardPopUp(), true; }},
      {"cloud", [](Context& c) { return (c.n == 0 || c.n == 3 || c.n == 4) && (c.popups.LoadPopUp(c.n), true); }},
      {"cloud-done", [](Context& c) { return c.popups.SaveLoadSuccess(c.n != 0), true; }},
      {"cloud-confirm", [](Context& c) { return c.popups.LoadConfirmPopUp({25300.0, 2, 14, "2026-03-12 18:40"}), true; }},
      {"buff-mail", [](Context& c) { return c.popups.BuffMailClick(c.n != 0), true; }},
      {"coupon-mail", [](Context& c) { return c.popups.CouponMailPopUp(), true; }},
      {"shop", [](Context& c) { return c.popups.ShopPopUp(c.n != 0), true; }},
      {"vip", [](Context& c) { return c.popups.VipPopUp(), true; }},
      {"master", [](Context& c) { return c.popups.MasterPopUp(), true; }},
      {"ranking", [](Context& c) { return c.popups.RankingPopUp(12, 3456), true; }},
      {"goblin", [](Context& c) {
         if (c.n < 0 || c.n >= 5) return false;
         // The goblin shop opens with its offers drawn, as a goblin's tap opens it.
         AdManager* ads = c.hub ? c.hub->_adManager : nullptr;
         // Only variant 0 goes through the ad manager; without one it opens directly, as variants
         // 1 to 4 do.
         if (c.n == 0 && ads) return ads->ShowGoblinShop(), true;
         return c.popups.GoblinePopUp(c.n), true;
       }},
      {"rank-crack", [](Context& c) { return c.popups.RankCrackPopUp(), true; }},
      {"loading", [](Context& c) { return c.popups.ShowLoadingPopUp(true), true; }},
      {"exit", [](Context& c) {
         c.popups.BackKey();
         return true;
       }},
      {"close", [](Context& c) {
         PopUpManager& p = c.popups;
         for (GameObject* popup : p._popUpTotal) SetActiveIf(popup, false);
         SetActiveIf(p._cautionPopUpAni, false);
         SetActiveIf(p._blockBg, false);
         p.ShowLoadingPopUp(false);
         return true;
       }},
  };
  return kOpeners;
}

}  // namespace

bool OpenScriptPopup(Engine& engine, const std::string& name, int number, std::string& error) {
  Scene* scene = engine.ActiveScene();
  GameObject* object = scene ? scene->Find("Main/PopUpManager") : nullptr;
  auto* popups = object ? object->GetComponent<PopUpManager>() : nullptr;
  // A missing scene, a missing object and an object without the component all arrive here as null
  // and share one message.
  if (!popups) {
    error = "no popup manager in this scene";
    return false;
  }
  GameObject* main = scene->Find("Main");
  Context context{engine, *popups, main ? main->GetComponent<ParentComponent>() : nullptr, number};
  for (const auto& [known, open] : Catalogue()) {
    if (known != name) continue;
    if (open(context)) return true;
    // The name was right, so only the number is reported; the search ends here without trying
    // later entries.
    error = "popup \"" + name + "\" has no variant " + std::to_string(number);
    return false;
  }
  error = "no popup named \"" + name + "\"";
  return false;
}

std::vector<std::string> ScriptPopupNames() {
  std::vector<std::string> names;
  for (const auto& [name, open] : Catalogue()) names.push_back(name);
  return names;
}

}  // namespace anvil
