#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/EquipKind.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "ui/CautionPopups.h"

namespace anvil {

class AdvertAllowance;
class GameObject;
class Animator;
class EquipWeapon;
class GoblineShop;
class SpecialShopItem;
class Text;

// What a cloud record holds, as the load's last question names it.
struct CloudRecordSummary {
  double coins = 0.0;
  int chapter = 1;
  int stage = 1;
  std::string savedAt;  // "yyyy-MM-dd HH:mm", or empty when the record carries no time
};

// One popup asked for: its operation name and its number or variant (-1 when it has none).
struct PopupRequest {
  std::string name;
  int number = -1;
};

// Opens every popup of the main scene. Each request is also kept in order, so that tests and the
// headless driver can see what was shown.
class PopUpManager : public Component, public ICautionPopups {
 public:
  PopUpManager() { SetPhases(0); }

  // Caution message `num` (a CautionNumber): an action was refused.
  void CautionPopUp(int num);
  // Failure message `num` (a FailureNumber): something outside the game failed.
  void FailPopUp(int num);
  // The reward for the first boss kill.
  void FirstRewardPopUp();
  // The cloud save and load question or reminder (`num` 0 load question, 3 save reminder, 4 save question).
  void LoadPopUp(int num);
  // A cloud save (`save` true) or load ended well.
  void SaveLoadSuccess(bool save);
  // The cloud record was fetched: asks once more, naming the record's coins, stage and time against this
  // game's; its button (event 100) applies the record.
  void LoadConfirmPopUp(const CloudRecordSummary& record);
  // The advert offer for a refill or an upgrade (`num` the button event the advert gives).
  void AdsUpLevel(int num);
  // The advert offer that refills a skill's cooldown (`num` the button event the advert gives).
  void AdsResetSkill(int num);
  // An artifact was raised by the treasure chest: its picture and name.
  void ArtifactPopUp(const std::string& sprite, const std::string& name);
  // The offline earnings: their text and amount.
  void OffLineRewardPopUp(const std::string& coin, double gold);
  // The first piece of a new tier: the popup, then the warrior shows it (through `ew`).
  void EquipPopUp(const std::string& sprite, const std::string& name, int kind, double power, EquipWeapon* ew,
                  int level);
  // The first time a skill button is shown: the dark screen and that skill's view.
  void ShowFirstSkillPop(int skillNum);
  // Hides the dark screen behind the first-skill popup.
  void CloseBlackBg();
  // The reward of an equipment book entry.
  void ShowBookRewardPop(int bookNum);
  // The detail of an equipment book entry.
  void BookPopUp(const std::string& sprite, const std::string& name, int level);
  // Gives "Close" to the first open popup of `_popUpTotal`; true when one was open.
  bool CheckPopUp();
  // ICautionPopups.
  void ShowCaution(int number) override { CautionPopUp(number); }
  void ShowFailure(int number) override { FailPopUp(number); }

  // One press of the back key: closes the first open popup, else restores the option screen, else
  // closes the open panel, else asks whether to leave the game.
  void BackKey();
  // Names of the popups of `_popUpTotal` that are open.
  std::vector<std::string> OpenPopups() const;
  // The requests since the last call, oldest first.
  std::vector<PopupRequest> TakeRequests();
  // Records a request of a popup the interface does not draw yet.
  void Record(std::string name, int number = -1);

