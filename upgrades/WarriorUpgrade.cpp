/*
 * Runs the shared life of an upgrade row: finding its peers, buying, showing and storing its
 * level. A purchase goes from CheckPrice through LevelUp, which pays, counts the level, lets the
 * subclass refresh price and figure, recolours and saves. Save and cloud events arrive through
 * handlers added in OnEnable. A cloud level is written to the local store and reaches _curLevel
 * when a later Load reads it. Levels from outside pass through ClampLevel before use.
 */
#include "upgrades/WarriorUpgrade.h"

#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/FxObjPool.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil {
namespace {

// Keys must equal SaveKey() exactly; a row whose key is not in its table logs nothing.
constexpr PurchaseLogEntry kBaseLog[] = {
    {"Up12", "NewWeapon_up"}, {"Up13", "NewShield_up"},  {"Up14", "Newhat_up"},     {"Up15", "Newpets_up"},
    {"Up16", "auto_Weapon"},  {"Up17", "auto_Weapon_synthesis"}, {"WUp3", "pet_max"}, {"WUp12", "Greedy_hand"},
    {"WUp13", "Get_nothing"}, {"WUp14", "King_of_haste"}};

GameObject& SceneRoot(GameObject& object) {
  GameObject* at = &object;
  while (at->Parent()) at = at->Parent();
  return *at;
}

}  // namespace

const PurchaseLog BASE_PURCHASE_LOG{kBaseLog};

void WarriorUpgrade::OnCreate() {
  GameObject& root = SceneRoot(gameObject());
  if (auto* hub = root.GetComponent<ParentComponent>()) {
    // A peer the scene already assigned is kept; the hub fills just the empty ones.
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_soundManager) _soundManager = hub->_soundManager;
    if (!_playerState) _playerState = hub->_playerState;
    if (!_popUpManager) _popUpManager = hub->_popUpManager;
    if (!_generator) _generator = hub->_generator;
    if (!_stageManager) _stageManager = hub->_stageManager;
  }
  if (!_bigNumber) _bigNumber = root.GetComponent<BigNumber>();
  if (!_checkPriceColor) _checkPriceColor = root.GetComponent<CheckPriceColor>();
  // CheckUpMark reads this copy instead of the virtual call, so a Currency() that changed after
  // creation would not be noticed there.
  payCurrency_ = Currency();
}

void WarriorUpgrade::SubscribeLoad() {
  SaveLoadData::LoadEventUpgrade.Add(this, [this](const SaveData& data) { Load(data); });
}

