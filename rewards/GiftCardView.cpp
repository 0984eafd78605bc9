/*
 * Lets the player pick one of two face-down cards as the result of joining two stars. OpenView
 * resets the state and must come before SetCardData, which remembers the stars and draws the tier.
 * The first tap, through StartFront, makes the tapped card the free one and the other a higher
 * tier paid for with an advert, then turns both. GetGift hands over the free tier at once or waits
 * for the advert's result; both ways end in GetTheGift, which removes the stars, places the new
 * piece and closes the view.
 */
#include "rewards/GiftCardView.h"

#include <algorithm>
#include <cmath>

#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "persistence/StarTable.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "rewards/AdManager.h"
#include "shop/AdVedioCallBack.h"

namespace anvil {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kAdvertEvent = "compose_star_ads";

// A face turned by `degrees` about the vertical axis is drawn as narrowed by the cosine of the angle.
void Face(GameObject* face, float degrees) {
  if (!face) return;
  const Vec2 scale = face->LocalScale();
  // At 60 degrees the face is half as wide, at 90 it vanishes. The floor of 0 stops a rounding
  // error near 90 from giving a tiny negative scale, which would mirror the face.
  face->SetLocalScale({std::max(std::cos(degrees * kPi / 180.0f), 0.0f), scale.y});
}

// The count serves as a stamp of the star's current use: if it differs later, the object was
// switched off and on again in between. -1 stands for no star or no piece on it.
int StarEnables(const Handle<GameObject>& star) {
  const auto* piece = star ? star->GetComponent<MouseEventEquip>() : nullptr;
  return piece ? piece->EnableCount() : -1;
}

}  // namespace

std::optional<int> GiftCardTier(const StarTable& table, int top, int lowest, int roll) {
  if (top < 1) return std::nullopt;
  // Keeps the range valid for the draw: the lowest candidate is asked for from tier 1 at least,
  // and the result never exceeds `top`.
  const int low = std::min(StarTable::LowestCandidate(top, std::max(lowest, 1)), top);
  return table.DrawTier(top, low, roll);
}

void GiftCardView::OnCreate() {
  ParentComponent* hub = nullptr;
  // Climbs through the ancestors and stops at the nearest hub, so the view may sit at any depth
  // below it.
  for (GameObject* up = gameObject().Parent(); up && !hub; up = up->Parent()) hub = up->GetComponent<ParentComponent>();
  if (hub) {
    if (!_gameManager) _gameManager = hub->_gameManager;
    if (!_equipStar) _equipStar = hub->_equipStar;
    if (!_adManager) _adManager = hub->_adManager;
    for (size_t k = 0; k < KIND_COUNT; ++k) {
      if (!_equipWeapon[k]) _equipWeapon[k] = hub->_equips[k];
      if (!_weaponBook[k]) _weaponBook[k] = hub->_weaponBook[k];
    }
  }
  if (!_animator) _animator = gameObject().GetComponent<Animator>();
}

void GiftCardView::OnEnable() {
  gameManagerAlive_ = _gameManager;
  if (_gameManager) _gameManager->OpenModal();
}

void GiftCardView::OnDisable() {
  // However the view goes away (its own close, the back key), the board takes touches again.
  // The game manager may be gone already when the scene is torn down.
  if (gameManagerAlive_) gameManagerAlive_->CloseModal();
}

void GiftCardView::OpenView() {
  if (_gameManager) _gameManager->OpenModal();
  _starTable = GetEngine().Service<StarTable>();
  firstOpen = true;
  mCardState = CardState::Back;
  isActive = false;
  gifted_ = false;
  advertPending_ = false;
  // Until SetCardData draws again, StartFront and GetTheGift both refuse, so a tier from an
  // earlier opening cannot be paid.
  drawn_ = false;
  shown_ = {};
  for (const CardInfo& card : list) {
    if (card.adsImage) card.adsImage->SetActive(false);
  }
  ShowTakeButtons(false);
  CardRotationState();
}

void GiftCardView::ShowTakeButtons(bool shown) {
  for (GameObject* button : _takeButtons) {
    if (button) button->SetActive(shown);
  }
}

// Both faces stay active; the hidden one is turned to 90 degrees, where its width is 0.
void GiftCardView::CardRotationState() {
  const bool back = mCardState == CardState::Back;
  for (const CardInfo& card : list) {
    Face(card.mFront, back ? 90.0f : 0.0f);
    Face(card.mBack, back ? 0.0f : 90.0f);
  }
}

