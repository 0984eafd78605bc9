/*
 * Runs the flyers of the main scene and pays what they bring. The timer launches a stork or a
 * goblin and now and then arms a shop offer for the stork; a tap on the stork uses up that offer,
 * or else draws a free reward or an advert offer. Both kinds of reward wait in `_curState` and
 * `_curReward`, but they are paid on separate paths: `freeWaiting_` admits a free one to
 * RewardPopUp, while PayPending pays for a watched advert. A goblin's tap picks between a pack
 * offer and the default shop. Three counters are kept in the save file and copied to and from the
 * cloud.
 */
#include "rewards/AdManager.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumberText.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "online/CloudValues.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/ParseNumber.h"
#include "platform/RecentNames.h"
#include "platform/UiButton.h"
#include "rewards/AdNetworkManager.h"
#include "rewards/BuffOnOff.h"
#include "shop/AdVedioCallBack.h"
#include "shop/GoblineShop.h"
#include "shop/ShopCatalogue.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil {
namespace {

// These tags name the counters both in the save file and in the cloud dictionary, so changing one
// orphans the values stored under it.
constexpr const char* kViewCountTag = "AdVC";
constexpr const char* kStorkCountTag = "StC";
constexpr const char* kCountTimeTag = "CT";
// Most draws of the advert offer; with every boost running a draw lands on coins or diamonds in the end.
constexpr int kMostOfferDraws = 1000;

}  // namespace

// Of 200 equally likely draws each boost gets 30 (15%), while coins (90 to 144) and diamonds (145
// to 199) get 55 each (27.5%).
int AdvertOfferKind(int b) {
  if (b < 30) return 2;
  if (b < 60) return 3;
  if (b < 90) return 4;
  if (b <= 144) return 0;
  return 1;
}

const char* RewardStateName(RewardState state) {
  switch (state) {
    case RewardState::Null: return "Null";
    case RewardState::RewardCoin: return "RewardCoin";
    case RewardState::RewardDiamond: return "RewardDiamond";
    case RewardState::MakeX2: return "MakeX2";
    case RewardState::CoinX2: return "CoinX2";
    case RewardState::SpeedX2: return "SpeedX2";
    case RewardState::AdCoin: return "AdCoin";
    case RewardState::AdDiamond: return "AdDiamond";
    case RewardState::OffLine: return "OffLine";
  }
  return "?";
}

// Fills only the peers that are still null, so links set by the scene win over the hub's. Without
// a parent or a hub they stay as they are, which is why the methods below check their peers before
// use.
void AdManager::OnCreate() {
  GameObject* parent = gameObject().Parent();
  auto* hub = parent ? parent->GetComponent<ParentComponent>() : nullptr;
  if (!hub) return;
  if (!_gameManager) _gameManager = hub->_gameManager;
  if (!_popUpManager) _popUpManager = hub->_popUpManager;
  if (!_playerState) _playerState = hub->_playerState;
  if (!_stageManager) _stageManager = hub->_stageManager;
  if (!_generator) _generator = hub->_generator;
  if (!_shopManager) _shopManager = hub->_shopManager;
  if (!_offAddCoin) _offAddCoin = hub->_offAddCoin;
  for (size_t k = 0; k < _equipWeapon.size(); ++k) {
    if (!_equipWeapon[k]) _equipWeapon[k] = hub->_equips[k];
  }
}

