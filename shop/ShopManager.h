#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class AdManager;
class AdvertAllowance;
class Button;
class ClickBtnCount;
class EquipWeapon;
class GameManager;
class GameObject;
class GoblineShop;
class OrvikManager;
class PlayerState;
class PopUpManager;
class RectTransform;
class SaveLoadData;
class ShopBuff;
class SpecialShopItem;
class Text;
class WarriorUpgrade;
struct ChannelPurchase;
struct ShopProduct;

// The shop of the main scene: the product catalogue and its purchase flow through the channel, the
// grants of every pack (also for packs that arrive as gifts), the payer flag, the pack buttons of packs
// already owned, and three countdowns: the starter offer, the limited warrior buff and VIP with its one
// reward a day.
//
// A purchase is granted only on the channel's confirmation, once, for the product that was asked for,
// and everything it changes is saved in the frame it is granted. A purchase the channel names by a token
// is granted once per token, whenever it comes (also again at a later start, when a crash cut its grant
// short): the token is saved with the grant ("PTok") and acknowledged to the channel once that save is
// on disk, and leaves the save when the channel has taken the acknowledgement. The timers count real time away (never
// negative), end as soon as they reach zero, and each runs on one routine however often it is started.
class ShopManager : public Component {
 public:
  // Product names of the catalogue.
  static constexpr const char* STARTER_PACK = "starterpack_tier8";
  static constexpr const char* DIAMOND_200 = "gem_200_tier2";
  static constexpr const char* DIAMOND_525 = "gem_525_tier5";
  static constexpr const char* DIAMOND_1100 = "gem_1100_tier10";
  static constexpr const char* DIAMOND_2300 = "gem_2300_tier20";
  static constexpr const char* DIAMOND_6000 = "gem_6000_tier50";
  static constexpr const char* DIAMOND_12500 = "gem_12500_tier60";
  static constexpr const char* VIP_PACK = "vip30_tier25";
  static constexpr const char* GOBLINE_FOREST_PACK = "tier10_pack_tier7";
  static constexpr const char* GOBLINE_EQUIP_PACK = "buy_equipment_tier3";
  static constexpr const char* GOBLINE_BEACH_PACK = "tier17_pack_tier10";
  static constexpr const char* MASTER_PACK = "masterpack_tier15";
  static constexpr const char* GOBLINE_DESERT_PACK = "tier25_pack_tier13";
  static constexpr const char* WARRIOR_PACK = "limited_warrior_pack_tier15";
  static constexpr const char* GOBLINE_VOLCANO_PACK = "tier33_pack_tier14";
  static constexpr const char* FREE_DIAMONDS = "gem_100_tier2";

  // The forge and warrior speed bonus of the starter pack, in percent.
  static constexpr int STARTER_SPEED = 15;
  // Diamonds of the starter pack and of the daily VIP reward.
  static constexpr double STARTER_DIAMONDS = 1000.0;
  static constexpr double VIP_REWARD_DIAMONDS = 200.0;
  // Minutes of each shop boost in the daily VIP reward.
  static constexpr float VIP_REWARD_BOOST_MINUTES = 60.0f;
  // Warrior level and forged tiers from which the master pack is no longer offered.
  static constexpr int MASTER_LEVEL = 1200;
  static constexpr int MASTER_TIER = 40;
  // Goblin bag tiers of the goblin packs (forest, beach, desert, volcano) and of the master pack.
  static constexpr std::array<int, 4> GOBLIN_PACK_TIERS = {10, 17, 25, 33};
  // A day, in seconds.
  static constexpr float DAY = 86400.0f;

  ShopManager() { SetPhases(0); }

  // A shop button (number as in the catalogue): closes the offer popup it was pressed on and asks the
  // channel for the product; a button without payment only records the product.
  void ClickBuyBtn(int num);
  // Grants one pack by product name: payments, postbox gifts and VIP. A name outside the catalogue is
  // logged and grants nothing.
  void GetSpecial(const std::string& name);
  // Adds `num` diamonds with the flying diamonds; `buy` marks the player as a payer.
  void GetDiamond(double num, bool buy);
  // Raises the best diamond pack bought to `num`; it never falls.
  void SetDiaBuyCount(int num);
  // Marks the player as a payer (once) and saves it.
  void PayCheck();
  // Shows the payer's or the non-payer's information line.
  void SetInfo();
  // The coins of the starter pack.
  void SpecialCoin();
  // Hides the packs no longer offered and closes up the shop list.
  void SetShopPosPannel();
  // Acts as a tap on the shop button.
  void ClickShopBtn();
  // A product this build does not sell: the purchase failure popup; nothing is paid.
  void BuyProductID(const std::string& productId);
  // Writes the whole state now (exit time included), so a grant reaches the disk in its frame.
  void SaveGrant();
  // Grants a purchase the channel reports paid, once per token: the product its payload names (when it
  // is sold under the purchase's code), else `asked` (the request's product), else the one product of
  // its code. A token granted already is only acknowledged again.
  void GrantPurchase(const ChannelPurchase& purchase, const std::string& asked = {});
  // Tokens granted whose acknowledgement the channel has not taken yet.
  const std::vector<std::string>& GrantedTokens() const { return grantedTokens_; }

