/*
 * Runs a reel machine that multiplies a coin amount and pays it out once. OpenView resets the
 * flags and both amounts, Machine starts the Spin routine, and Spin reveals the collect button
 * after turning the final symbols into a multiplier. GetReward then asks for an advert, whose
 * answer reaches AdsReward_2 and, through it, Pay. Stopped and CanMove gate the spin; HaveMove,
 * advertPending_ and paid_ gate the collect. Reel motion comes from a closed formula of elapsed
 * time, so Spin adds only the difference from the distance already covered.
 */
#include "rewards/SlotMachineView.h"

#include <algorithm>
#include <cmath>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "rewards/AdManager.h"
#include "shop/AdVedioCallBack.h"

namespace anvil {
namespace {

constexpr const char* kAdvertEvent = "Offline_revenue2";
// Speeds are strip units per frame at this many frames a second.
constexpr float kFramesPerSecond = 60.0f;

// How far a reel has moved `t` seconds after it started, when it stops accelerating at `full`, starts
// slowing at `stop` and halts at `stop + full`; `top` in units per frame, `acc` in units per frame per s.
float Travelled(float t, float top, float acc, float full, float stop) {
  t = std::max(t, 0.0f);
  float units = 0.0f;
  // Each phase adds its own area under the speed curve. With acc 20 and top 25, full is 1.25 s and
  // the rise adds 20 × 1.25² / 2 = 15.625, which the factor 60 turns into 937.5 strip units.
  const float rising = std::min(t, full);
  units += acc * rising * rising / 2.0f;
  if (t > full) units += top * (std::min(t, stop) - full);
  if (t > stop) {
    const float falling = std::min(t, stop + full) - stop;
    units += top * falling - acc * falling * falling / 2.0f;
  }
  return units * kFramesPerSecond;
}

// The slope of Travelled without the factor 60. Spin only records it in Speed; the strips move by
// Travelled, so the two must keep the same phases.
float SpeedAt(float t, float top, float acc, float full, float stop) {
  if (t <= 0.0f) return 0.0f;
  if (t < full) return acc * t;
  if (t < stop) return top;
  return std::max(top - acc * (t - stop), 0.0f);
}

// The height of a reel's strip: the anchored position of an interface element, else its local position.
float StripY(const GameObject* strip) {
  if (!strip) return 0.0f;
  if (const auto* rect = strip->GetComponent<RectTransform>()) return rect->AnchoredPosition().y;
  return strip->LocalPosition().y;
}

void SetStripY(GameObject* strip, float y) {
  if (!strip) return;
  if (auto* rect = strip->GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, y});
    return;
  }
  const Vec2 at = strip->LocalPosition();
  strip->SetLocalPosition({at.x, y});
}

}  // namespace

std::optional<int> SlotSymbolNumber(const std::string& imageName) {
  const size_t cut = imageName.rfind('_');
  const std::string digits = cut == std::string::npos ? imageName : imageName.substr(cut + 1);
  // The empty check is needed because all_of is true for an empty range, so a name ending in "_"
  // would otherwise reach ParseNumber with no digits.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return ParseNumber<int>(digits);
}

int SlotMultiplier(const std::vector<std::string>& rewardNames) {
  int sum = 0;
  for (const std::string& name : rewardNames) {
    if (const std::optional<int> n = SlotSymbolNumber(name)) sum += *n;
  }
  return sum;
}

void SlotMachineView::OnCreate() {
  ParentComponent* hub = nullptr;
  for (GameObject* up = gameObject().Parent(); up && !hub; up = up->Parent()) hub = up->GetComponent<ParentComponent>();
  if (hub && !_gameManager) _gameManager = hub->_gameManager;
  // Comes after the hub lookup because the game manager found there supplies the number formatter.
  // Pointers that are already set are kept.
  if (!_bigNumber && _gameManager) _bigNumber = _gameManager->_bigNumber;
}

void SlotMachineView::OnEnable() {
  gameManagerAlive_ = _gameManager;
  if (_gameManager) _gameManager->OpenModal();
}

void SlotMachineView::OnDisable() {
  // The game manager may be gone already when the scene is torn down.
  if (gameManagerAlive_) gameManagerAlive_->CloseModal();
}

