// The main scene, built part by part; each part builder lives in the file of what it builds.
#include <string>

#include "board/BigNumber.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/PlayerState.h"
#include "online/OrvikManager.h"
#include "persistence/CheckedTable.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/TextResources.h"
#include "rewards/AdvertAllowance.h"
#include "platform/SpriteRenderer.h"
#include "scenes/FirstRunKit.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shop/AdVedioCallBack.h"
#include "shop/PayCallback.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/CheckPriceColor.h"
#include "ui/SafeAreaController.h"

namespace anvil::scenes {
namespace {

// The tab folders of the board by kind.
constexpr std::array<const char*, KIND_COUNT> kFolderNames = {"WeaponFolder", "ShieldFolder", "HelmFolder",
                                                              "PetFolder"};

// Where a flying reward starts (where monsters fall) and where the coin and diamond counters stand, in
// world units.
// Seconds of play a payment and an advert wait for the channel's answer before they fail: a payment
// leaves time to confirm it, an advert to be watched to its end.
constexpr float kPaymentAnswerSeconds = 180.0f;
constexpr float kAdvertAnswerSeconds = 120.0f;
constexpr Vec2 kRewardStart{1.5f, 6.5f};
constexpr Vec2 kCoinCounter{-3.4f, 11.0f};
constexpr Vec2 kDiamondCounter{1.0f, 11.0f};

PrefabRef FlyingReward(const std::string& name, const std::string& sprite, Vec2 counter, int typeNum,
                       GameManager* manager, SoundManager* sound) {
  auto controller = FlyingRewardController(counter - kRewardStart, 0.6f);
  return MakePrefab(
      name,
      [=](GameObject& o) {
        o.SetLocalScale({0.5f, 0.5f});
        auto& sr = o.AddComponent<SpriteRenderer>(sprite);
        sr.SetSortingOrder(kFlyingRewardOrder);
        o.AddComponent<Animator>(controller);
        auto& relay = o.AddComponent<AniEvent>();
        relay._gameManager = manager;
        relay._soundManager = sound;
        relay._hammerType = typeNum;
      },
      true, kRewardStart);
}

// Panels cover everything else on the main canvas, in drawing and in touch.
void RaisePanels(PlayRefs& refs) {
  if (GameObject* panels = refs.canvas->Find("Panels")) panels->SetAsLastSibling();
}

}  // namespace

void BuildManagers(Scene& scene, PlayRefs& refs) {
  GameObject& main = scene.CreateObject("Main");
  auto& hub = main.AddComponent<ParentComponent>();
  auto& bigNumber = main.AddComponent<BigNumber>();
  main.AddComponent<CheckPriceColor>();

  auto& gm = main.CreateChild("GameManager").AddComponent<GameManager>();
  auto& player = main.CreateChild("PlayerState").AddComponent<PlayerState>();
  auto& popups = main.CreateChild("PopUpManager").AddComponent<PopUpManager>();
  auto& sound = main.CreateChild("SoundManager").AddComponent<SoundManager>();
  auto& options = main.CreateChild("OptionManager").AddComponent<OptionManager>();
  // The backend client and the service manager share the object the client finds by name.
  GameObject& playOrvik = main.CreateChild("PlayORVIK");
  playOrvik.AddComponent<PlayORVIK::Plugin>();
  playOrvik.AddComponent<PlayORVIK::EventHandler>();
  auto& orvik = playOrvik.AddComponent<OrvikManager>();
  auto& hubSave = main.CreateChild("SaveLoadData").AddComponent<SaveLoadData>();
  hubSave._orvikManager = &orvik;
  orvik._saveLoadData = &hubSave;
  orvik._popUpManager = &popups;
  hub._gameManager = &gm;
  hub._playerState = &player;
  hub._popUpManager = &popups;
  hub._soundManager = &sound;
  hub._optionManager = &options;
  hub._orvikManager = &orvik;
  bigNumber._gameManager = &gm;

  // The channel receivers are found by these exact object names.
  scene.CreateObject("PayCallback").AddComponent<PayCallback>()._answerTimeout = kPaymentAnswerSeconds;
  scene.CreateObject("AdVedioCallBack").AddComponent<AdVedioCallBack>()._answerTimeout = kAdvertAnswerSeconds;

  // Pools: the general pool holds the flying rewards; pieces and monsters join with their templates.
  GameObject& pools = scene.CreateObject("Pools");
  auto& general = pools.CreateChild("CObjectPool").AddComponent<CObjectPool>();
  general.containerObject = &general.gameObject();
  general.prefabs = {FlyingReward("FlyCoin", "coin", kCoinCounter, 0, &gm, &sound),
                     FlyingReward("FlyDiamond", "diamond", kDiamondCounter, 1, &gm, &sound),
                     FlyingReward("FlyCoinBox", "coin", kCoinCounter, 0, &gm, &sound)};
  general.amountToBuffer = {12, 8, 3};
  gm._coinPrefab = {general.prefabs[0]};
  gm._diamondPrefab = {general.prefabs[1]};
  gm._boxCoinPrefab = {general.prefabs[2]};  // the postbox's coins
  auto& equipPool = pools.CreateChild("EquipObjectPool").AddComponent<EquipObjectPool>();
  equipPool.containerObject = &equipPool.gameObject();
  auto& monPool = pools.CreateChild("MonObjectPool").AddComponent<MonObjectPool>();
  monPool.containerObject = &monPool.gameObject();

  // The board: one folder per kind; only the current tab's folder is shown.
  GameObject& board = scene.CreateObject("Board");
  for (int k = 0; k < KIND_COUNT; ++k) {
    GameObject& folder = board.CreateChild(kFolderNames[static_cast<size_t>(k)]);
    folder.SetActive(k == 0);
    gm._tapForder[static_cast<size_t>(k)] = &folder;
  }

  refs.scene = &scene;
  refs.main = &main;
  refs.hub = &hub;
  refs.gameManager = &gm;
  refs.playerState = &player;
  refs.popUpManager = &popups;
  refs.soundManager = &sound;
  refs.optionManager = &options;
  refs.bigNumber = &bigNumber;
  refs.generalPool = &general;
  refs.equipPool = &equipPool;
  refs.monsterPool = &monPool;
  refs.orvikManager = &orvik;

  // The free adverts' daily allowance, from its designer table.
  auto& allowance = main.CreateChild("AdvertAllowance").AddComponent<AdvertAllowance>();
  auto* resources = scene.GetEngine().Service<TextResources>();
  if (!resources) throw DataTableError("the advert table cannot be read: the game has no text resources");
  std::string file;
  allowance._perDay = AdvertAllowance::ParseTable(ReadTableResource(*resources, "Adverts", file), file);
  refs.advertAllowance = &allowance;
}

void BuildCanvases(Scene& scene, PlayRefs& refs) {
  refs.canvas = &MakeCanvas(scene, "Canvas", 10);
  refs.overlay = &MakeCanvas(scene, "PopUpCanvas", kPopupCanvasOrder);
}


void BuildPlayScene(Scene& scene) {
  PlayRefs refs;
  BuildManagers(scene, refs);
  BuildCanvases(scene, refs);
  BuildHud(refs);
  BuildPanels(refs);
  BuildPopups(refs);
  BuildBoard(scene, refs);
  BuildCombat(scene, refs);
  BuildShop(scene, refs);
  BuildUpgrades(scene, refs);
  BuildOnline(scene, refs);
  BuildRewards(scene, refs);
  RaisePanels(refs);
  BuildOptionScreen(refs);
  // The board keeps the drag area it is laid out for on every screen, so the tall layout leaves
  // GameManager::_s8Plus alone: only the canvases follow the screen.
  MakeSafeAreaController(scene);
}

}  // namespace anvil::scenes
