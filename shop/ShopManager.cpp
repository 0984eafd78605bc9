/*
 * Turns shop button presses into payment or advert requests and their answers into grants, and
 * keeps the pack flags and paid clocks in the save and the cloud. A press goes from ClickBuyBtn to
 * a receiver, whose answer comes back through ReceiptSucceeded or AdReceiptSucceeded. Purchases
 * with a token pass through GrantPurchase, which remembers the token, grants, and acknowledges to
 * the channel once the save is on disk. The remembered tokens are what stops a purchase that is
 * delivered twice from being granted twice, so they must be recorded before the grant and dropped
 * only after a successful acknowledgement.
 */
#include "shop/ShopManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ParentComponent.h"
#include "combat/PlayerState.h"
#include "online/CloudValues.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"
#include "rewards/AdManager.h"
#include "rewards/AdvertAllowance.h"
#include "shop/AdVedioCallBack.h"
#include "shop/GoblineShop.h"
#include "shop/PayCallback.h"
#include "shop/ShopCatalogue.h"
#include "shop/ShopItem.h"
#include "ui/ClickBtnCount.h"
#include "ui/CautionPopups.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_Level.h"

namespace anvil {
namespace {

void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// The flag tags of the packs, also cloud markers.
constexpr std::array<const char*, 4> kGoblinPackTags = {"FPACK", "BPACK", "DPACK", "VPACK"};

}  // namespace

// Peers already set by the scene are kept; the parent's hub fills just those still null. Without a
// parent or hub they stay null, which is why the grants below check each peer before using it.
void ShopManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      if (!_popUpManager) _popUpManager = hub->_popUpManager;
      if (!_gameManager) _gameManager = hub->_gameManager;
      if (!_playerState) _playerState = hub->_playerState;
      if (!_adManager) _adManager = hub->_adManager;
      for (size_t k = 0; k < 4; ++k) {
        if (!_equipWeapons[k]) _equipWeapons[k] = hub->_equips[k];
      }
    }
  }
  if (!_specialShopItem) _specialShopItem = gameObject().GetComponent<SpecialShopItem>();
  GetVipFlag();
}

void ShopManager::OnStart() {
  // Purchases nobody waits for (those delivered again at start among them) are granted by their token.
  if (auto* receiver = PayCallback::GetInstanceCallBack()) {
    // The asked name stays empty here, so the product is found from the payload or the code alone.
    receiver->Unclaimed.Add(this, [this](const ChannelPurchase& purchase) { GrantPurchase(purchase); });
  }
}

void ShopManager::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float away) { TimeLoad(data, away); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float away) { PauseOnLoad(data, away); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { TimeSave(); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void ShopManager::SaveTag(const std::string& tag, SaveValue value) const {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) {
    Log::Warning("no save store: shop tag " + tag + " not saved");
    return;
  }
  if (const IoStatus s = store->Write(_saveFileName + tag, std::move(value)); !s.ok()) {
    Log::Warning("saving shop tag " + tag + " failed: " + s.message);
  }
}

void ShopManager::DeleteTag(const std::string& tag) const {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store || !store->Exists(_saveFileName + tag)) return;
  if (const IoStatus s = store->Delete(_saveFileName + tag); !s.ok()) Log::Warning(s.message);
}

// With a save loader the whole save goes through it. Without one the two save events are raised
// directly, and the first of them also runs this shop's own TimeSave.
void ShopManager::SaveGrant() {
  if (_saveLoadData) {
    _saveLoadData->EndTimeSave();
    return;
  }
  SaveLoadData::TimeSaveEvent.Raise();
  SaveLoadData::CoroutineSaveEvent.Raise();
}

void ShopManager::CloseOfferPopUp() {
  if (!_popUpManager) return;
  // The master and goblin popups hold pack Buy buttons too: left open, their Buy would stay live.
  for (GameObject* popup : {_popUpManager->_starterPopUp, _popUpManager->_vipPopUp, _popUpManager->_shopPopUp,
                            _popUpManager->_masterPopUp, _popUpManager->_goblinePopUp}) {
    // Popups that are closed or absent are passed over, and the search ends at the first open one
    // in the order of the list.
    if (!popup || !popup->ActiveSelf()) continue;
    if (auto* animator = popup->GetComponent<Animator>()) {
      animator->SetTrigger("Close");
    } else {
      popup->SetActive(false);
    }
    return;
  }
}

