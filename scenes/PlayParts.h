#pragma once
#include <array>

#include "board/EquipKind.h"
#include "platform/Scene.h"

namespace anvil {
class AdvertAllowance;
class BigNumber;
class CObjectPool;
class CombatTables;
class EquipObjectPool;
class EquipStar;
class EquipWeapon;
class GameManager;
class GameObject;
class Generator;
class MonObjectPool;
class OptionManager;
class ParentComponent;
class PlayerState;
class PopUpManager;
class SoundManager;
class StageManager;
class WeaponBook;
class OrvikManager;
}  // namespace anvil

namespace anvil::scenes {

// The drawing order of the main scene, bottom to top: the board's pieces (0, 1), the strip's backgrounds,
// monsters, pets and warrior (1 to 12), the main canvas with the counters and buttons (10), then the
// strip's effects, flyers and flying rewards, the guide's hand, the panels and the popups, which cover
// the strip and everything on it.
inline constexpr int kStripEffectOrder = 13;    // bursts, sparks, skulls
inline constexpr int kStripNumberOrder = 14;    // damage numbers over their bursts
inline constexpr int kFlyerOrder = 15;          // the stork and the goblin
inline constexpr int kFlyingRewardOrder = 16;   // coins and diamonds on their way to the counters
inline constexpr int kStageCurtainOrder = 17;   // the stage-change curtain over the strip
inline constexpr int kGuideHandOrder = 18;      // the first-play guide's hand
inline constexpr int kPanelOrder = 19;          // every panel of the main canvas
inline constexpr int kPopupCanvasOrder = 20;

// What the part builders of the main scene share: the managers, the pools, and the objects the parts hang
// their own objects under. A part fills in what it makes for the parts after it.
struct PlayRefs {
  Scene* scene = nullptr;
  GameObject* main = nullptr;       // the parent of the managers, carrying the ParentComponent
  GameObject* canvas = nullptr;     // the main interface canvas
  GameObject* hud = nullptr;        // the counters, tabs, pockets and bottom bar on the canvas
  GameObject* overlay = nullptr;    // the popup canvas
  GameObject* popupLayer = nullptr; // the popups on the popup canvas
  ParentComponent* hub = nullptr;
  GameManager* gameManager = nullptr;
  PlayerState* playerState = nullptr;
  PopUpManager* popUpManager = nullptr;
  SoundManager* soundManager = nullptr;
  OptionManager* optionManager = nullptr;
  BigNumber* bigNumber = nullptr;
  CObjectPool* generalPool = nullptr;
  EquipObjectPool* equipPool = nullptr;
  MonObjectPool* monsterPool = nullptr;
  // Made by the board part.
  std::array<EquipWeapon*, KIND_COUNT> equips{};
  EquipStar* equipStar = nullptr;
  std::array<WeaponBook*, KIND_COUNT> books{};
  // Made by the combat part.
  Generator* generator = nullptr;
  StageManager* stageManager = nullptr;
  // The backend's service manager, made with the managers.
  OrvikManager* orvikManager = nullptr;
  // The daily allowance of the free adverts, made with the managers; the shop and the upgrades add their
  // advert buttons to it.
  AdvertAllowance* advertAllowance = nullptr;
};

// The part builders of the main scene, in the order BuildPlayScene calls them. A subsystem adds its own
// part in a file of its own (scenes/Play<Subsystem>.cpp), declares it here and calls it from there.

// The managers under the hub, the channel receivers, the pools and the tab folders of the board.
void BuildManagers(Scene& scene, PlayRefs& refs);
// The two canvases: the interface and, above it, the popups.
void BuildCanvases(Scene& scene, PlayRefs& refs);
// The top of the screen and the bar at the bottom: counters, tabs, pockets, panel buttons, "more" menu.
void BuildHud(PlayRefs& refs);
// The panels opened from the bottom bar, with the warrior purchase.
void BuildPanels(PlayRefs& refs);
// The caution, failure, first-reward and exit popups.
void BuildPopups(PlayRefs& refs);
// The forge board: category managers, pieces, hammers, effects, the anvil, the book and the guide.
void BuildBoard(Scene& scene, PlayRefs& refs);
// The battle strip: the warrior, monsters, stages and dungeon, pets, their effects and the fight's
// interface; after the board, whose managers it joins.
void BuildCombat(Scene& scene, PlayRefs& refs);
// The backend's interface: the waiting popups of the cloud save and load.
void BuildOnline(Scene& scene, PlayRefs& refs);
// The option screen's pages; last, so that the panels cover everything else.
void BuildOptionScreen(PlayRefs& refs);

// Parts of the board (PlayBoard.cpp, PlayBook.cpp).
void BuildEquipmentBook(PlayRefs& refs);

// The shop: its manager, the boosts with their icons, the VIP badge, the shop panel's pages, the boost
// discount popups and the goblin shops of the packs; called after the battle strip (its coin boost
// needs the monster generator).
void BuildShop(Scene& scene, PlayRefs& refs);
// The reward layer: the advert manager's peers, the ad network adapters, the stork and the goblin over
// the battle strip and the popups of the rewards; after the shop, whose advert manager and packs it uses,
// and the upgrades, whose offline earnings popup carries the slot machine.
void BuildRewards(Scene& scene, PlayRefs& refs);

// Builds the upgrades: the rows of the upgrade tables on the warrior, forge and skill panels, the artifacts
// and the treasure chest, the skill buttons' cooldowns and the popups of the upgrades; called last, once
// the board's and the battle's managers are in `refs`.
void BuildUpgrades(Scene& scene, PlayRefs& refs);

}  // namespace anvil::scenes
