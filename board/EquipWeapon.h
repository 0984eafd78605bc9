#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/EquipKind.h"
#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Prefab.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class EquipChange;
class EquipStar;
class GameManager;
class GameObject;
class MouseEventEquip;
class PlayerState;
class PlayerWpState;
class PopUpManager;
class SoundManager;
class SpriteRenderer;
class StageManager;
class WeaponBook;
class WarriorUpgrade_CrazyMode;

// The category manager of one equipment kind: the templates of every tier, the forge tier, the top tier
// and the highest tier reached. It creates forged pieces and merge results, reacts to a new highest tier,
// and saves and restores every piece and goblin bag of its tab.
class EquipWeapon : public Component {
 public:
  EquipWeapon() { SetPhases(0); }

  // Merges `obj` (the piece that moved) into `colObj` (the piece it met) at (x, y).
  virtual void DeleteObject(int kind, int tier, GameObject* obj, GameObject* colObj, float x, float y, bool autoMerge);
  // A hammer struck at (x, y): a boom there at once and, 0.25 s later, a piece of the forge tier.
  virtual void CreateDefultEquip(int type, float x, float y, bool autoMake);
  // Creates a merge result (or an opened goblin bag) of `prefab` 0.25 s later in pocket `pocketNum`.
  virtual void StartWaitCheckCoroutine(int type, const PrefabRef& prefab, float x, float y, int pocketNum);
  // A new highest tier was reached.
  virtual void CheckPopUp(int lv, double power, GameObject* newObj, const std::string& name);
  // Shows the new highest tier on the warrior (after the new-equipment popup).
  virtual void ChangeEquip(int level, const std::string& sprite);
  // Saves every piece and goblin bag of the tab.
  virtual void TimeSave();
  // Restores the pieces and goblin bags of the tab.
  virtual void LoadEquip(const SaveData& data);
  // The first start of this kind: one tier-1 piece.
  virtual void FirstLoad();
  // Cloud handlers.
  virtual void OrvikSave(const SaveData& data, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);
  // Offers the skills that weapon tier `curLevel` unlocks.
  void HideCheckBtn(int curLevel);
  // The weapon tier that opens skill `skill` (0 rage, 1 full forge, 2 lightning strike, 3 anvil blessing).
  static constexpr int SkillOpenTier(int skill) {
    constexpr std::array<int, 4> kTiers = {7, 10, 15, 4};
    return skill >= 0 && skill < 4 ? kTiers[static_cast<size_t>(skill)] : 0;
  }
  // Opens the first-skill popup of skill `num`.
  void HideBtsCheck(int num);
  // A number with two decimals when it has a fraction, else as a whole number.
  static std::string GetN2(float value);

  // The piece of tier `tier` (1-based), or nullptr outside the templates.
  PrefabRef TierPrefab(int tier) const;
  // The sprite the warrior wears for a piece's sprite (drawn without the board's badge and glow).
  static std::string WornSprite(const std::string& pieceSprite);
  // Power of a tier: 2^(tier - 1).
  static double TierPower(int tier);
  // Places a piece taken from a pool at (x, y) under the tab folder of this kind, in pocket `pocket`.
  MouseEventEquip* PlacePiece(GameObject& piece, float x, float y, int pocket);
  // Lands at once every piece (or star) still on its way, as if its wait were over; called before the
  // board is saved, so that what the player paid for is in the save.
  void LandInFlight();
  // The pieces (or stars) on their way.
  size_t InFlight() const { return landings_.size(); }

  EquipChange* _equipChange = nullptr;
  GameManager* _gameManager = nullptr;
  PlayerState* _playerState = nullptr;
  SoundManager* _soundManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  StageManager* _stageManager = nullptr;
  PlayerWpState* _playerWpState = nullptr;
  WeaponBook* _weaponBook = nullptr;
  EquipStar* _equipStar = nullptr;
  std::vector<PrefabRef> _objects;
  std::vector<std::string> _objectsName;
  std::vector<SpriteRenderer*> _objectSprite;
  int _maxTearLevel = 1;
  int _maxMakeTearLevel = 1;
  // What the forge upgrades give the kind: the tier new pieces start at, the make-save and merge-star rates.
  void SetDefaultTearLevel(int tier) { _defaultTearLevel = tier; }
  void SetMakeSaveRate(int rate) { _makeSaveRate = rate; }
  void SetCombineStarRate(int rate) { _combineStarRate = rate; }
  int _defaultTearLevel = 1;
  int _makeSaveRate = 0;
  double _maxMakeTearPower = 1.0;
  int _combineStarRate = 0;
  int type = 0;
  std::array<bool, 4> _firstOpenSkill{true, true, true, true};
  // The skill rows that weapon tiers unlock, by skill number.
  std::array<WarriorUpgrade_CrazyMode*, 4> _relineSkill{};
  std::string _saveFilename = "Save.txt?tag=";
  SaveData _loadData;
  float waitCoroutineTime = 0.25f;
  float changeTime01 = 0.5f;
  float changeTime02 = 0.3f;

 protected:
  void OnCreate() override;
  void OnEnable() override;

  // What lands after its wait: a forged piece of the forge tier, a merge result (or an opened bag's piece),
  // or a star.
  enum class LandingKind { Forged, Result, Star };
  struct Landing {
    uint64_t id = 0;
    LandingKind what = LandingKind::Forged;
    int kind = 0;
    PrefabRef prefab;  // a result's tier; the forge tier and the star are read when it lands
    float x = 0.0f, y = 0.0f;
    int pocket = 1;
    bool shownAtMerge = true;
  };
  // Keeps a landing until it lands; returns its id.
  uint64_t Expect(Landing landing);
  // Lands the landing `id` now, unless it has landed already.
  void Land(uint64_t id);
  // Waits the creation time, then lands `id`.
  Routine LandLater(uint64_t id);
  virtual void LandStar(const Landing& landing);
  virtual Routine ChangePlayerEquip(std::string sprite);
  // Called once a forged piece is on the board.
  virtual void AfterForge();
  // Called once a merge result is on the board.
  virtual void AfterResult(int tier, GameObject& piece);
  void SaveTag(const std::string& tag, SaveValue value);
  void ShowWarriorSprite(int tier);
  // Every warrior's slot of this kind shows the piece of `pieceSprite` as worn.
  void Wear(const std::string& pieceSprite);
  void RaiseHighest(int tier);
  void LandForged(const Landing& landing);
  void LandResult(const Landing& landing);
  std::vector<Landing> landings_;
  uint64_t nextLanding_ = 1;
};

}  // namespace anvil
