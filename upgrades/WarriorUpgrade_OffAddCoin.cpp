#include "upgrades/WarriorUpgrade_OffAddCoin.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "combat/CombatLimits.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "shop/AdVedioCallBack.h"
#include "ui/PopUpManager.h"

namespace anvil {

void WarriorUpgrade_OffAddCoin::OnEnable() {
  WarriorUpgrade::OnEnable();
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData&, float time) { TimeLoad(time); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData&, float time) { PauseTimeLoad(time); });
  SaveLoadData::TimeSaveEvent.Add(this, [this] { SaveOffer(); });
}

void WarriorUpgrade_OffAddCoin::Load(const SaveData& saveData) {
  if (const auto level = SavedLevel(saveData)) _curLevel = *level;
  const double waiting = saveData.GetDouble("OffW").value_or(0.0);
  _totalCoin = std::isfinite(waiting) && waiting > 0.0 ? waiting : 0.0;
  ShowLevel();
  CheckMaxLevel();
}

void WarriorUpgrade_OffAddCoin::TimeLoad(float time) {
  _firstTime = time;
  Calculate(true);
}

void WarriorUpgrade_OffAddCoin::PauseTimeLoad(float time) {
  // Until the first Calculate, _firstTime is the time in use, so a return before then is dropped
  // along with its time.
  if (_first) return;
  _pasueTime = time;
  Calculate();
}

void WarriorUpgrade_OffAddCoin::NewsPopUpEnd() {
  if (_first) StartRoutine(ShowLater());
}

Routine WarriorUpgrade_OffAddCoin::ShowLater() {
  co_await Wait(newsDelay);
  ShowPopUp();
}

void WarriorUpgrade_OffAddCoin::ShowPopUp() { Calculate(); }

double WarriorUpgrade_OffAddCoin::Earnings(float seconds) const {
  // Written as a negated comparison so that a NaN time also earns nothing; exactly 60 seconds
  // fails too.
  if (!(seconds > MIN_AWAY)) return 0.0;
  const int chapter = std::clamp(_stageManager ? _stageManager->_chapNum : 1, 1, CHAPTER_COUNT);
  int best = 0;
  // Chapters count from 1 and the list from 0, so chapter 3 needs at least three entries and reads
  // index 2; a shorter list leaves best at 0.
  if (_generator && static_cast<size_t>(chapter) <= _generator->_chapterMaxStage.size()) {
    best = std::max(_generator->_chapterMaxStage[static_cast<size_t>(chapter - 1)], 0);
  }
  int bonus = 0;
  if (_gameManager) {
    bonus = _gameManager->_rewardCoin;
    for (size_t i = 0; i < 2 && i < _gameManager->_getCoinRate.size(); ++i) bonus += _gameManager->_getCoinRate[i];
  }
  const double k = combat::KillCoin(combat::StageLevel(chapter, best), chapter, bonus);
  // The minutes are kept in single precision.
  const float minutes = std::min(seconds / 60.0f, MAX_MINUTES);
  // At level 5 the level factor is 1.5, so two minutes away give k * 2 * 0.15 * 1.5 * 3, or 1.35
  // k, before combat::R.
  return combat::R(k * static_cast<double>(minutes) * 0.15 * (_curLevel * 0.1 + 1.0) * 3.0);
}

void WarriorUpgrade_OffAddCoin::Calculate(bool atStart) {
  const float time = _first ? _firstTime : _pasueTime;
  _first = false;
  // What was offered and not taken is still the player's: the new hours come on top of it. It opens the
  // popup by itself only at a start with an exit time; later, only new earnings open it again.
  const double earned = Earnings(time);
  if (earned <= 0.0 && !(atStart && _totalCoin > 0.0)) return;
  _totalCoin += earned;
  const std::string text = _bigNumber ? _bigNumber->ChangeBigNumber(_totalCoin) : FormatBigNumber(_totalCoin);
  if (_popUpManager) _popUpManager->OffLineRewardPopUp(text, _totalCoin);
}

void WarriorUpgrade_OffAddCoin::SaveOffer() {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (_totalCoin > 0.0 || (store && store->Exists(_saveFileName + "OffW"))) SaveTag("OffW", _totalCoin);
}

void WarriorUpgrade_OffAddCoin::Paid() {
  _totalCoin = 0.0;
  // The exit time and everything the game holds, the coins among them, reach the disk at the end of this
  // frame in one rewrite of the save.
  if (_saveLoadData) {
    _saveLoadData->EndTimeSave();
  } else {
    Log::Warning("no save hub: the exit time stays where it was after the offline earnings");
  }
}

void WarriorUpgrade_OffAddCoin::ClickGet(bool ad) {
  // The earnings are paid once: a second press (or a late advert) finds nothing left.
  if (_totalCoin <= 0.0 || !_gameManager) return;
  const double paid = ad ? 2.0 * _totalCoin : _totalCoin;
  Gain(_gameManager, UpgradeCurrency::Coin, paid);
  Paid();
  const int flying = ad ? adFlyCoins : flyCoins;
  const PrefabRef box = _gameManager->_boxCoinPrefab.empty() ? nullptr : _gameManager->_boxCoinPrefab[0];
  if (box) _gameManager->StartItemMoveAniCoroutine(flying, box, box->position.x, box->position.y, "Move", "LastMove");
}

}  // namespace anvil

namespace anvil {

void WarriorUpgrade_OffAddCoin::ClickGetAd() {
  if (advertPending_ || _totalCoin <= 0.0) return;
  auto* sdk = GetEngine().Service<IChannelSdk>();
  AdVedioCallBack* receiver = AdVedioCallBack::GetInstanceCallBack();
  if (sdk && receiver) {
    sdk->LogEvent("Offline_revenue2", "");
    advertPending_ = receiver->RequestAdvert(this, advertPosition, [this](bool watched) {
      advertPending_ = false;
      // An advert that did not play still leaves the earnings themselves.
      ClickGet(watched);
      ClosePopUp();
    });
    // From here the callback owns both the payment and the closing; falling through would pay the
    // plain amount and leave nothing to double.
    if (advertPending_) return;
  } else {
    Log::Warning("no advert channel: the offline earnings are paid without the doubling");
  }
  // No advert (another one is still in flight, or there is no channel): the popup goes away with this
  // press, so the earnings are paid at the plain amount rather than left behind.
  ClickGet(false);
  ClosePopUp();
}

void WarriorUpgrade_OffAddCoin::ClosePopUp() {
  if (!_popUp) return;
  if (auto* animator = _popUp->GetComponent<Animator>()) animator->SetTrigger("Close");
}

}  // namespace anvil
