/*
 * Gives a bot the eyes and fingers of a player: it finds objects, works out where a finger could
 * really reach them, and taps or drags there through the session's input. Press, Touch and
 * DragOnto all go through TouchPoint, which asks Reaches whether something else lies over the
 * spot, so a covered object is refused. Main components, named objects and upgrade rows are
 * remembered after the first search. Gestures run frames of the game, so what was seen before one
 * may have changed after it.
 */
#include "app/sim/Hands.h"

#include <array>
#include <stdexcept>

#include "app/session/Finger.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "platform/CircleCollider.h"
#include "platform/RectTransform.h"
#include "platform/TouchInput.h"
#include "platform/UiButton.h"
#include "ui/PopUpManager.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

template <typename T>
T* FindComponent(Engine& engine) {
  // ForEachObject goes on to the end, so the test keeps the first match.
  T* found = nullptr;
  engine.ForEachObject([&](GameObject& o) {
    if (!found) found = o.GetComponent<T>();
  });
  return found;
}

// Where a finger tries a round object: its middle, then around it, closer in first.
constexpr std::array<Vec2, 9> kTouchSpots = {Vec2{0.0f, 0.0f},    Vec2{0.5f, 0.0f},  Vec2{-0.5f, 0.0f},
                                             Vec2{0.0f, 0.5f},    Vec2{0.0f, -0.5f}, Vec2{0.35f, 0.35f},
                                             Vec2{-0.35f, 0.35f}, Vec2{0.35f, -0.35f}, Vec2{-0.35f, -0.35f}};

// A piece counts as lying on the board only if it is shown, is not back in the object pool, and is
// neither moving by itself nor held by a finger.
bool Lies(const MouseEventEquip& piece) {
  const GameObject& o = piece.gameObject();
  return o.ActiveInHierarchy() && !o.CompareTag("ObjPool") && !piece._autoMoving && !piece._mouseButtonDown;
}

}  // namespace

Hands::Hands(GameSession& game) : game_(game) {
  Engine& engine = game.GetEngine();
  gameManager_ = FindComponent<GameManager>(engine);
  generator_ = FindComponent<Generator>(engine);
  stages_ = FindComponent<StageManager>(engine);
  popups_ = FindComponent<PopUpManager>(engine);
  warrior_ = FindComponent<PlayerState>(engine);
  if (!gameManager_ || !generator_ || !stages_ || !popups_ || !warrior_ || !gameManager_->_equipStar) {
    throw std::runtime_error("the main scene is not running: a bot plays only the main scene");
  }
}

EquipWeapon& Hands::Category(int kind) { return *gameManager_->_equipStar->_equipWeapon[static_cast<size_t>(ClampKind(kind))]; }

GameObject* Hands::Find(const std::string& name) {
  // A remembered handle that no longer gives an object leads to a new search. Names not found are
  // not remembered, so an object that appears later is still picked up.
  auto it = found_.find(name);
  if (it != found_.end()) {
    if (GameObject* o = it->second.Get()) return o;
  }
  Engine& engine = game_.GetEngine();
  Scene* scene = engine.ActiveScene();
  if (!scene) return nullptr;
  // A name with a slash is looked up as a path, any other name anywhere in the scene. The active
  // scene is searched before the persistent one.
  const bool path = name.find('/') != std::string::npos;
  GameObject* o = path ? scene->Find(name) : scene->FindAnywhere(name);
  if (!o) o = path ? engine.PersistentScene().Find(name) : engine.PersistentScene().FindAnywhere(name);
  if (o) found_[name] = Handle<GameObject>(o);
  return o;
}

bool Hands::Reaches(GameObject& object, Vec2 at) {
  Engine& engine = game_.GetEngine();
  // The topmost element is compared through the button that receives its touches, not directly
  // with the object.
  if (auto* button = object.GetComponent<Button>()) return Button::Receiver(TouchInput::TopmostUi(engine, at)) == button;
  // Touches go to the interface first: a piece is reached where it is the topmost collider and no
  // interface element lies over it.
  CircleCollider* top = TouchInput::TopmostCollider(engine, at);
  return top && &top->gameObject() == &object && !TouchInput::TopmostUi(engine, at);
}

std::optional<Vec2> Hands::TouchPoint(GameObject& object) {
  if (!object.ActiveInHierarchy()) return std::nullopt;
  if (auto* rect = object.GetComponent<RectTransform>()) {
    // An interface element is tried only at its middle; if that is covered, it counts as out of
    // reach.
    const Vec2 middle = rect->WorldRect().Center();
    if (Reaches(object, middle)) return middle;
    return std::nullopt;
  }
  auto* collider = object.GetComponent<CircleCollider>();
  if (!collider) return std::nullopt;
  const Vec2 centre = collider->WorldCenter();
  const float radius = collider->WorldRadius();
  for (Vec2 spot : kTouchSpots) {
    // With a radius of 2 the spot (0.5, 0) lands 0.5 * 2.8 = 1.4 to the right of the centre. The
    // outer spots stay within about 0.7 of the radius, so a piece partly under another can still
    // be taken by its free side.
    const Vec2 at = centre + spot * (radius * 1.4f);
    if (collider->Contains(at) && Reaches(object, at)) return at;
  }
  return std::nullopt;
}

