// The upgrades of the main scene: every upgrade row of the tables with its line on the warrior, forge
// and skill panels, the artifacts and the treasure chest, the skill buttons' cooldowns, and the popups of
// the upgrades (free-level advert, skill refill advert, artifact, offline earnings, first skill).
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/AutoMakeOnOff.h"
#include "board/BigNumber.h"
#include "board/EquipPet.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ParentComponent.h"
#include "rewards/AdManager.h"
#include "rewards/AdvertAllowance.h"
#include "combat/AniEvent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "combat/StageManager.h"
#include "persistence/SaveLoadData.h"
#include "persistence/StarTable.h"
#include "platform/Engine.h"
#include "scenes/PlayParts.h"
#include "scenes/FirstRunKit.h"
#include "scenes/PlayUiKit.h"
#include "scenes/SceneKit.h"
#include "online/OrvikManager.h"
#include "shop/ShopManager.h"
#include "ui/BtnAni.h"
#include "ui/PopUpManager.h"
#include "upgrades/ArtifactManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/SkillOnOff.h"
#include "upgrades/UpgradeAdverts.h"
#include "upgrades/UpgradeClasses.h"
#include "upgrades/UpgradeTables.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/Upgrade_InitTearUp.h"
#include "upgrades/Upgrade_MaxPut.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"
#include "upgrades/WarriorUpgrade_Level.h"
#include "upgrades/WarriorUpgrade_MakeTime.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"
#include "upgrades/WarriorUpgrade_SpeedMakeStar.h"

