#pragma once
#include <array>
#include <string>
#include <vector>

#include "board/CurrencyCaps.h"
#include "board/EquipKind.h"
#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Prefab.h"
#include "platform/GameObject.h"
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
class EquipStar;
class AutoMakeOnOff;
class WarriorUpgrade;
class MouseEventEquip;

// The one manager of the main scene: the two currencies with their caps, the board's tabs and pockets, the
// main panels and their badges, flying rewards, the first-boss reward, the purchase of extra warriors, and
// its entries in the local save and the cloud save. The forge and merge operations extend it.
class GameManager : public Component {
 public:
  // Raised after every pocket switch; every enabled board piece listens.
  static inline Event<> MoveEvent;

  GameManager() { SetPhases(0); }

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
  // The hammers of tab `kind` that have not struck yet strike at once (a hidden tab's hammer would wait for
  // the tab to come back while its piece is already counted).
  void StrikeHammers(int kind);
  // Hides an object.
  void SetActiveFalse(GameObject* object);
  // Shows the fill count of a tab.
  void PutNumCalcul(int kind);
  // Shows exactly the badges that are on, and the "more" badge when any is.
  void CheckMark();
  // Switches panel badge `badge` (a PanelBadge) on or off and shows the badges.
  void SetBadge(int badge, bool on);
  // Recounts the extra warriors owned.
  void SetLimitedWarrior(bool first);

  // A view that covers the board (gift card, slot machine) opens and closes the modal state; while it is
  // open the board's pieces take no touches.
  void OpenModal() { UIIsOpen = true; }
  void CloseModal() { UIIsOpen = false; }
  bool ModalOpen() const { return UIIsOpen; }

  // The screen helpers' layout: the tall screen's board, and the area where new pieces land.
  void SetTallScreen() { _s8Plus = true; }
  void SetLandingArea(std::array<float, 2> x, std::array<float, 2> y) {
    _makeHammerXpos = x;
    _makeHammerYpos = y;
  }

  // The figures that the upgrade rows, the artifacts and the boosts give the forge and the rewards; each
  // owner sets its own figure when its level or its state changes.
  void SetMaxPutNum(int pieces) { _maxPutNum = pieces; }
  void SetDefaultMakeTime(float seconds) { _defaultMakeTime = seconds; }
  void SetArtifactSpeed(float seconds) { _artifactSpeed = seconds; }
  void SetMakeNum(int makes) { _makeNum = makes; }
  void SetMakeFastRateUp(int rate) { _makeFastRateUp = rate; }
  void SetMakeFastRateArt(size_t slot, int rate) { _makeFastRateArt.at(slot) = rate; }
  void SetDoubleRate(int rate) { doubleRate = rate; }
  void SetStarRate(int rate) { _starRate = rate; }
  void SetMakeBonus(int rate) { _makeBonus = rate; }
  void SetAnvilSkillTime(float seconds) { _anvilSkillTime = seconds; }
  // The coin rate of a source: 0 the coin upgrade row, 1 the coin artifact.
  void SetCoinRate(size_t source, int percent) {
    if (_getCoinRate.size() < 2) _getCoinRate.resize(2, 0);
    _getCoinRate.at(source) = percent;
  }
  // The coins of the monster on the strip, paid when it dies.
  void SetTotalCoin(double coins) { _totalCoin = coins; }
  // The advert boosts: faster forging and more coins, in percent.
  void SetRewardSpeed(int percent) { _rewardSpeed = percent; }
  void SetRewardCoin(int percent) { _rewardCoin = percent; }
  // The shop's VIP state and its warrior pack.
  void SetVip(bool on) { _vip = on; }
  void SetWarriorPack(bool on) { _warriorPack = on; }

  // Forging: the anvil button, one automatic make, the refill time, the two forge skills.
  void ClickMakeButton();
  void AutoMakeButton(int num);
  void MakeSpeedCalculate();
  void MakeFullStart();
  void AnvilSkillStart();
  // Refill for time spent away (time-load and resume events).
  void PauseOnLoad(const SaveData& data, float seconds);
  // Starts the refill routine (once, at load).
  void StartMakeRefill();

  // Merging and arranging: one automatic merge of the best pair, its button, the arrange button.
  void Combine(int kind);
  void AutoCombineButton(int num);
  void ClickArrayBtn();
  void FirstArray(int kind);
  // Lays out a tab restored from the save: each object in the pocket it was saved in (see ArrangeLoaded's
  // definition for what does not fit); a save without pockets is arranged as FirstArray does.
  void ArrangeLoaded(int kind);
  void ArraySetPos(GameObject* item, Vec2 slot, int pocket);
  // A random point of the landing area of new pieces.
  Vec2 RandomLandingPoint();

