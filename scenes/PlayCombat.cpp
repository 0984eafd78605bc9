// The battle strip of the main scene: the fight's managers, the backgrounds, the warrior, monsters and
// pets with their templates and effects, and the fight's interface (stage label, boss bar, dungeon clock,
// skill buttons, side buttons, the map and the warrior panel).
#include <array>
#include <string>
#include <vector>

#include "board/EquipPet.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/MoveMain.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/BackgroundMove.h"
#include "combat/BossTimer.h"
#include "combat/ClickPlayer.h"
#include "combat/CombatLimits.h"
#include "combat/CombatTables.h"
#include "combat/CrazyMode.h"
#include "combat/DamageEffect.h"
#include "combat/DungenTimer.h"
#include "combat/Generator.h"
#include "combat/MonsterDamage.h"
#include "combat/MonsterMove.h"
#include "combat/Pet.h"
#include "combat/PetAttackMove.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "persistence/StarTable.h"
#include "platform/CircleCollider.h"
#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextResources.h"
#include "scenes/CombatControllers.h"
#include "scenes/FirstRunKit.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "ui/ChapterMap.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"

namespace anvil::scenes {
namespace {

// The strip in world units: its root, the warrior's place and the spawn point (off screen to the right).
constexpr Vec2 kStripRoot{0.0f, 6.1f};
constexpr Vec2 kWarriorAt{-1.0f, -1.1f};
constexpr Vec2 kSpawnAt{6.0f, -1.1f};
// Where damage numbers appear (world units): 0 lightning, 1 warrior, 2.. pets by place; apart enough that
// the figures of one volley do not cover each other.
const std::vector<Vec2> kTextPos = {{2.3f, 6.8f}, {1.5f, 6.4f}, {0.9f, 7.2f}, {1.8f, 7.7f},
                                    {2.7f, 7.3f}, {1.2f, 8.1f}, {2.3f, 8.2f}};
const std::vector<Color> kTextColor = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.55f, 1.0f, 0.45f, 1.0f}};
constexpr Vec2 kPetTarget{1.6f, 5.3f};
constexpr std::array<const char*, 3> kDayNames = {"day", "dusk", "night"};
// Places of the pets behind the warrior, on the ground and in the air.
constexpr int kPetPlaces = 4;

// Where the warrior wears each kind, on his body of one unit: the weapon in his right hand, the shield on
// his left arm, the helm on his head; each at the size of what it covers and drawn over the body.
struct WornSlot {
  const char* name;
  Vec2 at;
  Vec2 size;
  int order;
};
constexpr std::array<WornSlot, KIND_PET> kWornSlots = {{{"WeaponSprite", {0.30f, 0.02f}, {0.62f, 0.62f}, 11},
                                                       {"ShieldSprite", {-0.20f, -0.12f}, {0.44f, 0.44f}, 12},
                                                       {"HelmSprite", {0.0f, 0.27f}, {0.44f, 0.44f}, 12}}};

// What the parts of the strip share while it is built.
struct Strip {
  const CombatTables* tables = nullptr;
  Generator* generator = nullptr;
  StageManager* stages = nullptr;
  PlayerPtState* petStats = nullptr;
  EquipPet* petManager = nullptr;
  GameObject* root = nullptr;
  GameObject* warrior = nullptr;
  ClickPlayer* clickPlayer = nullptr;
  PrefabRef dmgText, criDmgText;
};

// How the figure of a damage number looks: shown or not, its colour, its size in canvas units and the
// size of the burst behind it.
struct NumberLook {
  bool shown = false;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float fontSize = 40.0f;
  Vec2 burst{1.0f, 1.0f};
};

PrefabRef Effect(const std::string& name, const std::string& sprite, Vec2 position, float seconds, Vec2 drift,
                 std::vector<std::string> triggers, PlayerState* player = nullptr,
                 std::string end = "DestroyAniEvent", NumberLook number = {}) {
  auto controller = CombatEffectController(seconds, drift, std::move(triggers), std::move(end));
  return MakePrefab(
      name,
      [=](GameObject& o) {
        auto& burst = o.AddComponent<SpriteRenderer>(sprite, kStripEffectOrder);
        o.AddComponent<Animator>(controller);
        auto& relay = o.AddComponent<AniEvent>();
        relay._playerState = player;
        if (number.shown) {
          burst.SetSize(number.burst);
          auto& text = o.AddComponent<Text>("0", number.fontSize);
          text.SetColor(number.color);
          // Over its burst, and over everything else of the strip.
          text.SetSortingOrder(kStripNumberOrder);
          relay._dmgText = &text;
        }
      },
      true, position);
}

