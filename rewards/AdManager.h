#pragma once
#include <array>
#include <string>
#include <vector>

#include "board/EquipKind.h"
#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/SaveFileStore.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/RewardState.h"

namespace anvil {

class BuffOnOff;
class Button;
class EquipWeapon;
class GameManager;
class GameObject;
class GoblineShop;
class Generator;
class PlayerState;
class PopUpManager;
class ShopManager;
class StageManager;
class WarriorUpgrade_OffAddCoin;

// The advert offer of a draw b, 0 <= b < 200, as the advert offer popup numbers it: 2 forge boost (b < 30),
// 3 coin boost (< 60), 4 speed boost (< 90), 0 coins (<= 144), 1 diamonds.
int AdvertOfferKind(int b);

// One rewarded advert the reward layer asked for and how it was answered, for the command line's log.
struct AdvertRecord {
  std::string what;    // "stork", "offline", "giftCard", "slotMachine", "network"
  int position = 0;    // the channel's advert position (0 for the ad networks)
  std::string answer;  // "watched", "declined", "refused" (not sent: another advert was in flight)
};

// The reward layer of the main scene. A timer sends a stork or a goblin across the battle strip every
// minute; a tapped stork gives a small free reward, offers an advert for a bigger one, or carries a shop
// offer; a tapped goblin opens the goblin shop or offers a goblin pack. Rewards that an advert pays wait
// in `_curState` and are paid once, by `AdsReward` when the advert was watched. It also holds the boosts
// of both kinds, indexed by BoostKind, and what the shop sold that changes the offers.
class AdManager : public Component {
 public:
  // Where the stork and the goblin start their flight.
  static inline const Vec2 _storkPos{6.0f, 6.0f};
  // The offers a stork may carry (`_storkShopPopUp`).
  enum StorkOffer { STORK_NO_OFFER = 0, STORK_STARTER = 1, STORK_SHOP = 2, STORK_VIP = 3, STORK_MASTER = 4 };
  // Storks between two shop offers: before the starter pack is owned, and after.
  static constexpr int OFFER_EVERY_WITHOUT_STARTER = 60;
  static constexpr int OFFER_EVERY_WITH_STARTER = 180;
  // The tiers at which the goblin offers its packs: forest, beach, desert, volcano.
  static constexpr std::array<int, 4> GOBLIN_LEVELS = {10, 17, 25, 33};
  // Advert positions of the stork's offer and of the offline earnings.
  static constexpr int STORK_ADVERT_POSITION = 2;
  static constexpr int OFFLINE_ADVERT_POSITION = 1;
  // The channel event logged when the stork's advert is accepted.
  static constexpr const char* STORK_ADVERT_EVENT = "bird_revenue";

  AdManager() { SetPhases(0); }

  // A tap on the stork: hides it and gives what it carries.
  void TreasureClick();
  // The advert offer popup's answer: yes asks for the advert (position 2); no drops the offer.
  void TreasureClickYes(bool yes);
  // The offline popup's advert button: the offline earnings upgrade asks for the advert that doubles them.
  void OffLineClickYes();
  // Advert listener of the channel: when watched, pays the pending reward once; nothing otherwise.
  void AdsReward(bool adTrue);
  // Pays the pending reward for an advert of the ad networks and counts the advert; their adapters call it.
  void Reward();
  // Counts one watched rewarded advert into `_adViewCount` and saves it ("AdVC"). The channel's adverts
  // are counted as their answer arrives, the ad networks' by `Reward`.
  void CountAdvert();
  // The free reward popup's claim button: pays the free coins or diamonds once.
  void RewardPopUp();
  // A tap on the goblin: hides it and opens the goblin shop or a goblin pack offer.
  void GoblineClick();
  // The advert of the ad networks: without network failure popup 1, else their interstitial.
  void ShowRewardedAd();
  // Starts the advert timer unless it runs; the stork or goblin comes when it ends.
  void StartAdTimerCoroutine();
  // The coins of a reward: the stage coin formula of the current chapter and its best stage, with the
  // coin bonuses, times `multi`.
  double CoinCalcul(int multi) const;
  // Draws the advert offer of a stork: a boost not running yet, coins or diamonds, then shows it.
  void StartAdReward();
  // Opens the default goblin shop with all its offers drawn afresh, as a goblin's tap that lands on it does.
  void ShowGoblinShop();

  // Save hub and cloud handlers ("AdVC", "StC", "CT"); the stork count and the rotation are written with
  // the hub's saves, the advert count when an advert was watched.
  void Save();
  void Load(const SaveData& saveData);
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);

