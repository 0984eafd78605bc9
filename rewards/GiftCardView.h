#pragma once
#include <array>
#include <optional>

#include "board/EquipKind.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace anvil {

class Animator;
class EquipStar;
class EquipWeapon;
class GameManager;
class Image;
class StarTable;
class Text;
class WeaponBook;

// The tier a gift card draws for a kind whose highest forged tier is `top` and lowest tier `lowest`: the
// candidates are at most 25 tiers from `top` down, never below 1 nor `lowest`; the star table's column
// for that many candidates picks the row of `roll` (1..1000000), and the tier is `top` − row. Nullopt when
// no row reaches the roll.
std::optional<int> GiftCardTier(const StarTable& table, int top, int lowest, int roll);

// The two face-down cards that open when one star is dropped on another. The first card turned shows the
// drawn tier and gives it; the other shows a tier two higher, given only after a watched advert. One gift
// per view: the two stars turn into that one piece and the view closes. The tiers never exceed the kind's
// top tier.
class GiftCardView : public Component {
 public:
  // The two faces of a card, with the advert mark, the tier label and the picture of the front.
  struct CardInfo {
    GameObject* mFront = nullptr;
    GameObject* mBack = nullptr;
    GameObject* adsImage = nullptr;
    Text* level = nullptr;
    Image* Icon = nullptr;
  };
  enum class CardState { Front = 0, Back = 1 };
  // The advert position of the higher card.
  static constexpr int ADVERT_POSITION = 4;
  // How many tiers higher the advert card is.
  static constexpr int ADVERT_TIERS = 2;

  GiftCardView() { SetPhases(0); }

  // Opens the view with both cards face down.
  void OpenView();
  // The two stars of a drop on tab `typeNum` and the point of the drop; draws the tier.
  void SetCardData(int typeNum, GameObject* obj, GameObject* colObj, Vec2 boomTr);
  // A tap on card 0 or 1: the first tap fills both faces and turns both cards, the tapped one first.
  void StartFront(int nowCardNum);
  // The take button under card `getNum`: the first-turned card gives its tier; the other asks for the
  // advert first. Ignored while a card turns, before the cards turned, and after the gift.
  void GetGift(int getNum);
  // Advert listener of the higher card: when watched, gives the drawn tier plus two.
  void GetHightLvCar(bool adTrue);
  // Gives the drawn tier.
  void GetLowLvCar();
  // Closes the view.
  void CloseView();

  // True while the view waits for the advert of the higher card.
  bool AdvertPending() const { return advertPending_; }
  // True once the view has given its gift.
  bool Gifted() const { return gifted_; }
  // The tier shown on card `i` (0 before the first tap).
  int ShownTier(int i) const { return shown_[static_cast<size_t>(i)]; }

  std::array<CardInfo, 2> list{};
  const StarTable* _starTable = nullptr;
  CardState mCardState = CardState::Back;
  bool isActive = false;
  float mTime = 0.3f;
  // Seconds between the two cards' turns (scene).
  float otherCardDelay = 0.9f;
  // The take buttons under the cards (scene): hidden while the cards are face down or turning.
  std::array<GameObject*, 2> _takeButtons{};
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  std::array<WeaponBook*, KIND_COUNT> _weaponBook{};
  int typeNum = 0;
  Handle<GameObject> obj;
  Handle<GameObject> colObj;
  Vec2 boomTr{};
  int cardLevel = 0;
  bool firstOpen = true;
  int firstNum = 0;
  EquipStar* _equipStar = nullptr;
  GameManager* _gameManager = nullptr;
  class AdManager* _adManager = nullptr;
  Animator* _animator = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void GetTheGift(int nowLevel);
  // The card faces as the state says: face down, or face up.
  void CardRotationState();
  void FillCard(int card, int tier, bool advert);
  // Shows or hides both take buttons.
  void ShowTakeButtons(bool shown);
  std::string TierSprite(int tier) const;
  Routine Turn(int first);
  Routine Rotate(GameObject* face, float fromDegrees, float toDegrees);
  // The top tier of the view's kind.
  int TopTier() const;
  // The two stars are still the ones dropped (not taken meanwhile).
  bool StarsStillThere() const;

  bool drawn_ = false;
  bool gifted_ = false;
  bool advertPending_ = false;
  std::array<int, 2> shown_{};
  std::array<int, 2> starEnables_{};
  Handle<GameManager> gameManagerAlive_;
};

}  // namespace anvil