// Places the stat component of one kind: beside that kind's category manager when the board has one.
template <typename T>
T& StatComponent(GameObject& main, EquipWeapon* equip, const char* fallbackName) {
  GameObject& host = equip ? equip->gameObject() : main.CreateChild(fallbackName);
  T& stats = host.AddComponent<T>();
  stats._equipWeapon = equip;
  if (equip) equip->_playerWpState = &stats;
  return stats;
}

// Appends a template to a pool with the number of instances made at start.
void AddToPool(ObjectPool& pool, const PrefabRef& prefab, int buffer) {
  pool.amountToBuffer.resize(pool.prefabs.size(), pool.defaultBufferAmount);
  pool.prefabs.push_back(prefab);
  pool.amountToBuffer.push_back(buffer);
}

const CombatTables& Tables(Engine& engine) {
  if (auto* tables = engine.Service<CombatTables>()) return *tables;
  // Read once per game context, when the main scene is first built; a broken table stops the start.
  auto* resources = engine.Service<TextResources>();
  if (!resources) throw DataTableError("the combat tables cannot be read: the game has no text resources");
  engine.SetService<CombatTables>(std::make_unique<CombatTables>(CombatTables::Load(*resources)));
  return *engine.Service<CombatTables>();
}

// The category managers of the board, by kind, when the board is built already.
void FindCategoryManagers(Scene& scene, PlayRefs& refs) {
  for (size_t i = 0; i < scene.RootCount(); ++i) {
    std::vector<EquipWeapon*> found;
    scene.Root(i).GetComponentsInChildren(found, true);
    for (EquipWeapon* e : found) {
      if (IsKind(e->type) && !refs.equips[static_cast<size_t>(e->type)]) refs.equips[static_cast<size_t>(e->type)] = e;
    }
  }
  refs.playerState->_equipWeapon = refs.equips;
}

// The monster generator and the stage manager under the hub, with the chapters of the tables.
void BuildFightManagers(PlayRefs& refs, Strip& strip) {
  const CombatTables& tables = *strip.tables;
  ParentComponent& hub = *refs.hub;
  PlayerState& player = *refs.playerState;
  auto& generator = refs.main->CreateChild("Generator").AddComponent<Generator>();
  auto& stages = refs.main->CreateChild("StageManager").AddComponent<StageManager>();
  strip.generator = refs.generator = &generator;
  strip.stages = refs.stageManager = &stages;
  hub._generator = &generator;
  hub._stageManager = &stages;
  hub._textPos = kTextPos;
  hub._textColor = kTextColor;
  hub._targetPos = kPetTarget;
  refs.gameManager->_generator = &generator;
  player._generator = &generator;
  player._stageManager = &stages;
  stages._equipWeapon = refs.equips;
  stages._specialTime = tables.specialTime;
  stages._unlockPtLv = tables.unlockPtLv;
  for (size_t c = 0; c < tables.chapters.size() && c < CHAPTER_COUNT; ++c) {
    stages._chapterNameText[c] = tables.chapters[c].name;
    stages._unlockWpLv[c] = tables.chapters[c].unlockWpLv;
    stages._unlockWarriorLv[c] = tables.chapters[c].unlockWarriorLv;
    stages._chapterImage[c] = "chapter_" + std::to_string(c + 1);
    const std::string tier = std::to_string(std::max(1, tables.chapters[c].unlockWpLv));
    stages._unlockWpImage[c] = "weapon_" + tier;
    stages._unlockSdImage[c] = "shield_" + tier;
    stages._unlockHmImage[c] = "helm_" + tier;
    for (int d = 0; d < 3; ++d) {
      const std::string suffix = std::to_string(c + 1) + "_" + kDayNames[static_cast<size_t>(d)];
      stages._chapBgBackImages[c][static_cast<size_t>(d)] = "background_" + suffix;
      stages._chapBgFrontImages[c][static_cast<size_t>(d)] = "background_" + suffix + "_front";
    }
  }
  stages._specialBgFrontImages = "background_dungeon_front";
  for (int d = 0; d < 3; ++d) {
    stages._specialBgBackImages[static_cast<size_t>(d)] = std::string("background_dungeon_") + kDayNames[static_cast<size_t>(d)];
  }
}