void SlotMachineView::OpenView(double gold) {
  // CommonNum keeps the plain amount for a collect without the advert, while Spin multiplies
  // GoldNum in place.
  GoldNum = CommonNum = gold;
  Stopped = CanMove = true;
  HaveMove = false;
  paid_ = false;
  advertPending_ = false;
  multiplier_ = 0;
  if (GetButtom) GetButtom->SetActive(false);
  if (GoldText) GoldText->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(gold) : FormatBigNumber(gold));
  // Drawn from the scene's value at every opening, so it never shrinks from one opening to the next.
  AccSpeed = GetEngine().Rand().Range(_baseAccSpeed / 2.0f, _baseAccSpeed);
  ShowSpinLeft();
}

void SlotMachineView::ShowSpinLeft() {
  if (_spinBtn) _spinBtn->SetInteractable(Stopped && CanMove);
}

void SlotMachineView::Machine() {
  // An empty reel list must stop here: Spin computes reels - 1 on an unsigned size and indexes the
  // last reel.
  if (!Stopped || !CanMove || itemInfo.empty()) return;
  Stopped = CanMove = HaveMove = false;
  ShowSpinLeft();
  StartRoutine(Spin());
}

void SlotMachineView::Advance(size_t reel, float distance) {
  ItemInfo& info = itemInfo[reel];
  float y = strip_[reel] + distance;
  // A loop rather than a single test, since one long frame can cover several symbols; each pass
  // takes off one height and moves the pictures on by one. Afterwards y is below SYMBOL_HEIGHT.
  while (y >= SYMBOL_HEIGHT) {
    y -= SYMBOL_HEIGHT;
    if (!info.item_1 || !info.item_2) continue;
    // The strip has just dropped back by one symbol, so item_1 takes over the picture of item_2
    // before item_2 gets the next one. Swapping these steps would lose the picture in view.
    info.item_1->SetSprite(info.item_2->Sprite());
    const std::optional<int> n = SlotSymbolNumber(info.item_2->Sprite());
    // The next sprite's index comes from the number of the current one: "slot_7" gives 3, the
    // fourth entry. A missing number, one above 9, or an index outside the list falls back to
    // entry 0.
    NowNum = n && *n <= 9 ? *n - 4 : 0;
    if (NowNum < 0 || static_cast<size_t>(NowNum) >= _spriteItems.size()) NowNum = 0;
    if (!_spriteItems.empty()) info.item_2->SetSprite(_spriteItems[static_cast<size_t>(NowNum)]);
  }
  strip_[reel] = y;
  SetStripY(info.itemPosition, y);
}

Routine SlotMachineView::Spin() {
  spinning_ = true;
  const size_t reels = itemInfo.size();
  Speed.assign(reels, 0.0f);
  RewardName.assign(reels, "");
  strip_.assign(reels, 0.0f);
  for (size_t i = 0; i < reels; ++i) {
    // Starts from where the strip stands now, brought into the range from 0 up to one symbol
    // height that Advance keeps.
    strip_[i] = std::fmod(std::max(StripY(itemInfo[i].itemPosition), 0.0f), SYMBOL_HEIGHT);
  }
  // The floor keeps the division below finite when the acceleration is zero or negative.
  const float acc = std::max(AccSpeed, 0.01f);
  const float full = TOP_SPEED / acc;
  // The whole spin is planned in time: reel i starts at i × startGap, slowing begins for reel i at
  // firstStop + i × stopGap, once the last reel reached its top speed.
  const float firstStop = static_cast<float>(reels - 1) * startGap + full;
  std::vector<float> start(reels), stop(reels), slideFrom(reels, -1.0f);
  std::vector<float> done(reels, 0.0f);
  for (size_t i = 0; i < reels; ++i) {
    start[i] = static_cast<float>(i) * startGap;
    // Kept in the reel's own time, hence the subtraction of its start. With three reels, the
    // default gaps and full = 1.25, firstStop is 1.65 and the stops are 1.65, 1.95 and 2.25.
    stop[i] = firstStop + static_cast<float>(i) * stopGap - start[i];
  }
  const float end = start[reels - 1] + stop[reels - 1] + full + slideTime;
  float t = 0.0f;
  for (bool finished = false; !finished;) {
    co_await NextFrame();
    t = std::min(t + GetEngine().DeltaTime(), end);
    finished = t >= end;
    for (size_t i = 0; i < reels; ++i) {
      const float local = t - start[i];
      Speed[i] = SpeedAt(local, TOP_SPEED, acc, full, stop[i]);
      const float halted = stop[i] + full;
      const float travelled = Travelled(std::min(local, halted), TOP_SPEED, acc, full, stop[i]);
      // done holds the distance already applied, so long and short frames add up to the same
      // total. A reel whose start has not come yet has travelled 0 and stays put.
      if (travelled > done[i]) {
        Advance(i, travelled - done[i]);
        done[i] = travelled;
      }
      if (local < halted) continue;
      // Stopped: slide to the symbol more than half in view, in slideTime.
      if (slideFrom[i] < 0.0f) slideFrom[i] = strip_[i];
      // A strip resting at 70 is past half of 112, so it slides on to 112 and item_2 counts; one
      // resting at 11 slides back to 0 and item_1 counts.
      const bool upper = slideFrom[i] > SYMBOL_HEIGHT / 2.0f;
      const float share = std::clamp((local - halted) / slideTime, 0.0f, 1.0f);
      const float y = slideFrom[i] + ((upper ? SYMBOL_HEIGHT : 0.0f) - slideFrom[i]) * share;
      SetStripY(itemInfo[i].itemPosition, y);
      const Image* shown = upper ? itemInfo[i].item_2 : itemInfo[i].item_1;
      if (share >= 1.0f && RewardName[i].empty()) RewardName[i] = shown ? shown->Sprite() : std::string();
    }
  }
  multiplier_ = SlotMultiplier(RewardName);
  // Symbols without any number give a multiplier of 0; the amount is then 0, and Pay adds nothing
  // for it.
  GoldNum *= multiplier_;
  if (GoldText) GoldText->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(GoldNum) : FormatBigNumber(GoldNum));
  if (GetButtom) GetButtom->SetActive(true);
  Stopped = HaveMove = true;
  spinning_ = false;
  ShowSpinLeft();
}

