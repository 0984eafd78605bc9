/*
 * Keeps the combat pets beside the warrior in step with the best pieces on the pet tab. When a
 * piece lands, the base class calls AfterForge or AfterResult; both end in CheckFieldLevel, which
 * compares the tiers in the field with those on the board and rebuilds the field through PlacePet
 * when they differ. A new highest tier also opens the popup, and its pet stays inactive until
 * ChangePlayerEquip reveals it. _petGroundNum and _petSkyNum hold the next free slots, so a
 * rebuild must set them back to 0 first.
 */
#include "board/EquipPet.h"

#include <algorithm>

#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "combat/Pet.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"

namespace anvil {

void EquipPet::AfterForge() { CheckFieldLevel(false); }

void EquipPet::AfterResult(int tier, GameObject&) {
  if (tier > _maxMakeTearLevel) {
    const std::string name = tier - 1 < static_cast<int>(_objectsName.size()) ? _objectsName[tier - 1] : "";
    // CheckPopUp must come first: it stores the new tier and power that CheckPet reads for its
    // popup.
    CheckPopUp(tier, TierPower(tier), nullptr, name);
    CheckFieldLevel(true);
    CheckPet(tier);
  } else {
    CheckFieldLevel(false);
  }
}

void EquipPet::CheckPet(int level) {
  if (!_popUpManager) return;
  // The inner max keeps the clamp range valid when there are no images. With 10 images and a
  // highest tier of 12, the tenth image is shown.
  const int best = std::clamp(_maxMakeTearLevel, 1, std::max(1, static_cast<int>(_petImages.size())));
  const std::string image = _petImages.empty() ? "" : _petImages[static_cast<size_t>(best - 1)];
  const std::string name = level - 1 < static_cast<int>(_objectsName.size()) && level >= 1 ? _objectsName[level - 1] : "";
  _popUpManager->EquipPopUp(image, name, type, _maxMakeTearPower, this, level);
}

GameObject* EquipPet::PlacePet(int tier, int posNum) {
  if (tier < 1 || tier > static_cast<int>(_pets.size()) || !_pets[static_cast<size_t>(tier - 1)]) return nullptr;
  if (!EquipObjectPool::current || !_petForder) return nullptr;
  GameObject* pet = EquipObjectPool::current->GetObject(*_pets[static_cast<size_t>(tier - 1)]);
  if (!pet) return nullptr;
  pet->SetParent(_petForder);
  pet->SetPosition(gameObject().Position());
  pet->SetLocalScale(_objScalePet);
  if (auto* fighter = pet->GetComponent<Pet>()) fighter->SetPlace(posNum);
  // The tag decides which slot list the pet uses. When the list has run out, the pet stays at this
  // manager's own position, set above, and the counter still rises.
  if (pet->CompareTag("PetGround")) {
    if (_petGroundNum < static_cast<int>(_petGroundPos.size())) pet->SetLocalPosition(_petGroundPos[static_cast<size_t>(_petGroundNum)]);
    ++_petGroundNum;
  } else {
    if (_petSkyNum < static_cast<int>(_petSkyPos.size())) pet->SetLocalPosition(_petSkyPos[static_cast<size_t>(_petSkyNum)]);
    ++_petSkyNum;
  }
  pet->SetActive(true);
  return pet;
}

void EquipPet::CheckFieldLevel(bool maxTear) {
  if (!_petForder || !_gameManager) return;
  std::vector<Pet*> field;
  for (size_t i = 0; i < _petForder->ChildCount(); ++i) {
    GameObject& child = _petForder->Child(i);
    // Inactive pets are kept in the list, so a best pet still waiting for its reveal counts as
    // part of the field.
    if (child.CompareTag("ObjPool")) continue;
    if (auto* pet = child.GetComponent<Pet>()) field.push_back(pet);
  }
  std::stable_sort(field.begin(), field.end(), [](Pet* a, Pet* b) { return a->_tearLevel > b->_tearLevel; });
  std::vector<MouseEventEquip*> board;
  if (GameObject* folder = _gameManager->_tapForder[KIND_PET]) {
    for (size_t i = 0; i < folder->ChildCount(); ++i) {
      GameObject& child = folder->Child(i);
      if (!child.CompareTag("Equip") || !child.ActiveSelf()) continue;
      if (auto* piece = child.GetComponent<MouseEventEquip>()) board.push_back(piece);
    }
  }
  std::stable_sort(board.begin(), board.end(), Sort{});
  // A negative limit is raised to 0 before the cast, since as size_t it would become a huge
  // number.
  const size_t wanted = std::min(static_cast<size_t>(std::max(_maxPutPetNum, 0)), board.size());
  const size_t n = std::min(wanted, field.size());
  // A field with fewer pets than wanted differs at once; otherwise the tiers are compared rank by
  // rank. Field 7, 5, 3 against board 7, 6, 3 differs at the second rank and is rebuilt.
  bool same = n == wanted;
  for (size_t i = 0; same && i < n; ++i) same = field[i]->_tearLevel == board[i]->tearLevel;
  if (same) return;
  for (Pet* pet : field) EquipObjectPool::current->PoolObject(pet->gameObject());
  _petGroundNum = 0;
  _petSkyNum = 0;
  GameObject* best = nullptr;
  for (size_t i = 0; i < wanted; ++i) {
    GameObject* pet = PlacePet(board[i]->tearLevel, static_cast<int>(i) + 1);
    if (i == 0) best = pet;
  }
  // The best pet is revealed by the warrior's equipment change, after the popup.
  if (maxTear && best) best->SetActive(false);
}

// Replaces the base class's change of clothes. The folder is searched after the wait, so no pet
// pointer is held across it.
Routine EquipPet::ChangePlayerEquip(std::string) {
  co_await Wait(changePlayerEquipTime);
  if (!_petForder) co_return;
  std::vector<GameObject*> hidden;
  for (size_t i = 0; i < _petForder->ChildCount(); ++i) {
    GameObject& child = _petForder->Child(i);
    if (!child.ActiveSelf() && !child.CompareTag("ObjPool")) hidden.push_back(&child);
  }
  for (GameObject* pet : hidden) {
    pet->SetActive(true);
    if (_gameManager) {
      const Vec2 at = pet->Position();
      _gameManager->StartObjPool(_gameManager->_boomPrefab, at.x, at.y, nullptr, "");
    }
    if (_soundManager) _soundManager->PlaySound("boom");
  }
}

void EquipPet::LoadEquip(const SaveData& data) {
  // The pieces must be restored before the field is compared. Without a saved highest tier this
  // call also reaches FirstLoad below.
  EquipWeapon::LoadEquip(data);
  CheckFieldLevel(false);
}

void EquipPet::FirstLoad() {
  EquipWeapon::FirstLoad();
  _petGroundNum = 0;
  _petSkyNum = 0;
  if (!_pets.empty() && _pets[0] && EquipObjectPool::current && _petForder) {
    GameObject* pet = EquipObjectPool::current->GetObject(*_pets[0]);
    if (pet) {
      pet->SetParent(_petForder);
      pet->SetLocalScale(_objScalePet);
      if (!_petGroundPos.empty()) pet->SetLocalPosition(_petGroundPos[0]);
      if (auto* fighter = pet->GetComponent<Pet>()) fighter->SetPlace(1);
      pet->SetActive(true);
      // Slot 0 is taken, so the next ground pet gets slot 1.
      _petGroundNum = 1;
    }
  }
}

}  // namespace anvil
