#include <array>
#include <string>

#include "online/OrvikManager.h"
#include "platform/GameObject.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "ui/PopUpManager.h"

namespace anvil::scenes {
namespace {

constexpr Vec2 kMiddle{0.5f, 0.5f};

// A plain popup shown while a backend request runs: a dark plate with one line.
GameObject& WaitingPopup(GameObject& layer, const std::string& name, const std::string& line) {
  GameObject& popup = MakeRect(layer, name, kMiddle, {0.0f, 0.0f}, {820.0f, 260.0f});
  popup.AddComponent<Image>("panel_dark", Color{0.1f, 0.1f, 0.12f, 0.92f});
  MakeLabel(popup, "Text", line, kMiddle, {}, {780.0f, 200.0f}, 52.0f).SetColor(Color{1, 1, 1, 1});
  popup.SetActive(false);
  return popup;
}

}  // namespace

void BuildOnline(Scene& scene, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject* layer = refs.overlay->Find("PopUps");
  GameObject& parent = layer ? *layer : *refs.overlay;
  popups._savePopUp = &WaitingPopup(parent, "CloudSavePopUp", "Saving to the cloud...");
  popups._loadPopUp = &WaitingPopup(parent, "CloudLoadPopUp", "Loading from the cloud...");
  refs.orvikManager->versionCode = 1;
}

}  // namespace anvil::scenes