  // Ends the starter offer; a bought one keeps its clock shown.
  void EndSpecial(bool pay);
  // Turns VIP on: `first` for a purchase (thirty days more, thirty more daily rewards), else with `time`
  // seconds left.
  void SetVip(bool first, float time);
  // VIP from the save at start: the saved time less the real time away.
  void CheckVipStork(const SaveData& saveData);
  // The daily VIP reward was taken: one reward less, the button hidden.
  void SetNowVipFlag();
  // Saves the daily rewards left.
  void SetVipFlag(int day);
  // Loads the daily rewards left from the save.
  void GetVipFlag();
  // The daily VIP reward: 200 diamonds and an hour of each shop boost, once a day while VIP runs; false
  // (logged) when none is due.
  bool ClaimVipReward();
  // True when today's VIP reward can be taken.
  bool VipRewardDue() const;
  // A gift of `doubleTime` minutes of VIP time.
  void MailStorkReward(float doubleTime);
  // Starts (`buy`) or ends the warrior buff.
  void SetWarriorPack(bool buy);
  // Whole days of `time` seconds followed by "d".
  static std::string WarriorTimeText(float time);
  // The starter clock text "HH:MM:SS" of `seconds`.
  static std::string StarterTimeText(float seconds);
  // The VIP label of `seconds` left: whole days + "d", else whole hours + "h", else empty.
  static std::string VipTimeText(float seconds);

