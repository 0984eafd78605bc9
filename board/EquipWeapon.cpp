/*
 * Runs one equipment tab: it forges and merges pieces, tracks the highest tier made, and saves and
 * restores the board. A make or merge queues a Landing and starts a routine; after the wait Land
 * removes the entry and creates the piece, while a save lands whatever is queued at once. A result
 * above the highest tier goes through CheckPopUp to the book, the popup and the map checks.
 * TimeSave and LoadEquip use numbered tags in the local save, and OrvikSave and OrvikLoad carry
 * these tags, except the pockets, to and from the cloud. EquipPet and EquipStar change single
 * steps by overriding the virtual hooks.
 */
#include "board/EquipWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "board/EquipChange.h"
#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/SpriteRenderer.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"

namespace anvil {
namespace {

// The save tag of the stars a tab keeps in reserve beyond those its board shows (kind appended).
constexpr const char* kStarReserveTag = "StB";

// The objects a tab restores or hands to the cloud for a saved count: every one the file can hold. Each
// object has a tag of its own, so a count above the file's tags is damage, and the file's size bounds it.
int SavedObjects(std::size_t tags, int count) {
  // A count of 5000 in a save of 120 tags gives 120, and a negative count gives 0. The size is
  // limited to the int range before the cast, so it cannot turn negative.
  return std::clamp(count, 0, static_cast<int>(std::min<std::size_t>(tags, std::numeric_limits<int>::max())));
}

// Indexed by kind, so the order must follow EquipKind. The tier is appended, as in "hat_lv_12".
constexpr const char* kLevelEvents[] = {"Weapon_lv_", "Shield_lv_", "hat_lv_", "pet_lv_"};

// Gives nullptr without a manager or for a kind outside 0..3, so callers can pass a kind they did
// not check.
GameObject* TabFolder(GameManager* gm, int kind) {
  if (!gm || !IsKind(kind)) return nullptr;
  return gm->_tapForder[static_cast<size_t>(kind)];
}

// Pieces (stars and goblin bags not counted) under a tab folder.
int PiecesOnTab(GameManager* gm, int kind) {
  GameObject* folder = TabFolder(gm, kind);
  if (!folder) return 0;
  int count = 0;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (child.CompareTag("ObjPool") || !child.ActiveSelf()) continue;
    if (auto* piece = child.GetComponent<MouseEventEquip>(); piece && piece->tearLevel > 0) ++count;
  }
  return count;
}

}  // namespace

void EquipWeapon::OnCreate() {
  // The shared managers come from the hub on the parent object. Without it the pointers are not
  // set here, which is why later methods test them before use.
  if (GameObject* parent = gameObject().Parent()) {
    _equipChange = parent->GetComponent<EquipChange>();
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _gameManager = hub->_gameManager;
      _playerState = hub->_playerState;
      _soundManager = hub->_soundManager;
      _popUpManager = hub->_popUpManager;
      _stageManager = hub->_stageManager;
    }
  }
  _playerWpState = gameObject().GetComponent<PlayerWpState>();
}

