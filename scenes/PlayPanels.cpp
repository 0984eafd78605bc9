// The main panels opened from the bottom bar, their backdrops, and the warrior panel's purchase boxes.
#include <array>
#include <string>

#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "combat/PlayerState.h"
#include "scenes/FirstRunKit.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"

namespace anvil::scenes {
namespace {

// The panels by index (MainPanel) as they are named, and what each one's title says.
constexpr std::array<const char*, PANEL_COUNT> kPanelNames = {
    "WarriorUpgradePanel", "ForgeUpgradePanel", "SkillPanel",   "ArtifactPanel", "ShopPanel",
    "MapPanel",            "BookPanel",         "RankingPanel", "OptionPanel",   "WarriorPanel"};
// Runs parallel to kPanelNames, so an entry moved in one table must move in the other. These
// English words are the first captions; LocalizeMenu later attaches a translated text to each
// title.
constexpr std::array<const char*, PANEL_COUNT> kPanelTitles = {
    "Warrior upgrades", "Forge upgrades", "Skills", "Artifacts", "Shop",
    "Map",              "Equipment book", "Ranking", "Options", "Warriors"};

// The warrior panel: buying the selected warrior with diamonds.
void BuildWarriorPurchase(GameObject& warriorPanel, GameManager& gm, PlayerState& player) {
  GameManager* gmPtr = &gm;
  static const std::array<const char*, 3> kBoxes = {"warrior.owned", "warrior.buy", "warrior.packonly"};
  for (int i = 0; i < 3; ++i) {
    // The three boxes share one place, so no more than one should be active at a time. Their index
    // is the slot in _priceBox, and they all start hidden until the player's state picks one.
    GameObject& box = MakeRect(warriorPanel, "PriceBox" + std::to_string(i), kCenter, {0, -300}, {700, 160});
    // Box 1 is the one that can be pressed; 0 and 2 merely tell why there is nothing to buy.
    if (i == 1) {
      MakeLocalButton(box, "BuyWarriorBtn", kBoxes[1], kCenter, {}, {600, 150}, &gm, [gmPtr] { gmPtr->BuyWarriorBtn(true); });
    } else {
      MakeLocalLabel(box, "Label", kBoxes[static_cast<size_t>(i)], kCenter, {}, {700, 160}, 50.0f);
    }
    box.SetActive(false);
    player._priceBox[static_cast<size_t>(i)] = &box;
  }
  GameObject& starBuff = MakeLocalLabel(warriorPanel, "StarBuffBox", "warrior.starbuff", kCenter, {0, -130}, {700, 100}, 40.0f)
                             .gameObject();
  starBuff.SetActive(false);
  player._starBuffBox = &starBuff;
}

}  // namespace

// Needs the canvas, the game manager and the player state in refs. Panels are appended in table
// order, because other code looks them up in _panel by their MainPanel number.
void BuildPanels(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  GameObject& layer = MakeStretch(*refs.canvas, "Panels");
  layer.AddComponent<Canvas>(kPanelOrder);
  for (int i = 0; i < 2; ++i) {
    GameObject& back = MakeStretch(layer, "PanelBack" + std::to_string(i));
    // The two shades have an opacity of 0.35 and 0.70. They are made before the panels, so they
    // lie behind them.
    back.AddComponent<Image>("shade", Color{0.0f, 0.0f, 0.0f, 0.35f * static_cast<float>(i + 1)});
    back.SetActive(false);
    gm._panelBacks[static_cast<size_t>(i)] = &back;
  }
  GameManager* gmPtr = &gm;
  for (size_t i = 0; i < kPanelNames.size(); ++i) {
    GameObject& panel = MakeRect(layer, kPanelNames[i], kBottom, {0.0f, 720.0f}, {1080.0f, 1300.0f});
    panel.AddComponent<Image>("panel", Color{});
    MakeLabel(panel, "Title", kPanelTitles[i], kTop, {0, -70}, {1000, 100}, 56.0f);
    // Every panel's button makes the same call with no panel number, so ClickBackBtn must know by
    // itself what is open.
    MakeButton(panel, "BackBtn", "button_close", kTopRight, {-80, -70}, {110, 110}, "X", &gm,
               [gmPtr] { gmPtr->ClickBackBtn(); });
    panel.SetActive(false);
    gm._panel.push_back(&panel);
  }
  // Has to follow the loop, which creates the warrior panel it fills.
  BuildWarriorPurchase(*gm._panel[PANEL_WARRIOR], gm, *refs.playerState);
}

}  // namespace anvil::scenes