// Refusals come before any request, so a refused press costs nothing. Packs already owned are
// turned away first, then diamonds that would not fit: with 900 held and a cap of 1000, the 200
// pack would reach 1100 and is refused, while the advert's 30 reach 930 and pass. Products with a
// diamond count of 0 skip the cap check.
void ShopManager::ClickBuyBtn(int num) {
  CloseOfferPopUp();
  const ShopProduct* product = ProductByButton(num);
  if (!product) {
    Log::Info("shop button " + std::to_string(num) + " sells nothing");
    return;
  }
  const std::string name(product->name);
  if (Owned(*product)) {
    Log::Info("\"" + name + "\" is owned already and sold once; nothing asked");
    return;
  }
  // Diamonds that the cap would take back are never charged for.
  if (product->diamonds > 0 && _gameManager && _gameManager->Diamond() + product->diamonds > _gameManager->_diaMax) {
    Log::Info("\"" + name + "\" would pass the most diamonds a player can hold; nothing asked");
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_DIAMONDS_FULL);
    return;
  }
  switch (product->charge) {
    // Only the name is recorded; no payment is asked and nothing is granted from here.
    case ShopCharge::None:
      productId = name;
      return;
    case ShopCharge::Charge:
    case ShopCharge::Offer: {
      auto* receiver = PayCallback::GetInstanceCallBack();
      if (!receiver) {
        Log::Warning("no payment receiver: \"" + name + "\" cannot be bought");
        return;
      }
      // The product rides with its own request: a later press cannot change what this payment grants.
      const bool sent = receiver->RequestPayment(this, std::string(product->code), product->charge == ShopCharge::Offer,
                                                 name, [this, name](bool paid) { ReceiptSucceeded(paid, name); });
      // A request that was refused, for instance because another payment is in flight, leaves the
      // earlier productId in place.
      if (sent) productId = name;
      return;
    }
    case ShopCharge::Advert: {
      auto* receiver = AdVedioCallBack::GetInstanceCallBack();
      if (!receiver) {
        Log::Warning("no advert receiver: the free diamonds cannot be watched");
        return;
      }
      // This only looks at the allowance. One is taken in AdReceiptSucceeded, after the advert was
      // watched, so an advert broken off uses none up.
      if (_advertAllowance && _advertAllowance->Left(FreeAdvert::Diamonds) == 0) {
        Log::Info("no free diamonds advert left today");
        return;
      }
      if (receiver->RequestAdvert(this, FREE_DIAMOND_ADVERT_POSITION, [this](bool watched) { AdReceiptSucceeded(watched); })) {
        productId = name;
      }
      return;
    }
  }
}

// A product without an owned tag can be bought again and again, so it never counts as owned. For
// the others the mere presence of the tag decides, whatever its value.
bool ShopManager::Owned(const ShopProduct& product) const {
  if (product.ownedTag.empty()) return false;
  auto* store = GetEngine().Service<SaveFileStore>();
  return store && store->Exists(_saveFileName + std::string(product.ownedTag));
}

void ShopManager::ReceiptSucceeded(bool payTrue, const std::string& product) {
  if (!payTrue) return;
  // A result that names a purchase takes the route with the token, which guards against a second
  // grant. A bare "1" has no token, so it is granted by the product name that was captured when
  // the request was made.
  if (auto* receiver = PayCallback::GetInstanceCallBack(); receiver && receiver->Delivering()) {
    GrantPurchase(*receiver->Delivering(), product);
    return;
  }
  const ShopProduct* p = ProductByName(product);
  if (!p) {
    Log::Warning("a payment for \"" + product + "\", which the shop does not sell, grants nothing");
    return;
  }
  GrantPaid(*p);
}