bool Hands::CanPress(GameObject& object) {
  auto* button = object.GetComponent<Button>();
  return button && button->Interactable() && TouchPoint(object).has_value();
}

bool Hands::CanPress(const std::string& name) {
  GameObject* o = Find(name);
  return o && CanPress(*o);
}

// True means that the tap was made, not that the game did anything with it. The observer is told
// only once a reachable point is known, and before the tap changes the game.
bool Hands::Press(GameObject& object) {
  auto* button = object.GetComponent<Button>();
  if (!button || !button->Interactable()) return false;
  const auto at = TouchPoint(object);
  if (!at) return false;
  if (observer_) observer_->BeforePress(object);
  FingerTap(game_, *at);
  return true;
}

bool Hands::Press(const std::string& name) {
  GameObject* o = Find(name);
  return o && Press(*o);
}

// For objects without a button; the observer is not told of these taps.
bool Hands::Touch(GameObject& piece) {
  const auto at = TouchPoint(piece);
  if (!at) return false;
  FingerTap(game_, *at);
  return true;
}

// Missed means that the piece could not be grasped and no gesture was made. Only the piece is
// checked for reach, not the target.
Drop Hands::DragOnto(MouseEventEquip& piece, MouseEventEquip& target) {
  const auto from = TouchPoint(piece.gameObject());
  if (!from) return Drop::Missed;
  if (observer_) observer_->BeforeDrop(piece, target);
  GameObject& met = target.gameObject();
  // Taken before the drag, because a merged target can go to the pool and come back as another
  // piece within the same gesture. It would then look active and unpooled, and only the changed
  // count shows that it was gone.
  const int enables = target.EnableCount();
  // The piece follows the finger, so the finger ends where the target lies.
  FingerDrag(game_, *from, met.Position());
  const bool gone = !met.ActiveSelf() || met.CompareTag("ObjPool") || target.EnableCount() != enables;
  return gone ? Drop::Merged : Drop::Dropped;
}

void Hands::Back() {
  game_.GetEngine().Touch().Back();
  // One frame lets the game act on the back key before the caller looks again.
  game_.Frames(1);
}

// Covers the current tab and pocket only. The list is empty while the tab's folder is hidden.
std::vector<MouseEventEquip*> Hands::PiecesOnScreen() {
  std::vector<MouseEventEquip*> pieces;
  GameObject* folder = gameManager_->_tapForder[static_cast<size_t>(ClampKind(gameManager_->_curTap))];
  if (!folder || !folder->ActiveInHierarchy()) return pieces;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    auto* piece = folder->Child(i).GetComponent<MouseEventEquip>();
    if (piece && Lies(*piece) && piece->pocketNum == gameManager_->_curPocket) pieces.push_back(piece);
  }
  return pieces;
}

std::vector<GameObject*> Hands::BagsOnScreen() {
  std::vector<GameObject*> bags;
  GameObject* folder = gameManager_->_tapForder[static_cast<size_t>(ClampKind(gameManager_->_curTap))];
  if (!folder || !folder->ActiveInHierarchy()) return bags;
  // Unlike pieces, bags are not filtered by pocket.
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (child.ActiveInHierarchy() && child.GetComponent<MouseEventGobline>()) bags.push_back(&child);
  }
  return bags;
}

const std::vector<UpgradeRow>& Hands::UpgradeRows() {
  if (upgradeRowsFound_) return upgradeRows_;
  // Set before the search, so it is made only once, even if it finds nothing. The list does not
  // change afterwards, which lets callers keep pointers to its rows, as the policies' upgrade
  // choices do.
  upgradeRowsFound_ = true;
  GameObject* holders = Find("Main/Upgrades");
  for (size_t i = 0; holders && i < holders->ChildCount(); ++i) {
    GameObject& holder = holders->Child(i);
    auto* row = holder.GetComponent<WarriorUpgrade>();
    if (!row) continue;
    UpgradeRow found{row, row->SaveKey(), nullptr, -1};
    // Row "Up3" has the button "Up3BuyBtn". The loop below climbs from the button through its
    // parents to the nearest one that is a panel, whose index tells which panel must be open to
    // buy. A row without a button or a panel is left out.
    found.buyButton = Find(found.key + "BuyBtn");
    for (GameObject* o = found.buyButton; o && found.panel < 0; o = o->Parent()) {
      for (size_t p = 0; p < gameManager_->_panel.size(); ++p) {
        if (gameManager_->_panel[p] == o) found.panel = static_cast<int>(p);
      }
    }
    if (found.buyButton && found.panel >= 0) upgradeRows_.push_back(found);
  }
  return upgradeRows_;
}

// If several panels are open, the lowest index is returned; -1 means none.
int Hands::OpenPanel() {
  for (size_t p = 0; p < gameManager_->_panel.size(); ++p) {
    if (gameManager_->_panel[p] && gameManager_->_panel[p]->ActiveInHierarchy()) return static_cast<int>(p);
  }
  return -1;
}

std::vector<std::string> Hands::OpenPopups() { return popups_->OpenPopups(); }

}  // namespace anvil
