// The popups of the catalogue beyond the cautions, failures and the piece popups.
#include <algorithm>
#include <cstdio>

#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/CombatMath.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/PopUpManager.h"

namespace anvil {
namespace {

// Compares each position with index in a single pass, so at most one entry ends up shown. An index
// outside the list, such as -1, matches none and hides them all.
void ShowOnlyOf(std::vector<GameObject*>& items, int index) {
  for (size_t i = 0; i < items.size(); ++i) SetActiveIf(items[i], static_cast<int>(i) == index);
}

void SetTextIf(Text* text, std::string value) {
  if (text) text->SetText(std::move(value));
}

// Diamonds of the boss reward popup.
constexpr double kBossRewardDiamonds = 10.0;

}  // namespace

// The reward is paid by FirstBossKill of the game manager, reached through the ParentComponent on
// the parent object. Without a parent, hub or manager only the request is recorded.
void PopUpManager::GetRewardAlramPopUp() {
  Record("GetRewardAlramPopUp");
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>(); hub && hub->_gameManager) hub->_gameManager->FirstBossKill();
  }
}

void PopUpManager::VipRewardClick() {
  Record("VipRewardClick");
  Open(_vipRewardPopUp, "Open", true);
}

void PopUpManager::ShowLoadingPopUp(bool shown) {
  if (shown) Record("LoadingPopUp");
  SetActiveIf(_loadingPopUp, shown);
}

void PopUpManager::GoblineCautionPopUp(int num) {
  Record("GoblineCautionPopUp", num);
  // The "Caution" trigger also picks the sound: Open plays "error" for it instead of "popUp".
  Open(_goblineCautionPopUpAni, "Caution", true);
  ShowOnlyOf(_goblineCautionText, num);
}

void PopUpManager::NewsPopUp() {
  Record("NewsPopUp");
  Open(_newsPopUp, "Open", false);
}

void PopUpManager::RewardPopUp(int num, double reward) {
  Record("RewardPopUp", num);
  // Entry 0 of _rewardPopUp, _rewardText and _vipBuff belongs to this free reward and entry 1 to
  // the advert offer in AdPopUp, so the three arrays must keep the same order.
  Open(_rewardPopUp[0], "Open", true);
  SetActiveIf(_rewardPopUpBtn, true);
  SetTextIf(_rewardText[0], "X " + FormatBigNumber(reward));
  ShowOnlyOf(_rewardKindNom, num);
  SetActiveIf(_vipBuff[0], VipOn());
}

void PopUpManager::AdPopUp(int num, const std::string& explain) {
  Record("AdPopUp", num);
  Open(_rewardPopUp[1], "Open", true);
  // The popup is shared by all advert offers, so the amount is hidden first and comes back only
  // for kinds 0 and 1. Otherwise the amount of an earlier offer would stay visible on kinds 2 and
  // up.
  if (_rewardText[1]) _rewardText[1]->gameObject().SetActive(false);
  if (num < 2) {
    if (_rewardText[1]) {
      _rewardText[1]->gameObject().SetActive(true);
      _rewardText[1]->SetText(explain);
    }
    SetActiveIf(_vipBuff[1], VipOn());
  } else {
    SetActiveIf(_vipBuff[1], false);
  }
  ShowOnlyOf(_rewardKindAd, num);
}

void PopUpManager::ShowBossRewardPop() {
  Record("ShowBossRewardPop");
  Open(_bossRewardPop, "Open", true);
  SetTextIf(_bossRewardNum, FormatBigNumber(kBossRewardDiamonds));
}

