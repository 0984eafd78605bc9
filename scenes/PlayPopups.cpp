// The popups every part of the main scene may open: cautions, failures, the first-boss reward and the
// question before leaving the game.
#include <array>
#include <string>

#include "board/GameManager.h"
#include "combat/AniEvent.h"
#include "platform/Engine.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "ui/PopUpManager.h"

namespace anvil::scenes {
namespace {

// What each caution message says, by its number (CautionNumber).
constexpr std::array<const char*, CAUTION_COUNT> kCautions = {
    "Not enough coins.",          "Not enough diamonds.",           "The board is full.",
    "A boss is coming!",          "The boss was too strong.",       "This pocket is full.",
    "The dungeon time is over.",  "Unlock the next pocket first.",  "That warrior is already fighting.",
    "The advert could not play."};
// What each failure message says, by its number (FailureNumber).
constexpr std::array<const char*, FAIL_COUNT> kFailures = {
    "The advert did not finish.", "No network connection.", "The purchase failed.",
    "The coupon was refused.",    "The request failed.",    "Sign in first."};

// Closes a popup with its closing clip.
void Close(GameObject* popup) {
  if (auto* a = popup->GetComponent<Animator>()) a->SetTrigger("Close");
}

// A popup panel that opens and closes with the shared clips and puts itself away at the end.
GameObject& MakePopup(GameObject& layer, const std::string& name, Vec2 position, Vec2 size) {
  GameObject& popup = MakeRect(layer, name, kCenter, position, size);
  popup.AddComponent<Image>("panel", Color{});
  popup.AddComponent<Animator>(PopupController());
  popup.AddComponent<AniEvent>();
  return popup;
}

void BuildCaution(GameObject& layer, PopUpManager& popups) {
  GameObject& caution = MakeRect(layer, "CautionPopUp", kCenter, {0.0f, 300.0f}, {900.0f, 160.0f});
  caution.AddComponent<Image>("panel_dark", Color{0.1f, 0.1f, 0.12f, 0.9f});
  caution.AddComponent<Animator>(CautionController());
  caution.AddComponent<AniEvent>();
  for (size_t i = 0; i < kCautions.size(); ++i) {
    Text& text = MakeLabel(caution, "Caution" + std::to_string(i), kCautions[i], kCenter, {}, {860.0f, 140.0f},
                           46.0f);
    text.gameObject().SetActive(false);
    popups._cautionText.push_back(&text.gameObject());
  }
  caution.SetActive(false);
  popups._cautionPopUpAni = &caution;
}

GameObject& BuildFailure(GameObject& layer, PopUpManager& popups) {
  GameObject& fail = MakePopup(layer, "FailPopUp", {}, {900.0f, 600.0f});
  for (size_t i = 0; i < kFailures.size(); ++i) {
    Text& text = MakeLabel(fail, "Fail" + std::to_string(i), kFailures[i], kCenter, {0, 60}, {860, 200}, 48.0f);
    text.gameObject().SetActive(false);
    popups._failKind.push_back(&text.gameObject());
  }
  GameObject* failPtr = &fail;
  MakeButton(fail, "FailCloseBtn", "button", kBottom, {0, 90}, {360, 120}, "OK", &popups, [failPtr] { Close(failPtr); });
  fail.SetActive(false);
  popups._failPopUp = &fail;
  return fail;
}

GameObject& BuildFirstReward(GameObject& layer, GameManager& gm, PopUpManager& popups) {
  GameObject& first = MakePopup(layer, "FirstRewardPopUp", {}, {900.0f, 700.0f});
  MakeLabel(first, "Title", "First boss defeated!", kTop, {0, -100}, {860, 120}, 60.0f);
  MakeLabel(first, "Reward", "10 diamonds", kCenter, {0, 30}, {860, 120}, 52.0f);
  GameObject* firstPtr = &first;
  GameManager* gmPtr = &gm;
  MakeButton(first, "FirstRewardBtn", "button", kBottom, {0, 100}, {400, 130}, "Collect", &gm, [gmPtr, firstPtr] {
    gmPtr->FirstBossKill();
    Close(firstPtr);
  });
  first.SetActive(false);
  popups._firstRewardPopUp = &first;
  return first;
}

GameObject& BuildExit(GameObject& layer, PopUpManager& popups) {
  GameObject& exit = MakePopup(layer, "ExitPopUp", {}, {860.0f, 520.0f});
  MakeLabel(exit, "Question", "Leave the forge?", kTop, {0, -130}, {800, 120}, 60.0f);
  GameObject* exitPtr = &exit;
  PopUpManager* popupsPtr = &popups;
  MakeButton(exit, "ExitQuitBtn", "button", kBottom, {-190, 110}, {320, 130}, "Quit", &popups,
             [popupsPtr] { popupsPtr->GetEngine().RequestExit(); });
  MakeButton(exit, "ExitStayBtn", "button", kBottom, {190, 110}, {320, 130}, "Stay", &popups,
             [exitPtr] { Close(exitPtr); });
  exit.SetActive(false);
  popups._exitPopUp = &exit;
  return exit;
}

}  // namespace

void BuildPopups(PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& layer = MakeStretch(*refs.overlay, "PopUps");
  refs.popupLayer = &layer;
  BuildCaution(layer, popups);
  GameObject& fail = BuildFailure(layer, popups);
  GameObject& first = BuildFirstReward(layer, *refs.gameManager, popups);
  GameObject& exit = BuildExit(layer, popups);
  popups._popUpTotal = {&first, &fail, &exit};
}

}  // namespace anvil::scenes