// Equipment stat components, recomputed with the stage bonus.
void BuildStatComponents(PlayRefs& refs, Strip& strip) {
  GameObject& main = *refs.main;
  auto& equips = refs.equips;
  auto& weaponStats = StatComponent<PlayerWpState>(main, equips[KIND_WEAPON], "WeaponStats");
  auto& shieldStats = StatComponent<PlayerSdState>(main, equips[KIND_SHIELD], "ShieldStats");
  auto& helmStats = StatComponent<PlayerHmState>(main, equips[KIND_HELM], "HelmStats");
  auto& petStats = StatComponent<PlayerPtState>(main, equips[KIND_PET], "PetStats");
  petStats._equipPet = equips[KIND_PET];
  strip.petStats = &petStats;
  strip.generator->_playerWpState = {&weaponStats, &shieldStats, &helmStats, &petStats};
}

// The strip's backgrounds: the far layer, the scrolling ground, the dungeon's top and the fires.
void BuildBackgrounds(Scene& scene, PlayRefs& refs, Strip& strip) {
  StageManager& stages = *strip.stages;
  GameObject& root = scene.CreateObject("Strip");
  root.SetLocalPosition(kStripRoot);
  strip.root = &root;
  GameObject& back = root.CreateChild("BackLayer");
  back.SetLocalPosition({0.0f, 0.3f});
  auto& backSprite = back.AddComponent<SpriteRenderer>("background_1_night", 1);
  backSprite.SetSize({10.8f, 5.2f});
  stages._bgBack = &backSprite;
  GameObject& front = root.CreateChild("FrontLayer");
  auto& scroll = front.AddComponent<BackgroundMove>(1.6f);
  scroll._oriPos = {0.0f, -1.1f};
  scroll._playerState = refs.playerState;
  front.SetLocalPosition(scroll._oriPos);
  // Four tiles, one to the left of the screen: the strip is wider than one tile, so whatever the scroll
  // the screen is covered from edge to edge.
  for (int t = 0; t < 4; ++t) {
    GameObject& tile = front.CreateChild("Tile" + std::to_string(t));
    tile.SetLocalPosition({9.35f * static_cast<float>(t - 1), -0.6f});
    auto& sr = tile.AddComponent<SpriteRenderer>("background_1_night_front", 2);
    sr.SetSize({9.4f, 1.6f});
    stages._bgFront.push_back(&sr);
  }
  GameObject& bgUp = root.CreateChild("SpecialBgUp");
  bgUp.AddComponent<SpriteRenderer>("dungeon_top", 3).SetSize({10.8f, 1.2f});
  bgUp.SetLocalPosition({0.0f, 2.2f});
  bgUp.SetActive(false);
  stages._specialBgUp = &bgUp;
  for (int f = 0; f < 2; ++f) {
    GameObject& fire = root.CreateChild("Fire" + std::to_string(f));
    fire.SetLocalPosition({f == 0 ? -3.8f : 3.8f, -0.7f});
    fire.AddComponent<SpriteRenderer>("fire", 3);
    fire.SetActive(false);
    stages._fires[static_cast<size_t>(f)] = &fire;
  }
}

// The warrior: eight bodies, one shown, each wearing the best pieces; the rage look and its timer.
void BuildWarrior(PlayRefs& refs, Strip& strip) {
  PlayerState& player = *refs.playerState;
  auto& equips = refs.equips;
  GameObject& warrior = strip.root->CreateChild("Warrior");
  warrior.SetLocalPosition(kWarriorAt);
  warrior.AddComponent<CircleCollider>(0.8f);
  strip.warrior = &warrior;
  strip.clickPlayer = &warrior.AddComponent<ClickPlayer>();
  player._playerScale = &warrior;
  player.crazySacle = {1.15f, 1.15f};
  player.crazyEndSacle = {1.0f, 1.0f};
  player._boomPrefabPos = Vec2{-1.0f, 5.0f};
  player._hitPrefabPos = Vec2{1.6f, 5.1f};
  const auto& warriors = strip.tables->warriors;
  for (int id = 0; id < WARRIOR_COUNT; ++id) {
    const float swing = id < static_cast<int>(warriors.size()) ? warriors[static_cast<size_t>(id)].swingSeconds : 1.0f;
    GameObject& body = warrior.CreateChild("Warrior" + std::to_string(id));
    auto& animator = body.AddComponent<Animator>(WarriorController(swing));
    auto& relay = body.AddComponent<AniEvent>();
    relay._playerState = &player;
    // The body without a weapon of its own: the warrior holds the one he wears.
    GameObject& normal = body.CreateChild("NormalBody");
    normal.AddComponent<SpriteRenderer>("warrior_" + std::to_string(id) + "_bare", 10);
    GameObject& crazy = body.CreateChild("CrazyBody");
    crazy.AddComponent<SpriteRenderer>("warrior_" + std::to_string(id) + "_rage_bare", 10);
    crazy.SetActive(false);
    for (size_t k = 0; k < kWornSlots.size(); ++k) {
      const WornSlot& place = kWornSlots[k];
      GameObject& slot = body.CreateChild(place.name);
      slot.SetLocalPosition(place.at);
      auto& sr = slot.AddComponent<SpriteRenderer>("", place.order);
      sr.SetSize(place.size);
      if (equips[k]) {
        if (equips[k]->_objectSprite.size() < WARRIOR_COUNT) equips[k]->_objectSprite.resize(WARRIOR_COUNT);
        equips[k]->_objectSprite[static_cast<size_t>(id)] = &sr;
      }
    }
    body.SetActive(id == 0);
    player._playerAnimator[static_cast<size_t>(id)] = &animator;
    player._normalBody[static_cast<size_t>(id)] = &normal;
    player._crazyBody[static_cast<size_t>(id)] = &crazy;
  }
  player._warriorAni = player._playerAnimator[0];
  GameObject& blackFire = warrior.CreateChild("BlackFire");
  blackFire.AddComponent<SpriteRenderer>("black_fire", 9);
  blackFire.SetActive(false);
  player._blackFire = &blackFire;
  GameObject& rageTimer = warrior.CreateChild("CrazyModeTimer");
  rageTimer.AddComponent<CrazyMode>()._playerState = &player;
  rageTimer.SetActive(false);
  player._crazyModeTimer = &rageTimer;
}