// Both save events run the same TimeSave. EquipStar overrides this with an empty body, so its
// stars and reserves are saved by the manager of the tab they belong to.
void EquipWeapon::OnEnable() {
  SaveLoadData::TimeSaveEvent.Add(this, [this] { TimeSave(); });
  SaveLoadData::CoroutineSaveEvent.Add(this, [this] { TimeSave(); });
  SaveLoadData::LoadEventEquip.Add(this, [this](const SaveData& data) { LoadEquip(data); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

// Tier 1 is at index 0. A tier outside the list gives nullptr, which callers treat as "no piece".
PrefabRef EquipWeapon::TierPrefab(int tier) const {
  if (tier < 1 || tier > static_cast<int>(_objects.size())) return nullptr;
  return _objects[static_cast<size_t>(tier - 1)];
}

// Power doubles with each tier, as two pieces merge into one: tier 1 is 1, tier 2 is 2, tier 5 is
// 16.
double EquipWeapon::TierPower(int tier) { return std::pow(2.0, tier - 1); }

std::string EquipWeapon::WornSprite(const std::string& pieceSprite) {
  return pieceSprite.empty() ? pieceSprite : pieceSprite + "_worn";
}

// A failed write is logged and play goes on; without a store nothing is written.
void EquipWeapon::SaveTag(const std::string& tag, SaveValue value) {
  if (auto* store = GetEngine().Service<SaveFileStore>()) {
    if (const IoStatus s = store->Write(_saveFilename + tag, std::move(value)); !s.ok()) Log::Warning(s.message);
  }
}

// Places a piece in a shown or a hidden pocket. The x passed in must already fit the pocket's
// present state: the home place when it is shown, the parked place when it is hidden.
MouseEventEquip* EquipWeapon::PlacePiece(GameObject& piece, float x, float y, int pocket) {
  piece.SetParent(TabFolder(_gameManager, type));
  piece.SetActive(true);
  auto* mouse = piece.GetComponent<MouseEventEquip>();
  const int current = _gameManager ? _gameManager->_curPocket : 1;
  if (mouse) {
    // The pocket number decides below whether the piece gets a home now or is set up as parked. A
    // parked piece at home - PARK_OFFSET gets its home back in oriPos by adding the offset.
    mouse->pocketNum = pocket;
    if (pocket == current) {
      mouse->SetHome({x, y});
    } else {
      // A result in a hidden pocket is born at its parked place.
      mouse->oriPos = {x + MouseEventEquip::PARK_OFFSET, y};
      mouse->_movePos = {x, y};
    }
  }
  piece.SetPosition({x, y});
  return mouse;
}

// Plays the effect at once, while the piece follows after waitCoroutineTime. The caller must
// already have raised the tab's piece count.
void EquipWeapon::CreateDefultEquip(int kind, float x, float y, bool autoMake) {
  if (_gameManager) _gameManager->StartObjPool(_gameManager->_boomPrefab, x, y, TabFolder(_gameManager, kind), "");
  (void)autoMake;
  Landing landing;
  landing.what = LandingKind::Forged;
  landing.kind = kind;
  landing.x = x;
  landing.y = y;
  StartRoutine(LandLater(Expect(landing)));
}

// Gives the landing a number of its own. The waiting routine keeps this number and not a position
// in landings_, because positions shift when other landings are erased.
uint64_t EquipWeapon::Expect(Landing landing) {
  landing.id = nextLanding_++;
  landings_.push_back(std::move(landing));
  return landings_.back().id;
}

Routine EquipWeapon::LandLater(uint64_t id) {
  co_await Wait(waitCoroutineTime);
  Land(id);
}

// Lands the queue from the oldest entry on. Land erases an entry before acting on it, so the loop
// moves forward; routines still waiting find their number gone and do nothing.
void EquipWeapon::LandInFlight() {
  while (!landings_.empty()) Land(landings_.front().id);
}

void EquipWeapon::Land(uint64_t id) {
  auto it = std::find_if(landings_.begin(), landings_.end(), [id](const Landing& l) { return l.id == id; });
  if (it == landings_.end()) return;  // landed early, before a save
  // The entry is copied and erased before its handler runs, so a handler that queues a new landing
  // cannot invalidate what is being read.
  const Landing landing = *it;
  landings_.erase(it);
  switch (landing.what) {
    case LandingKind::Forged: LandForged(landing); break;
    case LandingKind::Result: LandResult(landing); break;
    case LandingKind::Star: LandStar(landing); break;
  }
}

// Star landings are queued by EquipStar, which overrides this.
void EquipWeapon::LandStar(const Landing&) {}

void EquipWeapon::LandForged(const Landing& landing) {
  if (_soundManager) _soundManager->PlaySound("boom");
  // The forge tier is read at the landing, so a rise during the wait already applies to this
  // piece.
  PrefabRef prefab = TierPrefab(_defaultTearLevel);
  GameObject* piece = prefab && EquipObjectPool::current ? EquipObjectPool::current->GetObject(*prefab) : nullptr;
  if (!piece) {
    // The count was raised at the make: take it back so the board stays consistent.
    Log::Error("no piece of tier " + std::to_string(_defaultTearLevel) + " to forge");
    if (_gameManager) _gameManager->RemovePieces(ClampKind(landing.kind));
    return;
  }
  PlacePiece(*piece, landing.x, landing.y, _gameManager ? _gameManager->_curPocket : 1);
  if (_playerWpState && _playerWpState->_artifact) _playerWpState->TotalValue();
  AfterForge();
}

// Hook for work after a forged piece is on the board; EquipPet uses it to check its field.
void EquipWeapon::AfterForge() {}

void EquipWeapon::StartWaitCheckCoroutine(int kind, const PrefabRef& prefab, float x, float y, int pocketNum) {
  // (x, y) belongs to the view of the moment of the merge: a home place when the pocket was shown then, a
  // parked place otherwise. A pocket switch during the wait must not shift the result's home.
  Landing landing;
  landing.what = LandingKind::Result;
  landing.kind = kind;
  landing.prefab = prefab;
  landing.x = x;
  landing.y = y;
  landing.pocket = pocketNum;
  // Remembered because the shown pocket may change during the wait; LandResult compares this with
  // the state at the landing.
  landing.shownAtMerge = !_gameManager || pocketNum == _gameManager->_curPocket;
  StartRoutine(LandLater(Expect(landing)));
}

void EquipWeapon::LandResult(const Landing& landing) {
  float x = landing.x;
  const bool shownNow = !_gameManager || landing.pocket == _gameManager->_curPocket;
  // Moves x when the pocket was shown or hidden during the wait. A merge at home x = 2 whose
  // pocket is now hidden lands at 2 - PARK_OFFSET; one made at 2 - PARK_OFFSET whose pocket is now
  // shown lands at 2.
  if (landing.shownAtMerge != shownNow) x += landing.shownAtMerge ? -MouseEventEquip::PARK_OFFSET : MouseEventEquip::PARK_OFFSET;
  if (_soundManager) _soundManager->PlaySound("boom");
  const PrefabRef& prefab = landing.prefab;
  GameObject* piece = prefab && EquipObjectPool::current ? EquipObjectPool::current->GetObject(*prefab) : nullptr;
  if (!piece) {
    Log::Error("no piece to create for a merge result of kind " + std::to_string(landing.kind));
    // The merge or the bag counted this piece in advance, so the count must drop when it cannot be
    // created.
    if (_gameManager) _gameManager->RemovePieces(ClampKind(landing.kind));
    return;
  }
  MouseEventEquip* mouse = PlacePiece(*piece, x, landing.y, landing.pocket);
  // The tier is read from the created piece; one without a MouseEventEquip counts as tier 1 and
  // skips the follow-up.
  const int tier = mouse ? mouse->tearLevel : 1;
  if (tier != 1) AfterResult(tier, *piece);
}

void EquipWeapon::AfterResult(int tier, GameObject& piece) {
  // Equal tiers do not count as new. CheckPopUp raises the highest tier before TotalValue runs
  // below.
  if (tier > _maxMakeTearLevel) {
    const std::string name = tier - 1 < static_cast<int>(_objectsName.size()) ? _objectsName[tier - 1] : "";
    CheckPopUp(tier, TierPower(tier), &piece, name);
  }
  if (_playerWpState) _playerWpState->TotalValue();
}

// Merges two pieces. One roll may keep the moved piece, otherwise another may lift the result by
// two or three tiers; the result lands later in the pocket of the piece that was met.
void EquipWeapon::DeleteObject(int kind, int tier, GameObject* obj, GameObject* colObj, float x, float y,
                               bool autoMerge) {
  if (!obj || !colObj || !_gameManager) return;
  auto* moved = obj->GetComponent<MouseEventEquip>();
  auto* met = colObj->GetComponent<MouseEventEquip>();
  if (!moved || !met) return;
  const bool movedAuto = moved->_autoMoving;
  const bool metAuto = met->_autoMoving;
  const int pocket = met->pocketNum;
  y = moved->ClampY(y);
  // An automatic merge needs both pieces to be moving by themselves, a merge by hand needs neither
  // to be. In a mixed case both flags are cleared and the pieces stay.
  const bool guard = autoMerge ? (movedAuto && metAuto) : (!movedAuto && !metAuto);
  if (!guard) {
    moved->_autoMoving = false;
    met->_autoMoving = false;
    return;
  }
  GameObject* folder = TabFolder(_gameManager, kind);
  _gameManager->StartObjPool(_gameManager->_boomPrefab, x, y, folder, "");
  Random& random = GetEngine().Rand();
  const int d = random.Range(0, 200);
  // Close to the highest tier there is neither a kept piece nor a jump. With a highest tier of 20,
  // this covers tiers 15 and up.
  const bool near = tier >= _maxMakeTearLevel - 5;
  int resultTier = tier + 1;
  // The moved piece stays, one unit to the right, and just the met one is pooled. One piece leaves
  // and the result arrives, so the piece count is left alone.
  if (d < _makeSaveRate && !near) {
    const Vec2 kept = obj->Position() + Vec2{1.0f, 0.0f};
    obj->SetPosition(kept);
    _gameManager->StartObjPool(_gameManager->_boomPrefab, kept.x, kept.y, folder, "");
    _gameManager->StartObjPool(_gameManager->_makeSavePrefab, kept.x, kept.y, folder, "");
    EquipObjectPool::current->PoolObject(*colObj);
  } else {
    EquipObjectPool::current->PoolObject(*obj);
    // Two pieces leave and one result comes, so the count drops by one now and not at the landing.
    _gameManager->RemovePieces(ClampKind(kind));
    EquipObjectPool::current->PoolObject(*colObj);
    const int e = random.Range(0, 2000);
    // Both jumps share the roll e, and the larger one is tested first. If its rate is 20 and the
    // other two rates add up to 100, rolls 0..19 add three tiers and rolls 20..99 add two.
    if (!near && e < _gameManager->_makeFastRateArt[1]) {
      resultTier = tier + 3;
      _gameManager->StartObjPool(_gameManager->_makeFastPrefab[1], x, y, folder, "");
    } else if (!near && e < _gameManager->_makeFastRateArt[0] + _gameManager->_makeFastRateUp) {
      resultTier = tier + 2;
      _gameManager->StartObjPool(_gameManager->_makeFastPrefab[0], x, y, folder, "");
    }
  }
  // Two pieces of the last tier give one of that same tier, since nothing lies above it.
  resultTier = std::min(resultTier, _maxTearLevel);
  StartWaitCheckCoroutine(kind, TierPrefab(resultTier), x, y, pocket);
  // A merge may also bring a star. Automatic merges get one just while _anvilSkill is on.
  if (random.Range(0, 1000) < _combineStarRate && (!autoMerge || _gameManager->_anvilSkill) && _equipStar) {
    _equipStar->CreateDefultEquip(kind, 2);
  }
}

// Handles a new highest tier: skills for the weapon kind, the book, the save, the popup, the map
// and the event. EquipPet passes no object, which leaves the sprite empty, and then opens its
// popup with its own image.
void EquipWeapon::CheckPopUp(int lv, double power, GameObject* newObj, const std::string& name) {
  if (type == KIND_WEAPON) HideCheckBtn(lv);
  _maxMakeTearLevel = lv;
  _maxMakeTearPower = power;
  // The book counts from 0, so tier 1 is entry 0.
  if (_weaponBook) _weaponBook->BookNewItem(lv - 1, _maxTearLevel);
  // Written now and not with the next board save, so the new tier is already stored if the game
  // ends first.
  SaveTag("MMTLv" + std::to_string(type), _maxMakeTearLevel);
  std::string sprite;
  if (newObj) {
    if (auto* sr = newObj->GetComponent<SpriteRenderer>()) sprite = sr->Sprite();
  }
  if (_popUpManager) _popUpManager->EquipPopUp(sprite, name, type, power, this, lv);
  if (_stageManager) {
    if (type == KIND_PET) {
      _stageManager->CheckPetMapLevel();
    } else {
      // As designed: tier 33 checks the map three times, so it may open up to three chapters at once.
      const int checks = lv == 33 ? 3 : 1;
      for (int i = 0; i < checks; ++i) _stageManager->CheckMapLevel();
    }
  }
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) {
    sdk->LogEvent(kLevelEvents[ClampKind(type)] + std::to_string(lv), "");
  }
}

void EquipWeapon::HideCheckBtn(int curLevel) {
  // The skills the tier offers, in the order their popups come: the anvil blessing, then the rest from the
  // last skill down.
  for (int skill : {3, 2, 1, 0}) {
    if (curLevel < SkillOpenTier(skill)) continue;
    // The flag is cleared after the first offer, so later tiers do not show the popup again. A
    // jump past several opening tiers offers each skill it reached in this one call.
    if (_firstOpenSkill[static_cast<size_t>(skill)]) {
      HideBtsCheck(skill);
      _firstOpenSkill[static_cast<size_t>(skill)] = false;
    }
  }
}

void EquipWeapon::HideBtsCheck(int num) {
  if (_popUpManager) _popUpManager->ShowFirstSkillPop(num);
  // _relineSkill is indexed below, so a number outside it ends here, after the popup call.
  if (num < 0 || num >= static_cast<int>(_relineSkill.size())) return;
  WarriorUpgrade_CrazyMode* skill = _relineSkill[static_cast<size_t>(num)];
  // A skill that already has a level is left as it is.
  if (skill && skill->_curLevel == 0) skill->CheckOpen();
}

// ChangePlayerEquip is virtual: pets reveal their hidden fighter, while other kinds change the
// warrior's sprite.
void EquipWeapon::ChangeEquip(int, const std::string& sprite) { StartRoutine(ChangePlayerEquip(sprite)); }

// The sprite name is taken by value because the routine outlives the call; a reference could
// dangle after the first wait. The warrior wears the piece after both waits, once the box and the
// level-up effect have started.
Routine EquipWeapon::ChangePlayerEquip(std::string sprite) {
  if (_equipChange) _equipChange->BoxAniStart(sprite);
  co_await Wait(changeTime01);
  if (_gameManager && _gameManager->_lvUpPrefab) {
    const Vec2 at = _gameManager->_lvUpPrefab->position;
    _gameManager->StartObjPool(_gameManager->_lvUpPrefab, at.x, at.y, nullptr, "");
  }
  if (_soundManager) _soundManager->PlaySound("levelUp");
  co_await Wait(changeTime02);
  Wear(sprite);
}

void EquipWeapon::Wear(const std::string& pieceSprite) {
  // Every warrior wears the best piece: the one chosen later holds it as well as the one fighting now.
  for (SpriteRenderer* worn : _objectSprite) {
    if (worn) worn->SetSprite(WornSprite(pieceSprite));
  }
}

// Changes the sprites at once, without the box animation. A tier without a template leaves them as
// they are.
void EquipWeapon::ShowWarriorSprite(int tier) {
  // The template's sprite name is its own name, as the scene builds it.
  if (PrefabRef prefab = TierPrefab(tier)) Wear(prefab->name);
}

// Raises the highest tier without popup, book or map checks, for a restored piece that outranks
// the saved value: a saved highest of 5 with a tier 8 piece on the board becomes 8.
void EquipWeapon::RaiseHighest(int tier) {
  _maxMakeTearLevel = tier;
  _maxMakeTearPower = TierPower(tier);
  SaveTag("MMTLv" + std::to_string(type), _maxMakeTearLevel);
  if (type != KIND_PET) ShowWarriorSprite(tier);
}

void EquipWeapon::TimeSave() {
  GameObject* folder = TabFolder(_gameManager, type);
  if (!folder) return;
  // What is on its way lands first: a quit or a kill after the pause must not lose a make or a merge.
  _gameManager->StrikeHammers(type);
  LandInFlight();
  // Stars wait in the star maker's own queue, so it has to be emptied separately before the folder
  // is counted.
  if (_equipStar && _equipStar != this) _equipStar->LandInFlight();
  const std::string k = std::to_string(type);
  // count covers pieces and stars, pieces leaves the stars out. Three pieces, two stars and one
  // bag are saved as LC 5, CurPN 3 and CurGo 1.
  int count = 0, pieces = 0, bags = 0;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (child.CompareTag("ObjPool")) {
      // Goblin bags on the board carry the "ObjPool" tag as well; being active tells them from
      // pooled objects.
      if (auto* bag = child.GetComponent<MouseEventGobline>(); bag && child.ActiveSelf()) {
        SaveTag(k + "GoFLv" + std::to_string(bags), bag->tearLevel);
        ++bags;
      }
      continue;
    }
    auto* piece = child.GetComponent<MouseEventEquip>();
    if (!piece || !child.ActiveSelf()) continue;
    // Indexes run without gaps because the loader reads 0 up to the count. The third object of
    // kind 0 becomes "0FLv2".
    SaveTag(k + "FLv" + std::to_string(count), piece->tearLevel);
    SaveTag(k + "FPk" + std::to_string(count), piece->pocketNum);
    ++count;
    if (piece->tearLevel > 0) ++pieces;
  }
  // Tags left from a longer earlier save are not deleted here; the counts tell the loader where to
  // stop.
  SaveTag("LC" + k, count);
  SaveTag("CurPN" + k, pieces);
  SaveTag("CurGo" + k, bags);
  if (_equipStar) SaveTag(kStarReserveTag + k, _equipStar->Reserve(type));
}

void EquipWeapon::FirstLoad() {
  PrefabRef prefab = TierPrefab(1);
  GameObject* piece = prefab && EquipObjectPool::current ? EquipObjectPool::current->GetObject(*prefab) : nullptr;
  // The warrior is dressed even when the pool gave no piece.
  if (type != KIND_PET) ShowWarriorSprite(_maxMakeTearLevel);
  if (piece) {
    PlacePiece(*piece, 0.0f, -2.5f, _gameManager ? _gameManager->_curPocket : 1);
    // The first piece counts like every other piece on the board.
    if (_gameManager) _gameManager->AddPieces(ClampKind(type));
  }
  // LoadEquip takes a missing tag as a new game, so writing it here keeps the next load from
  // coming back to this method.
  SaveTag("MMTLv" + std::to_string(type), _maxMakeTearLevel);
}

// Rebuilds the tab from a save: highest tier, pieces and stars, reserve, piece count, then bags.
// Damaged numbers are clamped and logged, so one bad tag does not stop the load.
void EquipWeapon::LoadEquip(const SaveData& data) {
  _loadData = data;
  const std::string k = std::to_string(type);
  if (auto id = data.GetInt("ID"); id && _playerState) _playerState->SetWarriorId(PlayerState::ClampWarrior(*id));
  if (auto m = data.GetInt("MMTLv" + k)) {
    int level = *m;
    if (level < 1 || level > _maxTearLevel) {
      Log::Warning("saved highest tier " + std::to_string(level) + " of kind " + k + " is outside 1.." +
                   std::to_string(_maxTearLevel) + "; clamped");
      // The level feeds TierPower and the template lookup, so it is brought into 1.._maxTearLevel
      // first.
      level = std::clamp(level, 1, _maxTearLevel);
    }
    _maxMakeTearLevel = level;
    _maxMakeTearPower = TierPower(level);
    if (type != KIND_PET) ShowWarriorSprite(level);
    if (type == KIND_WEAPON) {
      for (int skill = 0; skill < 4; ++skill) {
        // Skills whose tier was already reached lose their first-time flag, so loading does not
        // replay their popups.
        if (level >= SkillOpenTier(skill)) _firstOpenSkill[static_cast<size_t>(skill)] = false;
      }
      // A skill its tier offered before (in a save of an earlier version) is open, without its popup.
      for (size_t i = 0; i < _firstOpenSkill.size(); ++i) {
        if (!_firstOpenSkill[i] && _relineSkill[i] && _relineSkill[i]->_curLevel == 0) _relineSkill[i]->CheckOpen();
      }
    }
  } else {
    FirstLoad();
  }

  // Starts from the saved reserve; surplus stars found on the board are added below before it is
  // handed to the star maker.
  int reserve = std::max(data.GetInt(kStarReserveTag + k).value_or(0), 0);
  int stars = 0;
  if (auto count = data.GetInt("LC" + k)) {
    const int total = SavedObjects(data.Size(), *count);
    if (total != *count) {
      Log::Warning("saved object count " + std::to_string(*count) + " of kind " + k + " is more than the save holds; " +
                   std::to_string(total) + " read");
    }
    auto* store = GetEngine().Service<SaveFileStore>();
    for (int i = 0; i < total; ++i) {
      const std::string index = std::to_string(i);
      // An object without a tier tag becomes tier 1. Tier 0 is valid here and means a star.
      int tier = data.GetInt(k + "FLv" + index).value_or(1);
      if (tier < 0 || tier > _maxTearLevel) {
        Log::Warning("saved tier " + std::to_string(tier) + " of kind " + k + " is outside 0.." +
                     std::to_string(_maxTearLevel) + "; clamped");
        tier = std::clamp(tier, 0, _maxTearLevel);
      }
      if (store) {
        for (const char* old : {"FPo", "FTr"}) {
          const std::string tag = k + old + index;
          // These two tags are not read by this loader, so they are removed when found; a failed
          // delete is ignored.
          if (data.Exists(tag)) (void)store->Delete(_saveFilename + tag);
        }
      }
      GameObject* object = nullptr;
      // Stars beyond what a board shows (a save of an earlier version) wait in the reserve.
      if (tier == 0 && _equipStar && stars >= _equipStar->_maxBoardStars) {
        // With 70 saved stars and a limit of 64, the last six go to the reserve.
        ++reserve;
        continue;
      }
      if (tier == 0) {
        ++stars;
        // Stars come from the star maker's first template and the common pool, pieces from this
        // manager's list and the equipment pool.
        PrefabRef star = _equipStar ? _equipStar->TierPrefab(1) : nullptr;
        object = star && CObjectPool::current ? CObjectPool::current->GetObject(*star) : nullptr;
      } else {
        PrefabRef prefab = TierPrefab(tier);
        object = prefab && EquipObjectPool::current ? EquipObjectPool::current->GetObject(*prefab) : nullptr;
      }
      if (!object) {
        Log::Error("saved object " + index + " of kind " + k + " could not be restored");
        continue;
      }
      object->SetParent(TabFolder(_gameManager, type));
      object->SetActive(true);
      // The pocket it was in; 0 (unknown) for a save that kept none. The managers' load lays it out.
      if (auto* piece = object->GetComponent<MouseEventEquip>()) {
        piece->pocketNum = std::max(data.GetInt(k + "FPk" + index).value_or(0), 0);
      }
      // The highest tier must not lie below a piece that is on the board.
      if (tier > _maxMakeTearLevel) RaiseHighest(tier);
    }
  }
  if (_equipStar) {
    // The reserve is set after the board stars are restored and before the top-up that draws on
    // it. With 50 stars placed, 10 in reserve and a limit of 64, all 10 come onto the board.
    _equipStar->SetReserve(type, reserve);
    _equipStar->TopUpStars(type);
  }
  if (_gameManager) {
    // The count must match the board, or a tab could fill up or run negative.
    const int restoredPieces = PiecesOnTab(_gameManager, type);
    const int saved = data.GetInt("CurPN" + k).value_or(restoredPieces);
    if (saved != restoredPieces) {
      Log::Warning("saved piece count " + std::to_string(saved) + " of kind " + k + " does not match the " +
                   std::to_string(restoredPieces) + " pieces restored; using the pieces");
    }
    // Sets the count outright, which also replaces the one FirstLoad may have added.
    _gameManager->SetPieceCount(ClampKind(type), restoredPieces);
  }
  if (_playerWpState) _playerWpState->RootValue();

  if (auto bags = data.GetInt("CurGo" + k); bags && _gameManager && _gameManager->_goblineBagPrefab) {
    const int total = SavedObjects(data.Size(), *bags);
    for (int i = 0; i < total; ++i) {
      auto tier = data.GetInt(k + "GoFLv" + std::to_string(i));
      // A bag without a saved tier is left out, unlike a piece, which falls back to tier 1.
      if (!tier) continue;
      GameObject* bag = CObjectPool::current ? CObjectPool::current->GetObject(*_gameManager->_goblineBagPrefab) : nullptr;
      if (!bag) continue;
      if (auto* gob = bag->GetComponent<MouseEventGobline>()) gob->tearLevel = std::clamp(*tier, 1, _maxTearLevel);
      // The save holds no place for bags, so each gets a new random one.
      const Vec2 at = _gameManager->RandomLandingPoint();
      bag->SetParent(TabFolder(_gameManager, type));
      bag->SetPosition(at);
      bag->SetActive(true);
    }
  }
}

// Fills the cloud dictionary with this tab's numbers as text. The warrior and the highest tier
// come from memory, the rest from the save data, and a tag the save lacks is left out.
void EquipWeapon::OrvikSave(const SaveData& data, CloudDictionary& dic) {
  const std::string k = std::to_string(type);
  // The warrior belongs to no single tab, so the weapon manager alone sends it.
  if (type == KIND_WEAPON && data.Exists("ID") && _playerState) dic["ID"] = std::to_string(_playerState->_warriorId);
  if (data.Exists("MMTLv" + k)) dic["MMTLv" + k] = std::to_string(_maxMakeTearLevel);
  auto copy = [&](const std::string& tag) {
    if (auto v = data.GetInt(tag)) dic[tag] = std::to_string(*v);
  };
  copy("LC" + k);
  copy("CurPN" + k);
  if (auto count = data.GetInt("LC" + k)) {
    for (int i = 0; i < SavedObjects(data.Size(), *count); ++i) copy(k + "FLv" + std::to_string(i));
  }
  copy("CurGo" + k);
  if (auto count = data.GetInt("CurGo" + k)) {
    for (int i = 0; i < SavedObjects(data.Size(), *count); ++i) copy(k + "GoFLv" + std::to_string(i));
  }
  copy(kStarReserveTag + k);
}

// Writes the cloud numbers into the local save under the same keys; it does not touch the board,
// which LoadEquip builds from save data.
void EquipWeapon::OrvikLoad(const CloudDictionary& dic) {
  const std::string k = std::to_string(type);
  auto restore = [&](const std::string& key) -> std::optional<int> {
    auto it = dic.find(key);
    if (it == dic.end()) return std::nullopt;
    auto value = ParseNumber<int>(it->second);
    // A value that cannot be read is skipped, so the local tag keeps what it had.
    if (!value) {
      Log::Warning("cloud key " + key + " is not a whole number; skipped");
      return std::nullopt;
    }
    SaveTag(key, *value);
    return value;
  };
  if (type == KIND_WEAPON) restore("ID");
  restore("MMTLv" + k);
  restore("CurPN" + k);
  if (auto count = restore("LC" + k)) {
    // Here the dictionary's size bounds the count, so a damaged number cannot make the loop run
    // far past the keys it holds.
    for (int i = 0; i < SavedObjects(dic.size(), *count); ++i) restore(k + "FLv" + std::to_string(i));
  }
  if (auto count = restore("CurGo" + k)) {
    for (int i = 0; i < SavedObjects(dic.size(), *count); ++i) restore(k + "GoFLv" + std::to_string(i));
  }
  restore(kStarReserveTag + k);
}

// A whole value is written plainly, 1500 as "1500"; others get two decimals and grouping, so
// -1234.5 gives "-1,234.50".
std::string EquipWeapon::GetN2(float value) {
  char buffer[64];
  if (value == std::floor(value)) {
    // The largest float has 39 digits, so the text fits the buffer even with a sign.
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
    return buffer;
  }
  // "N2": two decimals with thousands separators.
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(std::fabs(value)));
  std::string digits(buffer);
  const size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  // Commas go in from the right, so the places still to come do not shift: "1234567" becomes
  // "1234,567", then "1,234,567".
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
  // The digits were made from the absolute value so that a minus sign is not grouped as a digit;
  // it is put back here.
  return (value < 0 ? "-" : "") + whole + digits.substr(dot);
}

}  // namespace anvil
