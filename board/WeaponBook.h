#pragma once
#include <string>
#include <vector>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class EquipWeapon;
class FxObjPool;
class GameManager;
class GameObject;
class Image;
class PlayFirst;
class PopUpManager;

// One page of the equipment book: every tier of a kind, reached ones in colour, the next as a silhouette,
// the rest covered; a first-reached tier puts a diamond reward on its entry.
class WeaponBook : public Component {
 public:
  static constexpr int NO_REWARD = 0;
  static constexpr int REWARD_WAITING = 1;
  static constexpr int REWARD_COLLECTED = 2;

  WeaponBook() { SetPhases(0); }

  // Entry `level` (tier level + 1) was reached; `maxLevel` is the kind's top tier.
  void BookNewItem(int level, int maxLevel);
  // The reward button of the entry of tier `num`.
  void ClickRewardBtn(int num);
  // The picture button of the entry of tier `num`.
  void ClickBookBtn(int num);
  // Collects the reward of tier `_nowNum` with the effect, or without it (Quick).
  void CheckMark(double diamond);
  void CheckMarkQuick(double diamond);
  // Kept for the options screen; does nothing.
  void CheckAchieveReset(int) {}
  // Save hub and cloud handlers.
  void Save();
  void Load(const SaveData& data);
  void OrvikSave(const SaveData& data, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);
  // Number of entries of the page.
  int EntryCount() const { return static_cast<int>(_rewardState.size()); }

  PlayFirst* _playFirst = nullptr;
  FxObjPool* _fxObjPool = nullptr;
  EquipWeapon* _equipWeapon = nullptr;
  PopUpManager* _popUpManager = nullptr;
  GameManager* _gameManager = nullptr;
  GameObject* _bookMark = nullptr;
  GameObject* _btnMark = nullptr;
  std::vector<GameObject*> _hideBox;
  std::vector<GameObject*> _reward;
  std::vector<Image*> _image;
  std::vector<int> _rewardState;
  // The review was asked for from the options.
  void MarkReviewed() { _review = true; }
  bool _review = false;
  std::string _countSaveName;
  std::string _saveName;
  int _bookNum = 0;
  std::string _saveFileName = "Save.txt?tag=";
  std::vector<int> booklist;
  int _nowNum = 1;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void CheckAchieve(int level);
  void ShowEntry(int index, bool reached);
  void ShowBadges(bool shown);
  void Collect(double diamond, bool effect);
  void SaveTag(const std::string& tag, SaveValue value);
};

}  // namespace anvil