// Monsters come in at the spawn point and walk left to the warrior; pets stand behind him.
void BuildSpawnAndPetPlaces(PlayRefs& refs, Strip& strip) {
  GameObject& genPoint = strip.root->CreateChild("GenPoint");
  genPoint.SetLocalPosition(kSpawnAt);
  strip.generator->_genPoint = &genPoint;

  GameObject& pets = strip.root->CreateChild("Pets");
  pets.SetLocalPosition(kWarriorAt);
  strip.petManager = dynamic_cast<EquipPet*>(refs.equips[KIND_PET]);
  if (EquipPet* petManager = strip.petManager) {
    petManager->_petForder = &pets;
    petManager->_petGroundPos.clear();
    petManager->_petSkyPos.clear();
    for (int s = 0; s < kPetPlaces; ++s) {
      petManager->_petGroundPos.push_back({-1.0f - 0.8f * static_cast<float>(s), -0.2f});
      petManager->_petSkyPos.push_back({-0.8f - 0.8f * static_cast<float>(s), 1.3f});
    }
  }
}

// The stage-change curtain over the strip.
void BuildStageCurtain(PlayRefs& refs, Strip& strip) {
  GameObject& curtain = strip.root->CreateChild("StageChange");
  curtain.AddComponent<SpriteRenderer>("stage_change", kStageCurtainOrder).SetSize({10.8f, 5.2f});
  strip.stages->_stageChangeAni = &curtain.AddComponent<Animator>(StageChangeController());
  auto& curtainRelay = curtain.AddComponent<AniEvent>();
  curtainRelay._generator = strip.generator;
  curtainRelay._stageManager = strip.stages;
  curtainRelay._popUpManager = refs.popUpManager;
  curtain.SetActive(false);
}

