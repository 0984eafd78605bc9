// The forge board of the main scene: the category managers and their templates, hammers and effects,
// the anvil and its skills, the pockets as drop targets, the new-equipment popups and the first-play guide.
#include <array>
#include <string>

#include "board/AutoMakeOnOff.h"
#include "upgrades/SkillOnOff.h"
#include "board/Bag.h"
#include "board/EquipChange.h"
#include "board/EquipPet.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "board/PlayFirst.h"
#include "board/WeaponBook.h"
#include "combat/AniEvent.h"
#include "persistence/EquipmentTable.h"
#include "persistence/StarTable.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "scenes/FirstRunKit.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"

namespace anvil::scenes {
namespace {

// Indexed by kind. The entries also form the names of the piece templates and their sprites in
// Piece, so the order must follow the kind numbers.
constexpr std::array<const char*, KIND_COUNT> kKindSprites = {"weapon", "shield", "helm", "pet"};
// The collider is 0.9 across while the picture is 1.2. With slots 1.3 and 1.25 apart, pieces in
// neighbouring slots keep a gap between their colliders.
constexpr float kPieceRadius = 0.45f;
constexpr Vec2 kPieceSize{1.2f, 1.2f};

// Forge figures the upgrade rows will own; until they do, the board starts with these.
constexpr float kDefaultMakeTime = 7.0f;
constexpr int kMakeStock = 10;
constexpr int kTabCapacity = 20;
// Equal to the stock size, so the first play starts with a full anvil.
constexpr int kFirstMakes = 10;

// Where the board lies: the landing area of new pieces and the slots of a pocket (six rows of six, the
// last row holding two), in world units.
constexpr std::array<float, 2> kLandingX = {-3.4f, 3.4f};
constexpr std::array<float, 2> kLandingY = {-6.0f, 0.4f};
constexpr size_t kSlotsPerPocket = 32;
// The most stars one tab shows: what the three pockets' slots hold beside a full tab of pieces, so every
// star shown has a slot when the board is arranged. The stars earned beyond them wait in the tab's reserve.
constexpr int kBoardStars = 3 * static_cast<int>(kSlotsPerPocket) - kTabCapacity;

// Fills the slots row by row from the left. Both loops test the count, so the sixth row stops
// after two: 5 × 6 + 2 = 32. The first slot is (-3.25, 0.35) and the last (-1.95, -5.9), and the
// columns reach x = 3.25. The grid thus lies inside the landing area given by kLandingX and
// kLandingY, and a change to either should keep it there.
std::vector<Vec2> PocketSlots() {
  std::vector<Vec2> slots;
  for (int row = 0; row < 6 && slots.size() < kSlotsPerPocket; ++row) {
    for (int col = 0; col < 6 && slots.size() < kSlotsPerPocket; ++col) {
      slots.push_back({-3.25f + 1.3f * static_cast<float>(col), 0.35f - 1.25f * static_cast<float>(row)});
    }
  }
  return slots;
}

// A one-shot effect: grows, fades and returns itself to the pool.
AnimatorControllerRef EffectController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip play = Clip("Play", 0.5f);
    play.scale = {{0.0f, {0.5f, 0.5f}}, {0.4f, {1.2f, 1.2f}}, {1.0f, {1.4f, 1.4f}}};
    play.alpha = {{0.0f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}};
    // The event that ends the effect comes at 1.0, where alpha has just reached 0, so the instance
    // is already invisible when it goes.
    play.events = {{1.0f, "DestroyAniEvent"}};
    c->states = {{"Play", play, 1.0f}};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// The hammer rises and strikes; the strike forges the piece where the hammer stands.
AnimatorControllerRef HammerController(bool automatic) {
  // Not kept in a static like the other controllers here, because the event that strikes depends
  // on `automatic`.
  auto c = std::make_shared<AnimatorController>();
  AnimationClip strike = Clip("Strike", 0.45f);
  strike.offset = {{0.0f, {0.3f, 1.0f}}, {0.5f, {0.2f, 1.2f}}, {0.6f, {0.0f, 0.0f}}, {1.0f, {0.0f, 0.1f}}};
  strike.alpha = {{0.0f, 0.0f}, {0.15f, 1.0f}, {0.8f, 1.0f}, {1.0f, 0.0f}};
  // The strike event at 0.6 meets the key where the offset is zero, about 0.27 s in, so the piece
  // is forged when the hammer touches its spot. The sound comes slightly earlier, at 0.55. Moving
  // the key means moving the events with it.
  strike.events = {{0.55f, "HammerSoundEvent"}, {0.6f, automatic ? "AutoHammerAniEvent" : "HammerAniEvent"},
                   {1.0f, "DestroyAniEvent"}};
  c->states = {{"Strike", strike, 1.0f}};
  return c;
}

// The new best piece grows in the box, then flies down to the warrior and is gone.
AnimatorControllerRef ChangeBoxController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip exit = Clip("Exit", 0.8f);
    exit.scale = {{0.0f, {0.4f, 0.4f}}, {0.3f, {1.1f, 1.1f}}, {0.6f, {1.0f, 1.0f}}, {1.0f, {0.3f, 0.3f}}};
    // The box stands still until 0.6, about 0.48 s, so the piece can be seen before it flies. It
    // shrinks on the way and starts to fade at 0.85, close to the end of the flight.
    exit.offset = {{0.0f, {0.0f, 0.0f}}, {0.6f, {0.0f, 0.0f}}, {1.0f, {-1.0f, -1.2f}}};
    exit.alpha = {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.85f, 1.0f}, {1.0f, 0.0f}};
    exit.events = {{1.0f, "SetActiveFalse"}};
    c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f}, {"Exit", exit, 1.0f}};
    c->defaultState = "Idle";
    // No transition leads from Exit back to Idle; the run ends with the SetActiveFalse event.
    c->transitions = {AnimatorTransition::OnTrigger(std::string(kAnyState), "Exit", "Exit")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// `name` serves as both template and sprite name. The builder function copies the name and the
// sound pointer, since it is used after this call has returned.
PrefabRef Effect(const std::string& name, SoundManager* sound) {
  return MakePrefab(name, [sound, name](GameObject& o) {
    o.SetTag("ObjPool");
    auto& sr = o.AddComponent<SpriteRenderer>(name, 5);
    sr.SetSize({1.2f, 1.2f});
    o.AddComponent<Animator>(EffectController());
    o.AddComponent<AniEvent>()._soundManager = sound;
  });
}

// The capture by value copies the whole `equips` array into the builder function. The category
// managers must therefore exist before a hammer template is made: a pointer filled in later would
// not reach the copy. The controller is made outside the function, so the hammers of one template
// share it.
PrefabRef Hammer(int kind, bool automatic, const std::array<EquipWeapon*, KIND_COUNT>& equips, SoundManager* sound) {
  auto controller = HammerController(automatic);
  const std::string name = std::string(automatic ? "auto_hammer_" : "hammer_") + std::to_string(kind);
  return MakePrefab(name, [=](GameObject& o) {
    o.SetTag("ObjPool");
    auto& sr = o.AddComponent<SpriteRenderer>("hammer", 6);
    sr.SetSize({1.0f, 1.0f});
    o.AddComponent<Animator>(controller);
    auto& relay = o.AddComponent<AniEvent>();
    relay._equips = equips;
    relay._hammerType = kind;
    relay._soundManager = sound;
  });
}

// Makes the template of one tier of one kind; kind 1 with tier 3 is named "shield_3". Kind and
// tier are written into each instance, so a piece carries them itself and nobody has to read them
// from its name. `kind` must be a valid index of kKindSprites.
PrefabRef Piece(int kind, int tier, EquipWeapon* equip, GameManager* gm, PopUpManager* popups) {
  const std::string name = std::string(kKindSprites[static_cast<size_t>(kind)]) + "_" + std::to_string(tier);
  return MakePrefab(name, [=](GameObject& o) {
    o.SetTag("Equip");
    auto& sr = o.AddComponent<SpriteRenderer>(name, 0);
    sr.SetSize(kPieceSize);
    o.AddComponent<CircleCollider>(kPieceRadius);
    auto& piece = o.AddComponent<MouseEventEquip>();
    piece.typeNum = kind;
    piece.tearLevel = tier;
    piece._equip = equip;
    piece._gameManager = gm;
    piece._popUpManager = popups;
  });
}

// Appends a template to the general pool with the number of instances made at start.
void AddToGeneralPool(CObjectPool& general, const PrefabRef& prefab, int buffer) {
  general.prefabs.push_back(prefab);
  // Templates and counts are matched by index. Templates listed earlier without a count are given
  // 10 first, so that the new count lands beside its own template. With three templates and one
  // count before the call, two tens are added and `buffer` becomes the fourth entry.
  general.amountToBuffer.resize(general.prefabs.size() - 1, 10);
  general.amountToBuffer.push_back(buffer);
}

void SetBoardFigures(GameManager& gm) {
  gm.SetLandingArea(kLandingX, kLandingY);
  gm._arryPos = PocketSlots();
  gm._defaultMakeTime = kDefaultMakeTime;
  gm._makeNum = kMakeStock;
  gm.SetMakeCount(kFirstMakes);
  gm._maxPutNum = kTabCapacity;
}

// The box that shows a new best piece flying to the warrior; the managers find it on their parent.
void BuildChangeBox(PlayRefs& refs) {
  GameObject& changeBox = MakeImage(*refs.overlay, "EquipChangeBox", "panel", Color{}, kCenter, {0.0f, 560.0f},
                                    {220.0f, 220.0f})
                              .gameObject();
  changeBox.AddComponent<Animator>(ChangeBoxController());
  changeBox.AddComponent<AniEvent>();
  changeBox.SetActive(false);
  // EquipChange goes on `main` because BuildCategoryManagers creates the managers as children of
  // that object.
  refs.main->AddComponent<EquipChange>()._box = &changeBox;
}

// The category managers, one per kind, and the star maker, with the templates of every tier.
void BuildCategoryManagers(PlayRefs& refs, const EquipmentTable& table, StarTable* starTable) {
  GameObject& main = *refs.main;
  GameManager& gm = *refs.gameManager;
  std::array<EquipWeapon*, KIND_COUNT>& equips = refs.equips;
  for (int k = 0; k < KIND_PET; ++k) {
    equips[static_cast<size_t>(k)] = &main.CreateChild("EquipWeapon" + std::to_string(k)).AddComponent<EquipWeapon>();
  }
  equips[KIND_PET] = &main.CreateChild("EquipPet").AddComponent<EquipPet>();
  auto& stars = main.CreateChild("EquipStar").AddComponent<EquipStar>();
  stars._starTable = starTable;
  stars._maxBoardStars = kBoardStars;
  refs.equipStar = &stars;
  refs.hub->_equipStar = &stars;
  gm._equipStar = &stars;
  refs.hub->_equips = equips;

  std::vector<PrefabRef> pieceTemplates;
  std::vector<int> pieceBuffers;
  for (int k = 0; k < KIND_COUNT; ++k) {
    EquipWeapon& equip = *equips[static_cast<size_t>(k)];
    equip.type = k;
    equip._maxTearLevel = table.TopTier(k);
    equip._objectsName = table.Names(k);
    equip._equipStar = &stars;
    for (int t = 1; t <= equip._maxTearLevel; ++t) {
      equip._objects.push_back(Piece(k, t, &equip, &gm, refs.popUpManager));
      pieceTemplates.push_back(equip._objects.back());
      pieceBuffers.push_back(t <= 4 ? 6 : 1);
    }
  }
  EquipObjectPool& pool = *refs.equipPool;
  pool.prefabs.insert(pool.prefabs.end(), pieceTemplates.begin(), pieceTemplates.end());
  pool.amountToBuffer.insert(pool.amountToBuffer.end(), pieceBuffers.begin(), pieceBuffers.end());
}

// Stars and goblin bags live in the general pool with the effects and hammers.
void BuildStarsAndBags(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  EquipStar& stars = *refs.equipStar;
  PopUpManager& popups = *refs.popUpManager;
  // The captures refer to the managers themselves and not to this function's local names, so they
  // stay valid after it returns, as long as the managers live.
  PrefabRef star = MakePrefab("star", [&stars, &gm, &popups](GameObject& o) {
    o.SetTag("Star");
    o.AddComponent<SpriteRenderer>("star", 0).SetSize(kPieceSize);
    o.AddComponent<CircleCollider>(kPieceRadius);
    auto& piece = o.AddComponent<MouseEventStar>();
    // Star templates start at level 0, while equipment tiers start at 1.
    piece.tearLevel = 0;
    piece._equip = &stars;
    piece._gameManager = &gm;
    piece._popUpManager = &popups;
  });
  stars._objects = {star};
  PrefabRef bag = MakePrefab("goblin_bag", [&stars, &gm, &popups](GameObject& o) {
    o.SetTag("ObjPool");
    o.AddComponent<SpriteRenderer>("goblin_bag", 0).SetSize(kPieceSize);
    o.AddComponent<CircleCollider>(kPieceRadius);
    auto& gob = o.AddComponent<MouseEventGobline>();
    gob._gameManager = &gm;
    gob._popUpManager = &popups;
    gob._equipStar = &stars;
  });
  gm._goblineBagPrefab = bag;
  // The pool entry and the field that holds a template (`_objects`, `_goblineBagPrefab`) share the
  // same prefab reference. A new template made here needs both.
  AddToGeneralPool(*refs.generalPool, star, 6);
  AddToGeneralPool(*refs.generalPool, bag, 2);
}

// The effects of forging and merging, and the hammers of every kind.
void BuildForgeEffects(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  SoundManager* sound = refs.soundManager;
  CObjectPool& general = *refs.generalPool;
  gm._boomPrefab = Effect("boom", sound);
  gm._lvUpPrefab = Effect("level_up", sound);
  gm._doubleRatePrefab = Effect("double_rate", sound);
  gm._bonusMakePrefab = Effect("bonus_make", sound);
  gm._makeSavePrefab = Effect("make_save", sound);
  // Index 0 holds the effect "make_fast_2" and index 1 "make_fast_3", so the index is the number
  // in the name minus 2.
  gm._makeFastPrefab = {Effect("make_fast_2", sound), Effect("make_fast_3", sound)};
  gm._makeStarPrefab = Effect("make_star", sound);
  gm._combineStarPrefab = Effect("combine_star", sound);
  gm._bonusStarPrefab = Effect("bonus_star", sound);
  // The boom gets the largest stock, 12 instances against 3 for each of the others.
  AddToGeneralPool(general, gm._boomPrefab, 12);
  // The list copies the prefab references, so the fields have to be set above it. An effect added
  // to the manager must be named here too, or the general pool gets no instances of it.
  for (const PrefabRef& e : {gm._lvUpPrefab, gm._doubleRatePrefab, gm._bonusMakePrefab, gm._makeSavePrefab,
                             gm._makeFastPrefab[0], gm._makeFastPrefab[1], gm._makeStarPrefab, gm._combineStarPrefab,
                             gm._bonusStarPrefab}) {
    AddToGeneralPool(general, e, 3);
  }
  // Each kind needs its own pair of templates because the relay on the hammer carries the kind's
  // number. The manual one gets 4 instances and the automatic one 2.
  for (int k = 0; k < KIND_COUNT; ++k) {
    gm._hammerPrefab[static_cast<size_t>(k)] = Hammer(k, false, refs.equips, sound);
    gm._autoHammerPrefab[static_cast<size_t>(k)] = Hammer(k, true, refs.equips, sound);
    AddToGeneralPool(general, gm._hammerPrefab[static_cast<size_t>(k)], 4);
    AddToGeneralPool(general, gm._autoHammerPrefab[static_cast<size_t>(k)], 2);
  }
}

// Pocket buttons are also the drop targets of pieces.
void BuildPocketTargets(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  for (size_t i = 0; i < gm._pocketCol.size(); ++i) {
    // The entries are used unchecked, so the pocket buttons must have been built and stored in the
    // manager before this runs.
    GameObject& pocket = *gm._pocketCol[i];
    pocket.SetTag("Pocket");
    pocket.AddComponent<CircleCollider>(0.55f);
    auto& bagButton = pocket.AddComponent<Bag>();
    // Bag numbers count from 1 while the array counts from 0: the first pocket is bag 1.
    bagButton._bagNum = static_cast<int>(i) + 1;
    bagButton._gameManager = &gm;
    bagButton._soundManager = refs.soundManager;
  }
}

// The anvil with its refill timer, its stock and the effect of a full stock.
void BuildAnvil(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  GameManager* gmPtr = &gm;
  Button& anvil = MakeButton(*refs.canvas, "MakeBtn", "anvil", kBottom, {0.0f, 300.0f}, {300.0f, 220.0f}, "", &gm,
                             [gmPtr] { gmPtr->ClickMakeButton(); });
  anvil.gameObject().AddComponent<Animator>(PulseController());
  // Fetches the Animator added on the line above, so the manager can pulse the anvil when it is
  // used.
  gm._mainTapBtn = anvil.gameObject().GetComponent<Animator>();
  Image& timer = MakeImage(anvil.gameObject(), "MakeTimer", "timer_ring", Color{1.0f, 0.8f, 0.3f, 0.9f}, kTop,
                           {0.0f, 10.0f}, {90.0f, 90.0f});
  timer.SetFillMethod(FillMethod::Radial360);
  timer.SetFillAmount(0.0f);
  // The ring lies over the button. Without this it could take the tap meant for the anvil.
  timer.SetRaycastTarget(false);
  gm._timerImage = &timer;
  // The stock on a dark plate under the anvil: makes in hand / makes the anvil holds.
  MakeImage(anvil.gameObject(), "StockPlate", "panel_dark", Color{1, 1, 1, 0.85f}, kBottom, {0.0f, -8.0f},
            {190.0f, 60.0f})
      .SetRaycastTarget(false);
  // The two figures are aligned towards the slash, so "9 / 10" and "10 / 10" keep it in place. The
  // boxes fit edge to edge: -90 to -10, -10 to 10 and 10 to 90, within a plate 190 wide. Both
  // texts start from the constants that SetBoardFigures uses, so display and state agree at the
  // start.
  gm._curMakeNumText = &MakeLabel(anvil.gameObject(), "CurMakeNum", std::to_string(kFirstMakes), kBottom,
                                  {-50.0f, -8.0f}, {80.0f, 50.0f}, 40.0f, TextAlignment::MiddleRight);
  MakeLabel(anvil.gameObject(), "Of", "/", kBottom, {0.0f, -8.0f}, {20.0f, 50.0f}, 34.0f);
  gm._makeNumText = &MakeLabel(anvil.gameObject(), "MakeNum", std::to_string(kMakeStock), kBottom,
                               {50.0f, -8.0f}, {80.0f, 50.0f}, 34.0f, TextAlignment::MiddleLeft);
  GameObject& makeFull = MakeImage(anvil.gameObject(), "MakeFullFx", "make_full", Color{1, 1, 0.6f, 0.8f}, kCenter,
                                   {}, {320.0f, 240.0f})
                             .gameObject();
  makeFull.AddComponent<Animator>(CautionController());
  makeFull.AddComponent<AniEvent>();
  makeFull.SetActive(false);
  gm._makeFull = &makeFull;
}

// The two forge skills beside the anvil: fill the stock at once, and the anvil that forges by itself.
void BuildForgeSkills(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  GameManager* gmPtr = &gm;
  static const std::array<const char*, 2> kSkills = {"MakeFullSkill", "AnvilSkill"};
  for (size_t i = 0; i < kSkills.size(); ++i) {
    const float x = i == 0 ? -300.0f : 300.0f;
    Button& skill = MakeButton(*refs.canvas, kSkills[i], "button", kBottom, {x, 300.0f}, {170.0f, 170.0f}, "", &gm,
                               i == 0 ? std::function<void()>([gmPtr] { gmPtr->MakeFullStart(); })
                                      : std::function<void()>([gmPtr] { gmPtr->AnvilSkillStart(); }));
    // The anvil skill's time is the second child of the button's first child.
    GameObject& face = MakeRect(skill.gameObject(), "Face", kCenter, {}, {170.0f, 170.0f});
    MakeLocalLabel(face, "Name", i == 0 ? "skill.button.full" : "skill.button.anvil", kCenter, {0.0f, 30.0f},
                   {160.0f, 60.0f}, 36.0f);
    MakeLabel(face, "Time", "", kCenter, {0.0f, -30.0f}, {160.0f, 60.0f}, 34.0f);
    auto& cooldown = skill.gameObject().AddComponent<SkillOnOff>();
    cooldown._gameManager = &gm;
    cooldown.SetDelay(i == 0 ? 600.0f : 900.0f);
    cooldown._timerCountText = face.Child(1).GetComponent<Text>();
    gm._skillOnOff[i] = &cooldown;
  }
}

// The icons of the automatic maker and combine, switched on by their forge upgrades, and the sort button.
void BuildAutoMakers(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  GameManager* gmPtr = &gm;
  static const std::array<const char*, 2> kAutos = {"AutoMakeIcon", "AutoCombineIcon"};
  for (size_t i = 0; i < kAutos.size(); ++i) {
    GameObject& icon = MakeImage(*refs.canvas, kAutos[i], "button", Color{}, {0.0f, 0.0f},
                                 {90.0f, 440.0f + 130.0f * static_cast<float>(i)}, {120.0f, 120.0f})
                           .gameObject();
    Text& count = MakeLabel(icon, "Count", "", kBottom, {0.0f, -20.0f}, {120.0f, 40.0f}, 30.0f);
    AutoMakeOnOff* automatic = i == 0 ? &icon.AddComponent<AutoMakeOnOff>() : &icon.AddComponent<AutoCombineOnOff>();
    automatic->_gameManager = &gm;
    automatic->_timerCountText = &count;
    automatic->SetDelay(30.0f);
    automatic->Start(30.0f);
    icon.SetActive(false);
    gm._autoIcon[i] = &icon;
  }
  MakeLocalButton(*refs.canvas, "ArrayBtn", "board.sort", {1.0f, 0.0f}, {-90.0f, 440.0f}, {130.0f, 110.0f}, &gm,
                  [gmPtr] { gmPtr->ClickArrayBtn(); });
}

// The new-equipment popup: it opens, shows the piece, and at its middle the warrior puts the piece on and the
// popup closes (EquipEventMiddle); closing it earlier, by its button or the back key, dresses him as well.
AnimatorControllerRef EquipPopupController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip open = Clip("Open", 0.25f);
    open.scale = {{0.0f, {0.8f, 0.8f}}, {1.0f, {1.0f, 1.0f}}};
    open.alpha = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    AnimationClip show = Clip("Show", 1.6f);
    // The event sits at the end of Show. With 0.25 s for Open before it, the piece is put on 1.85
    // s after the Open trigger if nobody closes the popup sooner.
    show.events = {{1.0f, "EquipEventMiddle"}};
    AnimationClip close = Clip("Close", 0.2f);
    close.scale = {{0.0f, {1.0f, 1.0f}}, {1.0f, {0.8f, 0.8f}}};
    close.alpha = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    // Sending the event at 0.0 is what dresses the warrior on an early close, before Show reaches
    // its own event. The same event can thus arrive more than once for one showing: from Show,
    // from Close and from the OK button's direct call.
    close.events = {{0.0f, "EquipEventMiddle"}, {1.0f, "SetActiveFalse"}};
    c->states = {{"Shown", Clip("Shown", 1.0f, true), 1.0f}, {"Open", open, 1.0f}, {"Show", show, 1.0f},
                 {"Close", close, 1.0f}};
    c->defaultState = "Shown";
    AnimatorTransition reopen = AnimatorTransition::OnTrigger(std::string(kAnyState), "Open", "Open");
    // A new piece found while the popup is still opening starts the opening again.
    reopen.canTransitionToSelf = true;
    // The step from Open to Show is automatic. Show has no way out on its clip's end and waits for
    // the Close trigger.
    c->transitions = {reopen, AnimatorTransition::OnTrigger(std::string(kAnyState), "Close", "Close"),
                      AnimatorTransition::OnClipEnd("Open", "Show")};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// The new-equipment popup and the book reward popup.
void BuildEquipmentPopups(PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& layer = *refs.popupLayer;
  GameObject& equipPopup = MakeRect(layer, "EquipPopUp", kCenter, {0.0f, 100.0f}, {860.0f, 820.0f});
  equipPopup.AddComponent<Image>("panel", Color{});
  equipPopup.AddComponent<Animator>(EquipPopupController());
  AniEvent& equipRelay = equipPopup.AddComponent<AniEvent>();
  MakeLocalLabel(equipPopup, "Header", "popup.equip.title", kTop, {0.0f, -80.0f}, {800.0f, 100.0f}, 56.0f);
  Image& picture = MakeImage(equipPopup, "Picture", "", Color{}, kCenter, {0.0f, 150.0f}, {240.0f, 240.0f});
  picture.SetRaycastTarget(false);
  popups._equipImage = &picture;
  popups._equipTitleText = &MakeLabel(equipPopup, "Name", "", kCenter, {0.0f, -20.0f}, {800.0f, 90.0f}, 50.0f);
  // What the figure is: the weapon's hit, the shield's hit points, the helm's lightning, the pets' damage.
  popups._powerKindText = {"popup.equip.kind0", "popup.equip.kind1", "popup.equip.kind2", "popup.equip.kind3"};
  popups._equipKindText = &MakeLocalLabel(equipPopup, "Kind", popups._powerKindText[0], kCenter, {0.0f, -95.0f},
                                          {800.0f, 60.0f}, 36.0f, Color{0.22f, 0.16f, 0.1f, 1});
  popups._equipPowerText = &MakeLabel(equipPopup, "Power", "", kCenter, {0.0f, -150.0f}, {800.0f, 80.0f}, 44.0f);
  AniEvent* relayPtr = &equipRelay;
  MakeLocalButton(equipPopup, "EquipPopUpBtn", "popup.ok", kBottom, {0.0f, 90.0f}, {340.0f, 120.0f}, &popups,
                  [relayPtr] { relayPtr->EquipEventMiddle(); });
  equipPopup.SetActive(false);
  popups._equipPopUp = &equipPopup;

  GameObject& bookReward = MakeRect(layer, "BookRewardPop", kCenter, {0.0f, 100.0f}, {800.0f, 560.0f});
  bookReward.AddComponent<Image>("panel", Color{});
  bookReward.AddComponent<Animator>(PopupController());
  bookReward.AddComponent<AniEvent>();
  MakeLocalLabel(bookReward, "Header", "popup.bookreward.title", kCenter, {0.0f, 80.0f}, {760.0f, 100.0f}, 48.0f);
  PopUpManager* popupsPtr = &popups;
  GameObject* rewardPtr = &bookReward;
  MakeLocalButton(bookReward, "BookRewardBtn", "popup.collect", kBottom, {0.0f, 90.0f}, {360.0f, 120.0f}, &popups,
                  [popupsPtr, rewardPtr] {
               const int kind = ClampKind(popupsPtr->_bookRewardKind);
               if (WeaponBook* page = popupsPtr->_weaponBooks[static_cast<size_t>(kind)]) page->CheckMark(10.0);
               if (auto* a = rewardPtr->GetComponent<Animator>()) a->SetTrigger("Close");
             });
  bookReward.SetActive(false);
  popups._bookRewardPop = &bookReward;
  popups._popUpTotal.insert(popups._popUpTotal.begin(), {&equipPopup, &bookReward});
}

// A finger tapping: the hand presses in and lifts again, for ever.
AnimatorControllerRef TapHintController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip tap = Clip("Tap", 0.9f, true);
    // The hand stays pressed from 0.35 to 0.5, which makes the tap readable. First and last keys
    // are equal in both tracks, so the loop restarts without a jump.
    tap.scale = {{0.0f, {1.0f, 1.0f}}, {0.35f, {0.82f, 0.82f}}, {0.5f, {0.82f, 0.82f}}, {1.0f, {1.0f, 1.0f}}};
    tap.alpha = {{0.0f, 1.0f}, {0.35f, 0.8f}, {1.0f, 1.0f}};
    c->states = {{"Tap", tap, 1.0f}};
    c->defaultState = "Tap";
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// The first-play guide: its forge button over the anvil, the hand, the highlight circle and the buttons
// it holds back until the first merge.
void BuildGuide(Scene& scene, PlayRefs& refs) {
  GameObject& canvas = *refs.canvas;
  auto& guide = refs.main->CreateChild("PlayFirst").AddComponent<PlayFirst>();
  PlayFirst* guidePtr = &guide;
  Button& first = MakeButton(canvas, "MakeFirstBtn", "anvil", kBottom, {0.0f, 300.0f}, {300.0f, 220.0f}, "",
                             &guide, [guidePtr] { guidePtr->ClickMakeFirstBtn(); });
  // The first hint: a word above the anvil and a hand tapping it.
  MakeLocalLabel(first.gameObject(), "Hint", "guide.tap", kTop, {0.0f, 60.0f}, {700.0f, 90.0f}, 54.0f,
                 Color{1.0f, 0.85f, 0.35f, 1.0f});
  Image& tapHand = MakeImage(first.gameObject(), "Hand", "hand", Color{}, kBottom, {175.0f, 40.0f}, {130.0f, 130.0f});
  tapHand.SetRaycastTarget(false);
  tapHand.gameObject().AddComponent<Animator>(TapHintController());
  first.gameObject().SetActive(false);
  guide._makeFirstBtn = &first.gameObject();
  GameObject& hand = scene.CreateObject("GuideHand");
  hand.AddComponent<SpriteRenderer>("hand", kGuideHandOrder).SetSize({0.9f, 0.9f});
  hand.SetActive(false);
  guide._hand = &hand;
  if (GameObject* equipButton = canvas.Find("Hud/UpBtnPanel/WarriorBtn")) {
    GameObject& circle = MakeImage(*equipButton, "GuideCircle", "highlight_circle", Color{1, 0.9f, 0.3f, 0.8f},
                                   kCenter, {}, {210.0f, 210.0f})
                             .gameObject();
    circle.GetComponent<Image>()->SetRaycastTarget(false);
    circle.SetActive(false);
    guide._sdFxCircle = &circle;
    if (auto* button = equipButton->GetComponent<Button>()) button->AddClickHandler(&guide, [guidePtr] { guidePtr->ClickEquipBtn(); });
  }
  for (const char* path : {"Hud/UpBtnPanel/WarriorBtn", "Hud/UpBtnPanel/ForgeBtn", "Hud/UpBtnPanel/SkillBtn",
                           "Hud/UpBtnPanel/ShopBtn", "Hud/UpBtnPanel/HeroesBtn", "Hud/UpBtnPanel/MoreBtn",
                           "ArrayBtn", "MakeBtn", "MakeFullSkill", "AnvilSkill"}) {
    if (GameObject* o = canvas.Find(path)) {
      if (auto* button = o->GetComponent<Button>()) guide._btns.push_back(button);
    }
  }
  refs.books[KIND_WEAPON]->_playFirst = &guide;
}

}  // namespace

void BuildBoard(Scene& scene, PlayRefs& refs) {
  Engine& engine = scene.GetEngine();
  const EquipmentTable* table = engine.Service<EquipmentTable>();
  // Checked before the first object is made, so a missing table stops the build with nothing half
  // done.
  if (!table) throw DataTableError("the equipment table was not loaded");
  SetBoardFigures(*refs.gameManager);
  BuildChangeBox(refs);
  // The order matters from here on: the star maker created in this step is used by
  // BuildStarsAndBags, and the managers are copied into the hammers by BuildForgeEffects.
  BuildCategoryManagers(refs, *table, engine.Service<StarTable>());
  BuildStarsAndBags(refs);
  BuildForgeEffects(refs);
  BuildPocketTargets(refs);
  BuildAnvil(refs);
  BuildForgeSkills(refs);
  BuildAutoMakers(refs);
  BuildEquipmentBook(refs);
  BuildEquipmentPopups(refs);
  // Comes last because it searches the canvas for buttons made by the steps above.
  BuildGuide(scene, refs);
}

}  // namespace anvil::scenes
