/*
 * Fits the layout to the shape of the screen when the object is created. The safe area is applied
 * first, on every screen, because OnCreate returns early when the screen is not tall. On a tall
 * one the canvas scalers are changed and the scene's name decides which objects are scaled or
 * moved. SetPlusPos and SetXPos feed their own sets of values through the shared PlaceCommon.
 */
#include "ui/SafeAreaController.h"

#include "board/GameManager.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "ui/SceneNames.h"

namespace anvil {
namespace {

// A RectTransform is moved by its anchored position; an object without one gets the same numbers
// as its local position.
void Place(GameObject* object, Vec2 position) {
  if (!object) return;
  if (auto* rect = object->GetComponent<RectTransform>()) {
    rect->SetAnchoredPosition(position);
  } else {
    object->SetLocalPosition(position);
  }
}

void Scale(GameObject* object, Vec2 scale) {
  if (object) object->SetLocalScale(scale);
}

}  // namespace

// The division is between integers: 1080 by 2160 gives 2 and counts as tall, 1080 by 2159 gives 1
// and does not. Testing the width first prevents a division by zero.
bool SafeAreaController::IsTall(int width, int height) { return width > 0 && height / width >= 2; }

void SafeAreaController::OnCreate() {
  const Camera& camera = Camera::Of(GetEngine());
  if (_safeAreaList) {
    UpdateSafeArea(camera.SafeArea(),
                   {static_cast<float>(camera.ScreenWidth()), static_cast<float>(camera.ScreenHeight())});
  }
  if (!IsTall(camera.ScreenWidth(), camera.ScreenHeight())) return;
  for (CanvasScaler* scaler : _cs) {
    if (scaler) scaler->SetMatchWidthOrHeight(0.0f);
  }
  const std::string& scene = gameObject().GetScene().Name();
  if (scene == SCENE_INTRO) {
    Scale(_introScale, _introTallScale);
  } else if (scene == SCENE_SELECT) {
    for (GameObject* warrior : _warrior) {
      Scale(warrior, _warriorTallScale);
      Place(warrior, _warriorTallPos);
    }
  } else if (scene == SCENE_PLAY) {
    SetPlusPos();
  }
}

void SafeAreaController::PlaceCommon(Vec2 arrayScale, const std::array<float, 4>& bottoms, Vec2 bookSize) {
  Place(_petPos, _petTallPos);
  Place(_pet4Pos, _pet4TallPos);
  Scale(_arrayPos, arrayScale);
  for (size_t i = 0; i < _bPos.size(); ++i) {
    // Panel i takes bottoms[i], so both lists must be in the same order.
    if (_bPos[i]) _bPos[i]->SetOffsetMin({0.0f, bottoms[i]});
  }
  for (RectTransform* book : _bookPos) {
    if (book) book->SetSizeDelta(bookSize);
  }
}

void SafeAreaController::SetPlusPos() {
  if (_gameManager) _gameManager->SetTallScreen();
  PlaceCommon(_arrayTallScale, _bTallBottom, _bookTallSize);
}

void SafeAreaController::SetXPos() {
  PlaceCommon(_arrayXScale, _bXBottom, _bookXSize);
  Place(_pocketPos, _pocketXPos);
  if (_mainPanelPos) _mainPanelPos->SetAnchoredPosition(_mainPanelXPos);
  if (_gameManager) _gameManager->SetLandingArea(_landingX, _landingY);
}

void SafeAreaController::UpdateSafeArea(Rect area, Vec2 screen) {
  // A screen without width or height would make the divisions below meaningless, so the anchors
  // stay as they are.
  if (!_safeAreaList || screen.x <= 0.0f || screen.y <= 0.0f) return;
  // Anchors are fractions of the screen: on a height of 2000, an area from y 100 with height 1800
  // gives 0.05 and 0.95.
  saAnchorMin = {area.x / screen.x, area.y / screen.y};
  saAnchorMax = {(area.x + area.width) / screen.x, (area.y + area.height) / screen.y};
  _safeAreaList->SetAnchors(saAnchorMin, saAnchorMax);
}

}  // namespace anvil
