// The backend's interface in the main scene: the service manager's peers and settings, the waiting popups,
// the postbox panel with its entry templates, the coupon box, the side buttons of the online services, the
// ranking panel's rows, the news titles and the service-info popups.
#include <array>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "board/EquipPet.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ParentComponent.h"
#include "combat/CombatLimits.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"
#include "online/Mail.h"
#include "online/ORVIKGames.h"
#include "online/OrvikManager.h"
#include "online/RankingManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiInputField.h"
#include "platform/UiText.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/AdManager.h"
#include "rewards/BuffOnOff.h"
#include "scenes/PlayParts.h"
#include "scenes/PlayUiKit.h"
#include "scenes/SceneKit.h"
#include "shop/ShopBuff.h"
#include "shop/ShopBuffOnOff.h"
#include "shop/ShopManager.h"
#include "ui/BtnAni.h"
#include "ui/PopUpManager.h"

namespace anvil::scenes {
namespace {

// The Vec2 constants that name a corner or the middle are anchors as fractions of the parent, x
// from the left and y from the bottom. {0, 1} is therefore the top left corner, and offsets from
// it go right with positive x and down with negative y.
constexpr Vec2 kMiddle{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 1.0f};
// BuildRanking makes this many rows ahead of time and leaves them inactive, so it is also the
// longest list the panel has rows for.
constexpr int kRankingRows = 50;
// The pages the social buttons of the options open: the game's fan pages on two social networks and its
// forum.
constexpr std::array<const char*, 2> kFanPages = {"https://anvil.invalid/fans/first", "https://anvil.invalid/fans/second"};
constexpr const char* kForumPage = "https://anvil.invalid/forum";
constexpr int kRankingPets = 3;
// The tiers of each piece's place table when the equipment has no names yet.
constexpr std::size_t kRankingTierRows = 79;
// A ranking row's piece pictures: places from the row's right edge, and their size.
constexpr Vec2 kRankWeaponAt{-200, 0};
// Weapon, shield and helm stand 55 units apart and each picture is 50 wide, which leaves 5 between
// neighbours. The same three places go into both the rows' images and the ranking manager's place
// tables, so change them here and not at one of the uses.
constexpr Vec2 kRankShieldAt{-145, 0};
constexpr Vec2 kRankHelmAt{-90, 0};
constexpr Vec2 kRankPieceSize{50, 50};

// A plain popup shown while a backend request runs: a dark plate with one line.
GameObject& WaitingPopup(GameObject& layer, const std::string& name, const std::string& line) {
  // The popup starts hidden and has no button, so the player cannot close it. Unlike the modals
  // built below, it is not added to _popUpTotal. The caller keeps the returned object as the
  // handle for showing and hiding it.
  GameObject& popup = MakeRect(layer, name, kMiddle, {0.0f, 0.0f}, {820.0f, 260.0f});
  popup.AddComponent<Image>("panel_dark", Color{0.1f, 0.1f, 0.12f, 0.92f});
  MakeLabel(popup, "Text", line, kMiddle, {}, {780.0f, 200.0f}, 52.0f).SetColor(Color{1, 1, 1, 1});
  popup.SetActive(false);
  return popup;
}

// What one postbox entry template shows.
struct MailLook {
  // The templates below fill this struct by position, so the order of the fields matters. The last
  // two may be left out, which gives no boost icon and no x2 mark.
  std::string name;
  std::string title;
  std::string icon;
  // Sorts the entries for Mail: 1 for coins and diamonds, 2 for boosts, 3 for the goblin bags, 4
  // for the stork time, and 0 for packs, the no-adverts entry and achievements.
  int kindNum;
  // Set only for boost entries. It points at the icon object owned by the advert or shop boost,
  // not at a picture of the mail entry itself.
  GameObject* buffIcon = nullptr;
  // True for the x2 boosts, whose icons come from the advert manager, and false for the x3 boosts,
  // whose icons come from the shop. Change it together with the icon lookup used beside it.
  bool twoX = false;
};

// An entry template: icon, title line, message, time left and its get button.
PrefabRef MailTemplate(const MailLook& look, PlayRefs& refs) {
  // The two pointers are copied out of refs here, and look is captured by value, so the builder
  // does not depend on the caller's objects when it runs. Both managers must already be in refs,
  // since a later change to refs does not reach the template.
  BigNumber* bigNumber = refs.bigNumber;
  PopUpManager* popups = refs.popUpManager;
  return MakePrefab(look.name, [look, bigNumber, popups](GameObject& entry) {
    auto& rect = entry.AddComponent<RectTransform>();
    // Both anchors are the middle of the parent's top edge, so an entry keeps its 840 by 110 size
    // and its position is measured down from the top of the list, however tall the list grows.
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.SetSizeDelta({840.0f, 110.0f});
    entry.AddComponent<Image>("panel_dark", Color{0.22f, 0.18f, 0.14f, 0.95f});
    auto& mail = entry.AddComponent<Mail>();
    mail._bigNumber = bigNumber;
    mail._popUpManager = popups;
    mail._kindNum = look.kindNum;
    mail._buffIcon = look.buffIcon;
    mail._2xBuff = look.twoX;
    MakeImage(entry, "Icon", look.icon, Color{}, {0.0f, 0.5f}, {60, 0}, {80, 80});
    Text& title = MakeLabel(entry, "Title", look.title, {0.0f, 0.5f}, {330, 22}, {440, 50}, 36.0f, TextAlignment::MiddleLeft);
    // The title and the count label have the same place, size and starting text. The title is
    // hidden so that the two are not drawn over each other; Mail holds pointers to both.
    title.gameObject().SetActive(false);
    mail._title = &title;
    mail._countText = &MakeLabel(entry, "Count", look.title, {0.0f, 0.5f}, {330, 22}, {440, 50}, 36.0f, TextAlignment::MiddleLeft);
    mail._countText->SetColor(Color{1, 1, 1, 1});
    mail._msgText = &MakeLabel(entry, "Message", "", {0.0f, 0.5f}, {330, -24}, {440, 40}, 28.0f, TextAlignment::MiddleLeft);
    mail._msgText->SetColor(Color{0.85f, 0.85f, 0.8f, 1});
    mail._limitTimeText = &MakeLabel(entry, "Time", "", {1.0f, 0.5f}, {-250, 0}, {140, 50}, 30.0f);
    mail._limitTimeText->SetColor(Color{0.95f, 0.8f, 0.4f, 1});
    // The handler captures the Mail that was just added to this entry, so each object the builder
    // fills gets a button tied to its own component and not to one shared by the template.
    Mail* mailPtr = &mail;
    Button& get = MakeButton(entry, "GetBtn", "button", {1.0f, 0.5f}, {-90, 0}, {150, 80}, "Get", &mail,
                             [mailPtr] { mailPtr->ClickGetBtn(); });
    mail._btn = &get.gameObject();
  }, true);
}

// Builds the panel and hands its list, sizer and entry templates to the online manager. The hub
// must be set, with its advert and shop managers filled in, because the boost icons are looked up
// once, here.
void BuildPostbox(PlayRefs& refs, OrvikManager& orvik) {
  GameObject& panel = MakeModal(*refs.popupLayer, "PostboxPanel", {900, 1500}, "online.postbox.title");
  GameObject& plate = PlateOf(panel);
  // The list hangs from the top of a view below the title; the sizer sets its height from the entries.
  GameObject& view = MakeRect(plate, "Viewport", {0.5f, 1.0f}, {0, -820}, {860, 1240});
  GameObject& list = MakeRect(view, "MailList", {0.5f, 1.0f}, {0, 0}, {860, 0});
  // The anchors span the top edge of the view and the offsets are zero, which replaces the size
  // given above: the list becomes as wide as the view, 860, with no height of its own until the
  // sizer sets one.
  list.GetComponent<RectTransform>()->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  list.GetComponent<RectTransform>()->SetOffsets({0, 0}, {0, 0});
  auto& sizer = list.AddComponent<RectOffset>();
  sizer._rectOffset = list.GetComponent<RectTransform>();
  orvik._postboxPanel = &panel;
  orvik._mailTr = &list;
  orvik._mailSpacing = 120.0f;
  orvik._rectOffset = &sizer;
  refs.popUpManager->_popUpTotal.push_back(&panel);

  AdManager* ads = refs.hub->_adManager;
  ShopManager* shop = refs.hub->_shopManager;
  // Follows manager, slot and icon, and gives null if one of them is missing, so an entry can be
  // built without its boost. The slots are ordered forge 0, gold 1, speed 2, which differs from
  // the order of the _buffMail templates: gold x2 asks for slot 1, not 0.
  auto adIcon = [ads](std::size_t k) -> GameObject* {
    return ads && ads->_ad_MakeDouble[k] && ads->_ad_MakeDouble[k]->_buffIcon ? &ads->_ad_MakeDouble[k]->_buffIcon->gameObject() : nullptr;
  };
  // The same lookup for the shop's boosts, with the same slot order: forge 0, gold 1, speed 2.
  auto shopIcon = [shop](std::size_t k) -> GameObject* {
    return shop && shop->_shopBuffs[k] && shop->_shopBuffs[k]->_shopBuffIcon
               ? &shop->_shopBuffs[k]->_shopBuffIcon->gameObject()
               : nullptr;
  };
  orvik._coinMail = MailTemplate({"CoinMail", "Coins", "coin", 1}, refs);
  orvik._diaMail = MailTemplate({"DiaMail", "Diamonds", "diamond", 1}, refs);
  // The boost entries, in the order of their templates: gold, speed and forge x3, gold, speed and forge x2.
  orvik._buffMail = {MailTemplate({"GoldX3Mail", "Coin boost x3", "boost_coin", 2, shopIcon(1), false}, refs),
                     MailTemplate({"SpeedX3Mail", "Speed boost x3", "boost_speed", 2, shopIcon(2), false}, refs),
                     MailTemplate({"CraftX3Mail", "Forge boost x3", "boost_forge", 2, shopIcon(0), false}, refs),
                     MailTemplate({"GoldX2Mail", "Coin boost x2", "boost_coin", 2, adIcon(1), true}, refs),
                     MailTemplate({"SpeedX2Mail", "Speed boost x2", "boost_speed", 2, adIcon(2), true}, refs),
                     MailTemplate({"CraftX2Mail", "Forge boost x2", "boost_forge", 2, adIcon(0), true}, refs)};
  // Weapon, shield, helm, pet: the order of the tabs, used again for _achMail below. The entries
  // are told apart by their index, so keep the order when adding or renaming one.
  orvik._goblinMail = {MailTemplate({"WeaponBagMail", "Weapon bag", "goblin_bag", 3}, refs),
                       MailTemplate({"ShieldBagMail", "Shield bag", "goblin_bag", 3}, refs),
                       MailTemplate({"HelmBagMail", "Helm bag", "goblin_bag", 3}, refs),
                       MailTemplate({"PetBagMail", "Pet bag", "goblin_bag", 3}, refs)};
  orvik._storkMail = MailTemplate({"StorkMail", "VIP stork time", "stork", 4}, refs);
  orvik._packMail = {MailTemplate({"StarterPackMail", "Starter pack", "pack", 0}, refs),
                     MailTemplate({"MasterPackMail", "Master pack", "pack", 0}, refs),
                     MailTemplate({"Vip30Mail", "VIP for 30 days", "pack", 0}, refs),
                     MailTemplate({"WarriorPackMail", "Warrior pack", "pack", 0}, refs)};
  orvik._noAdsMail = MailTemplate({"NoAdsMail", "No adverts", "pack", 0}, refs);
  orvik._achMail = {MailTemplate({"AchWeaponMail", "Weapon achievement", "badge", 0}, refs),
                    MailTemplate({"AchShieldMail", "Shield achievement", "badge", 0}, refs),
                    MailTemplate({"AchHelmMail", "Helm achievement", "badge", 0}, refs),
                    MailTemplate({"AchPetMail", "Pet achievement", "badge", 0}, refs)};
}

// Builds the code box and its redeem button. The popup is later found by the name "CouponPopUp" in
// BuildSideButtons, so a new name has to be changed in both places.
void BuildCoupon(PlayRefs& refs, OrvikManager& orvik) {
  GameObject& popup = MakeModal(*refs.popupLayer, "CouponPopUp", {880, 620}, "online.coupon.title");
  GameObject& plate = PlateOf(popup);
  GameObject& box = MakeRect(plate, "CouponInput", kCenter, {0, 40}, {640, 110});
  box.AddComponent<Image>("panel", Color{1, 1, 1, 1});
  auto& field = box.AddComponent<InputField>();
  field.textComponent = &MakeLabel(box, "Text", "", kCenter, {}, {600, 100}, 46.0f);
  field.textComponent->SetColor(kInk);
  field.placeholder = "Enter a code";
  // The label and the placeholder are assigned first, so the field already has both when its text
  // is set to empty.
  field.SetText("");
  orvik._couponInputField = &field;
  // The redeem button closes the box and redeems what it holds (what dispatcher event 55 does).
  GameObject* popupPtr = &popup;
  OrvikManager* orvikPtr = &orvik;
  MakeLocalButton(plate, "CouponOkBtn", "online.coupon.ok", kBottom, {0, 100}, {360, 120}, &orvik, [popupPtr, orvikPtr] {
    // This only starts the closing animation; the field is not cleared, so its text is still there
    // for the check on the next line. Without an animator the close is skipped and the code is
    // still redeemed.
    if (auto* a = popupPtr->GetComponent<Animator>()) a->SetTrigger("Close");
    orvikPtr->CouponCheck();
  });
  refs.popUpManager->_popUpTotal.push_back(&popup);
}

// The online service buttons: a row in the header band under the coin counter, left of the stage label,
// above the boss bar and clear of the skill buttons on the battle strip.
constexpr Vec2 kOnlineRowAt{20, -132};
// Four buttons fill the row exactly: three steps of 110 plus one width of 100 make 430. A fifth
// button needs a width of 540.
constexpr Vec2 kOnlineRowSize{430, 76};
constexpr Vec2 kOnlineButtonSize{100, 76};
constexpr float kOnlineButtonStep = 110;

// Gives a button's centre, measured from the row's left edge: slot 0 is at 50, slot 1 at 160 and
// slot 3 at 380, whose right edge is then 430, the end of the row.
Vec2 OnlineButtonAt(int slot) { return {kOnlineButtonSize.x * 0.5f + kOnlineButtonStep * static_cast<float>(slot), 0}; }

void BuildSideButtons(PlayRefs& refs, OrvikManager& orvik) {
  GameObject* hud = refs.hud ? refs.hud : refs.canvas;
  // kOnlineRowAt is the row's top left corner, while the rect is placed by its centre, so half the
  // size is added to x and taken from y: 20 + 215 = 235 and -132 - 38 = -170.
  GameObject& row = MakeRect(*hud, "OnlineButtons", kTopLeft, {kOnlineRowAt.x + kOnlineRowSize.x * 0.5f,
                                                               kOnlineRowAt.y - kOnlineRowSize.y * 0.5f}, kOnlineRowSize);
  const Vec2 left{0.0f, 0.5f};
  // Mail, news and help send an event through the hub. The coupon button has a handler of its own,
  // because it only has to open a popup of this scene.
  MakeEventButton(row, "MailBtn", "online.btn.mail", left, OnlineButtonAt(0), kOnlineButtonSize, ButtonEvent::Postbox, refs.hub, nullptr);
  MakeEventButton(row, "NewsBtn", "online.btn.news", left, OnlineButtonAt(1), kOnlineButtonSize, ButtonEvent::ForumThreads, refs.hub, nullptr);
  // The popup is looked up once, as the row is built, so BuildCoupon has to run first. If it is
  // not found, the button stays but does nothing when pressed.
  GameObject* coupon = refs.popupLayer->Find("CouponPopUp");
  MakeLocalButton(row, "CouponBtn", "online.btn.coupon", left, OnlineButtonAt(2), kOnlineButtonSize, &orvik, [coupon] {
    if (!coupon) return;
    // The object is made active before the trigger is set, so that the opening animation starts on
    // a live animator.
    coupon->SetActive(true);
    if (auto* a = coupon->GetComponent<Animator>()) a->SetTrigger("Open");
  });
  MakeEventButton(row, "HelpBtn", "online.btn.help", left, OnlineButtonAt(3), kOnlineButtonSize, ButtonEvent::Help, refs.hub, nullptr);
  // The buttons are fetched by the names given above, in the order mail, news, coupon. The help
  // button is not part of this list.
  orvik._bts = {row.Find("MailBtn"), row.Find("NewsBtn"), row.Find("CouponBtn")};
}

// Creates the ranking manager, links it with the equipment, the books and the stage manager, then
// fills the ranking panel. The panel, the books and the equipment must exist by now, because their
// pointers are copied here.
void BuildRanking(Scene& scene, PlayRefs& refs, OrvikManager& orvik) {
  GameObject& holder = refs.main->CreateChild("RankingManager");
  auto& ranking = holder.AddComponent<RankingManager>();
  ranking._orvikManager = &orvik;
  ranking._generator = refs.generator;
  for (std::size_t k = 0; k < ranking._weaponBook.size(); ++k) ranking._weaponBook[k] = refs.books[k];
  for (std::size_t k = 0; k < ranking._equipWeapon.size(); ++k) ranking._equipWeapon[k] = refs.equips[k];
  // The cast gives null if the pet slot holds some other kind of equipment, so _equipPet is set
  // only for a real EquipPet.
  ranking._equipPet = dynamic_cast<EquipPet*>(refs.equips[KIND_PET]);
  // The picture name's index is the warrior's id, so _idImage[2] is "warrior_2". The list has to
  // stay in id order.
  for (int id = 0; id < WARRIOR_COUNT; ++id) ranking._idImage.push_back("warrior_" + std::to_string(id));
  orvik._rankingManager = &ranking;
  if (refs.stageManager) refs.stageManager->_rankingManager = &ranking;

  GameObject& panel = *refs.gameManager->_panel[PANEL_RANKING];
  GameObject& names = MakeRect(panel, "ChapterNames", kTopLeft, {0, 0}, {10, 10});
  for (int c = 0; c < CHAPTER_COUNT; ++c) {
    const std::string name = refs.stageManager ? refs.stageManager->_chapterNameText[static_cast<std::size_t>(c)] : "";
    // An empty name, or no stage manager at all, falls back to a number counted from one: index 2
    // becomes "Chapter 3".
    Text& label = MakeLabel(names, "Chapter" + std::to_string(c + 1), name.empty() ? "Chapter " + std::to_string(c + 1) : name,
                            kCenter, {}, {10, 10}, 10.0f);
    // These labels are never meant to be seen. They only keep the chapter names as text objects,
    // indexed by chapter from zero, for the ranking manager to use.
    label.gameObject().SetActive(false);
    ranking._chapLang.push_back(&label);
  }
  GameObject& mine = MakeRect(panel, "MyRank", kTop, {0, -230}, {900, 90});
  mine.AddComponent<Image>("panel_dark", Color{0.3f, 0.22f, 0.1f, 0.95f});
  ranking._curRankText = &MakeLabel(mine, "Rank", "-", {0.0f, 0.5f}, {80, 0}, {140, 80}, 44.0f);
  ranking._nickNameText = &MakeLabel(mine, "Nickname", "", {0.0f, 0.5f}, {340, 0}, {360, 80}, 40.0f, TextAlignment::MiddleLeft);
  ranking._stageText = {&MakeLabel(mine, "Chapter", "", {1.0f, 0.5f}, {-250, 0}, {240, 80}, 32.0f),
                        &MakeLabel(mine, "Stage", "", {1.0f, 0.5f}, {-70, 0}, {110, 80}, 36.0f)};
  for (Text* t : {ranking._curRankText, ranking._nickNameText, ranking._stageText[0], ranking._stageText[1]}) {
    t->SetColor(Color{1, 1, 1, 1});
  }
  // Per tier, where each piece's picture sits in a row and how large it is. Every tier of our art is drawn
  // centred in the same square, so one place and size serve all tiers of a kind and both helm tables.
  for (int kind = 0; kind < 3; ++kind) {
    const EquipWeapon* equip = ranking._equipWeapon[static_cast<std::size_t>(kind)];
    // The tables need one entry per tier. The count comes from the equipment's name list; if the
    // equipment is missing or its list is still empty, 79 entries are made instead, so the tables
    // are never left empty.
    const std::size_t tiers = equip && !equip->_objectsName.empty() ? equip->_objectsName.size() : kRankingTierRows;
    const Vec2 at = kind == 0 ? kRankWeaponAt : kind == 1 ? kRankShieldAt : kRankHelmAt;
    std::vector<Vec2>& places = kind == 0 ? ranking.wpPos : kind == 1 ? ranking.sdPos : ranking._hmPos_Man;
    std::vector<Vec2>& sizes = kind == 0 ? ranking.wpScale : kind == 1 ? ranking.sdScale : ranking.hmScale;
    places.assign(tiers, at);
    sizes.assign(tiers, kRankPieceSize);
    // The helm has two place tables but one size table, so the second place table is filled here
    // with the same number of entries as the first.
    if (kind == 2) ranking._hmPos_Girl.assign(tiers, at);
  }
  GameObject& rows = MakeRect(panel, "Rows", kTop, {0, -300}, {900, 10});
  for (int r = 0; r < kRankingRows; ++r) {
    // Rows are 60 high and 64 apart, which leaves a gap of 4. The first is at -10, the second at
    // -74 and the fiftieth at -3146, far below the 10-high holder, which serves only as their
    // origin.
    GameObject& row = MakeRect(rows, "Row" + std::to_string(r + 1), kTop, {0, -10.0f - 64.0f * static_cast<float>(r)}, {900, 60});
    row.AddComponent<Image>("panel_dark", r % 2 ? Color{0.18f, 0.15f, 0.12f, 0.9f} : Color{0.24f, 0.2f, 0.15f, 0.9f});
    auto& info = row.AddComponent<RankInfo>();
    MakeLabel(row, "Place", std::to_string(r + 1), {0.0f, 0.5f}, {40, 0}, {70, 56}, 30.0f).SetColor(Color{1, 0.85f, 0.4f, 1});
    info._idImage = &MakeImage(row, "Portrait", "", Color{}, {0.0f, 0.5f}, {110, 0}, {54, 54});
    info._nickNameText = &MakeLabel(row, "Nickname", "", {0.0f, 0.5f}, {255, 0}, {210, 56}, 30.0f, TextAlignment::MiddleLeft);
    info._chapText = &MakeLabel(row, "Chapter", "", {0.5f, 0.5f}, {-10, 0}, {230, 56}, 24.0f);
    info._stageCountText = &MakeLabel(row, "Stage", "", {0.5f, 0.5f}, {165, 0}, {150, 56}, 24.0f);
    for (Text* t : {info._nickNameText, info._chapText, info._stageCountText}) t->SetColor(Color{1, 1, 1, 1});
    info.wp = &MakeImage(row, "Weapon", "", Color{}, {1.0f, 0.5f}, kRankWeaponAt, kRankPieceSize);
    info.sd = &MakeImage(row, "Shield", "", Color{}, {1.0f, 0.5f}, kRankShieldAt, kRankPieceSize);
    info.hm = &MakeImage(row, "Helm", "", Color{}, {1.0f, 0.5f}, kRankHelmAt, kRankPieceSize);
    for (int p = 0; p < kRankingPets; ++p) {
      // The pets form a column to the right of the helm: x stays at -35 while y goes 18, 0, -18.
      // Each starts hidden, as a player may have fewer than three.
      Image& pet = MakeImage(row, "Pet" + std::to_string(p), "", Color{}, {1.0f, 0.5f}, {-35.0f + 0.0f * p, 18.0f - 18.0f * p}, {22, 22});
      pet.gameObject().SetActive(false);
      info._petImage.push_back(&pet);
    }
    row.SetActive(false);
    // Rows are added in order, so _rankInfo[0] is the row labelled 1. They stay hidden until they
    // have an entry to show.
    ranking._rankInfo.push_back(&info);
  }
  // The "more" menu's ranking entry fetches the list as the panel opens.
  if (GameObject* menuButton = scene.FindAnywhere("RankingBtn")) {
    if (auto* button = menuButton->GetComponent<Button>()) {
      OrvikManager* orvikPtr = &orvik;
      button->AddClickHandler(&orvik, [orvikPtr] { orvikPtr->ViewRanking(); });
    }
  }
}

// Where the downloaded pictures show: the event banner in the news popup, the offer in its popup.
constexpr Vec2 kNewsPlateSize{900, 1080};
// The plate is 1080 high, so its centre is 540 below the top. The middle row is at 230 + 120 = 350
// below the top, and 540 - 350 gives the 190 used here.
constexpr Vec2 kNewsEmptyLineAt{0, 190};  // from the plate's centre: the middle of the three rows
// The banner covers 570 to 830 below the plate's top. The third row is centred at 470 and ends at
// 520, so 50 units stay free above the banner and 250 below it for the popup's button.
constexpr Vec2 kEventBannerAt{0, -700};
constexpr Vec2 kEventBannerSize{780, 260};
constexpr Vec2 kOfferPictureAt{0, 20};
constexpr Vec2 kOfferPictureSize{720, 360};

// Adds the threads and the banner to the news popup if the popup manager already has one, and
// skips that part otherwise. The update, offer and help popups are made in either case.
void BuildNewsAndInfo(PlayRefs& refs, OrvikManager& orvik) {
  PopUpManager& popups = *refs.popUpManager;
  if (popups._newsPopUp) {
    // The contents go on the popup's "Plate" child; a popup without one takes them directly.
    GameObject& plate = popups._newsPopUp->Find("Plate") ? *popups._newsPopUp->Find("Plate") : *popups._newsPopUp;
    // The three pinned threads take the place of the popup's general line; each opens its thread.
    // Without any thread the general line stands where the rows would be.
    if (GameObject* line = plate.Find("Text")) {
      line->SetActive(false);
      if (auto* rect = line->GetComponent<RectTransform>()) rect->SetAnchoredPosition(kNewsEmptyLineAt);
      orvik._newsEmptyLine = line;
    }
    OrvikManager* orvikPtr = &orvik;
    for (std::size_t i = 0; i < orvik._newsTitleText.size(); ++i) {
      // The index is captured by value, so each row keeps its own number. Rows use 0 to 2 and the
      // banner below passes 3 to the same method, so a fourth thread would need the banner's
      // number moved.
      const int num = static_cast<int>(i);
      Button& entry = MakeButton(plate, "NewsEntry" + std::to_string(i), "panel", kTop,
                                 {0, -230.0f - 120.0f * static_cast<float>(i)}, {780, 100}, "", &orvik,
                                 [orvikPtr, num] { orvikPtr->OpenForumView(num); });
      entry.gameObject().GetComponent<Image>()->SetColor(Color{0.92f, 0.86f, 0.74f, 1});
      Text& title = MakeLabel(entry.gameObject(), "Title", "", kCenter, {}, {760, 96}, 38.0f);
      title.SetColor(kInk);
      orvik._newsTitleText[i] = &title;
    }
    // The event banner under the threads, with its loading mark until the picture arrives; the plate grows
    // to hold it above the popup's button.
    if (auto* rect = plate.GetComponent<RectTransform>()) rect->SetSizeDelta(kNewsPlateSize);
    // Loading marks are kept by picture: index 1 is the event banner and index 0 the offer. Each
    // mark has the same place and size as its picture, so only one of the two should be active at
    // a time.
    orvik._imageLoading[1] = &MakeLocalLabel(plate, "EventLoading", "popup.loading", kTop, kEventBannerAt,
                                             kEventBannerSize, 40.0f, kInk).gameObject();
    orvik._imageLoading[1]->SetActive(false);
    // A tap on the banner opens its link.
    Button& banner = MakeButton(plate, "EventImg", "", kTop, kEventBannerAt, kEventBannerSize, "", &orvik,
                                [orvikPtr] { orvikPtr->OpenForumView(3); });
    // The button's own Image is the one that receives the downloaded picture, so the tap area and
    // the banner are a single object, hidden here until there is something to show.
    orvik._eventImg = banner.gameObject().GetComponent<Image>();
    banner.gameObject().SetActive(false);
  }
  GameObject& update = MakeModal(*refs.popupLayer, "UpdatePopUp", {860, 560}, "online.update.title");
  MakeLocalLabel(PlateOf(update), "Text", "online.update.text", kCenter, {0, 20}, {780, 200}, 42.0f, kInk);
  popups._updatePopUp = &update;
  // Each modal is stored twice: under its own pointer, for opening that popup, and in _popUpTotal,
  // the manager's list of all of them. A new modal needs both.
  popups._popUpTotal.push_back(&update);
  GameObject& promo = MakeModal(*refs.popupLayer, "CrossProPopUp", {860, 700}, "online.crosspro.title");
  OrvikManager* orvikPtr = &orvik;
  MakeLocalButton(PlateOf(promo), "CrossProBtn", "online.crosspro.open", kBottom, {0, 100}, {400, 120}, &orvik,
                  [orvikPtr] { orvikPtr->ClickCrossPromotion(); });
  // The offer's picture (a tap on it opens the store page too), with its loading mark.
  orvik._imageLoading[0] = &MakeLocalLabel(PlateOf(promo), "CrossProLoading", "popup.loading", kCenter, kOfferPictureAt,
                                           kOfferPictureSize, 40.0f, kInk).gameObject();
  orvik._imageLoading[0]->SetActive(false);
  Button& picture = MakeButton(PlateOf(promo), "CrossProImg", "", kCenter, kOfferPictureAt, kOfferPictureSize, "", &orvik,
                               [orvikPtr] { orvikPtr->ClickCrossPromotion(); });
  orvik._crossProImg = picture.gameObject().GetComponent<Image>();
  picture.gameObject().SetActive(false);
  popups._crossProPopUp = &promo;
  popups._popUpTotal.push_back(&promo);
  GameObject& help = MakeModal(*refs.popupLayer, "HelpPopUp", {900, 1000}, "online.help.title");
  for (std::size_t i = 0; i < orvik._helpText.size(); ++i) {
    // One empty line per slot of _helpText, 110 high and 130 apart: the first at -240, the second
    // at -370. The texts are filled in later through the stored pointers.
    Text& line = MakeLabel(PlateOf(help), "Help" + std::to_string(i), "", kTop, {0, -240.0f - 130.0f * static_cast<float>(i)},
                           {800, 110}, 38.0f);
    line.SetColor(kInk);
    orvik._helpText[i] = &line;
  }
  orvik._helpPopUp = &help;
  popups._popUpTotal.push_back(&help);
}

}  // namespace

// Connects the online manager to the scene. It runs after the HUD, the panels, the popup layer and
// the managers in refs exist, since the steps read them directly. Among the steps, the coupon
// popup must come before the side buttons, which look it up by name.
void BuildOnline(Scene& scene, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  OrvikManager& orvik = *refs.orvikManager;
  GameObject* layer = refs.popupLayer ? refs.popupLayer : refs.overlay->Find("PopUps");
  GameObject& parent = layer ? *layer : *refs.overlay;
  popups._savePopUp = &WaitingPopup(parent, "CloudSavePopUp", "Saving to the cloud...");
  popups._loadPopUp = &WaitingPopup(parent, "CloudLoadPopUp", "Loading from the cloud...");

  orvik.versionCode = 1;
  orvik._ranking_uid = settings::RANKING_UID;
  orvik._interstitialNetwork = settings::INTERSTITIAL_NETWORK;
  orvik._testUserID = settings::TEST_USER_ID;
  orvik._testUUID = settings::TEST_GAME_UUID;
  orvik._testNickname = settings::TEST_NICKNAME;
  // The plugin is added to the online manager's own game object, so the two live and go together.
  // Its store prefix and fan pages are set before the manager receives the pointer.
  auto& plugin = orvik.gameObject().AddComponent<ORVIKGames::Plugin>();
  plugin._storePagePrefix = settings::STORE_PAGE_PREFIX;
  plugin._fanPages = {kFanPages[0], kFanPages[1]};
  orvik._forumPage = kForumPage;
  orvik._orvikGames = &plugin;

  BuildPostbox(refs, orvik);
  BuildCoupon(refs, orvik);
  BuildSideButtons(refs, orvik);
  BuildRanking(scene, refs, orvik);
  BuildNewsAndInfo(refs, orvik);
}

}  // namespace anvil::scenes