  // The first-boss-kill reward, from its popup's button: the game manager pays it.
  void GetRewardAlramPopUp();
  // The VIP reward popup.
  void VipRewardClick();
  // Shows or hides the loading popup of an online request.
  void ShowLoadingPopUp(bool shown);
  // The goblin shop's caution: 0 not enough coins, 1 not enough diamonds.
  void GoblineCautionPopUp(int num);
  // The forum news.
  void NewsPopUp();
  // The free reward of the stork: "X " and the amount, coins (0) or diamonds (1).
  void RewardPopUp(int num, double reward);
  // An advert offer: 0 coins, 1 diamonds (with `explain`, the amount), 2 forge, 3 coin, 4 speed boost.
  void AdPopUp(int num, const std::string& explain);
  // The boss reward: 10 diamonds.
  void ShowBossRewardPop();
  // The gift card view of two stars dropped on each other on tab `typeNum` at `boomTr` (GiftCardView).
  void ShowGiftCardView(int typeNum, int lv, GameObject* obj, GameObject* colObj, Vec2 boomTr, bool autoMerge);
  // Gives "Close" to both reward popups that are open (a new stork or goblin takes off).
  void CloseRewardPopUps();
  // A chapter of the map: unlocked with its coin and power rates, or locked.
  void StagePopUp(bool unLock, int chapNum, const std::string& chapName, const std::string& img);
  void ShowRecommendedPower(int chapNum, int stage);
  // The dungeon: box `num` (2: closed, with the time until it opens again).
  void SpecialStagePopUp(int num, const std::string& reEnterTime);
  // The review question.
  void ReviewPopUp();
  // The boost mail: the advert boost (true) or the bought one is running.
  void BuffMailClick(bool adBuff);
  // The loading popup timed out: failure 4.
  void TimeOutFail();
  // A coupon gift was sent to the postbox; shown once while open.
  void CouponMailPopUp();
  // The player's ranking and the count of players.
  void RankingPopUp(int ranking, int count);
  // The ranking record could not be read.
  void RankCrackPopUp();

  // The shop's popups (PopUpShop.cpp).
  // A shop boost's last minutes: its discount offer, kind `num` (0 forge, 1 coin, 2 speed).
  void BuffPopUp(int num);
  // The stork's shop offer: the starter pack with its coins (`starter`), else the shop with the line that
  // fits the best diamond pack bought.
  void ShopPopUp(bool starter);
  // The stork's VIP and master pack offers.
  void VipPopUp();
  void MasterPopUp();
  // The goblin's offer: set `num` only (0 the goblin shop, 1..4 the forest, beach, desert and volcano
  // packs); a pack set's goblin shop is made buyable again.
  void GoblinePopUp(int num);