  // Save hub handlers.
  void Save();
  void Load(const SaveData& data);
  // Cloud handlers.
  void OrvikSave(const SaveData& data, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);
  // Turns a cloud currency text back into a number with the unit list chosen by `_newSaved`.
  double OrvikLoadCoin(const std::string& savedCoin) const;
  // The amount of a cloud record's currency `key` ("Coin", "Dia"): its exact figure when that is what the
  // text shows, else the text read with the unit list chosen by `newSaved`; 0 when the record has none.
  static double CloudAmount(const CloudDictionary& dic, const char* key, const char* exactKey, bool newSaved);

  // Currencies. Amounts may rise above their caps; the caps apply when a flying reward arrives (GetItem).
  double Coin() const { return _coin; }
  double Diamond() const { return _diamond; }
  // Adds coins whose flying reward is on its way; the counter shows them when it arrives. The amount stays
  // a finite number whatever is added (the cap itself applies on arrival).
  void AddCoin(double amount) { _coin = Finite(_coin + amount); }
  // Adds diamonds whose flying reward is on its way; the counter shows them when it arrives.
  void AddDiamond(double amount) { _diamond = Finite(_diamond + amount); }
  // Adds diamonds paid without a flight (a book reward): shown at once with the coin sound, and saved.
  void GrantDiamond(double amount);
  // Adds diamonds a purchase paid for, whose flight is on its way, and saves them: what the cap leaves room
  // for goes onto the counter, the rest waits in the paid reserve and comes onto it as diamonds are spent,
  // so the cap never takes back what was paid (a payment answered after other diamonds filled the room it
  // was asked with, or one delivered again at start).
  void AddPaidDiamond(double amount);
  // Paid diamonds waiting for room under the cap (save tag and cloud key "DiaW").
  double DiamondReserve() const { return _diamondReserve; }
  // Pays `price` coins when there are enough: true, and the counter shows the rest; else false, no change.
  bool SpendCoin(double price);
  // Pays `price` diamonds when there are enough: true, and the counter shows the rest (refilled from the
  // paid reserve as far as the cap lets it); else false, no change.
  bool SpendDiamond(double price);
  // Replaces an amount as it stands, uncapped and unsaved (a test or a command-line helper sets it).
  void SetCoin(double amount) { _coin = amount; }
  void SetDiamond(double amount) { _diamond = amount; }
  // Writes the balance tag "Coin" or "Dia" now.
  void SaveCoin();
  void SaveDiamond();

  // Piece counts. A tab's count is its pieces on the board plus those in flight (hammers not yet struck,
  // results not yet landed); stars and goblin bags are not counted. Every change refreshes the tab's text.
  int PutNum(int kind) const;
  const std::array<int, KIND_COUNT>& PutNums() const { return _curPutNum; }
  // True when tab `kind` can take `pieces` more pieces.
  bool HasRoom(int kind, int pieces = 1) const;
  // A make started, a star pair or a bag was opened, a piece was given: `pieces` more on tab `kind`.
  void AddPieces(int kind, int pieces = 1);
  // A merge took a source away, or a piece in flight could not be made.
  void RemovePieces(int kind, int pieces = 1);
  // The equipment load counted the pieces it restored.
  void SetPieceCount(int kind, int pieces);

  // The make stock: makes left to forge with.
  int CurMakeNum() const { return _curMakeNum; }
  // Sets the makes left and shows them.
  void SetMakeCount(int makes);

  // The number of slots in one pocket: the arranging slots the scene gave.
  int SlotsPerPocket() const { return static_cast<int>(_arryPos.size()); }

  // The coin and diamond caps (board/CurrencyCaps.h).
  static constexpr double COIN_MAX = COIN_CAP;
  static constexpr double DIAMOND_MAX = DIAMOND_CAP;
  // Cloud keys of the exact coin and diamond amounts, beside the three-figure texts "Coin" and "Dia".
  static constexpr const char* EXACT_COIN_KEY = "CoinEx";
  static constexpr const char* EXACT_DIAMOND_KEY = "DiaEx";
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

