#pragma once
#include <array>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class CanvasScaler;
class GameManager;
class GameObject;
class RectTransform;

// The layout for tall screens. At creation, on a screen whose height divided by its width (in whole
// numbers) is 2 or more, every canvas scaler of the scene matches the width, and by scene: the intro's title
// takes its tall scale, the selection's two warriors their tall scale and place, and the main scene its tall
// positions (SetPlusPos). The values are scene values; the defaults are the design's.
class SafeAreaController : public Component {
 public:
  SafeAreaController() { SetPhases(0); }

  // True when a screen of `width` x `height` pixels takes the tall layout.
  static bool IsTall(int width, int height);
  // The main scene's tall layout: GameManager::_s8Plus, the pet places, the board's width, the panels'
  // lower edges and the books' sizes.
  void SetPlusPos();
  // A second tall layout, kept for notched screens; nothing calls it.
  void SetXPos();
  // Fits `_safeAreaList` to a safe area (pixels from the lower-left corner) of a screen of size `screen`.
  void UpdateSafeArea(Rect safeArea, Vec2 screen);

  // Scene values: what the layout moves.
  std::vector<CanvasScaler*> _cs;
  GameManager* _gameManager = nullptr;
  RectTransform* _safeAreaList = nullptr;
  std::array<GameObject*, 2> _warrior{};
  Vec2 saAnchorMin{};
  Vec2 saAnchorMax{};
  GameObject* _petPos = nullptr;
  GameObject* _arrayPos = nullptr;
  GameObject* _pocketPos = nullptr;
  GameObject* _pet4Pos = nullptr;
  GameObject* _introScale = nullptr;
  Rect safeArea{0.0f, 102.0f, 1125.0f, 2202.0f};
  Rect safeAreaXr{0.0f, 68.0f, 750.0f, 1468.0f};
  RectTransform* _mainPanelPos = nullptr;
  std::array<RectTransform*, 4> _bPos{};
  std::array<RectTransform*, 4> _bookPos{};

  // Scene values: where things go on a tall screen.
  Vec2 _introTallScale{1.25f, 1.25f};
  Vec2 _warriorTallScale{1.0f, 1.0f};
  Vec2 _warriorTallPos{0.0f, -2.9f};
  Vec2 _petTallPos{0.5f, -0.5f};
  Vec2 _pet4TallPos{-2.2f, 2.5f};
  Vec2 _arrayTallScale{0.9f, 1.0f};
  std::array<float, 4> _bTallBottom{-2000.0f, -1850.0f, -3450.0f, -2550.0f};
  Vec2 _bookTallSize{720.0f, 2100.0f};
  // The second layout's (SetXPos).
  Vec2 _arrayXScale{0.8f, 1.0f};
  Vec2 _pocketXPos{0.7f, 0.0f};
  Vec2 _mainPanelXPos{0.0f, 20.0f};
  std::array<float, 4> _bXBottom{-2050.0f, -1900.0f, -3500.0f, -2600.0f};
  Vec2 _bookXSize{720.0f, 2150.0f};
  std::array<float, 2> _landingX{-3.0f, 3.0f};
  std::array<float, 2> _landingY{-6.0f, 0.0f};

 protected:
  void OnCreate() override;

 private:
  void PlaceCommon(Vec2 arrayScale, const std::array<float, 4>& bottoms, Vec2 bookSize);
};

}  // namespace anvil