// Effects of the fight, in the general pool.
void BuildFightEffects(PlayRefs& refs, Strip& strip) {
  PlayerState& player = *refs.playerState;
  const PrefabRef boom = Effect("WarriorBoom", "boom", {-1.0f, 5.0f}, 0.5f, {0.0f, 0.0f}, {});
  const PrefabRef hit = Effect("HitFx", "hit", {1.6f, 5.1f}, 0.3f, {0.0f, 0.0f}, {});
  const PrefabRef lightning = Effect("LightningFx", "lightning", {1.7f, 6.0f}, 0.4f, {0.0f, 0.0f}, {});
  const PrefabRef criLightning = Effect("CriLightningFx", "cri_lightning", {1.7f, 6.4f}, 0.8f, {0.0f, 0.0f}, {},
                                        &player, "LightningBestAttackEnd");
  const PrefabRef skull = Effect("SkullFx", "skull", {1.6f, 5.6f}, 0.6f, {0.0f, 0.6f}, {"Skull"});
  const PrefabRef smoke = Effect("DieSmokeFx", "die_smoke", {1.6f, 5.0f}, 0.5f, {0.0f, 0.2f}, {"Smoke"});
  // A critical hit reads as one: a bigger, golden figure on a bigger burst, rising higher.
  const PrefabRef dmg = Effect("DmgText", "dmg_text", {1.6f, 6.5f}, 0.6f, {0.0f, 0.7f}, {}, nullptr,
                               "DestroyAniEvent", {true, {1.0f, 1.0f, 1.0f, 1.0f}, 40.0f, {0.9f, 0.9f}});
  const PrefabRef criDmg = Effect("CriDmgText", "cri_dmg_text", {1.6f, 6.5f}, 0.7f, {0.0f, 0.9f}, {}, nullptr,
                                  "DestroyAniEvent", {true, {1.0f, 0.82f, 0.2f, 1.0f}, 60.0f, {1.4f, 1.4f}});
  for (const PrefabRef& e : {boom, hit, lightning, criLightning, skull, smoke, dmg, criDmg}) {
    AddToPool(*refs.generalPool, e, e == dmg || e == criDmg ? 16 : 3);
  }
  player._boomPrefab = boom;
  player._hitPrefab = hit;
  player._lightningPrefab = lightning;
  player._criLightningPrefab = criLightning;
  player._skullPrefab = skull;
  player._dieSmokePrefab = smoke;
  strip.dmgText = dmg;
  strip.criDmgText = criDmg;
}

// Monsters, stage bosses and great bosses of every chapter, in the monster pool.
void BuildMonsters(PlayRefs& refs, Strip& strip) {
  PopUpManager& popups = *refs.popUpManager;
  Generator& generator = *strip.generator;
  for (const MonsterRow& row : strip.tables->monsters) {
    const bool boss = row.kind != MonsterRow::Kind::Monster;
    std::string name, sprite;
    switch (row.kind) {
      case MonsterRow::Kind::Monster:
        name = "Monster_" + std::to_string(row.chapter) + "_" + std::to_string(row.number);
        sprite = "monster_" + std::to_string(row.chapter) + "_" + std::to_string(row.number);
        break;
      case MonsterRow::Kind::Boss:
        name = "Boss_" + std::to_string(row.chapter) + "_" + std::to_string(row.number);
        sprite = "boss_" + std::to_string(row.chapter);
        break;
      case MonsterRow::Kind::GreatBoss:
        name = "GreatBoss_" + std::to_string(row.chapter);
        sprite = "greatboss_" + std::to_string(row.chapter);
        break;
    }
    const float speed = row.moveSpeed;
    const PrefabRef dmgRef = strip.dmgText, criRef = strip.criDmgText;
    PrefabRef prefab = MakePrefab(name, [=, &popups](GameObject& o) {
      if (boss) o.SetTag("Boss");
      o.SetLocalScale(boss ? Vec2{1.4f, 1.4f} : Vec2{1.0f, 1.0f});
      auto& body = o.AddComponent<SpriteRenderer>(sprite, 8);
      auto& animator = o.AddComponent<Animator>(MonsterController());
      o.AddComponent<MonsterMove>(speed);
      auto& damage = o.AddComponent<MonsterDamage>();
      damage._monsterAnimator = &animator;
      damage._dmgPrefab = dmgRef;
      damage._criDmgPrefab = criRef;
      damage._popUpManager = &popups;
      auto& flash = o.AddComponent<DamageEffect>();
      flash._bodySpriteRenderer = &body;
      flash._animator = &animator;
      if (!boss) {
        GameObject& bar = o.CreateChild("HpBar");
        bar.SetLocalPosition({0.0f, 1.1f});
        bar.AddComponent<SpriteRenderer>("hp_bar", 9).SetSize({1.0f, 0.12f});
        damage._hpBarObject = &bar;
      }
    });
    AddToPool(*refs.monsterPool, prefab, 1);
    const size_t c = static_cast<size_t>(row.chapter - 1);
    if (row.kind == MonsterRow::Kind::Monster) generator._chapMonster[c].push_back(prefab);
    if (row.kind == MonsterRow::Kind::Boss) generator._chapBoss[c].push_back(prefab);
    if (row.kind == MonsterRow::Kind::GreatBoss) generator._maxBoss[c] = prefab;
  }
}

