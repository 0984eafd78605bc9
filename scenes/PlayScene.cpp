#include <array>
#include <string>

#include "board/BigNumber.h"
#include "board/GameManager.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/PlayerState.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/SpriteRenderer.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "shop/AdVedioCallBack.h"
#include "shop/PayCallback.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/Upgrade_MaxPut.h"

namespace anvil::scenes {
namespace {

constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};
constexpr Vec2 kCenter{0.5f, 0.5f};

// The panels opened from the bottom bar, by index (9 is the warrior panel, 5 the map).
constexpr std::array<const char*, 10> kPanelNames = {
    "WarriorUpgradePanel", "ForgeUpgradePanel", "SkillPanel",   "ArtifactPanel", "ShopPanel",
    "MapPanel",            "BookPanel",         "RankingPanel", "OptionPanel",   "WarriorPanel"};
// What each panel's title says.
constexpr std::array<const char*, 10> kPanelTitles = {
    "Warrior upgrades", "Forge upgrades", "Skills", "Artifacts", "Shop",
    "Map",              "Equipment book", "Ranking", "Options", "Warriors"};
constexpr std::array<const char*, 4> kTabNames = {"Weapon", "Shield", "Helm", "Pet"};
constexpr int kPockets = 3;

// Where a flying reward starts (where monsters fall) and where the coin and diamond counters stand, in
// world units.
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
        sr.SetSortingOrder(50);
        o.AddComponent<Animator>(controller);
        auto& relay = o.AddComponent<AniEvent>();
        relay._gameManager = manager;
        relay._soundManager = sound;
        relay._hammerType = typeNum;
      },
      true, kRewardStart);
}

void BuildPopups(GameObject& canvas, GameManager& gm, PopUpManager& popups) {
  GameObject& layer = MakeStretch(canvas, "PopUps");

  GameObject& caution = MakeRect(layer, "CautionPopUp", kCenter, {0.0f, 300.0f}, {900.0f, 160.0f});
  caution.AddComponent<Image>("panel_dark", Color{0.1f, 0.1f, 0.12f, 0.9f});
  caution.AddComponent<Animator>(CautionController());
  caution.AddComponent<AniEvent>();
  static const std::array<const char*, 10> kCautions = {
      "Not enough coins.",          "Not enough diamonds.",        "The board is full.",
      "Nothing to forge with.",     "The boss was too strong.",    "This pocket is full.",
      "Unlock it first.",           "Those two cannot be merged.", "Not available yet.",
      "The advert could not play."};
  for (size_t i = 0; i < kCautions.size(); ++i) {
    Text& text = MakeLabel(caution, "Caution" + std::to_string(i), kCautions[i], kCenter, {}, {860.0f, 140.0f},
                           46.0f);
    text.gameObject().SetActive(false);
    popups._cautionText.push_back(&text.gameObject());
  }
  caution.SetActive(false);
  popups._cautionPopUpAni = &caution;

  GameObject& fail = MakeRect(layer, "FailPopUp", kCenter, {}, {900.0f, 600.0f});
  fail.AddComponent<Image>("panel", Color{});
  fail.AddComponent<Animator>(PopupController());
  fail.AddComponent<AniEvent>();
  static const std::array<const char*, 6> kFailures = {
      "The request failed.", "No network connection.", "The server did not answer.",
      "The save could not be found.", "The request timed out.", "Sign in first."};
  for (size_t i = 0; i < kFailures.size(); ++i) {
    Text& text = MakeLabel(fail, "Fail" + std::to_string(i), kFailures[i], kCenter, {0, 60}, {860, 200}, 48.0f);
    text.gameObject().SetActive(false);
    popups._failKind.push_back(&text.gameObject());
  }
  GameObject* failPtr = &fail;
  MakeButton(fail, "FailCloseBtn", "button", kBottom, {0, 90}, {360, 120}, "OK", &popups, [failPtr] {
    if (auto* a = failPtr->GetComponent<Animator>()) a->SetTrigger("Close");
  });
  fail.SetActive(false);
  popups._failPopUp = &fail;

  GameObject& first = MakeRect(layer, "FirstRewardPopUp", kCenter, {}, {900.0f, 700.0f});
  first.AddComponent<Image>("panel", Color{});
  first.AddComponent<Animator>(PopupController());
  first.AddComponent<AniEvent>();
  MakeLabel(first, "Title", "First boss defeated!", kTop, {0, -100}, {860, 120}, 60.0f);
  MakeLabel(first, "Reward", "10 diamonds", kCenter, {0, 30}, {860, 120}, 52.0f);
  GameObject* firstPtr = &first;
  GameManager* gmPtr = &gm;
  MakeButton(first, "FirstRewardBtn", "button", kBottom, {0, 100}, {400, 130}, "Collect", &gm, [gmPtr, firstPtr] {
    gmPtr->FirstBossKill();
    if (auto* a = firstPtr->GetComponent<Animator>()) a->SetTrigger("Close");
  });
  first.SetActive(false);
  popups._firstRewardPopUp = &first;

  GameObject& exit = MakeRect(layer, "ExitPopUp", kCenter, {}, {860.0f, 520.0f});
  exit.AddComponent<Image>("panel", Color{});
  exit.AddComponent<Animator>(PopupController());
  exit.AddComponent<AniEvent>();
  MakeLabel(exit, "Question", "Leave the forge?", kTop, {0, -130}, {800, 120}, 60.0f);
  GameObject* exitPtr = &exit;
  PopUpManager* popupsPtr = &popups;
  MakeButton(exit, "ExitQuitBtn", "button", kBottom, {-190, 110}, {320, 130}, "Quit", &popups,
             [popupsPtr] { popupsPtr->GetEngine().RequestExit(); });
  MakeButton(exit, "ExitStayBtn", "button", kBottom, {190, 110}, {320, 130}, "Stay", &popups, [exitPtr] {
    if (auto* a = exitPtr->GetComponent<Animator>()) a->SetTrigger("Close");
  });
  exit.SetActive(false);
  popups._exitPopUp = &exit;
  popups._popUpTotal = {&first, &fail, &exit};
}