void ShopManager::GrantPaid(const ShopProduct& product) {
  if (product.grant == ShopGrant::Diamonds) {
    GrantDiamondPack(product);
  } else {
    GetSpecial(std::string(product.name));
  }
  // Saved last, so that one save covers everything the grant changed.
  SaveGrant();
}

namespace {

// The product a purchase pays for: its payload's, or else the asked one's, when sold under the code
// charged; else the only product of that code. nullptr when none fits.
const ShopProduct* PurchasedProduct(const ChannelPurchase& purchase, const std::string& asked) {
  // The payload is tried before the asked name, and either counts only if its product is sold
  // under the charged code. Code "jf0008" belongs to both the starter and the beach pack, so
  // payload "tier17_pack_tier10" is what selects the beach pack.
  for (const std::string& name : {purchase.payload, asked}) {
    const ShopProduct* named = ProductByName(name);
    if (named && named->code == purchase.code && !named->code.empty()) return named;
  }
  const ShopProduct* only = nullptr;
  for (const ShopProduct& p : ShopCatalogue()) {
    if (p.code != purchase.code || p.code.empty()) continue;
    // A second product under the same code makes the choice ambiguous. "jf0009" without a usable
    // name still finds the master pack, but "jf0008" without one finds nothing.
    if (only) return nullptr;
    only = &p;
  }
  return only;
}

}  // namespace

void ShopManager::GrantPurchase(const ChannelPurchase& purchase, const std::string& asked) {
  // A known token means the grant was made but the channel has not yet accepted an
  // acknowledgement, so only that is tried again.
  if (std::find(grantedTokens_.begin(), grantedTokens_.end(), purchase.token) != grantedTokens_.end()) {
    Log::Info("purchase " + purchase.token + " was granted already; nothing granted again");
    AcknowledgeGranted();
    return;
  }
  const ShopProduct* product = PurchasedProduct(purchase, asked);
  if (!product) {
    // Left unacknowledged: the channel keeps it, and a later build that knows the product may grant it.
    Log::Warning("purchase " + purchase.token + " of " + purchase.code + " (\"" + purchase.payload +
                 "\") names no product the shop sells under that code; nothing granted");
    return;
  }
  Log::Info("purchase " + purchase.token + ": \"" + std::string(product->name) + "\" granted");
  // Remembered before the grant, so that the save made by GrantPaid already finds the token
  // recorded.
  grantedTokens_.push_back(purchase.token);
  SaveTokens();
  GrantPaid(*product);
  AcknowledgeGranted();
}

// Tokens are joined with commas, "a" and "b" becoming "a,b", and Load splits them at the commas
// again, so a token must not contain one. An empty list removes the tag instead of storing an
// empty text.
void ShopManager::SaveTokens() {
  std::string joined;
  for (const std::string& token : grantedTokens_) joined += (joined.empty() ? "" : ",") + token;
  if (joined.empty()) {
    DeleteTag("PTok");
  } else {
    SaveTag("PTok", joined);
  }
}

void ShopManager::AcknowledgeGranted() {
  // One routine is enough: it reads the token list only after its wait, so tokens added while it
  // waits are acknowledged with the rest.
  if (grantedTokens_.empty() || RoutineRunning(acknowledging_)) return;
  acknowledging_ = StartRoutine(AcknowledgeWhenSaved());
}

Routine ShopManager::AcknowledgeWhenSaved() {
  auto* store = GetEngine().Service<SaveFileStore>();
  // The grant's rewrite runs at the end of the frame it was made in: from the next frame on it is on
  // disk, unless the rewrite failed (the disk full), when the acknowledgement waits for saving to work.
  for (;;) {
    co_await NextFrame{};
    if (!store || store->Sealed()) co_return;  // nothing of this game reaches the disk: the next start grants
    // Both conditions are needed: no write may still be due, and the last one must have succeeded.
    // Acknowledging earlier could lose a paid grant, since the channel would not deliver the
    // purchase again.
    if (!store->HasWritesDueNow() && store->LastWrite().ok()) break;
  }
  auto* sdk = GetEngine().Service<IChannelSdk>();
  if (!sdk) co_return;
  std::vector<std::string> left;
  for (const std::string& token : grantedTokens_) {
    // Tokens the channel does not accept are kept for another try. If "a" and "c" are accepted and
    // "b" is not, the list and the saved tag shrink to "b".
    if (!sdk->AcknowledgePurchase(token)) left.push_back(token);
  }
  if (left.size() == grantedTokens_.size()) co_return;  // asked again with the next grant or start
  grantedTokens_ = std::move(left);
  SaveTokens();
}