void WarriorUpgrade::OnEnable() {
  SubscribeLoad();
  CheckPriceColor::CheckPriceColorEvent.Add(this, [this](Color buy, Color notBuy) { CheckColor(buy, notBuy); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

PurchaseLog WarriorUpgrade::LogTable() const { return BASE_PURCHASE_LOG; }

void WarriorUpgrade::LogEvent(std::string_view name, const std::string& parameter) {
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent(std::string(name), parameter);
}

// Called after the purchase, so _curLevel is the new level when bought: going from 3 to 4 logs
// "4", while a refusal at 3 logs "3".
void WarriorUpgrade::LogAttempt(bool) {
  const std::string key = SaveKey();
  for (const PurchaseLogEntry& entry : LogTable()) {
    if (entry.key == key) {
      LogEvent(entry.event, std::to_string(_curLevel));
      return;
    }
  }
}

void WarriorUpgrade::Refuse() {
  if (!_popUpManager) return;
  // The advert offer needs both a coin row and a non-zero offer number; a diamond row gets the
  // caution whatever AdsNum() returns.
  if (Currency() == UpgradeCurrency::Coin && AdsNum() > 0) {
    _popUpManager->AdsUpLevel(AdsNum());
  } else {
    _popUpManager->CautionPopUp(ShortCaution(Currency()));
  }
}

void WarriorUpgrade::PlayPurchaseEffect() {
  if (_soundManager) _soundManager->PlaySound("upgrade");
  if (_fxObjPool) _fxObjPool->ShowFx(_upGradeTr);
}

void WarriorUpgrade::RecolourAll() {
  if (_checkPriceColor) _checkPriceColor->CheckColor(_checkPriceColor->_buyColor, _checkPriceColor->_notBuyColor);
}

void WarriorUpgrade::ShowLevel() {
  if (_curLevelText) _curLevelText->SetText(std::to_string(_curLevel));
}

// The order matters. Payment uses _price before CheckMaxLevel can replace it with the next level's
// price, and Upgrade runs before Save so that values a subclass changes there are stored too.
void WarriorUpgrade::LevelUp(bool pay) {
  PlayPurchaseEffect();
  if (pay) {
    Pay(_gameManager, Currency(), _price);
  } else {
    ShowBalance(_gameManager, UpgradeCurrency::Coin);
  }
  _curLevel += 1;
  ShowLevel();
  if (pay) OnLevelBought();
  CheckMaxLevel();
  Upgrade(false);
  RecolourAll();
  Save();
}

void WarriorUpgrade::CheckPrice() {
  // A row at its maximum (or locked) cannot be bought; its button is not interactable either.
  if (!Buyable()) return;
  const bool bought = CanPay(_gameManager, Currency(), _price);
  if (bought) {
    LevelUp(true);
  } else {
    Refuse();
  }
  LogAttempt(bought);
}

void WarriorUpgrade::FreeUpLevel() {
  if (!Buyable()) {
    Log::Info("free level of " + SaveKey() + " not given: the row is at its maximum");
    return;
  }
  LevelUp(false);
}

void WarriorUpgrade::CheckColor(Color buyColor, Color notBuyColor) {
  if (!_buyBtnImage) return;
  const bool affordable = Buyable() && CanPay(_gameManager, Currency(), _price);
  _buyBtnImage->SetColor(affordable ? buyColor : notBuyColor);
  // Kept in step with the colour just set, since ShowAffordable skips its work when this value
  // already matches.
  colourShown_ = affordable ? 1 : 0;
}

void WarriorUpgrade::CheckUpMark() {
  // Called for every row on every number written: the balance is read here, without the general checks,
  // and the button and the mark are only touched when what they show changes.
  bool affordable = false;
  if (_gameManager && Buyable()) {
    const double balance = payCurrency_ == UpgradeCurrency::Coin ? _gameManager->Coin() : _gameManager->Diamond();
    // A balance equal to the price is enough. A negative, infinite or NaN price never counts as
    // affordable.
    affordable = balance >= _price && _price >= 0.0 && std::isfinite(_price);
  }
  // The buy button follows the balance as the mark does, whichever panel is open.
  ShowAffordable(affordable);
  if (!_upMark) return;
  const bool mark = !_isMax && affordable;
  // The first pass sets the mark even when it equals the default of _isMark, because the scene may
  // have left the object in the other state.
  if (mark != _isMark || !markShown_) {
    _upMark->SetActive(mark);
    markShown_ = true;
  }
  _isMark = mark;
}

void WarriorUpgrade::ShowAffordable(bool affordable) {
  const int shown = affordable ? 1 : 0;
  // The starting value -1 matches neither 0 nor 1, so the first call gets past this comparison.
  if (shown == colourShown_ || !_buyBtnImage || !_checkPriceColor) return;
  _buyBtnImage->SetColor(affordable ? _checkPriceColor->_buyColor : _checkPriceColor->_notBuyColor);
  colourShown_ = shown;
}

void WarriorUpgrade::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) {
    Log::Warning("no save store: tag " + tag + " not saved");
    return;
  }
  // The tag is appended to the file name, as in "Save.txt?tag=Up0". A failed write is logged and
  // the level in memory stays as it is.
  const IoStatus status = store->Write(_saveFileName + tag, std::move(value));
  if (!status.ok()) Log::Warning("saving tag " + tag + " failed: " + status.message);
}

void WarriorUpgrade::Save() {
  SaveTag(SaveKey(), _curLevel);
  SaveBalance(_gameManager, Currency());
}

// With a maximum of 10, a level of 12 becomes 10 and -3 becomes 0. The warning names the source
// given in `from`.
int WarriorUpgrade::ClampLevel(int level, std::string_view from) const {
  const int top = MaxLevel();
  if (level >= 0 && level <= top) return level;
  const int clamped = level < 0 ? 0 : top;
  Log::Warning("level " + std::to_string(level) + " of " + SaveKey() + " from " + std::string(from) +
               " is outside 0.." + std::to_string(top) + "; " + std::to_string(clamped) + " is used");
  return clamped;
}

std::optional<int> WarriorUpgrade::SavedLevel(const SaveData& saveData) const {
  const auto level = saveData.GetInt(SaveKey());
  if (!level) return std::nullopt;
  return ClampLevel(*level, "the save");
}

std::optional<int> WarriorUpgrade::CloudInt(const CloudDictionary& dic, const std::string& key) const {
  const auto it = dic.find(key);
  if (it == dic.end()) return std::nullopt;
  const std::optional<int> value = ParseNumber<int>(it->second);
  if (!value) Log::Warning("cloud key " + key + " is not a whole number; the local value is kept");
  return value;
}

std::optional<int> WarriorUpgrade::CloudLevel(const CloudDictionary& dic, const std::string& key) const {
  const auto value = CloudInt(dic, key);
  if (!value) return std::nullopt;
  return ClampLevel(*value, "the cloud");
}

// Without a saved level the row keeps its current one and still refreshes its texts, but Upgrade
// is not called, so the figure's target is left alone.
void WarriorUpgrade::Load(const SaveData& saveData) {
  const auto level = SavedLevel(saveData);
  if (level) _curLevel = *level;
  ShowLevel();
  CheckMaxLevel();
  if (level) Upgrade(true);
}

// Neither payment nor the purchase log is involved. Upgrade gets `true`, so effects a subclass
// keeps for real purchases are skipped.
void WarriorUpgrade::SetLevel(int level) {
  _curLevel = ClampLevel(level, "a driver");
  ShowLevel();
  CheckMaxLevel();
  Upgrade(true);
  RecolourAll();
  Save();
}

void WarriorUpgrade::OrvikSave(const SaveData& saveData, CloudDictionary& dic) {
  // A row with no tag in the save adds no key. When there is one, the level sent is the one in
  // memory, not the saved value.
  if (saveData.Exists(SaveKey())) dic[SaveKey()] = std::to_string(_curLevel);
}

void WarriorUpgrade::OrvikLoad(const CloudDictionary& dic) {
  if (const auto level = CloudLevel(dic, SaveKey())) SaveTag(SaveKey(), *level);
}

// Relies on _isMax and _price being current, which is why ShowPrice sets both before calling it.
std::string WarriorUpgrade::PriceText() const {
  if (_isMax) return "Max";
  return _bigNumber ? _bigNumber->ChangeBigNumber(_price) : FormatBigNumber(_price);
}

bool WarriorUpgrade::ShowPrice(Text* priceText, Button* buyBtn) {
  _isMax = _curLevel >= MaxLevel();
  // At the maximum there is no next level, so _price keeps its last value and the text reads
  // "Max".
  if (!_isMax) PriceCalculate();
  if (buyBtn) buyBtn->SetInteractable(!_isMax);
  if (priceText) priceText->SetText(PriceText());
  return _isMax;
}

void WarriorUpgrade::TakeBuyImage(Button* buyBtn) {
  if (!_buyBtnImage && buyBtn) _buyBtnImage = buyBtn->gameObject().GetComponent<Image>();
}

void WarriorUpgrade::ShowFigures(const std::string& current, const std::string& next, bool atMax) {
  if (_curInfoText) {
    _curInfoText->SetText(current + _unit);
    _curInfoText->SetEnabled(!atMax);
  }
  // The next figure is written at the maximum as well; `atMax` affects only the current text.
  if (_nextInfoText) _nextInfoText->SetText(next + _unit);
}

}  // namespace anvil