void BuildPanels(GameObject& canvas, GameManager& gm, PlayerState& player) {
  GameObject& layer = MakeStretch(canvas, "Panels");
  for (int i = 0; i < 2; ++i) {
    GameObject& back = MakeStretch(layer, "PanelBack" + std::to_string(i));
    back.AddComponent<Image>("shade", Color{0.0f, 0.0f, 0.0f, 0.35f * static_cast<float>(i + 1)});
    back.SetActive(false);
    gm._panelBacks[static_cast<size_t>(i)] = &back;
  }
  for (size_t i = 0; i < kPanelNames.size(); ++i) {
    GameObject& panel = MakeRect(layer, kPanelNames[i], kBottom, {0.0f, 720.0f}, {1080.0f, 1300.0f});
    panel.AddComponent<Image>("panel", Color{});
    MakeLabel(panel, "Title", kPanelTitles[i], kTop, {0, -70}, {1000, 100}, 56.0f);
    GameManager* gmPtr = &gm;
    MakeButton(panel, "BackBtn", "button_close", {1.0f, 1.0f}, {-80, -70}, {110, 110}, "X", &gm,
               [gmPtr] { gmPtr->ClickBackBtn(); });
    panel.SetActive(false);
    gm._panel.push_back(&panel);
  }
  // The warrior panel: buying the selected warrior with diamonds.
  GameObject& warriorPanel = *gm._panel[9];
  GameManager* gmPtr = &gm;
  for (int i = 0; i < 3; ++i) {
    static const std::array<const char*, 3> kBoxes = {"Owned", "1000 diamonds", "Warrior pack only"};
    GameObject& box = MakeRect(warriorPanel, "PriceBox" + std::to_string(i), kCenter, {0, -300}, {700, 160});
    if (i == 1) {
      MakeButton(box, "BuyWarriorBtn", "button", kCenter, {}, {600, 150}, kBoxes[1], &gm,
                 [gmPtr] { gmPtr->BuyWarriorBtn(true); });
    } else {
      MakeLabel(box, "Label", kBoxes[static_cast<size_t>(i)], kCenter, {}, {700, 160}, 50.0f);
    }
    box.SetActive(false);
    player._priceBox[static_cast<size_t>(i)] = &box;
  }
  GameObject& starBuff = MakeLabel(warriorPanel, "StarBuffBox", "Warrior pack: star bonus", kCenter, {0, -130},
                                   {700, 100}, 40.0f)
                             .gameObject();
  starBuff.SetActive(false);
  player._starBuffBox = &starBuff;
}

