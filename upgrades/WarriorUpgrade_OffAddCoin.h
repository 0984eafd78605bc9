#pragma once
#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {

class SaveLoadData;

// The offline earnings ("+10 % per level"): after more than a minute away the player is offered the
// coins a stage of the best chapter would have paid meanwhile, once, or twice with an advert. An offer not
// taken yet stays offered: each later time away adds to it, and whenever the exit time moves it is saved
// beside it ("OffW"), so a game left in the background with the popup open and never resumed offers it
// again at the next start.
class WarriorUpgrade_OffAddCoin : public WarriorUpgrade_AddCoin {
 public:
  // Time away that earns nothing, in seconds.
  static constexpr float MIN_AWAY = 60.0f;
  // The most minutes that count (a day).
  static constexpr float MAX_MINUTES = 1440.0f;

  // The level and its texts, and the earnings offered and not taken before the exit time last moved;
  // the earnings of the time away are added at the time-load.
  void Load(const SaveData& saveData) override;
  // The level sets no figure of its own.
  void Upgrade(bool load) override {}
  // Start with time away: the earnings of `time` seconds.
  void TimeLoad(float time);
  // Return from the background with time away; ignored until the first earnings of the run.
  void PauseTimeLoad(float time);
  // The news popup closed: the first earnings a second later, if none were offered yet.
  void NewsPopUpEnd();
  // Computes the earnings of the last time away and offers them.
  void ShowPopUp();
  // The offline popup's buttons: pays the earnings, twice when `ad` (the advert was watched); pays once.
  void ClickGet(bool ad);
  // The offline popup's advert button: asks for the advert that doubles the earnings; pays twice when it
  // was watched, once when it was not or could not be asked for (another advert in flight, no channel),
  // and closes the popup. A second press while the advert is pending asks for nothing.
  void ClickGetAd();
  // The earnings were paid, by the popup or by its slot machine: nothing is left to take, and the exit
  // time moves to now with the coins, both written in this frame, so a game killed after the payment
  // never offers the same hours again.
  void Paid();
  // The coins `seconds` away earn at this level, chapter and bonus; 0 for a minute or less.
  double Earnings(float seconds) const;

  float _firstTime = 0.0f;
  float _pasueTime = 0.0f;
  double _totalCoin = 0.0;
  bool _first = true;
  // Coins flying to the counter: with the advert, without.
  int adFlyCoins = 5;
  int flyCoins = 3;
  float newsDelay = 1.0f;
  // The offline popup, closed once the doubled earnings are paid.
  GameObject* _popUp = nullptr;
  // The advert position of the doubled earnings.
  int advertPosition = 1;
  // The save hub that moves the exit time when the earnings are paid.
  SaveLoadData* _saveLoadData = nullptr;

 protected:
  void OnEnable() override;

 private:
  // The earnings of the stored time away, added to what is still offered; offered when they are above 0,
  // or `atStart` (the time-load of a start) when anything is.
  void Calculate(bool atStart = false);
  // Saves the offer not taken with the exit time (the save hub's time save).
  void SaveOffer();
  Routine ShowLater();
  // Closes the offline earnings popup.
  void ClosePopUp();
  bool advertPending_ = false;
};

}  // namespace anvil
