/*
 * Creates stars, turns two merged stars into a piece and opens goblin bags. A new star waits as a
 * Landing in the queue inherited from EquipWeapon; LandStar then puts it on the board or, when the
 * tab is full, adds it to that tab's reserve. Merging two stars frees places that TopUpStars
 * refills from the reserve. The resulting piece is handed to the EquipWeapon of its tab, and the
 * piece count is raised before it lands, because a failed landing takes one off again.
 */
#include "board/EquipStar.h"

#include <algorithm>

#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "persistence/StarTable.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/SoundManager.h"

namespace anvil {

void EquipStar::OnCreate() {
  // The base version fills _gameManager and the other shared pointers from the same hub.
  EquipWeapon::OnCreate();
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _equipWeapon = hub->_equips;
    }
  }
  if (!_starTable) _starTable = GetEngine().Service<StarTable>();
}

void EquipStar::CreateDefultEquip(int kind, int skill) {
  if (!_gameManager || !IsKind(kind)) return;
  // One point serves both the effects and the landing, so the star appears where the effect
  // played.
  const Vec2 at = _gameManager->RandomLandingPoint();
  GameObject* folder = _gameManager->_tapForder[static_cast<size_t>(kind)];
  if (skill == 2) _gameManager->StartObjPool(_gameManager->_combineStarPrefab, at.x, at.y, folder, "");
  if (skill == 1) _gameManager->StartObjPool(_gameManager->_makeStarPrefab, at.x, at.y, folder, "");
  _gameManager->StartObjPool(_gameManager->_boomPrefab, at.x, at.y, folder, "");
  Landing landing;
  landing.what = LandingKind::Star;
  landing.kind = kind;
  landing.x = at.x;
  landing.y = at.y;
  StartRoutine(LandLater(Expect(landing)));
}

void EquipStar::LandStar(const Landing& landing) {
  if (_soundManager) _soundManager->PlaySound("boom");
  // Stars still on their way are not counted. With 63 landed, a limit of 64 and two arriving, the
  // first is placed and the second goes to the reserve.
  if (StarsLanded(landing.kind) >= _maxBoardStars) {
    ++_starReserve[static_cast<size_t>(landing.kind)];
    return;
  }
  PlaceStar(landing.kind, {landing.x, landing.y});
}

void EquipStar::PlaceStar(int kind, Vec2 at) {
  // The star is this manager's tier 1 template, although the piece itself carries tier 0.
  PrefabRef star = TierPrefab(1);
  GameObject* object = star && CObjectPool::current ? CObjectPool::current->GetObject(*star) : nullptr;
  if (!object) return;
  object->SetParent(_gameManager->_tapForder[static_cast<size_t>(kind)]);
  object->SetPosition(at);
  object->SetActive(true);
  if (auto* mouse = object->GetComponent<MouseEventEquip>()) {
    mouse->pocketNum = _gameManager->_curPocket;
    mouse->SetHome(at);
  }
}

int EquipStar::StarsOnBoard(int kind) const {
  int stars = StarsLanded(kind);
  // Land removes an entry before acting on it, so a star is not counted both as landed and as on
  // its way.
  for (const Landing& landing : landings_) stars += landing.what == LandingKind::Star && landing.kind == kind ? 1 : 0;
  return stars;
}

int EquipStar::StarsLanded(int kind) const {
  if (!_gameManager || !IsKind(kind)) return 0;
  int stars = 0;
  const GameObject* folder = _gameManager->_tapForder[static_cast<size_t>(kind)];
  if (!folder) return stars;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    const GameObject& child = folder->Child(i);
    if (child.CompareTag("ObjPool") || !child.ActiveSelf()) continue;
    if (const auto* piece = child.GetComponent<MouseEventEquip>(); piece && piece->tearLevel == 0) ++stars;
  }
  return stars;
}

void EquipStar::SetReserve(int kind, int stars) {
  if (IsKind(kind)) _starReserve[static_cast<size_t>(kind)] = std::max(stars, 0);
}

void EquipStar::TopUpStars(int kind) {
  if (!_gameManager || !IsKind(kind)) return;
  int& reserve = _starReserve[static_cast<size_t>(kind)];
  // Stars on their way keep their places: with 60 landed, 3 coming and a limit of 64, one star
  // leaves the reserve.
  for (int onBoard = StarsOnBoard(kind); reserve > 0 && onBoard < _maxBoardStars; ++onBoard) {
    PlaceStar(kind, _gameManager->RandomLandingPoint());
    --reserve;
  }
}