void BuildHud(GameObject& canvas, GameManager& gm) {
  GameObject& hud = MakeStretch(canvas, "Hud");
  MakeImage(hud, "CoinIcon", "coin", Color{}, {0.0f, 1.0f}, {70, -60}, {80, 80});
  Text& coin = MakeLabel(hud, "CoinText", "0", {0.0f, 1.0f}, {330, -60}, {420, 90}, 54.0f, TextAlignment::MiddleLeft);
  coin.gameObject().AddComponent<Animator>(PulseController());
  gm._coinText = &coin;
  gm._coinScaleAni = coin.gameObject().GetComponent<Animator>();
  MakeImage(hud, "DiamondIcon", "diamond", Color{}, {0.5f, 1.0f}, {20, -60}, {80, 80});
  Text& dia = MakeLabel(hud, "DiamondText", "0", {0.5f, 1.0f}, {280, -60}, {420, 90}, 54.0f, TextAlignment::MiddleLeft);
  dia.gameObject().AddComponent<Animator>(PulseController());
  gm._diamondText = &dia;
  gm._diamondScaleAni = dia.gameObject().GetComponent<Animator>();

  // Tabs, one per kind, with their fill counters.
  GameManager* gmPtr = &gm;
  for (int k = 0; k < 4; ++k) {
    const float x = -405.0f + 270.0f * static_cast<float>(k);
    Button& tab = MakeButton(hud, std::string(kTabNames[static_cast<size_t>(k)]) + "Tab", "tab", kCenter,
                             {x, 235.0f}, {250, 100}, kTabNames[static_cast<size_t>(k)], &gm,
                             [gmPtr, k] { gmPtr->ClickEquipBtn(k); });
    GameObject& icon = MakeImage(tab.gameObject(), "Selected", "tab_selected", Color{1, 0.85f, 0.3f, 1}, kBottom,
                                 {0, 6}, {230, 10})
                           .gameObject();
    icon.SetActive(k == 0);
    gm._tapIcon[static_cast<size_t>(k)] = &icon;
    gm._curPutNumText[static_cast<size_t>(k)] =
        &MakeLabel(tab.gameObject(), "CurPut", "0", {1.0f, 1.0f}, {-70, -16}, {46, 30}, 24.0f, TextAlignment::MiddleRight);
    MakeLabel(tab.gameObject(), "Of", "/", {1.0f, 1.0f}, {-40, -16}, {14, 30}, 24.0f);
    gm._maxPutNumText[static_cast<size_t>(k)] =
        &MakeLabel(tab.gameObject(), "MaxPut", "0", {1.0f, 1.0f}, {-22, -16}, {44, 30}, 24.0f, TextAlignment::MiddleLeft);
  }

  // Pocket selector: the buttons and the highlight that moves behind the current one.
  GameObject& pockets = MakeRect(hud, "Pockets", kCenter, {0, 140}, {1000, 80});
  GameObject& highlight = MakeImage(pockets, "PocketBack", "pocket_selected", Color{1, 0.85f, 0.3f, 0.6f}, kCenter,
                                    {-300, 0}, {180, 80})
                              .gameObject();
  gm._pocketBack = &highlight;
  for (int p = 1; p <= kPockets; ++p) {
    const float x = -300.0f + 300.0f * static_cast<float>(p - 1);
    gm._backPos.push_back(&MakeRect(pockets, "BackPos" + std::to_string(p), kCenter, {x, 0}, {180, 80}));
    Button& btn = MakeButton(pockets, "Pocket" + std::to_string(p), "pocket", kCenter, {x, 0}, {170, 76},
                             std::to_string(p), &gm, [gmPtr, p] { gmPtr->CheckPocket(p); });
    btn.gameObject().SetActive(p == 1);
    gm._pocketCol.push_back(&btn.gameObject());
  }

  // Bottom bar with the panel buttons and the "more" menu.
  GameObject& bar = MakeRect(hud, "UpBtnPanel", kBottom, {0, 70}, {1080, 140});
  gm._upBtnPanel = &bar;
  static const std::array<int, 5> kBarPanels = {0, 1, 2, 4, 9};
  static const std::array<const char*, 5> kBarNames = {"Warrior", "Forge", "Skill", "Shop", "Heroes"};
  // Badge index of each bar button: the warrior panel's button carries badge 2.
  static const std::array<size_t, 5> kBarBadges = {0, 1, 3, 4, 2};
  gm._marks.assign(kBarPanels.size(), nullptr);
  gm._markOn.assign(kBarPanels.size(), false);
  for (size_t i = 0; i < kBarPanels.size(); ++i) {
    const int panel = kBarPanels[i];
    Button& btn = MakeButton(bar, std::string(kBarNames[i]) + "Btn", "button", {0.0f, 0.5f},
                             {100.0f + 180.0f * static_cast<float>(i), 0}, {170, 120}, kBarNames[i], &gm,
                             [gmPtr, panel] { gmPtr->ClickMainBtn(panel); });
    GameObject& mark = MakeImage(btn.gameObject(), "Mark", "badge", Color{1, 0.2f, 0.2f, 1}, {1, 1}, {-15, -15},
                                 {36, 36})
                           .gameObject();
    mark.SetActive(false);
    gm._marks[kBarBadges[i]] = &mark;
  }
  Button& more = MakeButton(bar, "MoreBtn", "button", {1.0f, 0.5f}, {-90, 0}, {150, 120}, "More", &gm,
                            [gmPtr] { gmPtr->ClickMoreBtn(); });
  gm._moreBtn[0] = &more.gameObject();
  Button& moreOpen = MakeButton(bar, "MoreBtnOpen", "button", {1.0f, 0.5f}, {-90, 0}, {150, 120}, "Less", &gm,
                                [gmPtr] { gmPtr->ClickMoreBtn(); });
  moreOpen.gameObject().SetActive(false);
  gm._moreBtn[1] = &moreOpen.gameObject();
  GameObject& menu = MakeRect(bar, "MoreMenu", {1.0f, 1.0f}, {-200, 330}, {380, 520});
  menu.AddComponent<Image>("panel", Color{});
  menu.AddComponent<Animator>(PopupController());
  menu.AddComponent<AniEvent>();  // its closing clip puts the menu away
  static const std::array<int, 5> kMenuPanels = {3, 5, 6, 7, 8};
  static const std::array<const char*, 5> kMenuNames = {"Artifacts", "Map", "Book", "Ranking", "Options"};
  for (size_t i = 0; i < kMenuPanels.size(); ++i) {
    const int panel = kMenuPanels[i];
    MakeButton(menu, std::string(kMenuNames[i]) + "Btn", "button", kTop, {0, -60.0f - 95.0f * static_cast<float>(i)},
               {340, 85}, kMenuNames[i], &gm, [gmPtr, panel] { gmPtr->ClickMainBtn(panel); });
  }
  menu.SetActive(false);
  gm._moreBtn[2] = &menu;
  gm._moreBtnClose = menu.GetComponent<Animator>();
  GameObject& moreMark =
      MakeImage(more.gameObject(), "MoreMark", "badge", Color{1, 0.2f, 0.2f, 1}, {1, 1}, {-15, -15}, {36, 36})
          .gameObject();
  moreMark.SetActive(false);
  gm._moreMark = &moreMark;
}

}  // namespace

