// The reward layer of the main scene: the advert manager's peers and the ad network adapters, the stork
// and the goblin over the battle strip, the claim of the stork's reward popup, the gift cards, the slot
// machine on the offline earnings popup and the goblin shop's offers.
#include <algorithm>
#include <array>
#include <utility>
#include <string>
#include <vector>

#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "platform/AdNetwork.h"
#include "platform/ChannelSdk.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "rewards/AdManager.h"
#include "rewards/AdNetworkManager.h"
#include "rewards/GiftCardView.h"
#include "rewards/InterstitialManager.h"
#include "rewards/PrefabMove.h"
#include "rewards/RewardedVideoManager.h"
#include "rewards/SlotMachineView.h"
#include "scenes/PlayParts.h"
#include "scenes/PlayUiKit.h"
#include "scenes/SceneKit.h"
#include "shop/GoblineShop.h"
#include "ui/ClickBtnCount.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil::scenes {
namespace {

// The flyers: speed in units per second, the x at which they leave, the size of their picture and of the
// tap area around it, and how long the shop button stays away after a tap.
// The bottom bar's buttons whose presses draw for an interstitial advert.
constexpr std::array<const char*, 5> kInterstitialButtons = {"WarriorBtn", "ForgeBtn", "SkillBtn", "ShopBtn", "HeroesBtn"};
constexpr float kStorkSpeed = 1.4f;
constexpr float kGoblinSpeed = 1.1f;
constexpr float kFlyerGoal = -6.5f;
constexpr Vec2 kFlyerSize{1.5f, 1.5f};
constexpr float kFlyerRadius = 0.7f;
constexpr float kTapRadius = 1.1f;
// The advert timer's wait.
constexpr float kStorkTime = 60.0f;
// The slot machine: three reels with symbols 5 to 10, and its acceleration.
constexpr int kReels = 3;
const std::vector<std::string> kSlotSymbols = {"slot_5", "slot_6", "slot_7", "slot_8", "slot_9", "slot_10"};
constexpr float kSlotAcceleration = 20.0f;
// The flat colour of the machine's face, which the bands over the reels share.
constexpr Color kMachineColour{0.16f, 0.19f, 0.30f, 1.0f};
// Places of the goblin shop's offers 0..5 on its popup: the two headers share the first place.
constexpr std::array<Vec2, 6> kGoblinShopPlaces = {Vec2{-290, 200}, Vec2{-290, 200}, Vec2{0, 200},
                                                    Vec2{290, 200},  Vec2{-145, -190}, Vec2{145, -190}};

// A popup over a shade with a title from the language table, closed by its X and by the back key.
GameObject& MakePopup(PlayRefs& refs, const std::string& name, Vec2 size, const std::string& titleKey) {
  GameObject& popup = MakeModal(*refs.popupLayer, name, size, titleKey);
  // The back key closes them after the other popups of the game and before a failure and the exit question.
  auto& total = refs.popUpManager->_popUpTotal;
  auto at = std::find(total.begin(), total.end(), refs.popUpManager->_failPopUp);
  total.insert(at, &popup);
  return popup;
}

// --- Flyers -----------------------------------------------------------------------------------------------

StorkMove& MakeFlyer(Scene& scene, PlayRefs& refs, AdManager& ads, const std::string& name, const std::string& sprite,
                     int index, float speed, GameObject* shopBtn) {
  GameObject& flyer = scene.CreateObject(name);
  flyer.SetPosition(AdManager::_storkPos);
  flyer.AddComponent<SpriteRenderer>(sprite, kFlyerOrder).SetSize(kFlyerSize);
  flyer.AddComponent<CircleCollider>(kFlyerRadius);
  auto& move = flyer.AddComponent<StorkMove>();
  move._gameManager = refs.gameManager;
  move._playerState = refs.playerState;
  move._adManager = &ads;
  move._popUpManager = refs.popUpManager;
  move._oriMoveSpeed = speed;
  move._moveSpeed = speed;
  move._goalPos = kFlyerGoal;
  move._storkNum = index;
  move._shopBtn = shopBtn;
  GameObject& tap = flyer.CreateChild("TapArea");
  tap.AddComponent<CircleCollider>(kTapRadius);
  tap.AddComponent<StorkTapArea>()._stork = &move;
  tap.SetActive(false);
  move._storkBtn = &tap;
  flyer.SetActive(false);
  ads._stork[static_cast<size_t>(index)] = &flyer;
  return move;
}

// --- The stork's popups -----------------------------------------------------------------------------------

// The free reward popup's claim button pays through the advert manager, once.
void WireRewardPopUps(PlayRefs& refs, AdManager& ads) {
  GameObject* claim = refs.popUpManager->_rewardPopUpBtn;
  Button* button = claim ? claim->GetComponent<Button>() : nullptr;
  AdManager* adsPtr = &ads;
  if (button) button->AddClickHandler(&ads, [adsPtr] { adsPtr->RewardPopUp(); });
}

// --- Gift cards -------------------------------------------------------------------------------------------

void BuildGiftCards(PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& pop = MakePopup(refs, "GiftCardViewPop", {960, 1000}, "popup.giftcard.title");
  GameObject& plate = PlateOf(pop);
  MakeLocalLabel(plate, "Text", "popup.giftcard.text", kTop, {0, -180}, {860, 80}, 40.0f, kInk);
  auto& view = pop.AddComponent<GiftCardView>();
  view._gameManager = refs.gameManager;
  view._equipStar = refs.equipStar;
  view._adManager = refs.hub->_adManager;
  view._equipWeapon = refs.equips;
  view._weaponBook = refs.books;
  view._animator = pop.GetComponent<Animator>();
  GiftCardView* viewPtr = &view;
  for (int i = 0; i < 2; ++i) {
    const float x = i == 0 ? -220.0f : 220.0f;
    GameObject& card = MakeRect(plate, "Card" + std::to_string(i), kCenter, {x, 20}, {360, 500});
    GiftCardView::CardInfo& info = view.list[static_cast<size_t>(i)];
    GameObject& front = MakeRect(card, "Front", kCenter, {}, {360, 500});
    front.AddComponent<Image>("card_front", Color{});
    info.mFront = &front;
    info.Icon = &MakeImage(front, "Icon", "", Color{}, kCenter, {0, 40}, {240, 240});
    info.level = &MakeLabel(front, "Level", "", kBottom, {0, 80}, {300, 80}, 60.0f);
    info.adsImage = &MakeImage(front, "AdsMark", "advert_mark", Color{}, kTopRight, {-60, -60}, {90, 90}).gameObject();
    info.adsImage->SetActive(false);
    Button& back = MakeButton(card, "Back", "card_back", kCenter, {}, {360, 500}, "", &view,
                              [viewPtr, i] { viewPtr->StartFront(i); });
    info.mBack = &back.gameObject();
    view._takeButtons[static_cast<size_t>(i)] =
        &MakeLocalButton(plate, "TakeBtn" + std::to_string(i), "popup.giftcard.take", kBottom, {x, 100}, {330, 120},
                         &view, [viewPtr, i] { viewPtr->GetGift(i); }).gameObject();
  }
  popups._giftCardViewPop = &pop;
}

// --- Offline earnings and the slot machine ----------------------------------------------------------------

// The slot machine on the offline earnings popup: three reels, the spin and the collect buttons.
// The reels' centre above the machine's.
constexpr float kReelY = 60.0f;

void BuildSlotMachine(PlayRefs& refs, AdManager& ads) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject* pop = popups._offLineRewardPopUp;
  if (!pop) return;
  GameObject& machine = MakeRect(PlateOf(*pop), "SlotMachine", kCenter, {0, -70}, {820, 460});
  machine.AddComponent<Image>("shade", kMachineColour);
  auto& slot = machine.AddComponent<SlotMachineView>();
  slot._gameManager = refs.gameManager;
  slot._bigNumber = refs.bigNumber;
  slot._animator = pop->GetComponent<Animator>();
  slot._spriteItems = kSlotSymbols;
  slot._baseAccSpeed = kSlotAcceleration;
  slot.AccSpeed = kSlotAcceleration;
  for (int r = 0; r < kReels; ++r) {
    const float x = (static_cast<float>(r) - 1.0f) * 200.0f;
    // The window is one symbol's pitch tall, so a stopped reel shows its symbol and nothing of its neighbours.
    GameObject& reel = MakeRect(machine, "Reel" + std::to_string(r), kCenter, {x, kReelY}, {170, SlotMachineView::SYMBOL_HEIGHT});
    reel.AddComponent<Image>("slot_window", Color{});
    GameObject& strip = MakeRect(reel, "Strip", kCenter, {}, {170, 112});
    SlotMachineView::ItemInfo info;
    info.itemPosition = &strip;
    info.item_1 = &MakeImage(strip, "Item1", kSlotSymbols[static_cast<size_t>(r)], Color{}, kCenter, {0, 0}, {104, 104});
    info.item_2 = &MakeImage(strip, "Item2", kSlotSymbols[static_cast<size_t>(r + 1)], Color{}, kCenter, {0, -112},
                             {104, 104});
    slot.itemInfo.push_back(info);
  }
  // Bands of the machine's colour above and below the windows (60 ± 56) hide the symbols moving out of
  // them; a symbol a whole pitch above or below its window still ends inside the machine (230 tall each way).
  MakeImage(machine, "CoverTop", "shade", kMachineColour, kCenter, {0, 173}, {800, 114}).SetRaycastTarget(false);
  MakeImage(machine, "CoverBottom", "shade", kMachineColour, kCenter, {0, -65.5f}, {800, 139}).SetRaycastTarget(false);
  slot.GoldText = &MakeLabel(machine, "SlotCoins", "", kBottom, {0, 175}, {800, 70}, 52.0f);
  SlotMachineView* slotPtr = &slot;
  slot._spinBtn = &MakeLocalButton(machine, "SpinBtn", "popup.slot.spin", kBottom, {-200, 75}, {300, 110}, &slot,
                                   [slotPtr] { slotPtr->Machine(); });
  slot.GetButtom = &MakeLocalButton(machine, "SlotGetBtn", "popup.slot.collect", kBottom, {200, 75}, {300, 110}, &slot,
                                    [slotPtr] { slotPtr->GetReward(); })
                        .gameObject();
  slot.GetButtom->SetActive(false);
  // Once the slot machine paid, the popup's other buttons find nothing left to pay.
  WarriorUpgrade_OffAddCoin* offline = ads._offAddCoin;
  slot._onPaid = [offline] {
    if (offline) offline->Paid();
  };
}