// Combat pets, in the equipment pool beside the pieces; the pet manager places the best ones.
void BuildCombatPets(PlayRefs& refs, Strip& strip) {
  PlayerState& player = *refs.playerState;
  PlayerPtState& petStats = *strip.petStats;
  for (const PetRow& row : strip.tables->pets) {
    PrefabRef prefab = MakePrefab("CombatPet" + std::to_string(row.tier), [row, &player, &petStats](GameObject& o) {
      o.SetTag(row.ground ? "PetGround" : "PetSky");
      auto& pet = o.AddComponent<Pet>();
      pet._tearLevel = row.tier;
      pet._delayTime = row.delay;
      pet._playerState = &player;
      pet._PlayerPtState = &petStats;
      GameObject& idle = o.CreateChild("Idle");
      // On the strip a pet is drawn without the badge and glow of its board piece.
      idle.AddComponent<SpriteRenderer>("pet_" + std::to_string(row.tier) + "_worn", 9);
      GameObject& attacking = o.CreateChild("Attacking");
      attacking.AddComponent<SpriteRenderer>("pet_" + std::to_string(row.tier) + "_attack", 9);
      attacking.SetActive(false);
      pet._petAniObject = {&idle, &attacking};
      GameObject& attack = o.CreateChild("Attack");
      if (row.projectile) {
        GameObject& muzzle = o.CreateChild("Muzzle");
        muzzle.SetLocalPosition({0.3f, 0.1f});
        attack.SetLocalPosition({0.3f, 0.1f});
        attack.AddComponent<SpriteRenderer>("pet_shot", 12);
        auto& shot = attack.AddComponent<PetAttackMove>();
        shot._pet = &pet;
        shot._moveSpeed = row.projectileSpeed;
        shot._oriPos = &muzzle;
      } else {
        attack.AddComponent<SpriteRenderer>("pet_strike", 12);
        attack.AddComponent<Animator>(PetAttackController());
        attack.AddComponent<AniEvent>()._pet = &pet;
      }
      attack.SetActive(false);
      pet._petAttack = &attack;
    });
    // Made on demand: only the best few pets are ever on the field.
    AddToPool(*refs.equipPool, prefab, 0);
    if (strip.petManager) {
      strip.petManager->_pets.push_back(prefab);
      strip.petManager->_petImages.push_back("pet_" + std::to_string(row.tier));
    }
  }
}

// The stage label, the boss bar with its clock, and the dungeon clock.
void BuildStageDisplay(PlayRefs& refs, Strip& strip) {
  GameObject& hud = *refs.canvas;
  StageManager& stages = *strip.stages;
  // Right of the online buttons, clear of the counters above.
  stages._chapterText = &MakeLabel(hud, "ChapterText", "", kTop, {230.0f, -140.0f}, {440.0f, 44.0f}, 32.0f);
  stages._stageText = &MakeLabel(hud, "StageText", "1-1", kTop, {230.0f, -192.0f}, {440.0f, 64.0f}, 48.0f);
  GameObject& bossBar = MakeRect(hud, "BossBar", kTop, {0.0f, -260.0f}, {900.0f, 90.0f});
  auto& bossTimer = bossBar.AddComponent<BossTimer>();
  bossTimer._bossHpBar = &MakeImage(bossBar, "BossHp", "bar_boss", Color{0.9f, 0.2f, 0.2f, 1.0f}, kTop,
                                    {0.0f, -20.0f}, {880.0f, 36.0f});
  bossTimer._bossHpBar->SetFillMethod(FillMethod::Horizontal);
  bossTimer._warriorHpBar = &MakeImage(bossBar, "WarriorHp", "bar_warrior", Color{0.3f, 0.8f, 1.0f, 1.0f},
                                       kBottom, {0.0f, 20.0f}, {880.0f, 30.0f});
  bossTimer._warriorHpBar->SetFillMethod(FillMethod::Horizontal);
  bossBar.SetActive(false);
  refs.hub->_bossTimer = &bossTimer;
  strip.generator->_bossTimer = &bossTimer;
  stages._bossBar = &bossBar;

  GameObject& clock = MakeRect(hud, "DungeonClock", kTop, {0.0f, -180.0f}, {10.0f, 10.0f});
  auto& dungeonClock = clock.AddComponent<DungenTimer>();
  dungeonClock._stageManager = &stages;
  clock.SetActive(false);
  stages._dungenTimer = &dungeonClock;
}