Routine EquipStar::SoundYeah() {
  co_await Wait(0.5f);
  if (_soundManager) _soundManager->PlaySound("yeah");
}

void EquipStar::DeleteObject(int kind, int, GameObject* obj, GameObject* colObj, float x, float y, bool) {
  if (!_gameManager || !IsKind(kind) || !obj || !colObj) return;
  EquipWeapon* equip = _equipWeapon[static_cast<size_t>(kind)];
  if (!equip) return;
  GameObject* folder = _gameManager->_tapForder[static_cast<size_t>(kind)];
  _gameManager->StartObjPool(_gameManager->_boomPrefab, x, y, folder, "");
  const int top = equip->_maxMakeTearLevel;
  // The candidates are the highest tiers up to top, at most MAX_CANDIDATES of them and none below
  // the forge tier. When top is 3, within the table's limit, and the forge tier is 2, tiers 2 and
  // 3 remain. The min with top leaves at least one candidate.
  int low = top < StarTable::MAX_CANDIDATES ? 1 : top - (StarTable::MAX_CANDIDATES - 1);
  low = std::min(std::max(low, equip->_defaultTearLevel), top);
  const int roll = GetEngine().Rand().Range(1, StarTable::ROLL_MAX + 1);
  if (CObjectPool::current) {
    CObjectPool::current->PoolObject(*obj);
    CObjectPool::current->PoolObject(*colObj);
  }
  // Runs after both stars are pooled, so that their places count as free.
  TopUpStars(kind);
  std::optional<int> row = _starTable ? _starTable->Draw(top - low + 1, roll) : std::nullopt;
  if (!row) {
    Log::Error("the star table has no tier for " + std::to_string(top - low + 1) + " candidates and roll " +
               std::to_string(roll) + "; the stars are refunded as nothing");
    // Leaves before AddPieces, so the count does not rise for a piece that will not come.
    return;
  }
  _gameManager->AddPieces(kind);
  StartRoutine(SoundYeah());
  // The row counts down from the top: top 10 and row 3 give tier 7.
  int tier = top - *row;
  // The bonus needs a tier more than five below the top: with top 10, tier 4 can become 5, but
  // tier 5 stays.
  if (GetEngine().Rand().Range(0, 200) < _bonusStar[0] + _bonusStar[1] && tier < top - 5) {
    tier += 1;
    _gameManager->StartObjPool(_gameManager->_bonusStarPrefab, x, y, folder, "");
  }
  equip->StartWaitCheckCoroutine(kind, equip->TierPrefab(tier), x, y, _gameManager->_curPocket);
}

void EquipStar::ClickGoblineBag(int kind, int tier, GameObject* bag, float x, float y) {
  if (!_gameManager || !IsKind(kind) || !bag) return;
  EquipWeapon* equip = _equipWeapon[static_cast<size_t>(kind)];
  if (!equip) return;
  GameObject* folder = _gameManager->_tapForder[static_cast<size_t>(kind)];
  _gameManager->StartObjPool(_gameManager->_boomPrefab, x, y, folder, "");
  if (CObjectPool::current) CObjectPool::current->PoolObject(*bag);
  _gameManager->AddPieces(kind);
  StartRoutine(SoundYeah());
  const int bagTier = std::clamp(tier, 1, equip->_maxTearLevel);
  const int highest = equip->_maxMakeTearLevel;
  if (highest < bagTier && equip->_weaponBook) {
    // Enters the tiers the bag jumps over. With a highest tier of 4 and a bag of 7, tiers 5 and 6
    // are booked at indexes 4 and 5; the landing books the result itself.
    for (int skipped = highest + 1; skipped < bagTier; ++skipped) {
      equip->_weaponBook->BookNewItem(skipped - 1, equip->_maxTearLevel);
    }
  }
  // A bag below the forge tier is raised to it: bag tier 2 with forge tier 4 gives a tier 4 piece.
  const int result = std::max(bagTier, equip->_defaultTearLevel);
  equip->StartWaitCheckCoroutine(kind, equip->TierPrefab(result), x, y, _gameManager->_curPocket);
}

}  // namespace anvil
