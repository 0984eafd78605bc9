#pragma once
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/session/GameSession.h"
#include "platform/GameObject.h"
#include "platform/Math.h"

namespace anvil {

class Button;
class EquipWeapon;
class GameManager;
class GameObject;
class Generator;
class MouseEventEquip;
class PlayerState;
class PopUpManager;
class StageManager;
class WarriorUpgrade;

// Told of every gesture a bot makes before the game sees it; tests audit the bots with one.
class HandsObserver {
 public:
  virtual ~HandsObserver() = default;
  // A press of `button` is about to reach the game.
  virtual void BeforePress(GameObject& button) {}
  // `piece` is about to be dropped onto `target`.
  virtual void BeforeDrop(MouseEventEquip& piece, MouseEventEquip& target) {}
};

// What came of dragging a piece onto another.
enum class Drop {
  Missed,   // the piece could not be picked up
  Dropped,  // dropped there, and nothing merged
  Merged,   // the two pieces merged
};

// An upgrade row as a player finds it: the row, its key, its buy button and the panel it is on.
struct UpgradeRow {
  WarriorUpgrade* row = nullptr;
  std::string key;
  GameObject* buyButton = nullptr;
  int panel = -1;  // a MainPanel index
};

// What a player can see and do in the running main scene, and nothing more: buttons are pressed with a
// finger where they are drawn, so a covered, hidden or disabled button cannot be pressed; pieces are
// dragged from where they lie, so a buried piece cannot be picked up. Every gesture runs its frames.
class Hands {
 public:
  // Finds the managers of the main scene of `game`, which must have run its first frame.
  explicit Hands(GameSession& game);

  // Presses the button named or at the path `name` (see the headless driver's naming); false, with nothing
  // done, when there is none or a finger could not press it now.
  bool Press(const std::string& name);
  bool Press(GameObject& button);
  // True when a finger on the button's middle would press it now.
  bool CanPress(GameObject& button);
  bool CanPress(const std::string& name);
  // Touches a piece, a goblin bag or a flyer where it can be touched; false when it is covered everywhere.
  bool Touch(GameObject& piece);
  // Drags `piece` onto `target`.
  Drop DragOnto(MouseEventEquip& piece, MouseEventEquip& target);
  // Presses the back key.
  void Back();

  // The pieces and stars lying still in the pocket on screen (not gliding, not held, not in a pool).
  std::vector<MouseEventEquip*> PiecesOnScreen();
  // The sealed goblin bags on screen.
  std::vector<GameObject*> BagsOnScreen();
  // The names of the popups open now.
  std::vector<std::string> OpenPopups();
  // An object by name or path, in the active scene and then the persistent one; nullptr when absent.
  GameObject* Find(const std::string& name);

  // Where a finger can touch the object so that the touch reaches it; none when it is covered there.
  std::optional<Vec2> TouchPoint(GameObject& object);

  // Every upgrade row of the panels, in the order of the tables.
  const std::vector<UpgradeRow>& UpgradeRows();
  // The open panel, or -1 when none is.
  int OpenPanel();

  // The managers of the scene.
  GameManager& Manager() { return *gameManager_; }
  Generator& Fight() { return *generator_; }
  StageManager& Stages() { return *stages_; }
  PopUpManager& Popups() { return *popups_; }
  PlayerState& Warrior() { return *warrior_; }
  // The category manager of a kind.
  EquipWeapon& Category(int kind);
  GameSession& Game() { return game_; }

  // Watches every gesture from now on (nullptr: nobody).
  void SetObserver(HandsObserver* observer) { observer_ = observer; }

 private:
  bool Reaches(GameObject& object, Vec2 at);

  GameSession& game_;
  GameManager* gameManager_ = nullptr;
  Generator* generator_ = nullptr;
  StageManager* stages_ = nullptr;
  PopUpManager* popups_ = nullptr;
  PlayerState* warrior_ = nullptr;
  HandsObserver* observer_ = nullptr;
  // Objects looked up by name, kept while they live: the scene's buttons stay for the whole game.
  std::unordered_map<std::string, Handle<GameObject>> found_;
  std::vector<UpgradeRow> upgradeRows_;
  bool upgradeRowsFound_ = false;
};

}  // namespace anvil
