/*
 * Sets the lowest tier the anvil forges for one kind of piece and brings the board into line when
 * that tier is bought. A purchase sets the forge tier first, then puts out a piece if the tier
 * beats the best one made so far, then pools the weaker pieces and pets, and finally recounts
 * totals. Restoring a save goes no further than the forge tier and the texts.
 */
#include "upgrades/Upgrade_InitTearUp.h"

#include <algorithm>
#include <vector>

#include "board/EquipPet.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "combat/Pet.h"
#include "combat/PlayerWpState.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace anvil {

// Level 1 costs 50 and level 6 reaches the cap of 300, so level 7 also costs 300 rather than 350.
void Upgrade_InitTearUp::PriceCalculate() { _price = std::min(PRICE_STEP * _curLevel, PRICE_MAX); }

void Upgrade_InitTearUp::Load(const SaveData& saveData) {
  if (const auto level = SavedLevel(saveData)) _curLevel = *level;
  ShowLevel();
  CheckMaxLevel();
  // The tier is capped by what the weapon supports, but _curLevel keeps the saved value.
  if (_equipWeapon) _equipWeapon->SetDefaultTearLevel(std::min(Tier(), _equipWeapon->_maxTearLevel));
}

void Upgrade_InitTearUp::Upgrade(bool load) {
  if (!_equipWeapon) return;
  const int tier = std::min(Tier(), _equipWeapon->_maxTearLevel);
  _equipWeapon->SetDefaultTearLevel(tier);
  if (load) return;
  if (_equipWeapon->_maxMakeTearLevel < tier) AnnounceNewBest(tier);
  // Runs after the new best piece is placed. The test is strictly below `tier`, so pieces of the
  // new tier stay on the board.
  ClearBelow(tier);
  if (_playerWpState) _playerWpState->TotalValue();
  if (_gameManager && _gameManager->_curTap == _typeNum) _gameManager->PutNumCalcul(_typeNum);
}

void Upgrade_InitTearUp::AnnounceNewBest(int tier) {
  PrefabRef prefab = _equipWeapon->TierPrefab(tier);
  GameObject* piece = prefab && EquipObjectPool::current ? EquipObjectPool::current->GetObject(*prefab) : nullptr;
  if (!piece) {
    Log::Error("no piece of tier " + std::to_string(tier) + " for the new forge tier");
    return;
  }
  _gameManager->AddPieces(_typeNum);
  _equipWeapon->PlacePiece(*piece, NEW_PIECE_AT.x, NEW_PIECE_AT.y, _gameManager->_curPocket);
  const auto& names = _equipWeapon->_objectsName;
  // Tiers count from 1 and names from 0, so tier 3 reads names[2]. A tier beyond the list gets an
  // empty name.
  const std::string name = tier - 1 < static_cast<int>(names.size()) ? names[static_cast<size_t>(tier - 1)] : "";
  _equipWeapon->CheckPopUp(tier, EquipWeapon::TierPower(tier), piece, name);
  if (_equipPet) _equipPet->CheckPet(tier);
}

void Upgrade_InitTearUp::ClearBelow(int tier) {
  // The weaker pieces go back to their pool, as a merge takes its sources: objects that others still
  // point at (a drag, the automatic combine's list) stay alive and are only put away.
  GameObject* folder = _gameManager ? _gameManager->_tapForder[static_cast<size_t>(_typeNum)] : nullptr;
  if (!folder || !EquipObjectPool::current) return;
  // Pieces are gathered first and pooled afterwards, so the loop over the children holds even if
  // pooling moves an object out of the folder.
  std::vector<GameObject*> weaker;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (!child.CompareTag("Equip") || !child.ActiveSelf()) continue;
    auto* piece = child.GetComponent<MouseEventEquip>();
    if (piece && piece->tearLevel > 0 && piece->tearLevel < tier) weaker.push_back(&child);
  }
  for (GameObject* piece : weaker) EquipObjectPool::current->PoolObject(*piece);
  // The piece count drops by the number pooled in one call. A folder was found, so _gameManager is
  // not null here.
  if (!weaker.empty()) _gameManager->RemovePieces(_typeNum, static_cast<int>(weaker.size()));
  if (!_equipPet || !_equipPet->_petForder) return;
  std::vector<GameObject*> pets;
  for (size_t i = 0; i < _equipPet->_petForder->ChildCount(); ++i) {
    GameObject& child = _equipPet->_petForder->Child(i);
    if (child.CompareTag("ObjPool")) continue;
    if (auto* pet = child.GetComponent<Pet>(); pet && pet->_tearLevel < tier) pets.push_back(&child);
  }
  for (GameObject* pet : pets) EquipObjectPool::current->PoolObject(*pet);
  _equipPet->CheckFieldLevel(false);
}

}  // namespace anvil