void ShopManager::AdReceiptSucceeded(bool adTrue) {
  if (!adTrue) return;
  // Takes one from today's allowance, and when none can be taken the watched advert grants
  // nothing. Without an allowance object there is no daily limit.
  if (_advertAllowance && !_advertAllowance->Take(FreeAdvert::Diamonds)) return;
  const ShopProduct* p = ProductByName(FREE_DIAMONDS);
  // A watched advert pays nothing: it never makes the player a payer.
  GetDiamond(p ? p->diamonds : 0, false);
  SetDiaBuyCount(p ? p->diamonds : 0);
  SaveGrant();
}

void ShopManager::GrantDiamondPack(const ShopProduct& product) {
  // Paid for: the cap may hold part of it back for later, never take it away.
  if (_gameManager) _gameManager->AddPaidDiamond(product.diamonds);
  FlyDiamonds(5);
  PayCheck();
  // Only packs marked in the catalogue count, which are those from 1100 diamonds up; the 200 and
  // 525 packs leave the best pack as it was.
  if (product.bestPack) SetDiaBuyCount(product.diamonds);
}

void ShopManager::FlyDiamonds(int count) const {
  if (!_gameManager) return;
  const auto& prefabs = _gameManager->_diamondPrefab;
  // A negative prefab number is read as 0, and one past the end of the list gives no prefab, so
  // nothing flies.
  const size_t at = static_cast<size_t>(std::max(_gameManager->_PrefabNum, 0));
  const PrefabRef diamond = at < prefabs.size() ? prefabs[at] : nullptr;
  if (!diamond) return;
  _gameManager->StartItemMoveAniCoroutine(count, diamond, diamond->position.x, diamond->position.y, "Move", "LastMove");
}

// For diamonds that are not a paid pack: they go through AddDiamond rather than AddPaidDiamond and
// are saved at once. `buy` tells whether the player is also marked as a payer.
void ShopManager::GetDiamond(double num, bool buy) {
  if (!_gameManager) return;
  _gameManager->AddDiamond(num);
  _gameManager->SaveDiamond();
  FlyDiamonds(5);
  if (buy) PayCheck();
}

void ShopManager::SetDiaBuyCount(int num) {
  // The count only ever rises here: after 2300, a pack of 1100 changes and saves nothing.
  if (_diaBuyCount >= num) return;
  _diaBuyCount = num;
  SaveTag("DiaBC", _diaBuyCount);
}

bool ShopManager::Payer() const { return _clickBtnCount && _clickBtnCount->_pay; }

void ShopManager::PayCheck() {
  if (Payer()) return;
  if (!_clickBtnCount) {
    Log::Warning("no payer flag in this scene: the purchase is not marked");
    return;
  }
  // The mark comes before SetInfo, which chooses between the two info objects by reading Payer().
  _clickBtnCount->MarkPayer();
  SetInfo();
  SaveTag("Pay", true);
}

void ShopManager::SetInfo() {
  Show(_Info[1], Payer());
  Show(_Info[0], !Payer());
}

void ShopManager::SpecialCoin() {
  if (!_specialShopItem) return;
  // The amount must be recomputed first, because Upgrade hands out the stored _monCoin, which may
  // date from earlier progress.
  _specialShopItem->CheckCoin();
  _specialShopItem->Upgrade();
}

void ShopManager::Recompute() const {
  if (_playerState) {
    _playerState->AttackSpeedCalculate();
    _playerState->MoveSpeedCalculate();
  }
  if (_gameManager) _gameManager->MakeSpeedCalculate();
}