int GiftCardView::TopTier() const {
  const EquipWeapon* equip = IsKind(typeNum) ? _equipWeapon[static_cast<size_t>(typeNum)] : nullptr;
  // At least 1 even without a category, because it is the upper bound of clamps that start at 1,
  // and std::clamp needs its bounds in order.
  return equip ? std::max(equip->_maxTearLevel, 1) : 1;
}

void GiftCardView::SetCardData(int kind, GameObject* first, GameObject* second, Vec2 point) {
  typeNum = ClampKind(kind);
  obj = first;
  colObj = second;
  // Taken now so that StarsStillThere can tell later whether these are still the same two stars.
  starEnables_ = {StarEnables(obj), StarEnables(colObj)};
  boomTr = point;
  const EquipWeapon* equip = _equipWeapon[static_cast<size_t>(typeNum)];
  // The upper bound is exclusive, hence the + 1 to let ROLL_MAX itself come up.
  const int roll = GetEngine().Rand().Range(1, StarTable::ROLL_MAX + 1);
  if (!equip || !_starTable) {
    Log::Error("gift cards: no star table or no category for tab " + std::to_string(typeNum) + "; no gift");
    return;
  }
  const std::optional<int> tier = GiftCardTier(*_starTable, equip->_maxMakeTearLevel, equip->_defaultTearLevel, roll);
  if (!tier) {
    Log::Error("gift cards: the star table has no tier for roll " + std::to_string(roll) + "; no gift");
    return;
  }
  // The draw is bounded by `_maxMakeTearLevel`, this clamp by `_maxTearLevel`, the same limit that
  // applies to the advert card.
  cardLevel = std::clamp(*tier, 1, TopTier());
  drawn_ = true;
}

std::string GiftCardView::TierSprite(int tier) const {
  const WeaponBook* book = _weaponBook[static_cast<size_t>(typeNum)];
  // Tiers count from 1 and images from 0, so tier 1 is image 0 and the last valid tier equals the
  // size of the list.
  if (book && tier >= 1 && static_cast<size_t>(tier) <= book->_image.size() && book->_image[static_cast<size_t>(tier - 1)]) {
    return book->_image[static_cast<size_t>(tier - 1)]->Sprite();
  }
  return {};
}

void GiftCardView::FillCard(int card, int tier, bool advert) {
  const CardInfo& info = list[static_cast<size_t>(card)];
  shown_[static_cast<size_t>(card)] = tier;
  if (info.Icon) info.Icon->SetSprite(TierSprite(tier));
  if (info.level) info.level->SetText(std::to_string(tier));
  if (info.adsImage) info.adsImage->SetActive(advert);
}

void GiftCardView::StartFront(int nowCardNum) {
  if (isActive || mCardState == CardState::Front || !drawn_) return;
  if (nowCardNum < 0 || nowCardNum > 1) return;
  // Position carries no luck: whichever card is tapped first gets the drawn tier, and the other
  // gets ADVERT_TIERS more, up to the top tier. Near the top both cards can therefore show the
  // same tier.
  if (firstOpen) {
    firstNum = nowCardNum;
    firstOpen = false;
    FillCard(nowCardNum, cardLevel, false);
    FillCard(1 - nowCardNum, std::min(cardLevel + ADVERT_TIERS, TopTier()), true);
  }
  // Set before the routine starts, so further taps are ignored until Turn has finished.
  isActive = true;
  StartRoutine(Turn(nowCardNum));
}

// Turns the face linearly over `mTime` seconds: a quarter of the way from 0 to 90 it stands at
// 22.5 degrees. With `mTime` at 0 the loop is skipped, which also avoids the division.
Routine GiftCardView::Rotate(GameObject* face, float fromDegrees, float toDegrees) {
  float elapsed = 0.0f;
  while (elapsed < mTime) {
    Face(face, fromDegrees + (toDegrees - fromDegrees) * (elapsed / mTime));
    co_await NextFrame();
    elapsed += GetEngine().DeltaTime();
  }
  // The last frame rarely falls exactly on `mTime`, so the end angle is set outright.
  Face(face, toDegrees);
}

Routine GiftCardView::Turn(int first) {
  const CardInfo& tapped = list[static_cast<size_t>(first)];
  const CardInfo& other = list[static_cast<size_t>(1 - first)];
  // The back is narrowed to nothing before the front widens, so the two faces of a card are never
  // seen together.
  co_await Rotate(tapped.mBack, 0.0f, 90.0f);
  co_await Rotate(tapped.mFront, 90.0f, 0.0f);
  co_await Wait(otherCardDelay);
  co_await Rotate(other.mBack, 0.0f, 90.0f);
  co_await Rotate(other.mFront, 90.0f, 0.0f);
  // GetGift accepts taps from here on, once both cards are open.
  mCardState = CardState::Front;
  isActive = false;
  ShowTakeButtons(true);
}