// --- The goblin -------------------------------------------------------------------------------------------

// The goblin shop's offers in the shop's goblin popup: offer 0 or 1 heads the shop (each is its own
// header), 2 and 3 are diamond pieces, 4 on coin pieces.
void WireGoblinShop(PlayRefs& refs, AdManager& ads) {
  GameObject* set = refs.popupLayer->Find("GoblinePopUp/Plate/GoblinSet0");
  if (!set) return;
  ads._goblineItemNum.clear();
  for (size_t i = 0; i < set->ChildCount(); ++i) {
    if (auto* offer = set->Child(i).GetComponent<GoblineShop>()) ads._goblineItemNum.push_back(offer);
  }
  for (size_t i = 0; i < ads._goblineNum1.size() && i < ads._goblineItemNum.size(); ++i) {
    ads._goblineNum1[i] = &ads._goblineItemNum[i]->gameObject();
  }
  // One header shows at a time, so both stand in the first place; the four pieces fill the rest of the
  // top row and sit centred below it.
  for (size_t i = 0; i < ads._goblineItemNum.size() && i < kGoblinShopPlaces.size(); ++i) {
    if (auto* rect = ads._goblineItemNum[i]->gameObject().GetComponent<RectTransform>()) {
      rect->SetAnchoredPosition(kGoblinShopPlaces[i]);
    }
  }
}

}  // namespace