// Grants a pack by its catalogue name without saving the whole game; GrantPaid does that
// afterwards. The single equipment offer comes from goblin shop 1, while the goblin packs and the
// master pack drop their bags through shop 0.
void ShopManager::GetSpecial(const std::string& name) {
  const ShopProduct* product = ProductByName(name);
  if (!product) {
    Log::Warning("pack \"" + name + "\" is not in the shop; nothing granted");
    return;
  }
  switch (product->grant) {
    case ShopGrant::Starter: GrantStarter(); break;
    case ShopGrant::Master: GrantMaster(); break;
    case ShopGrant::Warrior: GrantWarriorPack(); break;
    case ShopGrant::Vip: GrantVip(); break;
    case ShopGrant::GoblinForest: GrantGoblinPack(0); break;
    case ShopGrant::GoblinBeach: GrantGoblinPack(1); break;
    case ShopGrant::GoblinDesert: GrantGoblinPack(2); break;
    case ShopGrant::GoblinVolcano: GrantGoblinPack(3); break;
    case ShopGrant::GoblinEquip:
      if (_goblineShop[1]) _goblineShop[1]->GetShopItem(1);
      break;
    case ShopGrant::Diamonds: GrantDiamondPack(*product); break;
    case ShopGrant::FreeDiamonds: GetDiamond(product->diamonds, false); break;
  }
  // Everything but the free advert marks the player as a payer, including products whose button
  // asks for no channel payment.
  if (product->charge != ShopCharge::Advert) PayCheck();
}

void ShopManager::GrantStarter() {
  // Set before Recompute, so that the speeds are worked out with the bonus, and before
  // SetShopPosPannel, which counts the starter pack as gone by this value.
  if (_playerState) _playerState->SetStarterSpeed(STARTER_SPEED);
  Recompute();
  if (_gameManager) _gameManager->AddPaidDiamond(STARTER_DIAMONDS);
  FlyDiamonds(5);
  // The coins are granted with the pack, so that nothing paid for waits on a later frame.
  SpecialCoin();
  EndSpecial(true);
  SaveTag("SpBuy", true);
  Show(_packs[0], false);
  Show(_bestVipIcon, !(_gameManager && _gameManager->_vip));
  SetShopPosPannel();
}

void ShopManager::GrantMaster() {
  if (_goblineShop[0]) _goblineShop[0]->GetShopSpecialItem();
  // A level of another type, or none, makes the cast give null, and the level purchase is then
  // skipped while the rest of the pack is still granted.
  if (auto* level = dynamic_cast<WarriorUpgrade_Level*>(_level)) level->BuyShopPack();
  if (_adManager) _adManager->SetMasterBuy(true);
  SaveTag("MsBuy", true);
  Show(_packs[1], false);
}

void ShopManager::GrantWarriorPack() {
  // The panel list may be shorter or hold null, so both are checked before panel 4 is asked
  // whether it is open.
  if (_gameManager && _gameManager->_panel.size() > 4 && _gameManager->_panel[4] && _gameManager->_panel[4]->ActiveSelf()) {
    _gameManager->SetBadge(BADGE_WARRIOR, true);
  }
  SaveTag("Cat", true);
  if (_playerState) {
    _playerState->OwnWarrior(7);
    _playerState->CheckPriceBox();
  }
  // New time is added to what is left, not put in its place: with 100 seconds left the buff
  // becomes storkMaxTime plus 100, up to MAX_STORED_SECONDS.
  warriorBuffRemainTime = std::min(WarriorBuffLeft() + storkMaxTime, MAX_STORED_SECONDS);
  SaveTag("MkBT", warriorBuffRemainTime);
  Run(warrior_, true);
  // SetWarriorPack is called only when the pack is not active yet; for a running one the longer
  // time just has to be shown.
  if (_gameManager && !_gameManager->_warriorPack) {
    SetWarriorPack(true);
  } else {
    ShowWarriorBuff();
  }
  if (_gameManager) _gameManager->SetLimitedWarrior(false);
  Show(_packs[2], false);
}