  // Scene values: set by the scene builder; the screen helpers change the landing area and the tall layout
  // (SetLandingArea, SetTallScreen) before the first frame.
  Upgrade_MaxPut* _maxPut = nullptr;
  EquipStar* _equipStar = nullptr;
  WarriorUpgrade* _upgradeMakeTime = nullptr;
  std::array<AutoMakeOnOff*, 2> _skillOnOff{};
  std::array<GameObject*, 2> _autoIcon{};
  Image* _timerImage = nullptr;
  Animator* _mainTapBtn = nullptr;
  GameObject* _makeFull = nullptr;
  std::vector<GameObject*> _panel;
  std::array<GameObject*, 2> _panelBacks{};
  GameObject* _upBtnPanel = nullptr;
  std::array<GameObject*, 3> _moreBtn{};
  Animator* _moreBtnClose = nullptr;
  GameObject* _optionBackBtn = nullptr;
  std::array<Text*, KIND_COUNT> _maxPutNumText{};
  std::array<Text*, KIND_COUNT> _curPutNumText{};
  Text* _makeNumText = nullptr;
  Text* _curMakeNumText = nullptr;
  std::array<Text*, KIND_COUNT> _powerText{};
  Text* _coinText = nullptr;
  Text* _diamondText = nullptr;
  std::array<GameObject*, KIND_COUNT> _tapForder{};
  std::array<GameObject*, KIND_COUNT> _tapIcon{};
  GameObject* _pocketBack = nullptr;
  std::vector<GameObject*> _backPos;
  std::vector<GameObject*> _pocketCol;
  Animator* _coinScaleAni = nullptr;
  Animator* _diamondScaleAni = nullptr;
  std::array<Animator*, KIND_COUNT> _powerScaleAni{};
  std::vector<PrefabRef> _coinPrefab;
  std::vector<PrefabRef> _diamondPrefab;
  std::vector<PrefabRef> _boxCoinPrefab;
  int _PrefabNum = 0;
  std::array<PrefabRef, KIND_COUNT> _hammerPrefab{};
  std::array<PrefabRef, KIND_COUNT> _autoHammerPrefab{};
  PrefabRef _boomPrefab, _lvUpPrefab, _doubleRatePrefab, _bonusMakePrefab, _makeSavePrefab;
  std::array<PrefabRef, 2> _makeFastPrefab{};
  PrefabRef _makeStarPrefab, _combineStarPrefab, _bonusStarPrefab, _goblineBagPrefab;
  std::vector<Vec2> _arryPos;
  bool _iphoneX = false;
  GameObject* _moreMark = nullptr;
  std::vector<GameObject*> _marks;
  GameObject* _fatherMark_1 = nullptr;
  GameObject* _fatherMark_2 = nullptr;
  GameObject* _specailMark = nullptr;
  std::string _saveFileName = "Save.txt?tag=";

  // Figures that upgrades, artifacts, boosts and the screen helpers give the manager through the operations
  // above.
  int _maxPutNum = 0;
  float _defaultMakeTime = 0.0f;
  float _artifactSpeed = 0.0f;
  int _rewardSpeed = 0;
  int _makeNum = 0;
  int _makeFastRateUp = 0;
  std::array<int, 2> _makeFastRateArt{};
  int doubleRate = 0;
  int _starRate = 0;
  int _makeBonus = 0;
  float _anvilSkillTime = 180.0f;
  double _totalCoin = 0.0;
  std::vector<int> _getCoinRate;
  int _rewardCoin = 0;
  bool _s8Plus = false;
  bool _vip = false;
  bool _warriorPack = false;

  // State of the board and the forge that the manager keeps and others read.
  float _defaultTime = 0.0f;
  float _makeTime = 0.0f;
  bool _anvilSkill = false;
  int _curTap = 0;
  int _curPocket = 1;
  bool _moreOn = false;
  std::vector<bool> _markOn;
  bool _firstBossKill = false;
  bool _newSaved = false;
  double _coinMax = 0.0;
  double _diaMax = 0.0;
  std::vector<MouseEventEquip*> CombineList;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // The manager's own timings and working list, which no other part reads or sets.
  Vec2 bonusMakeTr{0.0f, -6.0f};
  float anvilTime = 0.5f;
  float autoTime = 1.0f;
  float itemMoveTime = 0.1f;
  std::vector<GameObject*> Arraylist;
  // The largest finite double in place of an overflow.
  static double Finite(double amount);
  // The modal state (OpenModal, CloseModal) and the landing area of new pieces (SetLandingArea).
  bool UIIsOpen = false;
  std::array<float, 2> _makeHammerXpos{-3.0f, 3.0f};
  std::array<float, 2> _makeHammerYpos{-5.5f, 0.5f};
  // Currencies, piece counts and makes: changed only through the operations above.
  double _coin = 0.0;
  double _diamond = 0.0;
  double _diamondReserve = 0.0;
  std::array<int, KIND_COUNT> _curPutNum{};
  int _curMakeNum = 0;

  void Make(bool skill, int kind, const PrefabRef& hammer);
  void MakeHammer(const PrefabRef& hammer, GameObject* parent, bool doubleMake);
  Routine MakeBtnTimerCoroutine();
  Routine AnvilSkillCoroutine(float delayTime);
  // The anvil skill's run under way, if any.
  RoutineId anvilRun_{};
  Routine ClearReservation(Handle<GameObject> first, int firstEnables, Handle<GameObject> second, int secondEnables);
  void AnvilEffect();
  void ShowMakeCount();
  void ShowSkillTime(float seconds);
  bool refillStarted_ = false;
  Routine ItemMoveAni(int num, PrefabRef prefab, float x, float y, std::string aniName, std::string lastAniName);
  Routine SwitchPocket(int num, float delay);
  void SaveTag(const std::string& tag, SaveValue value);
  void ShowCount(Text* text, double value);
  bool PanelOpen(int from, int to) const;
  // Moves reserved paid diamonds onto the counter as far as the cap lets them; true when some moved.
  bool RefillFromReserve();
};

}  // namespace anvil