  // Enables `button` after `seconds` (the shop button after a flyer was tapped, which hides the flyer).
  void EnableLater(Button* button, float seconds);

  // True while the advert timer runs.
  bool TimerRunning() const { return RoutineRunning(timer_); }
  // Seconds until the timer sends the next flyer; 0 when it does not run.
  float TimerLeft() const;
  // The adverts asked for since the last call, oldest first.
  std::vector<AdvertRecord> TakeAdverts();
  // Notes an advert asked for by the reward layer and its answer.
  void NoteAdvert(std::string what, int position, std::string answer);
  // The free reward popup can be claimed (a free reward waits).
  bool FreeRewardWaiting() const { return freeWaiting_; }

  // Peers (from the parent's hub at creation, or the scene).
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  PlayerState* _playerState = nullptr;
  StageManager* _stageManager = nullptr;
  Generator* _generator = nullptr;
  ShopManager* _shopManager = nullptr;

  // The four equipment categories: weapon, shield, helm, pet.
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  // The advert boosts and the shop boosts, by kind (scene).
  std::array<Ad_MakeDouble*, BOOST_KIND_COUNT> _ad_MakeDouble{};
  std::array<Ad_MakeDouble*, BOOST_KIND_COUNT> _shop_MakeDouble{};
  // The advert boosts' icons, by kind (scene); their `_delayTime` is the boost length.
  std::array<BuffOnOff*, BOOST_KIND_COUNT> _buffOnOff{};
  // The offline earnings upgrade, which pays the earnings (scene).
  WarriorUpgrade_OffAddCoin* _offAddCoin = nullptr;
  // The amount of the pending reward.
  double _curReward = 0.0;
  // [0] the stork, [1] the goblin (scene).
  std::array<GameObject*, 2> _stork{};
  // Rewarded adverts watched to the end, of every kind ("AdVC"); the ranking reads it.
  int _adViewCount = 0;
  // The wait of the advert timer, in seconds (scene).
  float _storkTime = 60.0f;
  // Storks sent since the last shop offer ("StC").
  int _storkCount = 0;
  // The shop offer the next tapped stork carries (a StorkOffer); not saved.
  int _storkShopPopUp = STORK_NO_OFFER;
  // Rotation of the offers, 0, 1, 2 ("CT").
  int _countTime = 0;
  // The goblin shop's offers (scene): 0 and 1 under the two headers, 2 and 3 diamond pieces, 4 on coin pieces.
  std::vector<GoblineShop*> _goblineItemNum;
  // The two headers of the default goblin shop (scene).
  std::array<GameObject*, 2> _goblineNum1{};
  // The shop's packs: a goblin pack bought, the master pack owned or gone.
  void MarkGoblinSetBought(size_t set) { _goblinSetBuy.at(set) = true; }
  void SetMasterBuy(bool owned) { _masterBuy = owned; }
  // Goblin packs owned: 0 forest, 1 beach, 2 desert, 3 volcano (set by the shop).
  std::vector<bool> _goblinSetBuy = std::vector<bool>(4, false);
  // The beach, desert and volcano offers were shown in this run.
  std::array<bool, 3> _goblinSetBuyRate{};
  // The master pack counts as owned (set by the shop).
  bool _masterBuy = false;
  std::string _saveFileName = "Save.txt?tag=";
  RewardState _curState = RewardState::Null;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;

 private:
  Routine AdTimer();
  Routine EnableAfter(Handle<GameObject> button, float seconds);
  // The flyer `index` (0 stork, 1 goblin) starts its flight from `_storkPos`.
  void Launch(int index);
  // The default goblin shop: popup 0 with its header offer and two diamond pieces.
  void DefaultGoblinShop();
  // The coin-priced offers draw new pieces, and every goblin offer is unbought with its price shown.
  void RefreshGoblinOffers();
  // The goblin pack level not passed yet (0..3), or -1 when all are.
  int GoblinLevel() const;
  // True while the boost of `kind` runs from an advert or the shop.
  bool BoostRunning(int kind) const;
  void SaveInt(const char* tag, int value) const;
  // Pays the reward waiting in `_curState` (a watched advert's) once and writes the grant.
  void PayPending();
  // Pays `_curReward` coins or diamonds with flying copies.
  void Fly(bool diamonds, int copies);
  bool Vip() const;

  RoutineId timer_{};
  double timerEnds_ = 0.0;
  bool freeWaiting_ = false;
  std::vector<AdvertRecord> adverts_;
};

}  // namespace anvil
