// The habits a player has with the reward layer: tapping the flyers over the strip, the gift cards of two
// stars and the slot machine of the offline earnings.
#include <array>
#include <string>

#include "app/sim/Policy.h"
#include "rewards/GiftCardView.h"
#include "rewards/SlotMachineView.h"

namespace anvil {
namespace {

// The flyers' tap areas, by path from the scene's root.
constexpr std::array<const char*, 2> kFlyers = {"Stork/TapArea", "Goblin/TapArea"};
// Longest a player waits for the gift cards to turn, a popup's button to show, the reels to stop.
constexpr double kCardsTurnSeconds = 4.0;
constexpr double kButtonShowsSeconds = 1.0;
constexpr double kSpinSeconds = 10.0;

}  // namespace

bool Policy::TapFlyer(Hands& hands) {
  for (const char* name : kFlyers) {
    GameObject* area = hands.Find(name);
    GameObject* flyer = area ? area->Parent() : nullptr;
    if (!flyer || !area->ActiveInHierarchy() || SecondsLeft(hands) < 1.0) continue;
    // The tap area lies around the picture, which takes the touches on itself.
    if (hands.Touch(*area) || hands.Touch(*flyer)) {
      ++tally_.flyersTapped;
      return true;
    }
  }
  return false;
}

bool Policy::TakeGiftCard(Hands& hands, GameObject& popup) {
  auto* view = popup.GetComponent<GiftCardView>();
  if (!view || view->Gifted() || view->AdvertPending()) return false;
  auto turned = [view] { return view->mCardState == GiftCardView::CardState::Front && !view->isActive; };
  if (!turned()) {
    if (view->isActive) return WaitUntil(hands, turned, kCardsTurnSeconds);
    // Face down: the first card is turned (the other turns after it) while the view finishes opening.
    GameObject* back = popup.Find("Plate/Card0/Back");
    if (!back || !WaitUntil(hands, [&] { return hands.CanPress(*back); }, kButtonShowsSeconds)) return false;
    if (!PressAndWatch(hands, *back)) return false;
    WaitUntil(hands, turned, kCardsTurnSeconds);
    return true;
  }
  // The card turned first gives its tier; the other two tiers more, after an advert.
  const int first = view->firstNum;
  GameObject* plain = popup.Find("Plate/TakeBtn" + std::to_string(first));
  GameObject* higher = popup.Find("Plate/TakeBtn" + std::to_string(1 - first));
  const bool taken = (WatchesAdverts() && higher && WatchAdvert(hands, *higher)) || (plain && PressAndWatch(hands, *plain));
  if (taken && view->Gifted()) {
    ++tally_.giftCards;
    ++tally_.merges;
  }
  return taken;
}

bool Policy::PlaySlotMachine(Hands& hands, GameObject& popup) {
  GameObject* machine = popup.Find("Plate/SlotMachine");
  auto* slot = machine ? machine->GetComponent<SlotMachineView>() : nullptr;
  if (!slot || slot->Paid() || slot->AdvertPending()) return false;
  auto stopped = [slot] { return slot->HaveMove && !slot->Spinning(); };
  if (slot->Spinning()) return WaitUntil(hands, stopped, kSpinSeconds);
  if (!slot->HaveMove) {
    // A spin only when there is time to collect with the advert afterwards; else the popup's own buttons.
    GameObject* spin = machine->Find("SpinBtn");
    if (!spin || SecondsLeft(hands) < kSpinSeconds + ADVERT_SECONDS + 1.0 || !PressAndWatch(hands, *spin)) return false;
    ++tally_.slotSpins;
    WaitUntil(hands, stopped, kSpinSeconds);
    return true;
  }
  GameObject* collect = machine->Find("SlotGetBtn");
  return collect && WatchAdvert(hands, *collect);
}

}  // namespace anvil
