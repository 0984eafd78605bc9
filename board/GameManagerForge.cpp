// Forging: the anvil button, automatic makes, the refill of the make stock, and the two forge skills.
#include <cmath>

#include "board/AutoMakeOnOff.h"
#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {

// Code here that writes _curMakeNum directly has to call this afterwards, or the counter keeps
// showing the old stock.
void GameManager::ShowMakeCount() {
  if (_curMakeNumText) _curMakeNumText->SetText(std::to_string(_curMakeNum));
  if (_makeNumText) _makeNumText->SetText(std::to_string(_makeNum));
}

Vec2 GameManager::RandomLandingPoint() {
  Random& random = GetEngine().Rand();
  return {random.Range(_makeHammerXpos[0], _makeHammerXpos[1]), random.Range(_makeHammerYpos[0], _makeHammerYpos[1])};
}

// While the first panel back is showing, a press only closes the panel and forges nothing.
// Otherwise room is tested before stock: a full tab gives the caution even when the stock is empty
// too.
void GameManager::ClickMakeButton() {
  if (_panelBacks[0] && _panelBacks[0]->ActiveSelf()) {
    ClickBackBtn();
    return;
  }
  const int tab = ClampKind(_curTap);
  if (HasRoom(tab) && _curMakeNum > 0) {
    // The rate counts in thousandths, so 50 gives a star on about one press in twenty. The star
    // comes on top of the forged piece and takes no room on the tab.
    if (GetEngine().Rand().Range(0, 1000) < _starRate && _equipStar) _equipStar->CreateDefultEquip(tab, 1);
    Make(false, tab, _hammerPrefab[static_cast<size_t>(tab)]);
  } else if (HasRoom(tab)) {
    if (_popUpManager) _popUpManager->AdsUpLevel(90);
  } else {
    if (_mainTapBtn) _mainTapBtn->SetTrigger("BtnBig");
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_TAB_FULL);
  }
}

// Callers check that the tab has room for one piece. A make by the anvil skill passes `skill` as
// true and leaves the stock alone.
void GameManager::Make(bool skill, int kind, const PrefabRef& hammer) {
  const int k = ClampKind(kind);
  if (_mainTapBtn) _mainTapBtn->SetTrigger("BtnBig");
  bool second = false;
  // The double is rolled only when two pieces fit, so a tab with one free place never gets a
  // second hammer.
  if (HasRoom(k, 2)) second = GetEngine().Rand().Range(0, 1000) < doubleRate;
  if (second) MakeHammer(hammer, _tapForder[static_cast<size_t>(k)], true);
  if (!skill) SetMakeCount(_curMakeNum - 1);
  // The count rises now, before the pieces land, so that it always includes pieces in flight.
  AddPieces(k, second ? 2 : 1);
  MakeHammer(hammer, _tapForder[static_cast<size_t>(k)], false);
}

void GameManager::MakeHammer(const PrefabRef& hammer, GameObject* parent, bool doubleMake) {
  if (_soundManager) _soundManager->PlaySound("hammer");
  const Vec2 at = RandomLandingPoint();
  if (!StartObjPool(hammer, at.x, at.y, parent, "")) {
    Log::Warning("no hammer to strike: a forged piece is lost from the count");
  }
  if (doubleMake) StartObjPool(_doubleRatePrefab, at.x, at.y, _tapForder[static_cast<size_t>(ClampKind(_curTap))], "");
}

// The icon is switched off and on so that it is enabled anew on each call, even when nothing can
// be made. An invalid `num` is rejected, not clamped, so no piece lands on another tab.
void GameManager::AutoMakeButton(int num) {
  if (_autoIcon[0]) {
    _autoIcon[0]->SetActive(false);
    _autoIcon[0]->SetActive(true);
  }
  if (!IsKind(num)) return;
  if (HasRoom(num) && _curMakeNum > 0) {
    Make(false, num, _autoHammerPrefab[static_cast<size_t>(num)]);
  }
}

// The three percentages are added before they shorten the base time, then the reward speed divides
// the result. With a base of 10 s, percentages totalling 20 and a reward speed of 100,
// _defaultTime is 8 s and _makeTime 4 s, or 2 s with the generator's special on. Time away is
// counted with _defaultTime, the running refill with _makeTime.
void GameManager::MakeSpeedCalculate() {
  const float starter = _playerState ? static_cast<float>(_playerState->_starterSpeed) : 0.0f;
  const float master = _playerState ? static_cast<float>(_playerState->_masterSpeed) : 0.0f;
  _defaultTime = _defaultMakeTime * (1.0f - (_artifactSpeed + starter + master) * 0.01f);
  _makeTime = _defaultTime / (static_cast<float>(_rewardSpeed) * 0.01f + 1.0f);
  if (_generator && _generator->_special) _makeTime *= 0.5f;
  // The forge-speed row shows its times with the speed-ups.
  if (_upgradeMakeTime) _upgradeMakeTime->CheckMaxLevel();
}

void GameManager::StartMakeRefill() {
  // A second refill loop would advance the same bar twice per frame and double the refill speed.
  if (refillStarted_) return;
  refillStarted_ = true;
  StartRoutine(MakeBtnTimerCoroutine());
}