void GiftCardView::GetGift(int getNum) {
  // Taps while a card turns, before the cards turned, during the advert and after the gift are ignored.
  if (isActive || mCardState != CardState::Front || gifted_ || advertPending_) return;
  if (getNum == firstNum) {
    GetLowLvCar();
    return;
  }
  if (auto* sdk = GetEngine().Service<IChannelSdk>()) sdk->LogEvent(kAdvertEvent, "");
  auto* receiver = AdVedioCallBack::GetInstanceCallBack();
  if (!receiver) {
    Log::Warning("no advert receiver: the higher gift card cannot be watched for");
    return;
  }
  AdManager* ads = _adManager;
  // While the request is pending, taps on either card are ignored. A refused request or an advert
  // not watched to the end leaves the flag false and the view open, so the player can still take
  // the free card or try again.
  advertPending_ = receiver->RequestAdvert(this, ADVERT_POSITION, [this, ads](bool watched) {
    advertPending_ = false;
    if (ads) ads->NoteAdvert("giftCard", ADVERT_POSITION, watched ? "watched" : "declined");
    GetHightLvCar(watched);
  });
  if (!advertPending_ && ads) ads->NoteAdvert("giftCard", ADVERT_POSITION, "refused");
}

void GiftCardView::GetHightLvCar(bool adTrue) {
  if (!adTrue) return;
  // The same formula as in StartFront, so the tier paid is the one the card showed.
  GetTheGift(std::min(cardLevel + ADVERT_TIERS, TopTier()));
}

void GiftCardView::GetLowLvCar() { GetTheGift(cardLevel); }

// Being active is not enough, since a pooled star may already be back on the board as another
// piece; the enable counts must match those from SetCardData too.
bool GiftCardView::StarsStillThere() const {
  return obj && colObj && obj->ActiveInHierarchy() && colObj->ActiveInHierarchy() &&
         StarEnables(obj) == starEnables_[0] && StarEnables(colObj) == starEnables_[1];
}

void GiftCardView::GetTheGift(int nowLevel) {
  if (gifted_ || !drawn_ || !_gameManager) return;
  if (!StarsStillThere()) {
    // The stars went another way meanwhile (the view was closed and they were used): nothing to turn.
    Log::Warning("gift cards: the two stars are no longer on the board; no gift");
    CloseView();
    return;
  }
  // Set before the board changes, so a second call cannot use up the stars or place a piece again.
  gifted_ = true;
  EquipWeapon* equip = _equipWeapon[static_cast<size_t>(typeNum)];
  GameObject* folder = _gameManager->_tapForder[static_cast<size_t>(typeNum)];
  _gameManager->StartObjPool(_gameManager->_boomPrefab, boomTr.x, boomTr.y, folder, "");
  if (CObjectPool::current) {
    CObjectPool::current->PoolObject(*obj.Get());
    CObjectPool::current->PoolObject(*colObj.Get());
  }
  if (_equipStar) _equipStar->TopUpStars(typeNum);
  _gameManager->AddPieces(typeNum);
  int tier = std::clamp(nowLevel, 1, TopTier());
  const int bonus = _equipStar ? _equipStar->_bonusStar[0] + _equipStar->_bonusStar[1] : 0;
  const int highest = equip ? equip->_maxMakeTearLevel : 0;
  // Each bonus point is worth half a percent: a sum of 10 wins on 10 of 200 rolls, or 5%. The
  // extra tier is kept away from the top: with a highest tier of 20 it can come only up to tier
  // 14. Without a category `highest` is 0, so the condition fails.
  if (GetEngine().Rand().Range(0, 200) < bonus && tier < highest - 5) {
    tier = std::min(tier + 1, TopTier());
    _gameManager->StartObjPool(_gameManager->_bonusStarPrefab, boomTr.x, boomTr.y, folder, "");
  }
  // Uses the tier after the bonus step and the point given to SetCardData, where the effects above
  // were also placed.
  if (equip) equip->StartWaitCheckCoroutine(typeNum, equip->TierPrefab(tier), boomTr.x, boomTr.y, _gameManager->_curPocket);
  CloseView();
}

void GiftCardView::CloseView() {
  if (_gameManager) _gameManager->CloseModal();
  if (_animator) _animator->SetTrigger("Close");
}

}  // namespace anvil