void BuildRewards(Scene& scene, PlayRefs& refs) {
  GameObject* adObject = refs.main->Find("AdManager");
  AdManager* found = adObject ? adObject->GetComponent<AdManager>() : nullptr;
  AdManager& ads = found ? *found : refs.main->CreateChild("AdManager").AddComponent<AdManager>();
  refs.hub->_adManager = &ads;
  ads._gameManager = refs.gameManager;
  ads._popUpManager = refs.popUpManager;
  ads._playerState = refs.playerState;
  ads._stageManager = refs.stageManager;
  ads._generator = refs.generator;
  ads._shopManager = refs.hub->_shopManager;
  ads._equipWeapon = refs.equips;
  ads._storkTime = kStorkTime;
  ads._offAddCoin = refs.hub->_offAddCoin;
  // The interstitial and rewarded-video adapter sits beside the advert manager; the other two apart.
  ads.gameObject().AddComponent<AdNetworkManager>();
  refs.main->CreateChild("RewardedVideoManager").AddComponent<RewardedVideoManager>();
  refs.main->CreateChild("InterstitialManager").AddComponent<InterstitialManager>();
  // The interstitial draw rides on the panel buttons of the bottom bar: a press may show the ad network's
  // interstitial (no network: failure 1; no advert: failure 4; closed early: failure 0), never to a payer.
  if (GameObject* draw = refs.main->Find("ClickBtnCount")) {
    if (auto* count = draw->GetComponent<ClickBtnCount>()) {
      AdManager* adverts = &ads;
      count->_showInterstitial = [adverts] { adverts->ShowRewardedAd(); };
      for (const char* name : kInterstitialButtons) {
        GameObject* button = refs.hud->Find(std::string("UpBtnPanel/") + name);
        if (auto* click = button ? button->GetComponent<Button>() : nullptr) {
          click->AddClickHandler(count, [count] { count->ConutAdNum(); });
        }
      }
    }
  }

  GameObject* shopBtn = refs.hud->Find("UpBtnPanel/ShopBtn");
  MakeFlyer(scene, refs, ads, "Stork", "stork", 0, kStorkSpeed, shopBtn);
  MakeFlyer(scene, refs, ads, "Goblin", "goblin", 1, kGoblinSpeed, shopBtn);

  WireRewardPopUps(refs, ads);
  BuildGiftCards(refs);
  BuildSlotMachine(refs, ads);
  WireGoblinShop(refs, ads);
}

}  // namespace anvil::scenes
