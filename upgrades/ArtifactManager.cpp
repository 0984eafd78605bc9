/*
 * Sells random artifact raises for diamonds. A press on the buy button first checks that the
 * current warrior level admits an artifact below its maximum, then takes the price, saves the
 * balance and draws one index, which the artifact itself raises and saves. Two questions are kept
 * apart throughout: whether something can be drawn now, and whether something could be drawn at
 * the highest warrior level. Only a no to the second closes the chest for good.
 */
#include "upgrades/ArtifactManager.h"

#include <algorithm>

#include "board/BigNumber.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "persistence/SaveLoadData.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/CautionPopups.h"
#include "ui/PopUpManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/UpgradeCurrency.h"
#include "upgrades/WarriorUpgrade_Level.h"

namespace anvil {

void ArtifactManager::OnCreate() {
  GameObject* at = &gameObject();
  while (at->Parent()) at = at->Parent();
  // The shared managers are looked up on the topmost parent, and only for fields the scene left
  // empty.
  if (auto* hub = at->GetComponent<ParentComponent>()) {
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_popUpManager) _popUpManager = hub->_popUpManager;
  }
  if (!_bigNumber) _bigNumber = at->GetComponent<BigNumber>();
}

void ArtifactManager::OnEnable() {
  CheckPriceColor::CheckPriceColorEvent.Add(this, [this](Color buy, Color notBuy) { CheckColor(buy, notBuy); });
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData&) { MaxLevelCheck(); });
}

// Level 24 gives 3, level 25 gives 1 and level 75 gives 0. The lower limit must be tested first,
// since a level below 25 is also below 75.
int ArtifactManager::LowestIndexAt(int warriorLevel) {
  if (warriorLevel < SECOND_TIER_LEVEL) return LOWEST_BELOW_SECOND;
  if (warriorLevel < FIRST_TIER_LEVEL) return LOWEST_BELOW_FIRST;
  return 0;
}

int ArtifactManager::LowestIndex() const {
  // Without a level component the warrior counts as level 0, so the first three artifacts stay
  // out.
  return LowestIndexAt(_warriorUpgrade_Level ? _warriorUpgrade_Level->_curLevel : 0);
}

// Empty slots are skipped but keep their place: the results are positions in `_artifacts`, which
// the tiers depend on, so reordering that list changes which artifacts are held back.
std::vector<int> ArtifactManager::CandidatesFrom(int lowest) const {
  std::vector<int> out;
  for (int i = lowest; i < static_cast<int>(_artifacts.size()); ++i) {
    const Artifact_03* artifact = _artifacts[static_cast<size_t>(i)];
    if (artifact && !artifact->AtMax()) out.push_back(i);
  }
  return out;
}

std::vector<int> ArtifactManager::Candidates() const { return CandidatesFrom(LowestIndex()); }

bool ArtifactManager::NothingEverDrawn() const {
  // The larger of the two is taken so that a current level above the stated maximum still counts.
  const int top = _warriorUpgrade_Level ? std::max(_warriorUpgrade_Level->MaxLevel(), _warriorUpgrade_Level->_curLevel) : 0;
  return CandidatesFrom(LowestIndexAt(top)).empty();
}

// An empty list counts as all at maximum, and so do empty slots.
bool ArtifactManager::AllMax() const {
  for (const Artifact_03* artifact : _artifacts) {
    if (artifact && !artifact->AtMax()) return false;
  }
  return true;
}

void ArtifactManager::CheckPrice() {
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent("Treasur_chest_button", "");
  // A chest with nothing the warrior level admits would draw forever: it is refused before anything is
  // paid, and the player is told that the artifacts left need a higher warrior level.
  if (Candidates().empty()) {
    // At warrior level 10 with only artifact 0 below its maximum, there are no candidates now but
    // there will be at level 75, so the player gets the caution instead of "Max".
    if (NothingEverDrawn()) {
      MaxLevelCheck();
      return;
    }
    Log::Info("the treasure chest has no artifact to raise at this warrior level");
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_CHEST_NEEDS_LEVEL);
    return;
  }
  // Payment comes after the candidate check, so the draw in `Check` finds the same non-empty list
  // and no diamonds are spent for nothing.
  if (!Pay(_gameManager, UpgradeCurrency::Diamond, _initPrice)) {
    if (_popUpManager) _popUpManager->CautionPopUp(ShortCaution(UpgradeCurrency::Diamond));
    return;
  }
  SaveBalance(_gameManager, UpgradeCurrency::Diamond);
  Check();
}

void ArtifactManager::Check() {
  const std::vector<int> candidates = Candidates();
  if (candidates.empty()) return;
  const int pick = GetEngine().Rand().Range(0, static_cast<int>(candidates.size()));
  Upgrade(candidates[static_cast<size_t>(pick)]);
}

void ArtifactManager::Upgrade(int n) {
  if (n < 0 || n >= static_cast<int>(_artifacts.size()) || !_artifacts[static_cast<size_t>(n)]) return;
  if (_artifacts[static_cast<size_t>(n)]->AtMax()) return;
  ArtifactActive(n);
}

void ArtifactManager::ArtifactActive(int n) {
  Artifact_03& artifact = *_artifacts[static_cast<size_t>(n)];
  const std::string sprite = artifact._image ? artifact._image->Sprite() : "";
  const std::string name = artifact._name ? artifact._name->GetText() : "";
  if (_popUpManager) _popUpManager->ArtifactPopUp(sprite, name);
  // This raise may have been the last one possible, so the chest is checked again right after it.
  artifact.UpgradePublic();
  MaxLevelCheck();
}

// Works one way: nothing in this class makes the button pressable again or restores the price
// text.
void ArtifactManager::MaxLevelCheck() {
  if (!NothingEverDrawn()) return;
  if (_priceText) _priceText->SetText("Max");
  if (_priceBtn) _priceBtn->SetInteractable(false);
}

void ArtifactManager::CheckColor(Color buyColor, Color notBuyColor) {
  if (!_buyBtnImage) return;
  // The button also takes the "not buy" colour when no artifact can be drawn, however many
  // diamonds there are.
  const bool affordable = !Candidates().empty() && CanPay(_gameManager, UpgradeCurrency::Diamond, _initPrice);
  _buyBtnImage->SetColor(affordable ? buyColor : notBuyColor);
}

}  // namespace anvil