void ShopManager::GrantVip() {
  // Started at once rather than a moment later: paid time must not wait on a later frame.
  SetVip(true, storkMaxTime);
}

void ShopManager::GrantGoblinPack(int index) {
  // The index is checked once here because it is used below for both the item numbers and the save
  // tags, which follow the same order.
  if (index < 0 || index >= static_cast<int>(GOBLIN_PACK_TIERS.size())) return;
  // GetShopItem numbers the packs 0 forest, 2 beach, 3 desert, 4 volcano.
  static constexpr std::array<int, 4> kItem = {0, 2, 3, 4};
  if (_goblineShop[0]) {
    _goblineShop[0]->GetShopItem(kItem[static_cast<size_t>(index)]);
  } else {
    Log::Warning("no pack goblin shop: the goblin bags cannot be dropped");
  }
  if (_adManager && static_cast<size_t>(index) < _adManager->_goblinSetBuy.size()) {
    _adManager->MarkGoblinSetBought(static_cast<size_t>(index));
  }
  SaveTag(kGoblinPackTags[static_cast<size_t>(index)], true);
}

// True once the player has outgrown the master pack: the level has reached MASTER_LEVEL and each
// of the first three equipment kinds has been forged to MASTER_TIER. One kind below that tier is
// enough for false, and so is a missing peer, so the pack is not hidden on incomplete data.
bool ShopManager::MasterGone() const {
  if (!_level || _level->_curLevel < MASTER_LEVEL) return false;
  for (size_t k = 0; k < 3; ++k) {
    if (!_equipWeapons[k] || _equipWeapons[k]->_maxMakeTearLevel < MASTER_TIER) return false;
  }
  return true;
}

int ShopManager::GonePacks() const {
  int gone = 0;
  if (_playerState && _playerState->_starterSpeed == STARTER_SPEED) ++gone;
  // The master pack counts once, whether it was outgrown or its object is already hidden. Callers
  // must therefore hide a pack just bought before they count.
  if (MasterGone() || (_packs[1] && !_packs[1]->ActiveSelf())) ++gone;
  if (_playerState && _playerState->_warriorBuy[7]) ++gone;
  return gone;
}

// Moves the lower edge of the shop list by how many of the three packs are gone. With the starter
// and warrior packs gone the count is 2, so entry 2 of the tall or the other table is used. At 0
// the scene's own position is left alone.
void ShopManager::SetShopPosPannel() {
  // Hidden before the count below, so that the list and the visible packs agree.
  if (MasterGone()) Show(_packs[1], false);
  const int gone = std::clamp(GonePacks(), 0, 3);
  if (gone == 0 || !_safeAreaController) return;
  const bool tall = _gameManager && _gameManager->_s8Plus;
  const float y = (tall ? _shopListTall : _shopListOther)[static_cast<size_t>(gone)];
  _safeAreaController->SetOffsetMin({0.0f, y});
}

void ShopManager::ClickShopBtn() {
  if (_shopOnClick) _shopOnClick->Click();
}

void ShopManager::BuyProductID(const std::string& product) {
  Log::Info("product \"" + product + "\" cannot be bought in this build");
  if (_popUpManager) {
    _popUpManager->Record("LoadingPopUp");
    _popUpManager->FailPopUp(2);
  }
}