  // Save-hub handlers.
  void Load(const SaveData& saveData);
  void TimeSave();
  void TimeLoad(const SaveData& saveData, float time);
  void PauseOnLoad(const SaveData& saveData, float time);
  // Cloud handlers.
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);

  // True once the player paid (or was given the payer flag): the flag of `_clickBtnCount`.
  bool Payer() const;
  // True while the starter, VIP and warrior buff countdowns run.
  bool StarterRunning() const { return RoutineRunning(starter_.routine); }
  bool VipRunning() const { return RoutineRunning(vip_.routine); }
  bool WarriorBuffRunning() const { return RoutineRunning(warrior_.routine); }
  // Seconds left now on the starter offer, VIP and the warrior buff.
  float StarterLeft() const { return Left(starter_); }
  float VipLeft() const { return Left(vip_); }
  float WarriorBuffLeft() const { return Left(warrior_); }

  // The product of the last request.
  std::string productId;

  // Peers (from the parent's hub and the scene).
  PopUpManager* _popUpManager = nullptr;
  GameManager* _gameManager = nullptr;
  PlayerState* _playerState = nullptr;
  SpecialShopItem* _specialShopItem = nullptr;
  AdManager* _adManager = nullptr;
  OrvikManager* _orvikManager = nullptr;
  SaveLoadData* _saveLoadData = nullptr;
  WarriorUpgrade* _level = nullptr;
  WarriorUpgrade* _combineStar = nullptr;
  WarriorUpgrade* _makeStar = nullptr;
  // The daily allowance of the free diamonds' advert.
  AdvertAllowance* _advertAllowance = nullptr;
  // Holds the payer flag, which keeps interstitial adverts away.
  ClickBtnCount* _clickBtnCount = nullptr;

  // Scene objects.
  RectTransform* _safeAreaController = nullptr;
  std::array<EquipWeapon*, 4> _equipWeapons{};
  // [0] starter pack, [1] master pack, [2] warrior pack buttons.
  std::array<GameObject*, 3> _packs{};
  // [0] shown to players who never paid, [1] to payers.
  std::array<GameObject*, 2> _Info{};
  GameObject* _bestVipIcon = nullptr;
  // [0] the pack goblin shop, [1] the equipment goblin shop.
  std::array<GoblineShop*, 2> _goblineShop{};
  // The normal offers of the three shop boosts, by boost kind (the daily VIP reward extends them).
  std::array<ShopBuff*, 3> _shopBuffs{};
  Button* _shopOnClick = nullptr;
  // Lower offset of the shop list by the number of packs gone (0 to 3), tall screens and others (scene).
  std::array<float, 4> _shopListTall{0.0f, -2400.0f, -2250.0f, -2050.0f};
  std::array<float, 4> _shopListOther{0.0f, -2500.0f, -2350.0f, -2150.0f};

  int _diaBuyCount = 0;
  std::string _saveFileName = "Save.txt?tag=";

  // The countdowns.
  int vipDay = 0;
  GameObject* starterClock = nullptr;
  Text* starterTimerText = nullptr;
  float starterRemainTime = 259200.0f;
  GameObject* vipIcon = nullptr;
  GameObject* vipLockBtn = nullptr;
  GameObject* vipGetBuffBtn = nullptr;
  std::vector<Text*> vipTimerText;
  GameObject* vipTimerIcon = nullptr;
  float storkRemainTime = 0.0f;
  float storkMaxTime = 2592000.0f;
  Text* warriorBuffTimerText = nullptr;
  float warriorBuffRemainTime = 0.0f;
  float time = 1.0f;
  float storkTime = 60.0f;

  // Longest time a countdown tag may hold; a larger stored value is taken as damaged.
  static constexpr float MAX_STORED_SECONDS = 400.0f * 86400.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  // The payment listener of one request, for the product it asked for.
  void ReceiptSucceeded(bool payTrue, const std::string& product);
  // The free-diamond advert listener.
  void AdReceiptSucceeded(bool adTrue);
  void GrantDiamondPack(const ShopProduct& product);
  void GrantStarter();
  void GrantMaster();
  void GrantWarriorPack();
  void GrantVip();
  void GrantGoblinPack(int index);
  void CloseOfferPopUp();
  // Grants one paid product and saves it.
  void GrantPaid(const ShopProduct& product);
  void SaveTokens();
  // Acknowledges the granted tokens to the channel once their grant is on disk.
  void AcknowledgeGranted();
  Routine AcknowledgeWhenSaved();
  // True for a one-time pack already owned (its tag is in the save).
  bool Owned(const ShopProduct& product) const;
  bool MasterGone() const;
  int GonePacks() const;

  // One countdown: the seconds left in the design's field, counted down in steps on one routine.
  struct Countdown {
    float* remain = nullptr;
    const float* step = nullptr;
    double stepStart = 0.0;
    RoutineId routine;
    void (ShopManager::*tick)() = nullptr;
    void (ShopManager::*end)() = nullptr;
  };
  // Starts the countdown's routine unless it runs; `restart` begins a fresh step on a new routine.
  void Run(Countdown& clock, bool restart = false);
  Routine CountDown(Countdown& clock);
  // Seconds left now, the part of the running step included.
  float Left(const Countdown& clock) const;
  void StartStarterCountdown();
  void StartVipCountdown();
  void StartWarriorCountdown();
  void EndStarter();
  void EndWarriorBuff();
  void ShowStarter();
  void ShowVip();
  void ShowWarriorBuff();
  void EndVip();
  // Days of VIP left, a started day counting whole.
  int VipDaysLeft() const;
  // Shows the daily reward button when a reward is due, dropping the rewards of days gone by.
  void RefreshVipButton();
  // Real seconds since the saved exit time, never negative; `fallback` without a save hub.
  float SecondsAway(const SaveData& saveData, float fallback) const;
  // A countdown tag: absent (nullopt), else its seconds, 0 for a damaged or negative one (logged).
  std::optional<float> StoredSeconds(const SaveData& saveData, const char* tag) const;
  void SaveTag(const std::string& tag, SaveValue value) const;
  void DeleteTag(const std::string& tag) const;
  void FlyDiamonds(int count) const;
  void Recompute() const;

  std::vector<std::string> grantedTokens_;
  RoutineId acknowledging_;

  Countdown starter_{&starterRemainTime, &time, 0.0, {}, &ShopManager::ShowStarter, &ShopManager::EndStarter};
  Countdown vip_{&storkRemainTime, &storkTime, 0.0, {}, &ShopManager::ShowVip, &ShopManager::EndVip};
  Countdown warrior_{&warriorBuffRemainTime, &storkTime, 0.0, {}, &ShopManager::ShowWarriorBuff,
                     &ShopManager::EndWarriorBuff};
};

}  // namespace anvil