Routine GameManager::MakeBtnTimerCoroutine() {
  for (;;) {
    co_await NextFrame();
    // The bar's fill amount is the only record of progress, so a full stock leaves it where it
    // stands.
    if (_curMakeNum == _makeNum || !_timerImage) continue;
    if (_makeTime <= 0.0f) continue;  // no refill time set yet
    const float fill = std::clamp(_timerImage->FillAmount() + GetEngine().DeltaTime() / _makeTime, 0.0f, 1.0f);
    _timerImage->SetFillAmount(fill);
    if (fill < 1.0f) continue;
    // The bonus needs at least two missing makes: 8 of 10 may jump to 10, while 9 of 10 gains just
    // one and stays within the limit.
    if (_curMakeNum < _makeNum - 1 && GetEngine().Rand().Range(0, 100) < _makeBonus) {
      _curMakeNum += 2;
      StartObjPool(_bonusMakePrefab, bonusMakeTr.x, bonusMakeTr.y,
                   _tapForder[static_cast<size_t>(ClampKind(_curTap))], "");
      if (_mainTapBtn) _mainTapBtn->SetTrigger("Btn");
      if (_soundManager) _soundManager->PlaySound("hammer");
    } else {
      _curMakeNum += 1;
    }
    ShowMakeCount();
    _timerImage->SetFillAmount(0.0f);
  }
}

void GameManager::PauseOnLoad(const SaveData&, float seconds) {
  // Summed wide and held before it is stored: a large stock plus the makes of a day away does not fit an int.
  double made = _curMakeNum;
  // Only whole makes count: 60 s away at 8 s each gives 7. Until MakeSpeedCalculate has set a
  // positive time, nothing is added.
  if (_defaultTime > 0.0f && seconds > 0.0f) made += std::floor(static_cast<double>(seconds) / _defaultTime);
  if (made > _makeNum) {
    if (_timerImage) _timerImage->SetFillAmount(1.0f);
    _curMakeNum = _makeNum;
  } else if (made < 0) {
    _curMakeNum = 0;
  } else {
    // The comparisons above leave a value from 0 to _makeNum, so the cast cannot overflow.
    _curMakeNum = static_cast<int>(made);
  }
  ShowMakeCount();
}

void GameManager::AnvilEffect() {
  if (_makeFull) _makeFull->SetActive(true);
  if (_soundManager) _soundManager->PlaySound("levelUp");
}

void GameManager::MakeFullStart() {
  AutoMakeOnOff* skill = _skillOnOff[0];
  // The button stays where it is and shows its cooldown.
  if (auto* cooldown = dynamic_cast<SkillOnOff*>(skill)) cooldown->AutoClick();
  AnvilEffect();
  _curMakeNum = _makeNum;
  ShowMakeCount();
  // An emptied bar makes the next refill take its whole time.
  if (_timerImage) _timerImage->SetFillAmount(0.0f);
}

void GameManager::ShowSkillTime(float seconds) {
  AutoMakeOnOff* skill = _skillOnOff[1];
  if (!skill) return;
  GameObject& button = skill->gameObject();
  // The time text is the second child of the button's first child, so both levels are checked
  // before they are indexed.
  if (button.ChildCount() == 0 || button.Child(0).ChildCount() < 2) return;
  if (auto* text = button.Child(0).Child(1).GetComponent<Text>()) {
    text->SetText(seconds > 0.0f ? AutoMakeOnOff::TimeText(seconds) : std::string());
  }
}

void GameManager::AnvilSkillStart() {
  if (auto* cooldown = dynamic_cast<SkillOnOff*>(_skillOnOff[1])) cooldown->AutoClick();
  _anvilSkill = true;
  // One run at a time: a second start begins the run again instead of running a second one beside it.
  if (anvilRun_) StopRoutine(anvilRun_);
  anvilRun_ = StartRoutine(AnvilSkillCoroutine(_anvilSkillTime));
}

// Each pass makes, waits, merges and waits again, and takes 1 off the time left. That matches real
// seconds while anvilTime is 0.5: a run of 180 does 180 passes and, with the opening wait, lasts
// about 180 s.
Routine GameManager::AnvilSkillCoroutine(float delayTime) {
  float d = delayTime;
  ShowSkillTime(d);
  co_await Wait(anvilTime);
  for (;;) {
    // The tab is read again after each wait because the player may switch tabs during the run. A
    // full tab skips the make but still merges, which can free room for the next pass.
    const int tab = ClampKind(_curTap);
    if (HasRoom(tab)) {
      Make(true, tab, _autoHammerPrefab[static_cast<size_t>(tab)]);
      if (_anvilSkill && GetEngine().Rand().Range(0, 1000) < _starRate && _equipStar) {
        _equipStar->CreateDefultEquip(tab, 1);
      }
    }
    co_await Wait(anvilTime);
    Combine(ClampKind(_curTap));
    d -= 1.0f;
    if (d < 1.0f) {
      // The run is over; the button stays and shows its cooldown.
      ShowSkillTime(0.0f);
      _anvilSkill = false;
      // The id is cleared before the routine ends, so that the next AnvilSkillStart does not try
      // to stop a finished run.
      anvilRun_ = RoutineId{};
      co_return;
    }
    ShowSkillTime(d);
    co_await Wait(anvilTime);
  }
}

}  // namespace anvil