void SlotMachineView::GetReward() {
  if (!HaveMove || paid_ || advertPending_) return;
  auto* receiver = AdVedioCallBack::GetInstanceCallBack();
  AdManager* ads = nullptr;
  if (_gameManager) {
    if (GameObject* parent = _gameManager->gameObject().Parent()) {
      if (auto* hub = parent->GetComponent<ParentComponent>()) ads = hub->_adManager;
    }
  }
  if (!receiver) {
    Log::Warning("no advert receiver: the offline coins are paid at the plain amount");
    AdsReward_2(false);
    return;
  }
  // Paid by the advert's answer, never before it.
  advertPending_ = receiver->RequestAdvert(this, ADVERT_POSITION, [this, ads](bool watched) {
    advertPending_ = false;
    if (ads) ads->NoteAdvert("slotMachine", ADVERT_POSITION, watched ? "watched" : "declined");
    AdsReward_2(watched);
  });
  if (!advertPending_ && ads) ads->NoteAdvert("slotMachine", ADVERT_POSITION, "refused");
}

void SlotMachineView::Pay(double coins, int copies) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // amounts.
  if (!_gameManager || !(coins > 0.0)) return;
  _gameManager->AddCoin(coins);
  _gameManager->SaveCoin();
  const auto& prefabs = _gameManager->_coinPrefab;
  const size_t at = static_cast<size_t>(std::max(_gameManager->_PrefabNum, 0));
  // An index past the list only drops the flying coins; the amount has already been added and
  // saved.
  const PrefabRef coin = at < prefabs.size() ? prefabs[at] : nullptr;
  if (coin) _gameManager->StartItemMoveAniCoroutine(copies, coin, coin->position.x, coin->position.y, "Move", "LastMove");
}

void SlotMachineView::AdsReward_2(bool adtrue) {
  if (paid_) return;
  // Set before anything is paid or called back, so a repeated answer or a call made from _onPaid
  // cannot pay again.
  paid_ = true;
  if (adtrue) {
    if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent(kAdvertEvent, "");
    Pay(GoldNum, adFlyCoins);
  } else {
    Pay(CommonNum, flyCoins);
  }
  if (_onPaid) _onPaid();
  if (_animator) _animator->SetTrigger("Close");
}

void SlotMachineView::AdsReward_1(bool adTrue) {
  // Machine also requires Stopped, so permission that arrives during a spin takes effect only once
  // the reels have halted.
  if (adTrue) CanMove = true;
  ShowSpinLeft();
}

}  // namespace anvil
