#pragma once
#include <string>
#include <vector>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class BuffOnOff;
class GameManager;
class Generator;
class PlayerState;
class PopUpManager;
class ShopBuff;

// The figures a timed boost raises; also the index of a boost in every boost array of the scene.
enum class BoostKind { Forge = 0, Coin = 1, Speed = 2 };
// Number of boost kinds.
inline constexpr int BOOST_KIND_COUNT = 3;
// "forge", "coin" or "speed", as the command line shows a kind.
const char* BoostKindName(BoostKind kind);

// A timed boost: while its icon is shown it raises one figure of the game by `_rewardValue` percent, and
// the icon counts the time left down to the boost's end. The forge boost is this class; the coin and
// speed boosts derive from it. A shop boost has `_shopBuff` set (its offer in the shop); an advert boost
// has none.
//
// Boosts that raise the same figure (the advert and the shop boost of one kind) name each other in
// `_sameKind`. They never cancel each other: the figure takes the largest bonus among those running, and
// each runs and ends on its own clock. Starting a running boost never shortens it. The time left survives
// restarts as one float save tag (`_saveName` + `_saveNum`), which is deleted whenever the boost ends.
class Ad_MakeDouble : public Component {
 public:
  Ad_MakeDouble() { SetPhases(0); }

  // A gift of `doubleTime` minutes: starts the boost for that long when it is off, else adds it to the
  // time left.
  void MailUpgrade(float doubleTime);
  // Starts the boost for `delayTime` seconds; a running boost keeps the longer of its time left and
  // `delayTime`. Nothing for a time below one second.
  void StartTimerCountCoroutine(float delayTime);
  // Adds `seconds` to a running boost, or starts it for that long.
  void AddTime(float seconds);
  // Ends the boost: time 0, icon hidden, the figure recomputed from the boosts still running, the save tag
  // deleted. The icon calls it when its countdown runs out.
  void AdBuffEnd();

  // Save-hub handlers: the time left is saved; at start and on return from the background the boost
  // loses the seconds away.
  void TimeSave();
  void TimeLoad(const SaveData& saveData, float time);
  void PauseOnLoad(const SaveData& saveData, float time);
  // Cloud handlers (the key is the save tag).
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  void OrvikLoad(const CloudDictionary& dic);

  // True while the boost runs (its icon is shown).
  bool Running() const;
  // Seconds left, 0 when off.
  float RemainTime() const;
  // The standard length of the boost in seconds (the icon's `_delayTime`).
  float FullTime() const;
  // The bonus this boost gives now: `_rewardValue` while running, else 0.
  int Bonus() const { return Running() ? _rewardValue : 0; }
  // The save tag and cloud key of the time left.
  std::string SaveTag() const { return _saveName + _saveNum; }
  // Which figure this boost raises.
  virtual BoostKind Kind() const { return BoostKind::Forge; }

  // Peers (scene; the game manager and popups also from the parent's hub at creation).
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  BuffOnOff* _buffIcon = nullptr;
  ShopBuff* _shopBuff = nullptr;
  // The other boosts raising the same figure (scene).
  std::vector<Ad_MakeDouble*> _sameKind;

  // Scene values.
  int _rewardValue = 100;
  std::string _saveName;
  std::string _saveNum;
  std::string _saveFileName = "Save.txt?tag=";
  // The save data of the last time load.
  SaveData loadData;

  // Longest time left a save tag may hold; a larger stored value is taken as damaged.
  static constexpr float MAX_STORED_SECONDS = 400.0f * 86400.0f;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  // Writes the kind's bonus into its figure and recomputes what follows from it.
  virtual void ApplyBonus(int percent);

 private:
  // The largest bonus among this boost and `_sameKind`, applied.
  void RefreshBonus();
  // The stored time left under the tag, when present and sound; logs and drops a damaged one.
  std::optional<float> StoredTime(const SaveData& saveData) const;
  // A shop boost shows its offer's discount or lock button for the time left.
  void ShowOffer() const;
  void DeleteTag() const;
};

// The coin boost: raises the coins of every kill.
class Ad_CoinDouble : public Ad_MakeDouble {
 public:
  BoostKind Kind() const override { return BoostKind::Coin; }

  Generator* _generator = nullptr;

 protected:
  void ApplyBonus(int percent) override;
};

// The speed boost: raises the warrior's attack and move speed.
class Ad_SpeedDouble : public Ad_MakeDouble {
 public:
  BoostKind Kind() const override { return BoostKind::Speed; }

  PlayerState* _playerState = nullptr;

 protected:
  void ApplyBonus(int percent) override;
};

}  // namespace anvil