void PopUpManager::StagePopUp(bool unLocked, int chapNum, const std::string& chapName, const std::string& img) {
  Record(unLocked ? "StagePopUp" : "StageLockedPopUp", chapNum);
  Open(_stagePopUp, "Open", false);
  SetTextIf(_chapterTitleText, chapName);
  if (_chapterTitleImge) _chapterTitleImge->SetSprite(img);
  // Each chapter adds 100 percent to the first: chapter 1 shows 0%, chapter 3 shows 200%.
  SetTextIf(_coinGetRateText, std::to_string(100 * chapNum - 100) + "%");
  SetActiveIf(unLock[1], unLocked);
  SetActiveIf(unLock[0], !unLocked);
  // A locked chapter needs only its title, picture and coin rate; the figures below are worked out
  // for an unlocked one.
  if (!unLocked) return;
  // Chapters count from 1 but the list from 0, so chapter 3 reads entry 2. Without a generator, or
  // for a chapter outside the list, the best stage counts as 0.
  const int best = _generator && chapNum >= 1 && chapNum <= static_cast<int>(_generator->_chapterMaxStage.size())
                       ? _generator->_chapterMaxStage[static_cast<size_t>(chapNum - 1)]
                       : 0;
  SetTextIf(_curChapMaxStageText, std::to_string(best));
  // The power rate is the chapter times its best stage: chapter 3 with best stage 20 shows 60%.
  SetTextIf(_powerRateText, std::to_string(chapNum * best) + "%");
  // A chapter not played yet has best stage 0, which is raised to 1 so that the monster is looked
  // up for a real stage.
  ShowRecommendedPower(chapNum, std::max(best, 1));
}

// The first monster a start of the chapter meets (at its best stage) against the warrior's hit, red when
// it takes more hits than a player waits.
void PopUpManager::ShowRecommendedPower(int chapNum, int stage) {
  if (!_recommendedPowerText) return;
  const double needed = combat::MonsterHp(combat::StageLevel(chapNum, stage));
  // Without a generator or player state the hit counts as 0, which puts the warrior far below any
  // monster with hit points.
  const double hit = _generator && _generator->_playerState ? _generator->_playerState->_totalDamage : 0.0;
  std::string line = "{0} / {1}";
  if (auto* texts = GetEngine().Service<Localization>()) line = texts->Get("popup.stage.recommend");
  // Each mark is searched for by itself, so a translation may put them in either order or leave
  // one out. The 3 is the length of a mark such as "{0}", and only its first occurrence is
  // replaced.
  for (const auto& [mark, figure] : {std::pair{"{0}", needed}, std::pair{"{1}", hit}}) {
    if (size_t at = line.find(mark); at != std::string::npos) line.replace(at, 3, FormatBigNumber(figure));
  }
  _recommendedPowerText->SetText(line);
  // With _farBelowHits at 10, a hit of 50 against 600 hit points gives 500 < 600 and the far-below
  // colour; exactly 500 hit points would still get the normal one.
  const bool farBelow = hit * _farBelowHits < needed;
  _recommendedPowerText->SetColor(farBelow ? _farBelowColor : _powerColor);
}

void PopUpManager::SpecialStagePopUp(int num, const std::string& reEnterTime) {
  Record("SpecialStagePopUp", num);
  Open(_specialPopUp, "Open", false);
  ShowOnlyOf(_specialBox, num);
  // Only box 2 shows a waiting time; for the other boxes reEnterTime is ignored.
  if (num == 2) SetTextIf(_specialTimeText, reEnterTime);
}

void PopUpManager::ReviewPopUp() {
  Record("ReviewPopUp");
  Open(_reviewPopUp, "Open", false);
}

void PopUpManager::BuffMailClick(bool adBuff) {
  Record("BuffMailClick", adBuff ? 1 : 0);
  Open(_buffMailPopUp, "Open", false);
  SetActiveIf(_buffMailExplain[0], adBuff);
  SetActiveIf(_buffMailExplain[1], !adBuff);
}

void PopUpManager::TimeOutFail() {
  Log::Info("an online request timed out");
  // The loading popup goes first, so that it does not stay up together with the failure message.
  SetActiveIf(_loadingPopUp, false);
  FailPopUp(FAIL_BACKEND);
}

void PopUpManager::CouponMailPopUp() {
  // Returns before Record, so a second gift that arrives while the popup is open adds no request
  // and does not restart its animation.
  if (_couponMailPopUp && _couponMailPopUp->ActiveSelf()) return;
  Record("CouponMailPopUp");
  Open(_couponMailPopUp, "Open", false);
}

void PopUpManager::RankingPopUp(int ranking, int count) {
  Record("RankingPopUp", ranking);
  Open(_rankingPopUp, "Open", true);
  SetTextIf(_rankingText[0], std::to_string(ranking));
  SetTextIf(_rankingText[1], std::to_string(count));
}

void PopUpManager::RankCrackPopUp() {
  Record("RankCrackPopUp");
  Open(_crackPopUp, "Open", false);
}

}  // namespace anvil
