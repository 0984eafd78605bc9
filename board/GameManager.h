#pragma once
#include <array>
#include <string>
#include <vector>

#include "online/OrvikManager.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Prefab.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class Animator;
class BigNumber;
class CheckPriceColor;
class GameObject;
class Image;
class OptionManager;
class PlayerState;
class PopUpManager;
class SoundManager;
class Text;
class Upgrade_MaxPut;
class Generator;

// The one manager of the main scene: the two currencies with their caps, the board's tabs and pockets, the
// main panels and their badges, flying rewards, the first-boss reward, the purchase of extra warriors, and
// its entries in the local save and the cloud save. The forge and merge operations extend it.
class GameManager : public Component {
 public:
  // Raised after every pocket switch; every enabled board piece listens.
  static inline Event<> MoveEvent;

  GameManager() = default;

  // Buttons of the scene.
  void ClickEquipBtn(int num);
  void ClickMainBtn(int num);
  void ClickBackBtn();
  void ClickMoreBtn();
  void CheckPocket(int num);
  void PocketActiveBtn(int num);
  void BuyWarriorBtn(bool warriorPannel);
  void CheatCoin();
  void CheatGem();

  // A flying coin (0) or diamond (any other value) has reached its counter.
  void GetItem(int typeNum);
  // Writes `data` through the big-number text into `text`, with the coin sound and a pulse.
  void ShowPowertext(bool coinSound, Text* text, double data, Animator* animator);
  // Starts the flying-reward effect: `num` pooled copies of the template, 0.1 s apart.
  void StartItemMoveAniCoroutine(int num, const PrefabRef& prefab, float x, float y, const std::string& aniName,
                                 const std::string& lastAniName);
  // Pays the coins of a killed monster (five times as many for a boss).
  void MonsterDieEvent(bool boss);
  // Opens the first-reward popup once, after the first boss kill.
  void CheckFirstBossKill();
  // The first-reward popup's collect button.
  void FirstBossKill();
  // Takes an instance from the general pool, places it, parents it and fires a trigger on it.
  GameObject* StartObjPool(const PrefabRef& prefab, float x, float y, GameObject* parent, const std::string& aniName);
  // Returns an object to the general pool.
  void Destroyer(GameObject* object);
  // Hides an object.
  void SetActiveFalse(GameObject* object);
  // Shows the fill count of a tab.
  void PutNumCalcul(int kind);
  // Shows exactly the badges that are on, and the "more" badge when any is.
  void CheckMark();
  // Recounts the extra warriors owned.
  void SetLimitedWarrior(bool first);

  // Save hub handlers.
  void Save();
  void Load(const SaveData& data);
  // Cloud handlers.
  void OrvikSave(const SaveData& data, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);
  // Turns a cloud currency text back into a number with the unit list chosen by `_newSaved`.
  double OrvikLoadCoin(const std::string& savedCoin) const;

  // The coin and diamond caps.
  static constexpr double COIN_MAX = 9.999900000000007e302;
  static constexpr double DIAMOND_MAX = 999990000.0;
  // Price of an extra warrior in diamonds.
  static constexpr double WARRIOR_PRICE = 1000.0;

  // Peers (from ParentComponent and the parent object at creation).
  BigNumber* _bigNumber = nullptr;
  Generator* _generator = nullptr;
  SoundManager* _soundManager = nullptr;
  PlayerState* _playerState = nullptr;
  PopUpManager* _popUpManager = nullptr;
  OptionManager* _optionManager = nullptr;
  CheckPriceColor* _checkPriceColor = nullptr;
  Upgrade_MaxPut* _maxPut = nullptr;

  // Scene objects.
  std::vector<GameObject*> _panel;
  std::array<GameObject*, 2> _panelBacks{};
  GameObject* _upBtnPanel = nullptr;
  std::array<GameObject*, 3> _moreBtn{};
  Animator* _moreBtnClose = nullptr;
  GameObject* _optionBackBtn = nullptr;
  bool _moreOn = false;
  std::array<Text*, 4> _maxPutNumText{};
  std::array<Text*, 4> _curPutNumText{};
  Text* _makeNumText = nullptr;
  Text* _curMakeNumText = nullptr;
  std::array<Text*, 4> _powerText{};
  Text* _coinText = nullptr;
  Text* _diamondText = nullptr;
  std::array<GameObject*, 4> _tapForder{};
  std::array<GameObject*, 4> _tapIcon{};
  GameObject* _pocketBack = nullptr;
  std::vector<GameObject*> _backPos;
  std::vector<GameObject*> _pocketCol;
  Animator* _coinScaleAni = nullptr;
  Animator* _diamondScaleAni = nullptr;
  std::array<Animator*, 4> _powerScaleAni{};
  std::vector<PrefabRef> _coinPrefab;
  std::vector<PrefabRef> _diamondPrefab;
  std::vector<PrefabRef> _boxCoinPrefab;
  int _PrefabNum = 0;
  GameObject* _moreMark = nullptr;
  std::vector<GameObject*> _marks;
  std::vector<bool> _markOn;
  GameObject* _fatherMark_1 = nullptr;
  GameObject* _fatherMark_2 = nullptr;
  GameObject* _specailMark = nullptr;

  // Board and forge figures.
  int _maxPutNum = 0;
  std::array<int, 4> _curPutNum{};
  int _makeNum = 0;
  int _curMakeNum = 0;
  double _totalCoin = 0.0;

  // Currencies.
  double _coin = 0.0;
  double _diamond = 0.0;
  double _coinMax = 0.0;
  double _diaMax = 0.0;

  int _curTap = 0;
  int _curPocket = 1;

  bool _vip = false;
  bool _warriorPack = false;
  bool UIIsOpen = false;
  bool _firstBossKill = false;
  bool _newSaved = false;

  std::string _saveFileName = "Save.txt?tag=";
  float anvilTime = 0.5f;
  float autoTime = 1.0f;
  float itemMoveTime = 0.1f;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine ItemMoveAni(int num, PrefabRef prefab, float x, float y, std::string aniName, std::string lastAniName);
  Routine SwitchPocket(int num, float delay);
  void SaveTag(const std::string& tag, SaveValue value);
  void ShowCount(Text* text, double value);
  bool PanelOpen(int from, int to) const;
};

}  // namespace anvil
