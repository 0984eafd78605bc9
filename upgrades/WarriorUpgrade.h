#pragma once
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/SaveFileStore.h"
#include "upgrades/UpgradeCurrency.h"

namespace anvil {

class BigNumber;
class Button;
class CheckPriceColor;
class FxObjPool;
class GameManager;
class GameObject;
class Generator;
class Image;
class PlayerState;
class PlayerWpState;
class PopUpManager;
class SoundManager;
class StageManager;
class Text;

// One line of a purchase operation's log table: the save key of a row and the event logged for it.
struct PurchaseLogEntry {
  std::string_view key;
  std::string_view event;
};
using PurchaseLog = std::span<const PurchaseLogEntry>;

// One buyable level-up row. The base owns what every row shares: the level and its save key, the price
// and the purchase with the row's currency, the texts of the row, the colour of its buy button and its
// affordable mark, the event log of every purchase attempt, and the save and cloud save of the level.
// A subclass says how the price grows, which figure the level sets and where that figure lives.
class WarriorUpgrade : public Component {
 public:
  WarriorUpgrade() { SetPhases(0); }

  // The save key: the save name followed by the number ("Up0", "WUp3").
  std::string SaveKey() const { return _saveName + std::to_string(_saveNum); }

  // Texts, next price and the maximum after a level change.
  virtual void CheckMaxLevel() {}
  // The buy button: pays, raises the level, applies it and saves; or refuses. Logs the attempt.
  virtual void CheckPrice();
  // Writes the figure of the current level into its target; `load` when restoring a save.
  virtual void Upgrade(bool load) {}
  // Recolours the buy button by whether the row's currency covers the price.
  virtual void CheckColor(Color buyColor, Color notBuyColor);
  // Writes the level and the balance of the row's currency.
  virtual void Save();
  // Restores the level from the save (upgrade-load event).
  virtual void Load(const SaveData& saveData);
  // Adds the level to the cloud payload.
  virtual void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  // Writes the cloud level back to the local tag; memory is not changed.
  virtual void OrvikLoad(const CloudDictionary& dic);
  // Shows the affordable mark exactly while the row's currency covers the price and the row is not at
  // its maximum; called by the number formatter on every number it writes.
  virtual void CheckUpMark();
  // One level for free (the free-level advert): no payment and no log.
  virtual void FreeUpLevel();
  // The price of the next level, for the current level.
  virtual void PriceCalculate() {}

  // The currency the row pays with.
  virtual UpgradeCurrency Currency() const { return UpgradeCurrency::Diamond; }
  // The highest level of the row.
  virtual int MaxLevel() const { return std::numeric_limits<int>::max(); }
  // The free-level advert offer shown when coins are short (80..89), 0 for none.
  virtual int AdsNum() const { return 0; }
  // True while the row can be bought at all (below its maximum, and unlocked).
  virtual bool Buyable() const { return _curLevel < MaxLevel(); }

  // A level within 0..MaxLevel(); one outside is logged and brought inside. Used for every level that
  // comes from outside (save, cloud, driver).
  int ClampLevel(int level, std::string_view from) const;
  // Sets the level as a save would restore it (figure applied as at load, texts, price) and saves;
  // for tests and designers.
  virtual void SetLevel(int level);
  // The price text: "Max" at the maximum, else the price as big-number text.
  std::string PriceText() const;

  // Peers found on the scene root at creation.
  PlayerWpState* _playerWpState = nullptr;
  BigNumber* _bigNumber = nullptr;
  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  PlayerState* _playerState = nullptr;
  PopUpManager* _popUpManager = nullptr;
  CheckPriceColor* _checkPriceColor = nullptr;
  FxObjPool* _fxObjPool = nullptr;
  Generator* _generator = nullptr;
  StageManager* _stageManager = nullptr;

  // Scene values.
  std::string _saveName = "Up";
  int _saveNum = 0;
  int _curLevel = 0;
  double _price = 0.0;
  Text* _curLevelText = nullptr;
  Text* _curInfoText = nullptr;
  Text* _nextInfoText = nullptr;
  bool _load = false;
  Image* _buyBtnImage = nullptr;
  GameObject* _upGradeTr = nullptr;
  GameObject* _upMark = nullptr;
  bool _isMark = false;
  bool _isMax = false;
  std::string _saveFileName = "Save.txt?tag=";
  // Written after the current and next figure ("%", "s").
  std::string _unit;

 protected:
  void OnCreate() override;
  void OnEnable() override;

  // The log table of the row's purchase operation; the base table by default.
  virtual PurchaseLog LogTable() const;
  // Called after a bought level is counted, before the texts; the warrior level logs here.
  virtual void OnLevelBought() {}
  // Logs the attempt from the log table (bought or not); the warrior level logs only in OnLevelBought.
  virtual void LogAttempt(bool bought);
  // The refusal when the currency is short: the free-level offer or the caution popup.
  virtual void Refuse();
  // Runs one purchased or free level: effect, level, texts, figure, recolour, save.
  void LevelUp(bool pay);

  // The purchase sound and effect.
  void PlayPurchaseEffect();
  // Tells every row to recolour.
  void RecolourAll();
  // Writes one tag of the save file.
  void SaveTag(const std::string& tag, SaveValue value);
  // Writes the level into its text.
  void ShowLevel();
  // Writes the current and next figure; at the maximum the current text is switched off.
  void ShowFigures(const std::string& current, const std::string& next, bool atMax);
  // Sets `_isMax`, the next price below the maximum, the price text ("Max" at the maximum) and whether the
  // buy button can be pressed; true at the maximum.
  bool ShowPrice(Text* priceText, Button* buyBtn);
  // Takes the buy button's image for recolouring, unless the scene gave one.
  void TakeBuyImage(Button* buyBtn);
  // Logs a channel event.
  void LogEvent(std::string_view name, const std::string& parameter);
  // The level of the save key in `saveData`, clamped; nullopt when absent or not a whole number.
  std::optional<int> SavedLevel(const SaveData& saveData) const;
  // The whole number under `key` in the cloud payload; nullopt (logged) when absent or not a whole number.
  std::optional<int> CloudInt(const CloudDictionary& dic, const std::string& key) const;
  // The level under `key` in the cloud payload, clamped; nullopt when absent or not a whole number.
  std::optional<int> CloudLevel(const CloudDictionary& dic, const std::string& key) const;
  // Subscribes the upgrade-load handler; rows that load at another moment override it to do nothing.
  virtual void SubscribeLoad();
  // Gives the buy button the colour of an affordable row or of one that is not, when that changed.
  void ShowAffordable(bool affordable);

 private:
  // What the buy button and the mark show now (-1: not set yet).
  int colourShown_ = -1;
  bool markShown_ = false;
  // The currency of the class, kept at creation for the refresh of every number written.
  UpgradeCurrency payCurrency_ = UpgradeCurrency::Diamond;
};

// The base purchase operation's log table.
extern const PurchaseLog BASE_PURCHASE_LOG;

}  // namespace anvil