namespace anvil::scenes {
namespace {

constexpr Vec2 kLeft{0.0f, 0.5f};
constexpr Vec2 kRight{1.0f, 0.5f};

// The upgrade panels reach from just above the bottom edge to below the counters, so that the balance
// stays in sight while buying.
constexpr float kPanelHeight = 2110.0f;
constexpr float kPanelCentre = 1095.0f;
// The margins leave 2110 - 150 - 30 = 1930 units of a panel for its rows.
constexpr float kRowsTop = 150.0f;
constexpr float kRowsBottom = 30.0f;
constexpr float kRowWidth = 1040.0f;
// Upper limit of a row's height. Up to 12 rows get the full 150 units; with 13 the share is 1930 /
// 13, about 148, and the rows begin to shrink.
constexpr float kMaxRowHeight = 150.0f;

constexpr Color kRowBack{0.16f, 0.13f, 0.11f, 0.85f};
constexpr Color kMarkRed{1.0f, 0.2f, 0.2f, 1.0f};
constexpr Color kShade{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kBar{1.0f, 0.8f, 0.25f, 1.0f};
constexpr Color kLightInk{0.98f, 0.93f, 0.82f, 1.0f};
constexpr Color kDimInk{0.85f, 0.78f, 0.66f, 1.0f};

// The treasure chest's price in diamonds and the meteor shower's lock in seconds.
constexpr double kChestPrice = 15.0;
constexpr float kMeteorLock = 3600.0f;
// Artifacts per row of the artifact panel's grid.
constexpr int kArtifactColumns = 5;

const UpgradeTables& Tables(Engine& engine) {
  // A later call returns the stored tables without reading the resources again. The engine owns
  // them, so the returned reference holds as long as the service stays registered.
  if (auto* tables = engine.Service<UpgradeTables>()) return *tables;
  // Read once per game context, when the main scene is first built; a broken table stops the start.
  auto* resources = engine.Service<TextResources>();
  if (!resources) throw DataTableError("the upgrade tables cannot be read: the game has no text resources");
  engine.SetService<UpgradeTables>(std::make_unique<UpgradeTables>(UpgradeTables::Load(*resources)));
  return *engine.Service<UpgradeTables>();
}

// Reports a table value that does not fit the scene, in the form file:line: column "MaxLevel":
// reason. It does not return, so the code after a failed check may rely on the value being in
// range.
[[noreturn]] void Fail(const UpgradeRowData& data, const std::string& column, const std::string& what) {
  throw DataTableError(data.file + ":" + std::to_string(data.line) + ": column \"" + column + "\": " + what);
}

// The parts of one row's line on its panel.
struct RowView {
  GameObject* root = nullptr;
  // Parent of the current figure, the arrow and the next figure, and of an automatic row's on/off
  // button. Configure hands it to such a row as _totalBtn. The buy button hangs from the root
  // instead, so it does not follow this object's active state.
  GameObject* controls = nullptr;
  Text* level = nullptr;
  Text* current = nullptr;
  Text* next = nullptr;
  Button* buy = nullptr;
  Text* price = nullptr;
  GameObject* mark = nullptr;
};

// A text in the light ink of the rows.
Text& Ink(Text& text, Color color = kLightInk) {
  // Returns the text it was given, so a label can be made, coloured and localized in one nested
  // expression.
  text.SetColor(color);
  return text;
}

// A line of a panel: icon, name, level, current → next figure, the buy button with its currency and price,
// and the affordable mark on the button.
RowView BuildRowView(GameObject& rows, const UpgradeRowData& data, float top, float height, WarriorUpgrade& row) {
  RowView v;
  // The top offset counts downwards from the panel's top edge, hence the minus sign. With rows of
  // 150 the second one has top 300, so its centre lies at -375; the image is 140 tall, which
  // leaves a gap of 10 between neighbours.
  GameObject& root = MakeImage(rows, data.key, "panel_dark", kRowBack, kTop, {0.0f, -(top + height * 0.5f)},
                               {kRowWidth, height - 10.0f})
                         .gameObject();
  root.GetComponent<Image>()->SetRaycastTarget(false);
  v.root = &root;
  // The icon stays at 96 units while the row is at least 120 high and shrinks with it below that:
  // a row of 100 gets an icon of 76.
  const float icon = std::min(height - 24.0f, 96.0f);
  MakeImage(root, "Icon", data.icon, Color{}, kLeft, {66.0f, 0.0f}, {icon, icon}).SetRaycastTarget(false);
  Localize(Ink(MakeLabel(root, "Name", data.name, kLeft, {300.0f, 20.0f}, {340.0f, 46.0f}, 30.0f, TextAlignment::MiddleLeft)),
           "upgrade.name." + data.key);
  Localize(Ink(MakeLabel(root, "Lv", "Lv", kLeft, {150.0f, -24.0f}, {40.0f, 36.0f}, 26.0f, TextAlignment::MiddleLeft), kDimInk),
           "upgrade.lv");
  v.level = &Ink(MakeLabel(root, "Level", "0", kLeft, {236.0f, -24.0f}, {130.0f, 36.0f}, 26.0f, TextAlignment::MiddleLeft),
                 kDimInk);
  GameObject& controls = MakeStretch(root, "Controls");
  v.controls = &controls;
  v.current = &Ink(MakeLabel(controls, "Cur", "", kLeft, {540.0f, 0.0f}, {120.0f, 44.0f}, 27.0f, TextAlignment::MiddleRight));
  Ink(MakeLabel(controls, "Arrow", "\xE2\x86\x92", kLeft, {620.0f, 0.0f}, {40.0f, 44.0f}, 27.0f));
  v.next = &Ink(MakeLabel(controls, "Next", "", kLeft, {715.0f, 0.0f}, {150.0f, 44.0f}, 27.0f, TextAlignment::MiddleLeft));
  // The click handler keeps this pointer, so the row component has to exist for as long as the
  // button can be pressed.
  WarriorUpgrade* rowPtr = &row;
  Button& buy = MakeButton(root, data.key + "BuyBtn", "button", kRight, {-125.0f, 0.0f}, {230.0f, std::min(height - 26.0f, 88.0f)},
                           "", &row, [rowPtr] { rowPtr->CheckPrice(); });
  v.buy = &buy;
  // The currency is asked before Configure has filled the row, so the answer must come from the
  // row's class and not from its table values.
  const bool coins = row.Currency() == UpgradeCurrency::Coin;
  MakeImage(buy.gameObject(), "Currency", coins ? "coin" : "diamond", Color{}, kLeft, {34.0f, 0.0f}, {44.0f, 44.0f})
      .SetRaycastTarget(false);
  v.price = &MakeLabel(buy.gameObject(), "Price", "", kCenter, {22.0f, 0.0f}, {172.0f, 60.0f}, 30.0f);
  GameObject& mark =
      MakeImage(buy.gameObject(), "Mark", "badge", kMarkRed, {1.0f, 1.0f}, {-8.0f, -8.0f}, {32.0f, 32.0f}).gameObject();
  mark.GetComponent<Image>()->SetRaycastTarget(false);
  // The mark starts hidden; Configure gives it to the row as _upMark.
  mark.SetActive(false);
  v.mark = &mark;
  return v;
}

// Gives a row its scene values and its texts.
void Configure(WarriorUpgrade& row, const UpgradeRowData& data, const RowView& v) {
  // These fields are set on any row, whatever its class. The tests that follow are separate and
  // not an else chain, so a class that derives from several of the tested classes takes each block
  // that matches.
  row._saveName = data.saveName;
  row._saveNum = data.saveNum;
  row._unit = data.unit;
  row._curLevelText = v.level;
  row._curInfoText = v.current;
  row._nextInfoText = v.next;
  row._upMark = v.mark;
  row._upGradeTr = v.root;
  row._buyBtnImage = v.buy->gameObject().GetComponent<Image>();
  if (auto* r = dynamic_cast<WarriorUpgrade_Int*>(&row)) {
    r->_initData = data.initData;
    r->_calculNum = data.calculNum;
    r->_maxLevel = data.maxLevel;
    r->_priceText = v.price;
    r->_buyBtn = v.buy;
  }
  if (auto* r = dynamic_cast<WarriorUpgrade_MakeMax*>(&row)) r->_adsNum = data.adsNum;
  if (auto* r = dynamic_cast<WarriorUpgrade_MakeTime*>(&row)) {
    r->_maxLevel = data.maxLevel;
    r->_initDataFloat = data.initDataFloat;
    r->_calculNumFloat = data.calculNumFloat;
    r->_priceText = v.price;
    r->_buyBtn = v.buy;
    r->_makeTime = data.makeTime;
    r->_adsNum = data.adsNum;
  }
  if (auto* r = dynamic_cast<Upgrade_Auto*>(&row)) {
    r->_maxLevel = data.maxLevel;
    r->_initData = data.initData;
    r->_calculNum = data.calculNum;
    r->_priceText = v.price;
    r->_buyBtn = v.buy;
    // The row gets the whole group of controls here, so it can show or hide the figures and the
    // on/off button together.
    r->_totalBtn = v.controls;
  }
  if (auto* r = dynamic_cast<WarriorUpgrade_CrazyMode*>(&row)) {
    r->_initDataFloat = data.initDataFloat;
    r->_calculNumFloat = data.calculNumFloat;
    r->_priceFloat = data.priceFloat;
    r->_adsNum = data.adsNum;
  }
  if (auto* r = dynamic_cast<WarriorUpgrade_SpeedMakeStar*>(&row)) {
    // The lock time comes from the constant, not from the table. The price label doubles as the
    // countdown, which is why BuildUpgrades later lifts it above the lock.
    r->_oriDelayTime = kMeteorLock;
    r->_timerText = v.price;
  }
}

// The overlay of a row that cannot be bought yet (a locked skill, the meteor shower's hour).
GameObject& LockOver(GameObject& parent, const std::string& text, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& lock = MakeImage(parent, "Lock", "panel_dark", Color{0.05f, 0.05f, 0.06f, 0.92f}, anchor, position, size)
                         .gameObject();
  // A non-empty string is needed to get a "Text" child. A caller that wants to fill the line later
  // passes a single space, as the skill rows do, and then finds the child by name.
  if (!text.empty()) Ink(MakeLabel(lock, "Text", text, kCenter, {}, size, 28.0f), kDimInk);
  // Locks start hidden; the row that receives the pointer decides when to show it.
  lock.SetActive(false);
  return lock;
}

void ResizePanel(GameObject& panel) {
  // Gives each panel the same size and place, so the row and grid offsets computed from
  // kPanelHeight fit whichever panel they are used on.
  if (auto* rect = panel.GetComponent<RectTransform>()) {
    rect->SetSizeDelta({1080.0f, kPanelHeight});
    rect->SetAnchoredPosition({0.0f, kPanelCentre});
  }
  // A panel that already has a canvas keeps it, so its own draw order is not replaced.
  if (!panel.GetComponent<Canvas>()) panel.AddComponent<Canvas>(kPanelOrder);
}

// The skill buttons: each gets its cooldown with an overlay while it cools down (a press offers the
// refill advert), a count, and a ready light.
SkillOnOff& SkillButton(GameObject& button, const SkillData& skill, PlayerState& player, PopUpManager& popups) {
  // A button that already carries the component keeps it, so pointers to it held elsewhere stay
  // valid; the fields below are set either way.
  auto* cooldown = button.GetComponent<SkillOnOff>();
  if (!cooldown) cooldown = &button.AddComponent<SkillOnOff>();
  cooldown->_playerState = &player;
  cooldown->_skillNum = skill.skillNum;
  cooldown->_skillBtn = button.GetComponent<Button>();
  // Without a RectTransform the size falls back to 130 by 130. The overlay and the count below are
  // both scaled from this value.
  const Vec2 size = button.GetComponent<RectTransform>() ? button.GetComponent<RectTransform>()->SizeDelta() : Vec2{130, 130};
  GameObject& ready = MakeImage(button, "Ready", "badge", Color{0.3f, 1.0f, 0.4f, 1.0f}, {1.0f, 1.0f}, {-12.0f, -12.0f},
                                {28.0f, 28.0f})
                          .gameObject();
  ready.GetComponent<Image>()->SetRaycastTarget(false);
  cooldown->_alram = &ready;
  PopUpManager* popupsPtr = &popups;
  // The number is copied into the handler, which therefore needs nothing from the table row when
  // it is pressed.
  const int refill = skill.refillAds;
  // The overlay is as large as the button and has its own handler, so while it is shown a press
  // goes to the refill offer instead of the skill.
  Button& cool = MakeButton(button, "Cool", "shade", kCenter, {}, size, "", &popups,
                            [popupsPtr, refill] { popupsPtr->AdsResetSkill(refill); });
  cool.gameObject().GetComponent<Image>()->SetColor(kShade);
  cool.gameObject().SetActive(false);
  cooldown->_aniBtn = &cool;
  // Made after the overlay so that it is drawn on top of the shade. For a button of 130 by 130 the
  // box is 36.4 high, raised by 20.8, with a font of 22.1.
  Text& count = MakeLabel(button, "CoolTimer", "", kBottom, {0.0f, size.y * 0.16f}, {size.x, size.y * 0.28f},
                          size.x * 0.17f);
  cooldown->obj = &count.gameObject();
  cooldown->_timerCountText = &count;
  return *cooldown;
}

void Close(GameObject* popup) {
  // A null popup or one without an animator is left as it is. The function only sets the trigger
  // and does not deactivate the popup itself.
  if (popup) {
    if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger("Close");
  }
}

// Collects what the build steps hand to each other: the row loop fills the first two members, and
// the skill loop fills the two arrays, indexed by skill number from 0 to 3.
struct Built {
  // Looking up an absent key with [] inserts a null entry and returns null, which the casts in
  // BuildUpgrades pass on as null. Where no entry should be added, count() is asked first.
  std::map<std::string, WarriorUpgrade*> rows;
  // Rows in the order they were built, panel by panel. This list goes to the number formatter at
  // the end and is searched for the offline row.
  std::vector<WarriorUpgrade*> order;
  std::array<WarriorUpgrade_CrazyMode*, 4> skills{};
  std::array<SkillOnOff*, 4> buttons{};
};

// Builds five popups and the dark screen, and stores their parts in the PopUpManager. Event
// buttons receive the hub and the popup they close, while plain buttons just call Close. The
// offline row may be null; its popup is built all the same.
void BuildUpgradePopups(GameObject& layer, PopUpManager& popups, ParentComponent* hub, WarriorUpgrade_OffAddCoin* offline,
                        const UpgradeTables& tables) {
  // The advert offer of an upgrade short of coins (and of the empty forge, whose reward is the
  // dispatcher's own); its advert button sends the event the offer was opened with.
  GameObject& offer = MakeModal(layer, "AdsUpLevelPopUp", {900.0f, 640.0f}, "upgrade.free.title");
  GameObject& offerPlate = PlateOf(offer);
  popups._adsUpLevelText =
      &MakeLocalLabel(offerPlate, "Text", "upgrade.free.text", kCenter, {0.0f, 30.0f}, {800.0f, 220.0f}, 42.0f, kInk);
  // MakeModal adds a "Title" child only for a non-empty title key. The result is used untested
  // here, so this popup must keep its key.
  popups._adsUpLevelTitle = offerPlate.Find("Title")->GetComponent<Text>();
  // FreeLevelAdvert0 is just the event the button starts with. The PopUpManager keeps the BtnAni,
  // whose number can then be changed for the row that opens the offer.
  popups._adsUpLevelBtn = &MakeEventButton(offerPlate, "AdsUpLevelWatchBtn", "popup.ad.watch", kBottom,
                                           {-190.0f, 100.0f}, {330.0f, 130.0f}, ButtonEvent::FreeLevelAdvert0, hub,
                                           &offer);
  Text& left = MakeLabel(offerPlate, "AdsUpLevelLeft", "", kBottom, {-190.0f, 200.0f}, {330.0f, 50.0f}, 30.0f);
  left.SetColor(kInk);
  // The object is stored and not its Text. BuildUpgrades fetches the Text from it later to
  // register it with the advert allowance.
  popups._adsUpLevelLeft = &left.gameObject();
  GameObject* offerPtr = &offer;
  MakeLocalButton(offerPlate, "AdsUpLevelCloseBtn", "upgrade.nothanks", kBottom, {190.0f, 100.0f}, {330.0f, 130.0f},
                  &popups, [offerPtr] { Close(offerPtr); });
  popups._adsUpLevelPopUp = &offer;

  GameObject& refill = MakeModal(layer, "AdsResetSkillPopUp", {900.0f, 640.0f}, "upgrade.refill.title");
  GameObject& refillPlate = PlateOf(refill);
  popups._adsResetSkillText =
      &MakeLocalLabel(refillPlate, "Text", "upgrade.refill.text", kCenter, {0.0f, 30.0f}, {800.0f, 220.0f}, 42.0f, kInk);
  // As with the level offer, the event given here is a starting value, and the BtnAni is kept by
  // the PopUpManager.
  popups._adsResetSkillBtn = &MakeEventButton(refillPlate, "AdsResetSkillWatchBtn", "popup.ad.watch", kBottom,
                                              {-190.0f, 100.0f}, {330.0f, 130.0f}, ButtonEvent::RefillRageAdvert, hub,
                                              &refill);
  GameObject* refillPtr = &refill;
  MakeLocalButton(refillPlate, "AdsResetSkillCloseBtn", "upgrade.nothanks", kBottom, {190.0f, 100.0f},
                  {330.0f, 130.0f}, &popups, [refillPtr] { Close(refillPtr); });
  popups._adsResetSkillPopUp = &refill;

  GameObject& artifact = MakeModal(layer, "ArtifactPopUp", {860.0f, 780.0f}, "artifact.title");
  GameObject& artifactPlate = PlateOf(artifact);
  popups._artifactImage = &MakeImage(artifactPlate, "Image", "", Color{}, kCenter, {0.0f, 70.0f}, {260.0f, 260.0f});
  popups._artifactTitleText = &MakeLabel(artifactPlate, "Name", "", kCenter, {0.0f, -130.0f}, {800.0f, 80.0f}, 50.0f);
  popups._artifactTitleText->SetColor(kInk);
  GameObject* artifactPtr = &artifact;
  // A plain button: it closes the popup and sends no event to the hub.
  MakeLocalButton(artifactPlate, "ArtifactPopUpOkBtn", "popup.ok", kBottom, {0.0f, 90.0f}, {340.0f, 120.0f}, &popups,
                  [artifactPtr] { Close(artifactPtr); });
  popups._artifactPopUp = &artifact;

  // The offline earnings: collect them (event 27), or watch an advert for twice as many (event 28).
  // Tall enough for the slot machine the reward layer puts between the coins and the buttons.
  GameObject& away = MakeModal(layer, "OffLineRewardPopUp", {900.0f, 1160.0f}, "offline.title");
  GameObject& awayPlate = PlateOf(away);
  // Its title is a long one: set smaller, in a box that keeps clear of the close button on both sides.
  if (GameObject* title = awayPlate.Find("Title")) {
    title->GetComponent<Text>()->SetFontSize(50.0f);
    // The width becomes 900 - 260 = 640 instead of the 740 set by MakeModal. The close button
    // reaches 120 units in from the right edge and the centred title ends at 130, so 10 units stay
    // free.
    title->GetComponent<RectTransform>()->SetSizeDelta({900.0f - 2.0f * 130.0f, 110.0f});
  }
  MakeImage(awayPlate, "Coin", "coin", Color{}, kCenter, {-200.0f, 330.0f}, {120.0f, 120.0f});
  popups._offLineRewardText = &MakeLabel(awayPlate, "Coins", "", kCenter, {60.0f, 330.0f}, {460.0f, 110.0f}, 64.0f,
                                         TextAlignment::MiddleLeft);
  popups._offLineRewardText->SetColor(kInk);
  MakeEventButton(awayPlate, "OffLineGetBtn", "popup.collect", kBottom, {-200.0f, 100.0f}, {330.0f, 130.0f},
                  ButtonEvent::OfflineEarnings, hub, &away);
  BtnAni& twice = MakeEventButton(awayPlate, "OffLineAdBtn", "offline.twice", kBottom, {200.0f, 100.0f},
                                  {330.0f, 130.0f}, ButtonEvent::OfflineEarningsAdvert, hub, &away);
  // Only the advert button is handed over, so the PopUpManager can treat it apart from the plain
  // collect button.
  popups._offLineBtn = &twice.gameObject();
  popups._offLineRewardPopUp = &away;
  // The row opens this popup through its own pointer, so it is linked here once the popup exists.
  if (offline) offline->_popUp = &away;

  // The first time a skill is offered: the skill's view over the dark screen; its button (event 99)
  // closes it and the dark screen.
  GameObject& dark = MakeStretch(layer, "BlockBg");
  dark.AddComponent<Image>("shade", Color{0.0f, 0.0f, 0.0f, 0.6f});
  dark.SetActive(false);
  popups._blockBg = &dark;
  // Created after the dark screen in the same layer, so it is drawn above it. With the order
  // swapped, the shade would cover the popup.
  GameObject& first = MakeModal(layer, "FirstSkillPopUp", {880.0f, 820.0f}, "skill.first.title");
  GameObject& firstPlate = PlateOf(first);
  // The views are stored in table order, so _skillView[n] is the view of skill n only while the
  // table lists the skills by number starting at 0.
  for (const SkillData& skill : tables.skills) {
    GameObject& view =
        MakeRect(firstPlate, "SkillView" + std::to_string(skill.skill), kCenter, {0.0f, 20.0f}, {800.0f, 440.0f});
    MakeImage(view, "Icon", skill.icon, Color{}, kTop, {0.0f, -110.0f}, {200.0f, 200.0f});
    MakeLocalLabel(view, "Name", "skill.name." + std::to_string(skill.skill), kCenter, {0.0f, -60.0f}, {780.0f, 70.0f},
                   48.0f, kInk);
    // Rage and lightning have their buttons on the battle strip, the forge skills by the anvil.
    const bool onStrip = skill.action == SkillAction::Rage || skill.action == SkillAction::Lightning;
    // The text key differs by place, because the line tells the player where to find the new
    // button.
    MakeLocalLabel(view, "Text", onStrip ? "skill.first.text.strip" : "skill.first.text", kBottom, {0.0f, 10.0f},
                   {780.0f, 90.0f}, 30.0f, kInk);
    view.SetActive(false);
    popups._skillView.push_back(&view);
  }
  MakeEventButton(firstPlate, "FirstSkillOkBtn", "popup.ok", kBottom, {0.0f, 90.0f}, {340.0f, 120.0f},
                  ButtonEvent::CloseDarkScreen, hub, &first);
  popups._firstOpenSkillPop = &first;

  // The dark screen is left out of this list, since it is a backdrop with no animator of its own.
  for (GameObject* popup : {&offer, &refill, &artifact, &away, &first}) popups._popUpTotal.push_back(popup);
}

}  // namespace

// Expects refs to hold the game manager, player state, popup manager, hub, main object, popup
// layer and number formatter, with the panels and skill buttons already made; the generator, stage
// manager, shop and advert allowance may be null. Rows come first because the skills, artifacts,
// popups and final links look them up. A table value that does not fit the scene throws
// DataTableError and ends the build.
void BuildUpgrades(Scene& scene, PlayRefs& refs) {
  Engine& engine = scene.GetEngine();
  const UpgradeTables& tables = Tables(engine);
  GameManager& gm = *refs.gameManager;
  PlayerState& player = *refs.playerState;
  PopUpManager& popups = *refs.popUpManager;
  ParentComponent& hub = *refs.hub;
  Generator* generator = hub._generator;
  std::array<PlayerWpState*, 4> stats{};
  // The loop copies at most four pointers. Without a generator, or with a shorter list, the
  // remaining entries stay null and are passed on as null.
  if (generator) {
    for (size_t k = 0; k < 4 && k < generator->_playerWpState.size(); ++k) stats[k] = generator->_playerWpState[k];
  }
  // Kind 3 is the pet slot; the cast gives null if the slot is empty or holds another class.
  auto* pets = dynamic_cast<EquipPet*>(hub._equips[3]);
  // Only grows the list: existing rates are kept and new entries start at 0.
  if (gm._getCoinRate.size() < 2) gm._getCoinRate.resize(2, 0);

  // The row and artifact components live on their own objects below this one, apart from their
  // lines on the panels, so hiding a panel does not deactivate them.
  GameObject& holders = refs.main->CreateChild("Upgrades");
  auto& adverts = holders.AddComponent<UpgradeAdverts>();
  Built built;

  // Rows, panel by panel, in the order of the table.
  const std::array<std::pair<UpgradePanel, int>, 3> panels = {
      {{UpgradePanel::Warrior, PANEL_WARRIOR_UPGRADE}, {UpgradePanel::Forge, PANEL_FORGE_UPGRADE}, {UpgradePanel::Skill, PANEL_SKILL}}};
  for (const auto& [panelKind, panelIndex] : panels) {
    // A panel missing from the scene is skipped with its rows, so their keys are absent from the
    // lookups further down.
    if (panelIndex >= static_cast<int>(gm._panel.size()) || !gm._panel[static_cast<size_t>(panelIndex)]) continue;
    GameObject& panel = *gm._panel[static_cast<size_t>(panelIndex)];
    ResizePanel(panel);
    GameObject& rows = MakeStretch(panel, "Rows");
    int count = 0;
    // The rows are counted before any is built, because the height of each depends on how many
    // share the panel.
    for (const UpgradeRowData& data : tables.rows) count += data.panel == panelKind ? 1 : 0;
    // The inner maximum avoids a division by zero for a panel without rows. With 10 rows the share
    // of 193 is cut to 150; with 16 it is about 120.6.
    const float height = std::min(kMaxRowHeight, (kPanelHeight - kRowsTop - kRowsBottom) / std::max(count, 1));
    int i = 0;
    for (const UpgradeRowData& data : tables.rows) {
      if (data.panel != panelKind) continue;
      GameObject& holder = holders.CreateChild(data.key + "Row");
      // The component comes first because the line's buy button calls it; Configure follows last
      // because it needs both the component and the finished line.
      WarriorUpgrade& row = AddUpgradeRow(holder, data.className);
      // The counter advances only for rows of this panel, so rows of other panels in between leave
      // no gap. At a height of 150 the tops are 150, 300, 450 and so on.
      const RowView view = BuildRowView(rows, data, kRowsTop + height * static_cast<float>(i++), height, row);
      Configure(row, data, view);
      // If two rows share a key, the map keeps the later one while the ordered list holds both.
      built.rows[data.key] = &row;
      built.order.push_back(&row);

      WarriorUpgrade* rowPtr = &row;
      // This chain adds the extra widgets of special classes, and the first match wins. Ordinary
      // rows match none and keep the plain line.
      if (auto* level = dynamic_cast<WarriorUpgrade_Level*>(&row)) {
        level->_playerWp = stats;
        // The height follows the row: at 150, 42 percent would be 63 and is cut to 56, while at
        // 120 it is 50.4. The button starts hidden and is handed to the row.
        Button& bonus = MakeButton(*view.root, data.key + "BonusBtn", "button", kLeft, {400.0f, -22.0f},
                                   {120.0f, std::min(height * 0.42f, 56.0f)}, "Claim x2", level,
                                   [level] { level->ClickBonus(); });
        bonus.gameObject().SetActive(false);
        level->_bonusBtn = &bonus.gameObject();
        Image& bar = MakeImage(*view.root, "Progress", "hp_bar", kBar, kBottom, {0.0f, 6.0f}, {kRowWidth - 40.0f, 8.0f});
        bar.SetFillMethod(FillMethod::Horizontal);
        bar.SetFillAmount(0.0f);
        bar.SetRaycastTarget(false);
        level->_bonusProgressBar = &bar;
      } else if (auto* speed = dynamic_cast<WarriorUpgrade_SpeedMakeStar*>(&row)) {
        speed->_equipStar = hub._equipStar;
        speed->_newBigNumber = refs.bigNumber;
        // This row has no levels, so the shared level, "Lv" and arrow parts are switched off and
        // the two figures carry fixed texts instead.
        view.level->gameObject().SetActive(false);
        if (GameObject* lv = view.root->Find("Lv")) lv->SetActive(false);
        view.current->SetText(std::to_string(WarriorUpgrade_SpeedMakeStar::STARS) + " stars");
        if (GameObject* arrow = view.controls->Find("Arrow")) arrow->SetActive(false);
        view.next->SetText("then 1 h");
        // The lock sits between the button's image and its price, which counts the hour down meanwhile.
        GameObject& lock = LockOver(view.buy->gameObject(), "", kCenter, {}, {230.0f, 88.0f});
        // The lock was created after the price and would cover it. Configure has made this label
        // the row's timer, so it must stay visible above the lock.
        view.price->gameObject().SetAsLastSibling();
        speed->_lockBtn = &lock;
      } else if (auto* skill = dynamic_cast<WarriorUpgrade_CrazyMode*>(&row)) {
        // The line names the tier when the skill's table row is known (below).
        skill->_lockBtn = &LockOver(*view.root, " ", kRight, {-300.0f, 0.0f}, {580.0f, height - 20.0f});
        if (GameObject* line = skill->_lockBtn->Find("Text")) skill->_lockText = line->GetComponent<Text>();
      } else if (auto* automatic = dynamic_cast<Upgrade_Auto*>(&row)) {
        // Extra selects one of the two automatic timers. The range is tested first, so the array
        // is not indexed with a bad value; a missing icon is refused as well.
        if (data.extra < 0 || data.extra > 1 || !gm._autoIcon[static_cast<size_t>(data.extra)]) {
          Fail(data, "Extra", "the scene has no automatic timer " + std::to_string(data.extra));
        }
        GameObject* icon = gm._autoIcon[static_cast<size_t>(data.extra)];
        automatic->_timerBtn = icon;
        automatic->_autoMakeOnOff = icon->GetComponent<AutoMakeOnOff>();
        // Placed under the controls, so it is shown and hidden together with the figures when the
        // row switches _totalBtn.
        Button& toggle = MakeButton(*view.controls, data.key + "OnOffBtn", "button", kLeft, {400.0f, -22.0f},
                                    {110.0f, std::min(height * 0.42f, 56.0f)}, "On", automatic,
                                    [automatic] { automatic->ClickOnOffBtn(); });
        if (GameObject* caption = toggle.gameObject().Find("Caption")) automatic->_onOffText = caption->GetComponent<Text>();
      }

      // From here on the tests are independent of the chain above and connect a row to the objects
      // it changes. The stat entries are fixed by class: 2 for magic, 0 for critical damage and 3
      // for pets.
      if (auto* r = dynamic_cast<WarriorUpgrade_Magic*>(&row)) r->_playerWpState = stats[2];
      if (auto* r = dynamic_cast<WarriorUpgrade_CriDmg*>(&row)) r->_playerWpState = stats[0];
      if (auto* r = dynamic_cast<WarriorUpgrade_Pet*>(&row)) {
        r->_equipPet = pets;
        r->_playerWpState = stats[3];
        // Checks the count reached at the top level against the strip. Starting at 0 with a step
        // of 1, a maximum level of 4 gives 4 and passes, while 5 is refused.
        if (data.initData + data.calculNum * data.maxLevel > 4) Fail(data, "MaxLevel", "the strip has room for 4 pets");
      }
      if (auto* r = dynamic_cast<WarriorUpgrade_BonusStar*>(&row)) r->_equipStar = hub._equipStar;
      if (auto* r = dynamic_cast<WarriorUpgrade_CombineStar*>(&row)) r->_equips = hub._equips;
      if (auto* r = dynamic_cast<WarriorUpgrade_MakeSave*>(&row)) r->_equips = hub._equips;
      if (auto* r = dynamic_cast<Upgrade_InitTearUp*>(&row)) {
        // Extra is the equipment kind and indexes both the equips and the stats, so the table must
        // keep it between 0 and 3.
        const size_t kind = static_cast<size_t>(data.extra);
        r->_typeNum = data.extra;
        r->_equipWeapon = hub._equips[kind];
        r->_equipPet = kind == 3 ? pets : nullptr;
        r->_playerWpState = stats[kind];
        // The top level may not exceed the tiers the equipment has. The test is skipped when that
        // slot is empty.
        if (r->_equipWeapon && data.maxLevel > r->_equipWeapon->_maxTearLevel) {
          Fail(data, "MaxLevel", "kind " + std::to_string(kind) + " has " + std::to_string(r->_equipWeapon->_maxTearLevel) +
                                     " tiers");
        }
      }
      if (auto* r = dynamic_cast<Upgrade_MaxPut*>(&row)) {
        r->_pocketPutNum = data.extra;
        // A board without pocket columns counts as one pocket, so the limit below is not zero for
        // want of columns.
        const int pockets = std::max(1, static_cast<int>(gm._pocketCol.size()));
        // Extra is the number of pieces per pocket. With 3 pockets of 5 the limit is 15: a start
        // of 5 and 10 levels just fits, and 11 levels are refused.
        if (data.initData + data.maxLevel > pockets * data.extra) {
          Fail(data, "MaxLevel", "the board's " + std::to_string(pockets) + " pockets hold " +
                                     std::to_string(pockets * data.extra) + " pieces");
        }
        gm._maxPut = r;
      }
      // Compared by name and not by cast, so a row of a derived class is not taken for this one.
      if (data.className == "WarriorUpgrade_MakeTime") gm._upgradeMakeTime = &row;
      // Zero means the row has no free-level advert. Other numbers count from FIRST_FREE_LEVEL,
      // which itself maps to slot 0, and must stay within the array because the index is not
      // checked.
      if (data.adsNum != 0) adverts._freeLevelRows[static_cast<size_t>(data.adsNum - UpgradeAdverts::FIRST_FREE_LEVEL)] = rowPtr;
    }
  }

  // The warrior level feeds the stat components' roots and the chapter unlocks.
  auto* level = dynamic_cast<WarriorUpgrade_Level*>(built.rows["WUp0"]);
  // The level pointer is null when row "WUp0" is absent or of another class, and is passed on as
  // such.
  if (hub._stageManager) hub._stageManager->_warriorUpgrade = level;
  for (PlayerWpState* s : stats) {
    if (!s) continue;
    // The second row is optional. Asking count() first avoids adding an empty "WUp1" entry to the
    // map.
    s->_wUpgrade = {built.rows["WUp0"], built.rows.count("WUp1") ? built.rows["WUp1"] : nullptr};
  }

  // Skills: the rows that unlock and tune them, and their buttons.
  for (const SkillData& skill : tables.skills) {
    // A row name that was not built, or one of another class, gives null here and is refused by
    // the check after the switch.
    auto* row = dynamic_cast<WarriorUpgrade_CrazyMode*>(built.rows[skill.row]);
    GameObject* button = nullptr;
    switch (skill.action) {
      case SkillAction::Rage: button = player._skillOnOff[0]; break;
      case SkillAction::Lightning: button = player._skillOnOff[1]; break;
      case SkillAction::MakeFull: button = gm._skillOnOff[0] ? &gm._skillOnOff[0]->gameObject() : nullptr; break;
      case SkillAction::Anvil: button = gm._skillOnOff[1] ? &gm._skillOnOff[1]->gameObject() : nullptr; break;
    }
    // Must come before SkillButton, which takes the button by reference, and before the row is
    // written to.
    if (!button || !row) throw DataTableError("Skills.csv: the scene has no button for skill " + skill.name);
    SkillOnOff& cooldown = SkillButton(*button, skill, player, popups);
    // Row and cooldown point at each other: the cooldown reads its skill's row, and the row
    // reaches the cooldown and the button it belongs to.
    cooldown._crazyMode = row;
    row->_autoMakeOnOff = &cooldown;
    row->_timerBtn = button;
    // The button is hidden after it is fully wired; the row holds it as _timerBtn.
    button->SetActive(false);
    built.skills[static_cast<size_t>(skill.skill)] = row;
    row->_openTier = EquipWeapon::SkillOpenTier(skill.skill);
    built.buttons[static_cast<size_t>(skill.skill)] = &cooldown;
    // Refill numbers count from FIRST_REFILL, so that number maps to slot 0. The advert component
    // can then find the cooldown to refill from the event's number.
    adverts._refillSkills[static_cast<size_t>(skill.refillAds - UpgradeAdverts::FIRST_REFILL)] = &cooldown;
  }
  // Done after the loop, because the array is copied and would otherwise lack the skills not yet
  // reached.
  if (level) level->_modes = built.skills;
  for (EquipWeapon* equip : hub._equips) {
    if (equip) equip->_relineSkill = built.skills;
  }

  // Artifacts and the treasure chest.
  if (PANEL_ARTIFACT < static_cast<int>(gm._panel.size()) && gm._panel[PANEL_ARTIFACT]) {
    GameObject& panel = *gm._panel[PANEL_ARTIFACT];
    ResizePanel(panel);
    auto& chest = holders.CreateChild("ArtifactManager").AddComponent<ArtifactManager>();
    chest._warriorUpgrade_Level = level;
    // The price logic and the label below use the same constant, so a new price has to be changed
    // in one place only.
    chest._initPrice = kChestPrice;
    GameObject& box = MakeImage(panel, "Chest", "panel_dark", kRowBack, kTop, {0.0f, -250.0f}, {kRowWidth, 200.0f})
                          .gameObject();
    MakeImage(box, "Icon", "goblin_bag", Color{}, kLeft, {100.0f, 0.0f}, {150.0f, 150.0f}).SetRaycastTarget(false);
    Localize(Ink(MakeLabel(box, "Name", "", kLeft, {400.0f, 30.0f}, {420.0f, 60.0f}, 40.0f, TextAlignment::MiddleLeft)),
             "artifact.chest.name");
    Localize(Ink(MakeLabel(box, "Text", "", kLeft, {400.0f, -32.0f}, {420.0f, 50.0f}, 28.0f, TextAlignment::MiddleLeft),
                 kDimInk),
             "artifact.chest.text");
    ArtifactManager* chestPtr = &chest;
    Button& buy = MakeButton(box, "ChestBtn", "button", kRight, {-150.0f, 0.0f}, {260.0f, 110.0f}, "", &chest,
                             [chestPtr] { chestPtr->CheckPrice(); });
    MakeImage(buy.gameObject(), "Currency", "diamond", Color{}, kLeft, {40.0f, 0.0f}, {54.0f, 54.0f}).SetRaycastTarget(false);
    chest._priceText = &MakeLabel(buy.gameObject(), "Price", std::to_string(static_cast<int>(kChestPrice)), kCenter,
                                  {26.0f, 0.0f}, {180.0f, 70.0f}, 40.0f);
    chest._priceBtn = &buy;
    chest._buyBtnImage = buy.gameObject().GetComponent<Image>();

    GameObject& grid = MakeStretch(panel, "Artifacts");
    // Five columns share the row width, so each cell is 1040 / 5 = 208 wide, with 10 units of it
    // left as a gap.
    const float cellW = kRowWidth / kArtifactColumns;
    const float cellH = 380.0f;
    for (size_t i = 0; i < tables.artifacts.size(); ++i) {
      const ArtifactData& data = tables.artifacts[i];
      const int col = static_cast<int>(i) % kArtifactColumns;
      const int line = static_cast<int>(i) / kArtifactColumns;
      GameObject& cell = MakeImage(grid, data.key, "panel_dark", kRowBack, kTop,
                                   {-kRowWidth * 0.5f + cellW * (static_cast<float>(col) + 0.5f),
                                    -(390.0f + cellH * (static_cast<float>(line) + 0.5f))},
                                   {cellW - 10.0f, cellH - 12.0f})
                             .gameObject();
      cell.GetComponent<Image>()->SetRaycastTarget(false);
      GameObject& holder = holders.CreateChild(data.key + "Artifact");
      // Whatever class the table names, the artifact is handled as an Artifact_03 for the common
      // fields; the casts below fill what particular classes add.
      Artifact_03& artifact = AddArtifact(holder, data.className);
      artifact._saveName = data.saveName;
      artifact._saveNum = data.saveNum;
      artifact._calculNum = data.calculNum;
      artifact._maxLevel = data.maxLevel;
      artifact._unit = data.unit;
      artifact._image = &MakeImage(cell, "Image", data.image, Color{}, kTop, {0.0f, -85.0f}, {130.0f, 130.0f});
      artifact._image->SetRaycastTarget(false);
      artifact._name = &Localize(Ink(MakeLabel(cell, "Name", data.name, kTop, {0.0f, -185.0f}, {cellW - 16.0f, 44.0f}, 24.0f)),
                                 "artifact.name." + data.key);
      Localize(Ink(MakeLabel(cell, "Lv", "Lv", kTop, {-28.0f, -232.0f}, {50.0f, 36.0f}, 24.0f), kDimInk), "upgrade.lv");
      artifact._curLevelText = &Ink(MakeLabel(cell, "Level", "0", kTop, {26.0f, -232.0f}, {70.0f, 36.0f}, 24.0f), kDimInk);
      artifact._curInfoText = &Ink(MakeLabel(cell, "Cur", "", kTop, {0.0f, -280.0f}, {cellW - 16.0f, 36.0f}, 23.0f));
      artifact._nextInfoText = &Ink(MakeLabel(cell, "Next", "", kTop, {0.0f, -320.0f}, {cellW - 16.0f, 36.0f}, 23.0f));
      if (auto* a = dynamic_cast<Artifact_00*>(&artifact)) {
        a->_initDataFloat = data.initDataFloat;
        a->_calculNumFloat = data.calculNumFloat;
      }
      // The target indexes the four stat entries without a check, so the table must keep it
      // between 0 and 3.
      if (auto* a = dynamic_cast<Artifact_01*>(&artifact)) a->_playerWpState = stats[static_cast<size_t>(data.target)];
      if (auto* a = dynamic_cast<Artifact_04*>(&artifact)) a->_playerWpState = stats[static_cast<size_t>(data.target)];
      if (auto* a = dynamic_cast<Artifact_15*>(&artifact)) a->_equipStar = hub._equipStar;
      if (auto* a = dynamic_cast<Artifact_16*>(&artifact)) a->_number = data.number;
      // Shown from the start, so a player sees what each one would give.
      artifact.CheckMaxLevel();
      // Added in table order, so an artifact's position in the chest's list equals its index in
      // the table.
      chest._artifacts.push_back(&artifact);
    }
  }

  auto* offline = dynamic_cast<WarriorUpgrade_OffAddCoin*>(
      [&]() -> WarriorUpgrade* {
        // Takes the first row of this class in build order. If there is none, the null passes
        // through the outer cast and the links below receive null.
        for (WarriorUpgrade* row : built.order) {
          if (dynamic_cast<WarriorUpgrade_OffAddCoin*>(row)) return row;
        }
        return nullptr;
      }());
  hub._upgradeAdverts = &adverts;
  hub._offAddCoin = offline;
  if (offline) {
    // The save component is looked up by the name of its object under the hub; if that child is
    // absent the row's pointer is left untouched.
    if (GameObject* hubSave = hub.gameObject().Find("SaveLoadData")) {
      offline->_saveLoadData = hubSave->GetComponent<SaveLoadData>();
    }
  }
  if (hub._orvikManager) hub._orvikManager->_offAddCoin = offline;
  // Runs after the offline row is found, as the popup is linked to it, and before the allowance
  // block, which reads the label this call creates.
  BuildUpgradePopups(*refs.popupLayer, popups, refs.hub, offline, tables);
  // The free levels' daily allowance: the offer shows what is left and refuses beyond it.
  if (AdvertAllowance* allowance = refs.advertAllowance) {
    adverts._allowance = allowance;
    popups._advertAllowance = allowance;
    if (popups._adsUpLevelLeft) {
      // Registers the offer's label in the list of the level adverts, so the allowance can write
      // the remaining count into it.
      allowance->_leftTexts[static_cast<size_t>(FreeAdvert::Levels)].push_back(popups._adsUpLevelLeft->GetComponent<Text>());
    }
  }

  // The shop's packs raise the warrior level and move the star rows' base.
  if (ShopManager* shop = hub._shopManager) {
    // The shop's links are set last, when the rows exist. A missing "Up8" or "Up9" gives null
    // without adding an entry to the map.
    shop->_level = level;
    shop->_makeStar = built.rows.count("Up8") ? built.rows["Up8"] : nullptr;
    shop->_combineStar = built.rows.count("Up9") ? built.rows["Up9"] : nullptr;
  }

  // Every formatted number refreshes the rows' marks.
  refs.bigNumber->_warriorUpgrade = built.order;
}

}  // namespace anvil::scenes