// The two skill buttons of the warrior: rage and the critical lightning.
void BuildSkillButtons(PlayRefs& refs) {
  GameObject& hud = *refs.canvas;
  PlayerState& player = *refs.playerState;
  PlayerState* playerPtr = &player;
  Button& rage = MakeButton(hud, "RageSkillBtn", "skill_rage", {0.0f, 1.0f}, {90.0f, -420.0f}, {130.0f, 130.0f}, "",
                            &player, [playerPtr] { playerPtr->CrazyAttackStart(false); });
  GameObject& rageFace = MakeRect(rage.gameObject(), "Face", kCenter, {}, {130.0f, 130.0f});
  MakeLocalLabel(rageFace, "Icon", "skill.button.rage", kCenter, {0.0f, 20.0f}, {130.0f, 50.0f}, 30.0f);
  MakeLabel(rageFace, "Timer", "", kCenter, {0.0f, -30.0f}, {130.0f, 50.0f}, 30.0f);
  Button& strike = MakeButton(hud, "LightningSkillBtn", "skill_lightning", {0.0f, 1.0f}, {90.0f, -570.0f},
                              {130.0f, 130.0f}, "Bolt", &player, [playerPtr] { playerPtr->LightningCriStart(); });
  player._skillOnOff = {&rage.gameObject(), &strike.gameObject()};
}

// The side buttons that a tap on the warrior hides and shows, and the places they move between.
void BuildSideButtons(PlayRefs& refs, Strip& strip) {
  GameObject& hud = *refs.canvas;
  ClickPlayer& clickPlayer = *strip.clickPlayer;
  GameObject& shown = MakeRect(hud, "SideButtonsShown", {0.0f, 0.5f}, {90.0f, 300.0f}, {10.0f, 10.0f});
  GameObject& leftHidden = MakeRect(hud, "SideButtonsLeftHidden", {0.0f, 0.5f}, {-200.0f, 300.0f}, {10.0f, 10.0f});
  GameObject& rightHidden = MakeRect(hud, "SideButtonsRightHidden", {1.0f, 0.5f}, {200.0f, 300.0f}, {10.0f, 10.0f});
  GameObject& leftBtns = MakeRect(hud, "LeftBtns", {0.0f, 0.5f}, {90.0f, 300.0f}, {150.0f, 400.0f});
  GameObject& rightBtns = MakeRect(hud, "RightBtns", {0.0f, 0.5f}, {90.0f, 300.0f}, {150.0f, 400.0f});
  clickPlayer._leftBtns = &leftBtns;
  clickPlayer._rightBtns = {nullptr, &rightBtns};
  clickPlayer._oriPos = &shown;
  clickPlayer._leftMovePos = &leftHidden;
  clickPlayer._rightMovePos = &rightHidden;
  if (GameManager& gm = *refs.gameManager; gm._upBtnPanel) gm._upBtnPanel->AddComponent<MoveMain>()._clickPlayer = &clickPlayer;
}

// The map panel: the eight chapters with their names under them, a lock on those not open yet and a ring on
// the one being played; the dungeon button. A chapter opens its popup (with its start button), the dungeon
// button the dungeon's popup.
void BuildMap(PlayRefs& refs, Strip& strip) {
  GameManager& gm = *refs.gameManager;
  if (gm._panel.size() <= PANEL_MAP || !gm._panel[PANEL_MAP]) return;
  GameObject& map = *gm._panel[PANEL_MAP];
  StageManager& stages = *strip.stages;
  StageManager* stagesPtr = &stages;
  auto& marks = map.AddComponent<ChapterMap>();
  marks._stageManager = &stages;
  marks._generator = strip.generator;
  const auto& chapters = strip.tables->chapters;
  for (int k = 1; k <= CHAPTER_COUNT; ++k) {
    const size_t i = static_cast<size_t>(k - 1);
    const float x = -330.0f + 220.0f * static_cast<float>((k - 1) % 4);
    const float y = 330.0f - 300.0f * static_cast<float>((k - 1) / 4);
    const std::string sprite = "chapter_" + std::to_string(k);
    Button& btn = MakeButton(map, "Chapter" + std::to_string(k) + "Btn", sprite, kCenter, {x, y}, {180.0f, 180.0f}, "",
                             &stages, [stagesPtr, k] { stagesPtr->ClickChapterBtn(k); });
    GameObject& button = btn.gameObject();
    const std::string label = i < chapters.size() ? chapters[i].name : "";
    Localize(MakeLabel(button, "Name", label, kBottom, {0.0f, -45.0f}, {210.0f, 80.0f}, 32.0f), "chapter.name." + std::to_string(k));
    GameObject& lock = MakeRect(button, "Lock", kCenter, {}, {180.0f, 180.0f});
    MakeImage(lock, "Dim", sprite, Color{0.0f, 0.0f, 0.0f, 0.6f}, kCenter, {}, {180.0f, 180.0f}).SetRaycastTarget(false);
    MakeImage(lock, "Icon", "lock", Color{}, kCenter, {0.0f, 5.0f}, {96.0f, 96.0f}).SetRaycastTarget(false);
    lock.SetActive(false);
    marks._lock[i] = &lock;
    Image& ring = MakeImage(button, "Current", "highlight_circle", Color{1.0f, 0.85f, 0.3f, 1.0f}, kCenter, {},
                            {230.0f, 230.0f});
    ring.SetRaycastTarget(false);
    ring.gameObject().SetActive(false);
    marks._current[i] = &ring.gameObject();
    stages._chapMark[i] = &MakeBadge(button);
  }
  Button& dungeon = MakeLocalButton(map, "DungeonBtn", "map.dungeon", kCenter, {0.0f, -300.0f}, {420.0f, 130.0f},
                                    &stages, [stagesPtr] { stagesPtr->ClickDungenBtn(); });
  stages._specialMark = &MakeBadge(dungeon.gameObject());
  Text& inside = MakeLocalLabel(dungeon.gameObject(), "Current", "map.dungeon.current", kBottom, {0.0f, -50.0f},
                                {600.0f, 70.0f}, 36.0f, Color{1.0f, 0.85f, 0.3f, 1.0f});
  inside.gameObject().SetActive(false);
  marks._dungeonCurrent = &inside.gameObject();
}