// Both save events run the same Save, which leaves out the advert count because CountAdvert writes
// that one itself.
void AdManager::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::CoroutineSaveEvent.Add(this, [this] { Save(); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void AdManager::OnStart() {
  _curState = RewardState::Null;
  // Every rewarded advert watched through the channel counts, whichever part of the game asked for it.
  if (auto* receiver = AdVedioCallBack::GetInstanceCallBack()) {
    receiver->WatchedEvent.Add(this, [this](int) { CountAdvert(); });
  } else {
    Log::Warning("no advert receiver: watched adverts are not counted");
  }
  StartAdTimerCoroutine();
}

// Written at once rather than with the next hub save, so a watched advert still counts if the game
// ends before that.
void AdManager::CountAdvert() {
  ++_adViewCount;
  SaveInt(kViewCountTag, _adViewCount);
}

bool AdManager::Vip() const { return _gameManager && _gameManager->_vip; }

// The key is the file name with the tag appended, such as "Save.txt?tag=AdVC". Without a store
// nothing is written; a failed write is logged and the value in memory stays.
void AdManager::SaveInt(const char* tag, int value) const {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  if (const IoStatus s = store->Write(_saveFileName + tag, value); !s.ok()) Log::Warning(std::string(tag) + ": " + s.message);
}

void AdManager::NoteAdvert(std::string what, int position, std::string answer) {
  adverts_.push_back({std::move(what), position, std::move(answer)});
  KeepRecent(adverts_);
}

// The exchange leaves an empty list behind, so each record is handed out once.
std::vector<AdvertRecord> AdManager::TakeAdverts() { return std::exchange(adverts_, {}); }

// --- The advert timer -------------------------------------------------------------------------------------

void AdManager::StartAdTimerCoroutine() {
  // One timer, however often it is asked for: a flyer leaving while the timer runs changes nothing.
  if (RoutineRunning(timer_)) return;
  timer_ = StartRoutine(AdTimer());
}

float AdManager::TimerLeft() const {
  if (!TimerRunning()) return 0.0f;
  // Held at 0 for the moment when the end has passed but the routine has not resumed yet.
  return static_cast<float>(std::max(timerEnds_ - GetEngine().Time(), 0.0));
}

// Sends one flyer and ends, so the next flight needs another StartAdTimerCoroutine.
Routine AdManager::AdTimer() {
  for (;;) {
    // Set anew for each round, so TimerLeft counts down the round in progress.
    timerEnds_ = GetEngine().Time() + _storkTime;
    co_await Wait(_storkTime);
    // One flyer at a time: while one is still on screen the timer waits another round.
    const bool flying = std::any_of(_stork.begin(), _stork.end(), [](GameObject* o) { return o && o->ActiveSelf(); });
    if (!flying) break;
  }
  timerEnds_ = 0.0;
  // One flight in five is the goblin's. It returns before the count below, so only storks bring a
  // shop offer closer.
  if (GetEngine().Rand().Range(0, 5) == 0) {
    Launch(1);
    co_return;
  }
  Launch(0);
  ++_storkCount;
  const bool starterOwned = _playerState && _playerState->_starterSpeed != 0;
  const int threshold = starterOwned ? OFFER_EVERY_WITH_STARTER : OFFER_EVERY_WITHOUT_STARTER;
  // Only a tap on a stork that carries an offer resets the count. Until then each further stork
  // passes this check too, choosing the offer afresh and moving the rotation on.
  if (_storkCount < threshold) co_return;
  // The rotation gives starter or shop at 0, VIP at 1 and master at 2. A turn whose pack is owned
  // already falls back to starter or shop. The offer is set in the same step as the launch, so the
  // stork just sent carries it.
  if (_countTime == 1 && !Vip()) {
    _storkShopPopUp = STORK_VIP;
  } else if (_countTime == 2 && !_masterBuy) {
    _storkShopPopUp = STORK_MASTER;
  } else {
    _storkShopPopUp = starterOwned ? STORK_SHOP : STORK_STARTER;
  }
  _countTime = (_countTime + 1) % 3;
}

void AdManager::Launch(int index) {
  GameObject* flyer = _stork[static_cast<size_t>(index)];
  if (!flyer) return;
  // Placed before it is activated, so it does not appear where its last flight ended.
  flyer->SetPosition(_storkPos);
  flyer->SetActive(true);
}

void AdManager::EnableLater(Button* button, float seconds) {
  if (button) StartRoutine(EnableAfter(Handle<GameObject>(&button->gameObject()), seconds));
}

// Holds a handle instead of the button itself and checks it after the wait, since the object may
// be gone by then.
Routine AdManager::EnableAfter(Handle<GameObject> button, float seconds) {
  co_await Wait(seconds);
  if (auto* shop = button ? button->GetComponent<Button>() : nullptr) shop->SetInteractable(true);
}

// --- The stork --------------------------------------------------------------------------------------------

void AdManager::TreasureClick() {
  if (GameObject* stork = _stork[0]) stork->SetActive(false);
  Random& random = GetEngine().Rand();
  const int offer = _storkShopPopUp;
  // An armed shop offer comes before any reward. It is cleared together with the count before a
  // popup opens, so the next one is a full threshold of storks away: 60, or 180 once the starter
  // pack is owned.
  if (offer != STORK_NO_OFFER) {
    _storkCount = 0;
    _storkShopPopUp = STORK_NO_OFFER;
    if (!_popUpManager) return;
    switch (offer) {
      case STORK_STARTER: _popUpManager->ShopPopUp(true); break;
      case STORK_SHOP: _popUpManager->ShopPopUp(false); break;
      case STORK_VIP: _popUpManager->VipPopUp(); break;
      case STORK_MASTER: _popUpManager->MasterPopUp(); break;
      default: break;
    }
    return;
  }
  // 7, 8 and 9 lead to an advert offer, three taps in ten. The other seven split evenly between
  // free diamonds and free coins, 35% each.
  if (random.Range(0, 10) > 6) {
    StartAdReward();
    return;
  }
  if (random.Range(0, 2) == 0) {
    _curState = RewardState::RewardDiamond;
    _curReward = Vip() ? 2.0 : 1.0;
  } else {
    _curState = RewardState::RewardCoin;
    _curReward = CoinCalcul(Vip() ? 10 : 5);
  }
  // Nothing is paid yet: this flag lets RewardPopUp pay the amount when the popup's button is
  // pressed.
  freeWaiting_ = true;
  if (_popUpManager) _popUpManager->RewardPopUp(_curState == RewardState::RewardDiamond ? 1 : 0, _curReward);
}

// `kind` is an index from 0 to 2, not the offer number. A boost timer that is not set counts as
// not running.
bool AdManager::BoostRunning(int kind) const {
  const auto index = static_cast<size_t>(kind);
  const bool advert = _ad_MakeDouble[index] && _ad_MakeDouble[index]->Running();
  const bool shop = _shop_MakeDouble[index] && _shop_MakeDouble[index]->Running();
  return advert || shop;
}

void AdManager::StartAdReward() {
  Random& random = GetEngine().Rand();
  int kind = 0;
  for (int draw = 0; draw < kMostOfferDraws; ++draw) {
    // Offers 2 to 4 are the boosts 0 to 2, hence the subtraction; coins and diamonds are accepted
    // at once.
    kind = AdvertOfferKind(random.Range(0, 200));
    // A boost that runs already (from an advert or from the shop) is not offered: draw again.
    if (kind < 2 || !BoostRunning(kind - 2)) break;
    // Should the last draw be a running boost as well, the offer ends up as coins.
    kind = 0;
  }
  std::string explain;
  switch (kind) {
    // The boosts set no amount, since PayPending takes their length from the icon's Delay.
    case 2: _curState = RewardState::MakeX2; break;
    case 3: _curState = RewardState::CoinX2; break;
    case 4: _curState = RewardState::SpeedX2; break;
    case 0:
      _curState = RewardState::AdCoin;
      _curReward = CoinCalcul(Vip() ? 200 : 100);
      explain = "X " + FormatBigNumber(_curReward);
      break;
    default:
      _curState = RewardState::AdDiamond;
      _curReward = Vip() ? 20.0 : 10.0;
      explain = "X " + std::to_string(static_cast<int>(_curReward));
      break;
  }
  // Drops a free reward not claimed yet. `_curState` and `_curReward` now describe the advert's
  // offer, and with the flag still set RewardPopUp would pay that without an advert.
  freeWaiting_ = false;
  if (_popUpManager) _popUpManager->AdPopUp(kind, explain);
}

void AdManager::TreasureClickYes(bool yes) {
  if (!yes) {
    _curState = RewardState::Null;
    return;
  }
  // PayPending pays nothing for these states, so an advert asked for here would be watched in
  // vain.
  if (_curState == RewardState::Null || _curState == RewardState::RewardCoin ||
      _curState == RewardState::RewardDiamond) {
    Log::Info("advert offer accepted with no advert reward pending; no advert asked for");
    return;
  }
  auto* receiver = AdVedioCallBack::GetInstanceCallBack();
  if (!receiver) {
    Log::Warning("no advert receiver: the stork's advert cannot be shown");
    return;
  }
  // What the advert pays rides with its own request: a stork tapped while it plays cannot change it.
  const RewardState state = _curState;
  const double amount = _curReward;
  const bool sent = receiver->RequestAdvert(this, STORK_ADVERT_POSITION, [this, state, amount](bool watched) {
    NoteAdvert("stork", STORK_ADVERT_POSITION, watched ? "watched" : "declined");
    if (!watched) return;
    _curState = state;
    _curReward = amount;
    AdsReward(true);
  });
  // Neither a refused request nor an unwatched advert clears `_curState`, so another yes can ask
  // for the same offer again.
  if (!sent) NoteAdvert("stork", STORK_ADVERT_POSITION, "refused");
}

void AdManager::OffLineClickYes() {
  // The offline earnings upgrade asks for the advert and pays the earnings by its answer, once: twice as
  // many when it was watched, the plain earnings when not.
  if (_offAddCoin) _offAddCoin->ClickGetAd();
}

void AdManager::AdsReward(bool adTrue) {
  // The channel's receiver counted the advert already.
  if (adTrue) PayPending();
}

void AdManager::Reward() {
  CountAdvert();
  PayPending();
}

void AdManager::PayPending() {
  // Taken and cleared in one step before anything is paid, so a second call finds Null and pays
  // nothing.
  const RewardState state = std::exchange(_curState, RewardState::Null);
  switch (state) {
    case RewardState::MakeX2:
    case RewardState::CoinX2:
    case RewardState::SpeedX2: {
      // The distance from MakeX2 is the index into the boost arrays: MakeX2 0, CoinX2 1, SpeedX2
      // 2. The three states must stay adjacent and in the arrays' order.
      const auto kind = static_cast<size_t>(static_cast<int>(state) - static_cast<int>(RewardState::MakeX2));
      Ad_MakeDouble* boost = _ad_MakeDouble[kind];
      const float length = _buffOnOff[kind] ? _buffOnOff[kind]->Delay() : 0.0f;
      if (boost) boost->StartTimerCountCoroutine(length);
      break;
    }
    case RewardState::AdCoin: Fly(false, 3); break;
    case RewardState::AdDiamond: Fly(true, 3); break;
    case RewardState::OffLine:
      if (_offAddCoin) _offAddCoin->ClickGet(true);
      break;
    case RewardState::Null:
    case RewardState::RewardCoin:
    case RewardState::RewardDiamond:
      // A watched advert with nothing advert-paid waiting: counted, nothing paid.
      break;
  }
  _curReward = 0.0;
  // Reached from every case above, also when nothing was paid.
  if (_shopManager) _shopManager->SaveGrant();
}

void AdManager::Fly(bool diamonds, int copies) {
  // Written as a negation so that NaN is turned away along with zero and negative amounts.
  if (!_gameManager || !(_curReward > 0.0)) return;
  const auto& prefabs = diamonds ? _gameManager->_diamondPrefab : _gameManager->_coinPrefab;
  // The balance is raised and saved before the flying copies start, so a missing prefab costs only
  // the animation.
  if (diamonds) {
    _gameManager->AddDiamond(_curReward);
    _gameManager->SaveDiamond();
  } else {
    _gameManager->AddCoin(_curReward);
    _gameManager->SaveCoin();
  }
  // A negative number picks the first prefab; one past the end gives none.
  const size_t at = static_cast<size_t>(std::max(_gameManager->_PrefabNum, 0));
  const PrefabRef prefab = at < prefabs.size() ? prefabs[at] : nullptr;
  if (prefab) _gameManager->StartItemMoveAniCoroutine(copies, prefab, prefab->position.x, prefab->position.y, "Move", "LastMove");
}

void AdManager::RewardPopUp() {
  // The claim pays once: a second press, or a press with no free reward waiting, pays nothing.
  if (!freeWaiting_) return;
  // Cleared before paying, so the reward cannot be claimed again. Fly reads `_curReward`, which is
  // why the amount is reset only after it.
  freeWaiting_ = false;
  const bool diamonds = _curState == RewardState::RewardDiamond;
  Fly(diamonds, diamonds ? 1 : 3);
  _curReward = 0.0;
  _curState = RewardState::Null;
}

// Coins grow by 5% per step of an exponent made of a chapter base `b` and `c` steps for each stage
// reached. In chapter 3 with best stage 5 that is 300 + 3 * 5 = 315, so the amount is 1.05^315 *
// 30 * 3 before rounding, bonus and `multi`.
double AdManager::CoinCalcul(int multi) const {
  // Without a stage manager chapter 1 is assumed. The clamp also keeps the index `c - 1` below
  // from going under zero.
  const int c = std::clamp(_stageManager ? _stageManager->_chapNum : 1, 1, CHAPTER_COUNT);
  int m = 0;
  if (_generator && static_cast<size_t>(c) <= _generator->_chapterMaxStage.size()) {
    m = std::max(_generator->_chapterMaxStage[static_cast<size_t>(c - 1)], 0);
  }
  // Gives 0, 100, 300, 600 and 1000 for chapters 1 to 5. Each base is where 100 stages of the
  // chapter before end: chapter 2 starts at 100 and adds 2 * 100, which is chapter 3's 300.
  const int b = c < 2 ? 0 : ((c - 2) * (c - 3) / 2 + 2 * c) * 100 - 300;
  double a = combat::R(std::pow(1.05, b + c * m) * 30.0 * c);
  int bonus = 0;
  if (_gameManager) {
    // Only the first two rates count, added as percentages: 20 and 5 make a factor of 1.25, not
    // 1.2 * 1.05.
    for (size_t i = 0; i < 2 && i < _gameManager->_getCoinRate.size(); ++i) bonus += _gameManager->_getCoinRate[i];
  }
  a = combat::R(a * (1.0 + bonus * 0.01));
  // Held to the coin cap, as the coins of a kill are.
  return combat::Capped(a * multi);
}

void AdManager::ShowRewardedAd() {
  auto* network = GetEngine().Service<INetworkReachability>();
  // Without a reachability service the network is taken to be there.
  if (network && !network->Reachable()) {
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_NO_NETWORK);
    return;
  }
  auto* adapter = gameObject().GetComponent<AdNetworkManager>();
  if (!adapter) {
    Log::Warning("no ad network adapter beside the advert manager");
    return;
  }
  adapter->ShowInterstitial(false);
}

// --- The goblin -------------------------------------------------------------------------------------------

int AdManager::GoblinLevel() const {
  // Finds the first level that is neither bought nor reached; reached means that weapon, shield
  // and helm have all made its tier, while the pet is not asked. With no packs, weapon 18, shield
  // 17 and helm 12 pass level 0 (tier 10) but not level 1 (tier 17), so the result is 1. A missing
  // category counts as not reached.
  for (size_t level = 0; level < GOBLIN_LEVELS.size(); ++level) {
    const bool owned = level < _goblinSetBuy.size() && _goblinSetBuy[level];
    bool reached = true;
    for (int kind : {KIND_WEAPON, KIND_SHIELD, KIND_HELM}) {
      const EquipWeapon* equip = _equipWeapon[static_cast<size_t>(kind)];
      if (!equip || equip->_maxMakeTearLevel < GOBLIN_LEVELS[level]) reached = false;
    }
    if (!owned && !reached) return static_cast<int>(level);
  }
  return -1;
}

void AdManager::GoblineClick() {
  if (GameObject* goblin = _stork[1]) goblin->SetActive(false);
  if (_masterBuy) {
    DefaultGoblinShop();
  } else {
    const int level = GoblinLevel();
    if (level >= 0 && !GoblinPackForSale(level)) {
      // A pack that cannot be paid for is not offered: its Buy would do nothing.
      DefaultGoblinShop();
    } else if (level == 0) {
      // Popup 0 is the default shop, so the pack of level n has popup n + 1. Level 0 keeps no
      // shown flag and is offered at every tap that gets here.
      if (_popUpManager) _popUpManager->GoblinePopUp(1);
    } else if (level > 0) {
      bool& shown = _goblinSetBuyRate[static_cast<size_t>(level - 1)];
      // The first time in a run the pack is certain to be offered; after that it comes in 8 of 20
      // draws, otherwise the default shop opens.
      if (!shown || GetEngine().Rand().Range(0, 20) < 8) {
        shown = true;
        if (_popUpManager) _popUpManager->GoblinePopUp(level + 1);
      } else {
        DefaultGoblinShop();
      }
    } else {
      DefaultGoblinShop();
    }
  }
  RefreshGoblinOffers();
}

void AdManager::RefreshGoblinOffers() {
  // Starts at 4 because DefaultGoblinShop fills the offers below that.
  for (size_t i = 4; i < _goblineItemNum.size(); ++i) {
    if (_goblineItemNum[i]) _goblineItemNum[i]->GoblineItems(false, false, 0);
  }
  for (GoblineShop* shop : _goblineItemNum) {
    if (shop) shop->Init(false, true, true);
  }
}

void AdManager::ShowGoblinShop() {
  DefaultGoblinShop();
  RefreshGoblinOffers();
}

void AdManager::DefaultGoblinShop() {
  if (_popUpManager) _popUpManager->GoblinePopUp(0);
  // Both headers are hidden first, since the last visit may have shown the other one.
  for (GameObject* header : _goblineNum1) {
    if (header) header->SetActive(false);
  }
  auto shop = [this](size_t i) { return i < _goblineItemNum.size() ? _goblineItemNum[i] : nullptr; };
  auto header = [this](size_t i) {
    if (_goblineNum1[i]) _goblineNum1[i]->SetActive(true);
  };
  const int t = GetEngine().Rand().Range(0, KIND_COUNT);
  const EquipWeapon* equip = _equipWeapon[static_cast<size_t>(t)];
  // A category that is not set counts as tier 1 and so lands in the first case below.
  const int highest = equip ? equip->_maxMakeTearLevel : 1;
  const int top = equip ? equip->_maxTearLevel : 1;
  // With a top tier of 40, a highest made tier up to 9 takes the first case, 10 to 29 the second,
  // and 30 or more the piece offer under the other header.
  if (highest < GOBLIN_LEVELS[0]) {
    header(0);
    if (shop(0)) shop(0)->GoblineEquipItemMoney(true, t);
  } else if (highest < top - GOBLIN_LEVELS[0]) {
    header(0);
    if (shop(0)) shop(0)->GoblineEquipItemMoney(false, t);
  } else {
    header(1);
    if (shop(1)) shop(1)->GoblineItems(true, true, t);
  }
  for (size_t i : {size_t{2}, size_t{3}}) {
    if (shop(i)) shop(i)->GoblineItems(true, false, 0);
  }
}

// --- Save -------------------------------------------------------------------------------------------------

void AdManager::Save() {
  // Written with the save hub's saves (every 300 s, on pause and at quit), not at each stork: every write
  // is a synced rewrite of the whole save file on the game thread.
  SaveInt(kStorkCountTag, _storkCount);
  SaveInt(kCountTimeTag, _countTime);
}

// A missing tag leaves its counter alone; a value that is unreadable or negative is logged and the
// counter keeps what it had.
void AdManager::Load(const SaveData& saveData) {
  auto read = [&](const char* tag, int& into) {
    if (!saveData.Exists(tag)) return;
    const auto value = saveData.GetInt(tag);
    if (!value || *value < 0) {
      Log::Warning(std::string("tag ") + tag + " is damaged; kept at " + std::to_string(into));
      return;
    }
    into = *value;
  };
  read(kViewCountTag, _adViewCount);
  read(kStorkCountTag, _storkCount);
  read(kCountTimeTag, _countTime);
  // Brings a larger saved number back into the rotation's 0 to 2, for example 7 to 1.
  _countTime %= 3;
}

// The save data only decides whether a key is sent; the value comes from memory and may be newer
// than the one in the file.
void AdManager::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  if (saveData.Exists(kViewCountTag)) dic[kViewCountTag] = std::to_string(_adViewCount);
  if (saveData.Exists(kStorkCountTag)) dic[kStorkCountTag] = std::to_string(_storkCount);
  if (saveData.Exists(kCountTimeTag)) dic[kCountTimeTag] = std::to_string(_countTime);
}

// Restores into the save file only; the members here change when Load next reads it. Each key is
// checked by itself, so one bad value does not hold back the others.
void AdManager::OrvikLoad(const CloudDictionary& dic) {
  for (const char* key : {kViewCountTag, kStorkCountTag, kCountTimeTag}) {
    const auto it = dic.find(key);
    if (it == dic.end()) continue;
    const auto value = ParseNumber<int>(it->second);
    if (!value || *value < 0) {
      Log::Warning(std::string("cloud key ") + key + " is not a count; not restored");
      continue;
    }
    SaveInt(key, *value);
  }
}

}  // namespace anvil