void BuildPlayScene(Scene& scene) {
  GameObject& main = scene.CreateObject("Main");
  auto& hub = main.AddComponent<ParentComponent>();
  auto& bigNumber = main.AddComponent<BigNumber>();
  main.AddComponent<CheckPriceColor>();
  main.AddComponent<Upgrade_MaxPut>();

  auto& gm = main.CreateChild("GameManager").AddComponent<GameManager>();
  auto& player = main.CreateChild("PlayerState").AddComponent<PlayerState>();
  auto& popups = main.CreateChild("PopUpManager").AddComponent<PopUpManager>();
  auto& sound = main.CreateChild("SoundManager").AddComponent<SoundManager>();
  auto& options = main.CreateChild("OptionManager").AddComponent<OptionManager>();
  auto& orvik = main.CreateChild("OrvikManager").AddComponent<OrvikManager>();
  auto& hubSave = main.CreateChild("SaveLoadData").AddComponent<SaveLoadData>();
  hubSave._orvikManager = &orvik;
  orvik._saveLoadData = &hubSave;
  orvik._popUpManager = &popups;
  hub._gameManager = &gm;
  hub._playerState = &player;
  hub._popUpManager = &popups;
  hub._soundManager = &sound;
  hub._optionManager = &options;
  bigNumber._gameManager = &gm;
  gm._maxPut = main.GetComponent<Upgrade_MaxPut>();

  // The channel receivers are found by these exact object names.
  scene.CreateObject("PayCallback").AddComponent<PayCallback>();
  scene.CreateObject("AdVedioCallBack").AddComponent<AdVedioCallBack>();

  // Pools: the general pool holds the flying rewards; pieces and monsters join with their templates.
  GameObject& pools = scene.CreateObject("Pools");
  auto& general = pools.CreateChild("CObjectPool").AddComponent<CObjectPool>();
  general.containerObject = &general.gameObject();
  general.prefabs = {FlyingReward("FlyCoin", "coin", kCoinCounter, 0, &gm, &sound),
                     FlyingReward("FlyDiamond", "diamond", kDiamondCounter, 1, &gm, &sound)};
  general.amountToBuffer = {12, 8};
  gm._coinPrefab = {general.prefabs[0]};
  gm._diamondPrefab = {general.prefabs[1]};
  auto& equipPool = pools.CreateChild("EquipObjectPool").AddComponent<EquipObjectPool>();
  equipPool.containerObject = &equipPool.gameObject();
  auto& monPool = pools.CreateChild("MonObjectPool").AddComponent<MonObjectPool>();
  monPool.containerObject = &monPool.gameObject();

  // The board: one folder per kind; only the current tab's folder is shown.
  GameObject& board = scene.CreateObject("Board");
  for (int k = 0; k < 4; ++k) {
    GameObject& folder = board.CreateChild(std::string(kTabNames[static_cast<size_t>(k)]) + "Folder");
    folder.SetActive(k == 0);
    gm._tapForder[static_cast<size_t>(k)] = &folder;
  }

  GameObject& canvas = MakeCanvas(scene, "Canvas", 10);
  BuildHud(canvas, gm);
  BuildPanels(canvas, gm, player);
  GameObject& overlay = MakeCanvas(scene, "PopUpCanvas", 20);
  BuildPopups(overlay, gm, popups);

  PlayRefs refs;
  refs.main = &main;
  refs.canvas = &canvas;
  refs.overlay = &overlay;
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
  BuildBoard(scene, refs);
  BuildCombat(scene, refs);
  // Panels cover everything else on the main canvas, in drawing and in touch.
  if (GameObject* panels = canvas.Find("Panels")) panels->SetAsLastSibling();

  // Option sub-panels restored when the option screen is left.
  GameObject& optionPanel = *gm._panel[8];
  for (int i = 0; i < 3; ++i) {
    GameObject& sub = MakeStretch(optionPanel, "OptionSub" + std::to_string(i));
    sub.SetActive(i == 2);
    options._optionPanel.push_back(&sub);
  }
  popups._options = {options._optionPanel[0], options._optionPanel[1]};
  GameObject& optionBack = MakeRect(optionPanel, "OptionBackBtn", {0, 1}, {80, -70}, {110, 110});
  optionBack.SetActive(false);
  gm._optionBackBtn = &optionBack;
}


}  // namespace anvil::scenes
