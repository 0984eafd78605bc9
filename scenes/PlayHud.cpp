// The top of the main screen and the bar at its bottom: the currency counters, the tabs with their fill
// counters, the pocket selector, the panel buttons with their badges and the "more" menu.
#include <array>
#include <string>

#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "combat/AniEvent.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"

namespace anvil::scenes {
namespace {

// The tabs by kind, as their buttons are named and captioned.
constexpr std::array<const char*, KIND_COUNT> kTabNames = {"Weapon", "Shield", "Helm", "Pet"};
// The pockets of a tab.
constexpr int kPockets = 3;

// A panel button of the bar or the "more" menu: the panel it opens and the badge it carries.
struct PanelButton {
  const char* name;
  int panel;
  int badge;  // -1: none
};
// How many panel badges there are (GameManager::_markOn): the map's, the warrior panel's and three the shop
// and the upgrades may light.
constexpr size_t kBadgeCount = 5;
constexpr std::array<PanelButton, 5> kBarButtons = {{{"Warrior", PANEL_WARRIOR_UPGRADE, -1},
                                                     {"Forge", PANEL_FORGE_UPGRADE, 1},
                                                     {"Skill", PANEL_SKILL, 3},
                                                     {"Shop", PANEL_SHOP, 4},
                                                     {"Heroes", PANEL_WARRIOR, BADGE_WARRIOR}}};
constexpr std::array<PanelButton, 5> kMenuButtons = {{{"Artifacts", PANEL_ARTIFACT, -1},
                                                      {"Map", PANEL_MAP, BADGE_MAP},
                                                      {"Book", PANEL_BOOK, -1},
                                                      {"Ranking", PANEL_RANKING, -1},
                                                      {"Options", PANEL_OPTION, -1}}};

void BuildCounters(GameObject& hud, GameManager& gm) {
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
}

// Tabs, one per kind, with their fill counters.
void BuildTabs(GameObject& hud, GameManager& gm) {
  GameManager* gmPtr = &gm;
  for (int k = 0; k < KIND_COUNT; ++k) {
    const float x = -405.0f + 270.0f * static_cast<float>(k);
    Button& tab = MakeButton(hud, std::string(kTabNames[static_cast<size_t>(k)]) + "Tab", "tab", kCenter,
                             {x, 235.0f}, {250, 100}, kTabNames[static_cast<size_t>(k)], &gm,
                             [gmPtr, k] { gmPtr->ClickEquipBtn(k); });
    GameObject& icon = MakeImage(tab.gameObject(), "Selected", "tab_selected", Color{1, 0.85f, 0.3f, 1}, kBottom,
                                 {0, 6}, {230, 10})
                           .gameObject();
    icon.SetActive(k == 0);
    gm._tapIcon[static_cast<size_t>(k)] = &icon;
    // The name on the upper part of the tab, the fill counter ("12/20") under it.
    if (GameObject* caption = tab.gameObject().Find("Caption")) {
      auto* rect = caption->GetComponent<RectTransform>();
      rect->SetAnchoredPosition({0, 14});
      rect->SetSizeDelta({230, 56});
      caption->GetComponent<Text>()->SetFontSize(36.0f);
    }
    gm._curPutNumText[static_cast<size_t>(k)] =
        &MakeLabel(tab.gameObject(), "CurPut", "0", kBottom, {-36, 30}, {60, 30}, 26.0f, TextAlignment::MiddleRight);
    MakeLabel(tab.gameObject(), "Of", "/", kBottom, {0, 30}, {14, 30}, 26.0f);
    gm._maxPutNumText[static_cast<size_t>(k)] =
        &MakeLabel(tab.gameObject(), "MaxPut", "0", kBottom, {36, 30}, {60, 30}, 26.0f, TextAlignment::MiddleLeft);
  }
}

// The equipment power of each kind, above its tab: the warrior's damage, hit points, lightning and the pets'
// power, each with the kind's first piece as its icon.
void BuildPowerRow(GameObject& hud, GameManager& gm) {
  static const std::array<const char*, KIND_COUNT> kIcons = {"weapon_1", "shield_1", "helm_1", "pet_1"};
  for (int k = 0; k < KIND_COUNT; ++k) {
    const float x = -405.0f + 270.0f * static_cast<float>(k);
    GameObject& power = MakeRect(hud, std::string(kTabNames[static_cast<size_t>(k)]) + "Power", kCenter, {x, 318.0f},
                                 {250, 56});
    power.AddComponent<Image>("panel_dark", Color{0.08f, 0.07f, 0.06f, 0.7f}).SetRaycastTarget(false);
    MakeImage(power, "Icon", kIcons[static_cast<size_t>(k)], Color{}, {0.0f, 0.5f}, {30, 0}, {46, 46})
        .SetRaycastTarget(false);
    Text& figure = MakeLabel(power, "PowerText", "0", {0.0f, 0.5f}, {145, 0}, {180, 50}, 30.0f, TextAlignment::MiddleLeft);
    figure.SetColor({1.0f, 0.93f, 0.72f, 1.0f});
    figure.gameObject().AddComponent<Animator>(PulseController());
    gm._powerText[static_cast<size_t>(k)] = &figure;
    gm._powerScaleAni[static_cast<size_t>(k)] = figure.gameObject().GetComponent<Animator>();
  }
}

// The pocket selector: the buttons and the highlight that moves behind the current one.
void BuildPockets(GameObject& hud, GameManager& gm) {
  GameManager* gmPtr = &gm;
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
}

// The bottom bar with the panel buttons, their badges and the "more" menu.
void BuildBottomBar(GameObject& hud, GameManager& gm) {
  GameManager* gmPtr = &gm;
  GameObject& bar = MakeRect(hud, "UpBtnPanel", kBottom, {0, 70}, {1080, 140});
  gm._upBtnPanel = &bar;
  gm._marks.assign(kBadgeCount, nullptr);
  gm._markOn.assign(kBadgeCount, false);
  for (size_t i = 0; i < kBarButtons.size(); ++i) {
    const PanelButton& b = kBarButtons[i];
    const int panel = b.panel;
    Button& btn = MakeButton(bar, std::string(b.name) + "Btn", "button", {0.0f, 0.5f},
                             {100.0f + 180.0f * static_cast<float>(i), 0}, {170, 120}, b.name, &gm,
                             [gmPtr, panel] { gmPtr->ClickMainBtn(panel); });
    if (b.badge >= 0) gm._marks[static_cast<size_t>(b.badge)] = &MakeBadge(btn.gameObject());
    // The upgrade pages' badges (an affordable row on the forge page, on the warrior page) and the
    // diamond badge of the shop, lit by the big-number text at every refresh.
    if (panel == PANEL_FORGE_UPGRADE) gm._fatherMark_1 = &MakeBadge(btn.gameObject(), "PageMark");
    if (panel == PANEL_WARRIOR_UPGRADE) gm._fatherMark_2 = &MakeBadge(btn.gameObject(), "PageMark");
    if (panel == PANEL_SHOP) gm._specailMark = &MakeBadge(btn.gameObject(), "SpecialMark");
  }
  Button& more = MakeButton(bar, "MoreBtn", "button", {1.0f, 0.5f}, {-90, 0}, {150, 120}, "More", &gm,
                            [gmPtr] { gmPtr->ClickMoreBtn(); });
  gm._moreBtn[0] = &more.gameObject();
  Button& moreOpen = MakeButton(bar, "MoreBtnOpen", "button", {1.0f, 0.5f}, {-90, 0}, {150, 120}, "Less", &gm,
                                [gmPtr] { gmPtr->ClickMoreBtn(); });
  moreOpen.gameObject().SetActive(false);
  gm._moreBtn[1] = &moreOpen.gameObject();
  GameObject& menu = MakeRect(bar, "MoreMenu", kTopRight, {-200, 330}, {380, 520});
  menu.AddComponent<Image>("panel", Color{});
  menu.AddComponent<Animator>(PopupController());
  menu.AddComponent<AniEvent>();  // its closing clip puts the menu away
  for (size_t i = 0; i < kMenuButtons.size(); ++i) {
    const PanelButton& b = kMenuButtons[i];
    const int panel = b.panel;
    Button& btn = MakeButton(menu, std::string(b.name) + "Btn", "button", kTop,
                             {0, -60.0f - 95.0f * static_cast<float>(i)}, {340, 85}, b.name, &gm,
                             [gmPtr, panel] { gmPtr->ClickMainBtn(panel); });
    if (b.badge >= 0) gm._marks[static_cast<size_t>(b.badge)] = &MakeBadge(btn.gameObject());
  }
  menu.SetActive(false);
  gm._moreBtn[2] = &menu;
  gm._moreBtnClose = menu.GetComponent<Animator>();
  gm._moreMark = &MakeBadge(more.gameObject(), "MoreMark");
}

}  // namespace

void BuildHud(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  GameObject& hud = MakeStretch(*refs.canvas, "Hud");
  refs.hud = &hud;
  BuildCounters(hud, gm);
  BuildTabs(hud, gm);
  BuildPowerRow(hud, gm);
  BuildPockets(hud, gm);
  BuildBottomBar(hud, gm);
}

}  // namespace anvil::scenes