void ShopManager::Load(const SaveData& saveData) {
  if (saveData.Exists("SpBuy")) {
    if (_playerState) _playerState->SetStarterSpeed(STARTER_SPEED);
    // The warrior's speeds were computed before this load: they take the bonus now too.
    Recompute();
    Show(_packs[0], false);
    Show(_bestVipIcon, true);
  }
  if (saveData.Exists("MsBuy") && _adManager) _adManager->SetMasterBuy(!MasterGone());
  if (saveData.Exists("MsBuy")) Show(_packs[1], false);
  for (size_t i = 0; i < kGoblinPackTags.size(); ++i) {
    if (saveData.Exists(kGoblinPackTags[i]) && _adManager && i < _adManager->_goblinSetBuy.size()) {
      _adManager->MarkGoblinSetBought(i);
    }
  }
  if (saveData.Exists("Pay") && _clickBtnCount) _clickBtnCount->MarkPayer();
  if (saveData.Exists("Cat")) Show(_packs[2], false);
  if (!saveData.Exists("SpT")) StartStarterCountdown();
  // Emptied first, so that loading again replaces the tokens instead of doubling them.
  grantedTokens_.clear();
  if (const auto tokens = saveData.GetString("PTok")) {
    for (size_t from = 0; from <= tokens->size();) {
      // When no comma follows, the end of the text closes the last token. For "a,b" the cuts fall
      // at 1 and 3, giving "a" and "b"; the next start, 4, lies past the length and ends the loop.
      // Empty pieces are dropped.
      const size_t comma = std::min(tokens->find(',', from), tokens->size());
      if (comma > from) grantedTokens_.push_back(tokens->substr(from, comma - from));
      from = comma + 1;
    }
  }
  // Granted and on disk, but perhaps never acknowledged before the game ended.
  AcknowledgeGranted();
  if (saveData.Exists("DiaBC")) {
    const auto best = saveData.GetInt("DiaBC");
    // A value that is missing, unreadable or negative is not taken over, so the best pack already
    // known stands.
    if (best && *best >= 0) {
      _diaBuyCount = *best;
    } else {
      Log::Warning("shop tag DiaBC is damaged; the best pack bought is kept at " + std::to_string(_diaBuyCount));
    }
  }
  SetInfo();
  CheckVipStork(saveData);
  // Without an exit time no time load follows: the stored clocks are taken as they are.
  if (!saveData.Exists("ET")) TimeLoad(saveData, 0.0f);
}

void ShopManager::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  for (const char* tag : kGoblinPackTags) {
    if (saveData.Exists(tag)) dic[tag] = "1";
  }
  for (const char* tag : {"Pay", "SpBuy", "MsBuy"}) {
    if (saveData.Exists(tag)) dic[tag] = "1";
  }
  // A stored tag decides whether a clock is sent, but the value sent is the time left now, since
  // the saved number may be older.
  if (saveData.Exists("SpT")) dic["SpT"] = CloudFloatText(StarterLeft());
  if (saveData.Exists("MkBT")) dic["MkBT"] = CloudFloatText(WarriorBuffLeft());
  if (saveData.Exists("DiaBC")) dic["DiaBC"] = std::to_string(_diaBuyCount);
  // VIP time and its daily rewards are paid for: a restored save keeps them.
  if (saveData.Exists("STRT")) dic["STRT"] = CloudFloatText(VipLeft());
  if (saveData.Exists("VIpDay")) dic["VIpDay"] = std::to_string(vipDay);
}

// Writes cloud values into the local save and leaves this object's fields alone; they take the
// values when Load next reads the save. For the pack and payer flags the key's presence is enough,
// and its text is not read.
void ShopManager::OrvikLoad(const CloudDictionary& dic) {
  for (const char* tag : kGoblinPackTags) {
    if (dic.contains(tag)) SaveTag(tag, true);
  }
  for (const char* tag : {"Pay", "SpBuy", "MsBuy"}) {
    if (dic.contains(tag)) SaveTag(tag, true);
  }
  for (const char* key : {"SpT", "MkBT", "STRT"}) {
    auto it = dic.find(key);
    if (it == dic.end()) continue;
    // Each key stands alone: one that cannot be parsed is logged and skipped, and the others are
    // still restored.
    if (auto v = ParseCloudFloat(it->second)) {
      SaveTag(key, *v);
    } else {
      Log::Warning(std::string("cloud key ") + key + " is not a number; kept the local value");
    }
  }
  // Kept apart from the clocks because these are stored as whole numbers, the form in which Load
  // reads DiaBC back.
  for (const char* key : {"DiaBC", "VIpDay"}) {
    auto it = dic.find(key);
    if (it == dic.end()) continue;
    if (auto v = ParseNumber<int>(it->second)) {
      SaveTag(key, *v);
    } else {
      Log::Warning(std::string("cloud key ") + key + " is not a whole number; kept the local value");
    }
  }
}

}  // namespace anvil