// The warrior panel: one box per warrior, the arrows, and the select button inside the owned box.
void BuildWarriorPanel(Scene& scene, PlayRefs& refs, Strip& strip) {
  GameManager& gm = *refs.gameManager;
  if (gm._panel.size() <= PANEL_WARRIOR || !gm._panel[PANEL_WARRIOR]) return;
  GameObject& panel = *gm._panel[PANEL_WARRIOR];
  PlayerState& player = *refs.playerState;
  PlayerState* playerPtr = &player;
  const auto& warriors = strip.tables->warriors;
  for (int id = 0; id < WARRIOR_COUNT; ++id) {
    const std::string label = id < static_cast<int>(warriors.size()) ? warriors[static_cast<size_t>(id)].name : "";
    GameObject& box = MakeRect(panel, "WarriorBox" + std::to_string(id), kCenter, {0.0f, 150.0f}, {600.0f, 500.0f});
    MakeImage(box, "Picture", "warrior_" + std::to_string(id), Color{}, kCenter, {0.0f, 40.0f}, {400.0f, 400.0f});
    Localize(MakeLabel(box, "Name", label, kBottom, {0.0f, 20.0f}, {600.0f, 60.0f}, 44.0f), "select.warrior" + std::to_string(id));
    box.SetActive(id == 0);
    player._warriorBox[static_cast<size_t>(id)] = &box;
  }
  MakeButton(panel, "WarriorLeftBtn", "arrow_left", kCenter, {-400.0f, 150.0f}, {120.0f, 120.0f}, "<", &player,
             [playerPtr] { playerPtr->SelectArrowBtn(true); });
  MakeButton(panel, "WarriorRightBtn", "arrow_right", kCenter, {400.0f, 150.0f}, {120.0f, 120.0f}, ">", &player,
             [playerPtr] { playerPtr->SelectArrowBtn(false); });
  if (player._priceBox[0]) {
    MakeLocalButton(*player._priceBox[0], "SelectWarriorBtn", "select.choose", kCenter, {0.0f, -90.0f}, {400.0f, 110.0f},
                    &player, [playerPtr] { playerPtr->SelectWarriorBtn(); });
  }
  // Opening the panel shows the warrior in use.
  if (GameObject* heroes = scene.FindAnywhere("HeroesBtn")) {
    if (auto* button = heroes->GetComponent<Button>()) {
      button->AddClickHandler(&player, [playerPtr] { playerPtr->OpenCharacterPannel(); });
    }
  }
}

}  // namespace

void BuildCombat(Scene& scene, PlayRefs& refs) {
  Strip strip;
  strip.tables = &Tables(scene.GetEngine());
  FindCategoryManagers(scene, refs);
  BuildFightManagers(refs, strip);
  BuildStatComponents(refs, strip);
  BuildBackgrounds(scene, refs, strip);
  BuildWarrior(refs, strip);
  BuildSpawnAndPetPlaces(refs, strip);
  BuildStageCurtain(refs, strip);
  BuildFightEffects(refs, strip);
  BuildMonsters(refs, strip);
  BuildCombatPets(refs, strip);
  BuildStageDisplay(refs, strip);
  BuildSkillButtons(refs);
  BuildSideButtons(refs, strip);
  BuildMap(refs, strip);
  BuildWarriorPanel(scene, refs, strip);
}

}  // namespace anvil::scenes