  std::vector<GameObject*> _popUpTotal;
  GameObject* _cautionPopUpAni = nullptr;
  std::vector<GameObject*> _cautionText;
  GameObject* _failPopUp = nullptr;
  std::vector<GameObject*> _failKind;
  GameObject* _firstRewardPopUp = nullptr;
  GameObject* _saveLoadPopUp = nullptr;
  GameObject* _exitPopUp = nullptr;
  std::array<GameObject*, 2> _options{};
  GameObject* _equipPopUp = nullptr;
  Text* _equipTitleText = nullptr;
  class Image* _equipImage = nullptr;
  Text* _equipPowerText = nullptr;
  // The figure's name under the piece's name, one language-table key per kind (scene).
  Text* _equipKindText = nullptr;
  std::array<std::string, KIND_COUNT> _powerKindText{};
  GameObject* _bookRewardPop = nullptr;
  int _bookRewardKind = 0;
  std::array<class WeaponBook*, KIND_COUNT> _weaponBooks{};
  std::vector<GameObject*> _saveLoadExplain;
  // The save-and-load popup's buttons; each question shows only its own, a result only OK.
  enum SaveLoadButton { SAVE_LOAD_SAVE, SAVE_LOAD_LOAD, SAVE_LOAD_OK, SAVE_LOAD_CONFIRM, SAVE_LOAD_BUTTONS };
  std::array<GameObject*, SAVE_LOAD_BUTTONS> _saveLoadButtons{};
  Text* _loadConfirmText = nullptr;  // the last question before a load, filled from "popup.saveload.confirm"
  GameObject* _artifactPopUp = nullptr;
  Text* _artifactTitleText = nullptr;
  class Image* _artifactImage = nullptr;
  GameObject* _offLineRewardPopUp = nullptr;
  Text* _offLineRewardText = nullptr;
  GameObject* _offLineBtn = nullptr;
  // The amount the offline popup's slot machine opens with.
  GameObject* _adsUpLevelPopUp = nullptr;
  Text* _adsUpLevelText = nullptr;
  Text* _adsUpLevelTitle = nullptr;  // the upgrade rows' title, or the empty forge's
  // The button event the advert button of the advert offer sends now, and that button.
  int _adsUpLevelNum = 0;
  class BtnAni* _adsUpLevelBtn = nullptr;
  // The free levels left today, shown (and the watch button enabled while some are) for a free level only.
  AdvertAllowance* _advertAllowance = nullptr;
  GameObject* _adsUpLevelLeft = nullptr;
  GameObject* _adsResetSkillPopUp = nullptr;
  Text* _adsResetSkillText = nullptr;
  class BtnAni* _adsResetSkillBtn = nullptr;
  GameObject* _firstOpenSkillPop = nullptr;
  std::vector<GameObject*> _skillView;
  GameObject* _blockBg = nullptr;
  // Plain waiting popups shown while a cloud save or load runs.
  GameObject* _savePopUp = nullptr;
  GameObject* _loadPopUp = nullptr;
  // The "id copied" note, played with its "Caution" trigger.
  GameObject* _copyIdPopUpAni = nullptr;
  // The service-info popups: a newer version exists, and the cross-promotion offer.
  GameObject* _updatePopUp = nullptr;
  GameObject* _crossProPopUp = nullptr;
  bool _popUpOpen = false;
  GameObject* _vipRewardPopUp = nullptr;
  GameObject* _loadingPopUp = nullptr;
  std::array<GameObject*, 2> _failSocial{};
  GameObject* _goblineCautionPopUpAni = nullptr;
  std::vector<GameObject*> _goblineCautionText;
  GameObject* _newsPopUp = nullptr;
  GameObject* _bookPopUp = nullptr;
  Text* _bookTitleText = nullptr;
  class Image* _bookImage = nullptr;
  Text* _bookLvText = nullptr;
  std::array<GameObject*, 2> _rewardPopUp{};
  GameObject* _rewardPopUpBtn = nullptr;
  std::array<Text*, 2> _rewardText{};
  std::vector<GameObject*> _rewardKindNom;
  std::vector<GameObject*> _rewardKindAd;
  std::array<GameObject*, 2> _vipBuff{};
  GameObject* _bossRewardPop = nullptr;
  Text* _bossRewardNum = nullptr;
  GameObject* _giftCardViewPop = nullptr;
  GameObject* _stagePopUp = nullptr;
  std::array<GameObject*, 2> unLock{};
  Text* _chapterTitleText = nullptr;
  class Image* _chapterTitleImge = nullptr;
  Text* _coinGetRateText = nullptr;
  Text* _curChapMaxStageText = nullptr;
  Text* _powerRateText = nullptr;
  // "Recommended power ... yours ...": the hit points of the first monster a start of the chapter meets and
  // the warrior's hit; red
  // when the warrior needs more than _farBelowHits hits for it.
  Text* _recommendedPowerText = nullptr;
  double _farBelowHits = 0.0;
  Color _powerColor;
  Color _farBelowColor;
  std::array<Text*, 4> _stageLockBoxText{};            // the tiers of weapon, shield, helm and the warrior level
  std::array<class Image*, 3> _stageUnLockBoxImage{};  // the pieces of those tiers
  GameObject* _specialPopUp = nullptr;
  std::vector<GameObject*> _specialBox;
  Text* _specialTimeText = nullptr;
  GameObject* _reviewPopUp = nullptr;
  GameObject* _buffMailPopUp = nullptr;
  std::array<GameObject*, 2> _buffMailExplain{};
  GameObject* _couponMailPopUp = nullptr;
  GameObject* _rankingPopUp = nullptr;
  std::array<Text*, 2> _rankingText{};
  GameObject* _crackPopUp = nullptr;
  class Generator* _generator = nullptr;
  // The shop's popups.
  std::array<GameObject*, 3> _buffPopUp{};
  std::array<Text*, 3> _buffTimerText{};
  SpecialShopItem* _starterShopItem = nullptr;
  Text* _starterText = nullptr;
  GameObject* _starterPopUp = nullptr;
  GameObject* _shopPopUp = nullptr;
  std::vector<GameObject*> _shopPopUpExplain;
  GameObject* _vipPopUp = nullptr;
  GameObject* _masterPopUp = nullptr;
  GameObject* _goblinePopUp = nullptr;
  std::vector<GameObject*> _goblineSet;
  GoblineShop* _goblineShop = nullptr;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  // What the offline and skill-refill popups were opened with; only the manager reads it.
  double _offLineGold = 0.0;
  int _adsResetSkillNum = 0;
  void Open(GameObject* popup, const char* trigger, bool sound);
  // Shows the one button of the save-and-load popup that its question or result offers.
  void ShowSaveLoadButton(SaveLoadButton shown);
  Routine WatchBackKey();
  // True while VIP runs (the game manager's flag): the VIP badges of the reward popups show.
  bool VipOn() const;
  std::vector<PopupRequest> requests_;
};

}  // namespace anvil
