/*
 * Builds the shop of the main scene: the boosts with their icons, the VIP badge, the three-page
 * shop panel, and the discount, offer and goblin popups. BuildShop first puts the advert and shop
 * managers on the hub, then runs the builders in an order where later ones read pointers that
 * earlier ones stored in AdManager and ShopManager. Texts, prices and kinds come from the constant
 * tables, and a boost's table index is also its kind wherever boosts are stored. Most buttons
 * carry a dispatcher event, and some also carry a pointer to the item the press is about.
 * BuildRewards runs later and looks up several of these objects by name, so their names and places
 * in the tree matter.
 */
#include <array>
#include <string>

#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/OnEnableCoin.h"
#include "board/ParentComponent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "persistence/SaveLoadData.h"
#include "platform/LocalizedText.h"
#include "platform/UiButton.h"
#include "platform/VerticalLayout.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/AdManager.h"
#include "rewards/AdvertAllowance.h"
#include "rewards/BuffOnOff.h"
#include "scenes/PlayParts.h"
#include "scenes/PlayUiKit.h"
#include "scenes/SceneKit.h"
#include "shop/GoblineShop.h"
#include "shop/ShopBuff.h"
#include "shop/ShopBuffOnOff.h"
#include "shop/ShopCatalogue.h"
#include "shop/ShopItem.h"
#include "shop/ShopManager.h"
#include "ui/BtnAni.h"
#include "ui/ClickBtnCount.h"
#include "ui/PopUpManager.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil::scenes {
namespace {

// Anchors at the middle of the parent's left and right edges. Offsets count from there, so kRight
// with {-110, 0} lies 110 units in from the right edge.
constexpr Vec2 kLeft{0.0f, 0.5f};
constexpr Vec2 kRight{1.0f, 0.5f};

constexpr Color kText{1.0f, 0.96f, 0.86f, 1.0f};
constexpr Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
constexpr Color kRow{0.16f, 0.13f, 0.11f, 0.92f};

// The boosts of both kinds: bonus in percent, standard length in seconds and the save tag's two parts.
struct BoostValues {
  // Read from the shop table alone, where it titles the boost row and, with ".ends" added, the
  // discount popup. The advert table therefore leaves it empty.
  const char* titleKey;
  const char* icon;
  // Copied into the boost's _rewardValue: 100 for the advert boosts, 200 for the shop boosts.
  int percent;
  float seconds;
  // Together with saveNum this tells the six boosts apart: both tables use Make, Coin and Speed,
  // and the prefix AdBuf or ShBuf separates the advert boost from the shop boost of the same kind.
  const char* saveName;
  const char* saveNum;
};
// The position is the boost's kind: 0 forge, 1 coin, 2 speed. kShopBoosts, kBoostNames and the
// boost arrays of AdManager and ShopManager are indexed the same way, so a reordering here has to
// be repeated in the other tables and in BuildBoosts.
constexpr std::array<BoostValues, BOOST_KIND_COUNT> kAdvertBoosts = {{
    {"", "boost_forge_2", 100, 300.0f, "AdBuf", "Make"},
    {"", "boost_coin_2", 100, 300.0f, "AdBuf", "Coin"},
    {"", "boost_speed_2", 100, 300.0f, "AdBuf", "Speed"},
}};
constexpr std::array<BoostValues, BOOST_KIND_COUNT> kShopBoosts = {{
    {"shop.boost.forge", "boost_forge_3", 200, 1800.0f, "ShBuf", "Make"},
    {"shop.boost.coin", "boost_coin_3", 200, 1800.0f, "ShBuf", "Coin"},
    {"shop.boost.speed", "boost_speed_3", 200, 1800.0f, "ShBuf", "Speed"},
}};
constexpr std::array<const char*, BOOST_KIND_COUNT> kBoostNames = {"Forge", "Coin", "Speed"};
// Diamonds of a shop boost and of its discount offer.
constexpr double kBoostPrice = 50.0;
// Charged by the ShopBuff on the discount popup, while the one in the shop row keeps kBoostPrice.
// Each constant feeds both the item's _price and the number drawn on its button, so the two cannot
// drift apart.
constexpr double kBoostDiscountPrice = 30.0;

// The coin packs: multiplier of the progress amount, diamonds, flying coins.
struct CoinPack {
  const char* titleKey;
  // Handed to ShopItem::_calculNum. The number of coins is not fixed here; the row's coin text
  // starts empty.
  int calculNum;
  double price;
  int itemMove;
};
// The index sets the row's place on the boost page and its name, CoinPack0 to CoinPack2.
constexpr std::array<CoinPack, 3> kCoinPacks = {{
    {"shop.coins.bag", 30, 20.0, 3},
    {"shop.coins.chest", 150, 80.0, 5},
    {"shop.coins.vault", 600, 250.0, 8},
}};
// The multiplier of the starter pack's coins.
constexpr int kStarterCoins = 100;

// A channel product of the shop list: the button event that buys it, its texts and its store price.
struct Offer {
  ButtonEvent event;
  const char* titleKey;
  const char* lineKey;
  // Text drawn on the button as it stands, without a currency sign. The purchase itself is chosen
  // by the event, so changing this string alters the caption and nothing else in the builders.
  const char* price;
};
// Shop buttons 0, 7, 11, 13, 10 (events 30, 56, 65, 68, 63).
constexpr std::array<Offer, 5> kPackOffers = {{
    {ButtonEvent::ShopButton0, "shop.starter.title", "shop.starter.line", "1.99"},
    {ButtonEvent::ShopButton7, "shop.vip.title", "shop.vip.line", "9.99"},
    {ButtonEvent::ShopButton11, "shop.master.title", "shop.master.line", "14.99"},
    {ButtonEvent::ShopButton13, "shop.warrior.title", "shop.warrior.line", "14.99"},
    {ButtonEvent::ShopButton10, "shop.beach.title", "shop.beach.line", "9.99"},
}};
// Shop buttons 1..6 and the free diamonds (15): events 31..36 and 29, with the amount shown.
struct DiamondOffer {
  ButtonEvent event;
  // Caption only: the builders never turn it into a number, so it has to be kept in step by hand
  // with what the event pays out.
  const char* amount;
  const char* lineKey;
  // An empty string marks the free offer, which gets a watch button and an allowance counter
  // instead of a price.
  const char* price;
};
// Cards fill the page in this order, two to a row. The seventh entry therefore stands alone in the
// left column of the fourth row.
constexpr std::array<DiamondOffer, 7> kDiamondOffers = {{
    {ButtonEvent::ShopButton1, "200", "shop.diamonds", "0.99"},   {ButtonEvent::ShopButton2, "525", "shop.diamonds", "1.99"},
    {ButtonEvent::ShopButton3, "1100", "shop.diamonds", "3.99"},  {ButtonEvent::ShopButton4, "2300", "shop.diamonds", "7.99"},
    {ButtonEvent::ShopButton5, "6000", "shop.diamonds", "19.99"}, {ButtonEvent::ShopButton6, "12500", "shop.diamonds", "39.99"},
    {ButtonEvent::ShopButton15, "30", "shop.free", ""},
}};
// Row height and spacing of the pack list: each pack gone takes one row off the list's lower edge.
constexpr float kPackRow = 170.0f;
// Added to the row height this gives a pitch of 184 units, the step of the list length tables
// filled in BuildPackPage.
constexpr float kPackSpacing = 14.0f;
// The goblin shop's offers: how many, and which are priced in coins (the rest in diamonds).
constexpr int kGoblinOffers = 6;
// Offers 0 to 3 cost diamonds, 4 and 5 cost coins. The choice decides the currency picture, the
// event of the buy button and _diamondPrice together.
constexpr int kFirstCoinOffer = 4;
// The equipment offer's price in diamonds.
constexpr double kEquipOfferPrice = 100.0;

// MakeLabel is given no colour, so it is set afterwards; the default is the light text meant for
// the dark rows. Popup plates pass a darker colour or use the kit's label functions directly.
Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 at, Vec2 size,
            float fontSize, TextAlignment align = TextAlignment::MiddleCenter, Color color = kText) {
  Text& label = MakeLabel(parent, name, text, anchor, at, size, fontSize, align);
  label.SetColor(color);
  return label;
}

// The counterpart of Label for texts from the language table: key is looked up rather than shown.
// Here the colour goes in with the call and the alignment is set afterwards.
Text& LocalLabel(GameObject& parent, const std::string& name, const std::string& key, Vec2 anchor, Vec2 at, Vec2 size,
                 float fontSize, TextAlignment align = TextAlignment::MiddleCenter, Color color = kText) {
  Text& label = MakeLocalLabel(parent, name, key, anchor, at, size, fontSize, color);
  label.SetAlignment(align);
  return label;
}

// Gives a shop item its peers: the shop list sits under the interface, away from the managers' hub.
void Wire(ShopItem& item, PlayRefs& refs) {
  // The pointers are copied as they are at this moment, so refs and the hub's _shopManager must be
  // filled before the call; a later change to refs does not reach the item. ShopBuff offers go
  // through this overload too.
  item._bigNumber = refs.bigNumber;
  item._gameManager = refs.gameManager;
  item._soundManager = refs.soundManager;
  item._popUpManager = refs.popUpManager;
  item._generator = refs.generator;
  item._stageManager = refs.stageManager;
  item._checkPriceColor = refs.main->GetComponent<CheckPriceColor>();
  item._shopManager = refs.hub->_shopManager;
}

// Gives a goblin offer its peers: the goblin popup waits under the popup layer, away from the hub.
void Wire(GoblineShop& goblin, PlayRefs& refs) {
  // Serves both the six offer cards and the shop that handles the pack sets. As with shop items,
  // the hub's _shopManager must already be set.
  goblin._gameManager = refs.gameManager;
  goblin._popUpManager = refs.popUpManager;
  goblin._bigNumber = refs.bigNumber;
  goblin._shopManager = refs.hub->_shopManager;
  goblin._equipWeapon = refs.equips;
  goblin._weaponBook = refs.books;
  goblin._equipStar = refs.equipStar;
}

// The position stays zero because the VerticalLayout on the pack list places the rows; only the
// height matters to the caller. The backing image takes no touches, leaving them to the buttons on
// the row.
GameObject& Row(GameObject& list, const std::string& name, float height) {
  GameObject& row = MakeRect(list, name, kTop, {}, {1000.0f, height});
  row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
  return row;
}

// A button acting through the dispatcher with a plain caption (a price).
BtnAni& PriceButton(GameObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 at,
                    Vec2 size, ButtonEvent event, PlayRefs& refs, GameObject* closes = nullptr) {
  // The button gets no click handler of its own, since AttachEventButton ties it to the event and
  // the hub. Shop rows leave closes null, while the offer popups pass themselves.
  return AttachEventButton(MakeButton(parent, name, "button", anchor, at, size, caption, nullptr, nullptr), event,
                           refs.hub, closes);
}

// A dispatcher button priced in diamonds: a diamond and the price.
BtnAni& DiamondButton(GameObject& parent, const std::string& name, double price, ButtonEvent event, PlayRefs& refs,
                      Vec2 anchor = kRight, Vec2 at = {-110, 0}, Vec2 size = {190, 100}) {
  // The caption is left empty because the diamond and the number are added as separate children.
  // Their sizes follow the button's height: at 190 by 100 the diamond is 60 wide, the number is
  // shifted right by 28, gets 130 units of width and uses size 40.
  Button& button = MakeButton(parent, name, "button", anchor, at, size, "", nullptr, nullptr);
  MakeImage(button.gameObject(), "Diamond", "diamond", Color{}, kLeft, {size.y * 0.42f, 0}, {size.y * 0.6f, size.y * 0.6f})
      .SetRaycastTarget(false);
  // The cast drops the fraction, so 50.0 is drawn as "50"; std::to_string on the double itself
  // would give "50.000000". A price with a fractional part would be shown cut down to the whole
  // number.
  MakeLabel(button.gameObject(), "Caption", std::to_string(static_cast<long long>(price)), kCenter, {size.y * 0.28f, 0},
            {size.x - size.y * 0.6f, size.y}, size.y * 0.4f);
  return AttachEventButton(button, event, refs.hub, nullptr);
}

// Builds one advert or shop boost with its icon on the battle strip.
template <class Boost>
Boost& MakeBoost(PlayRefs& refs, GameObject& icons, const std::string& name, const BoostValues& v, Vec2 iconAt,
                 bool shop) {
  // The boost is a component under the main object, apart from its icon under the HUD. Hiding the
  // icon therefore leaves the boost's own object active.
  auto& boost = refs.main->CreateChild(name).AddComponent<Boost>();
  boost._gameManager = refs.gameManager;
  boost._popUpManager = refs.popUpManager;
  boost._rewardValue = v.percent;
  boost._saveName = v.saveName;
  boost._saveNum = v.saveNum;
  GameObject& icon = MakeRect(icons, name + "Icon", kTopRight, iconAt, {110.0f, 130.0f});
  MakeImage(icon, "Image", v.icon, Color{}, kTop, {0, -50}, {96, 96}).SetRaycastTarget(false);
  Text& time = Label(icon, "Time", "", kTop, {0, -115}, {130, 34}, 28.0f);
  // The pointer has the base type, but a shop boost really holds a ShopBuffOnOff. BuildBoostPage
  // and BuildDiscountPopups cast it back with static_cast, which is valid only because
  // MakeBoostPair passes shop as true for these boosts.
  BuffOnOff* buffIcon = shop ? &icon.AddComponent<ShopBuffOnOff>() : &icon.AddComponent<BuffOnOff>();
  buffIcon->_timerCountText = &time;
  buffIcon->SetDelay(v.seconds);
  // Closes the loop between the two: the icon calls back to its boost, and the boost reaches the
  // icon through _buffIcon. The icon starts hidden, with its delay already set.
  buffIcon->_callBack = &boost;
  icon.SetActive(false);
  boost._buffIcon = buffIcon;
  return boost;
}

// The advert and the shop boost of one kind, each naming the other.
template <class Boost>
std::pair<Boost*, Boost*> MakeBoostPair(PlayRefs& refs, GameObject& icons, int kind) {
  // The kind indexes the names and both value tables. It also sets the height: kinds 0, 1 and 2
  // stand at -330, -470 and -610, which leaves 10 units between icons 130 tall. The advert icon
  // stands 120 units to the left of the shop icon.
  const auto k = static_cast<size_t>(kind);
  // A column on the right of the battle strip, clear of the tab counters below it.
  const float y = -330.0f - 140.0f * static_cast<float>(kind);
  auto& advert = MakeBoost<Boost>(refs, icons, std::string("Ad") + kBoostNames[k] + "Boost", kAdvertBoosts[k], {-190, y}, false);
  auto& shop = MakeBoost<Boost>(refs, icons, std::string("Shop") + kBoostNames[k] + "Boost", kShopBoosts[k], {-70, y}, true);
  // Set once both exist, since each needs the other's address. The boosts of a kind can then find
  // each other without going through AdManager.
  advert._sameKind = {&shop};
  shop._sameKind = {&advert};
  return {&advert, &shop};
}

// Has to run before the shop panel and the discount popups, which take the boosts and their icons
// out of the AdManager arrays filled here. The container stretches over the HUD, so the icons' top
// right anchors count from the HUD's corner.
void BuildBoosts(PlayRefs& refs, AdManager& ads) {
  GameObject& icons = MakeStretch(*refs.hud, "BoostIcons");
  auto [forgeAd, forgeShop] = MakeBoostPair<Ad_MakeDouble>(refs, icons, 0);
  auto [coinAd, coinShop] = MakeBoostPair<Ad_CoinDouble>(refs, icons, 1);
  auto [speedAd, speedShop] = MakeBoostPair<Ad_SpeedDouble>(refs, icons, 2);
  // The coin boosts additionally need the generator and the speed boosts the player state; the
  // forge boosts get by with what MakeBoost gives them.
  coinAd->_generator = coinShop->_generator = refs.generator;
  speedAd->_playerState = speedShop->_playerState = refs.playerState;
  ads._ad_MakeDouble = {forgeAd, coinAd, speedAd};
  ads._shop_MakeDouble = {forgeShop, coinShop, speedShop};
  // Takes the icons of the advert boosts only. Those of the shop boosts are reached through
  // _shop_MakeDouble[k]->_buffIcon.
  for (size_t k = 0; k < ads._buffOnOff.size(); ++k) ads._buffOnOff[k] = ads._ad_MakeDouble[k]->_buffIcon;
}

// The VIP badge with its days and the daily reward button, at the top right of the screen.
void BuildVipBadge(PlayRefs& refs, ShopManager& shop) {
  GameObject& badge = MakeRect(*refs.hud, "VipIcon", kTopRight, {-230, -175}, {150, 90});
  badge.AddComponent<Image>("vip", Color{}).SetRaycastTarget(false);
  // The first of two texts in vipTimerText. The VIP row of the pack page adds the second, because
  // the panel is built after the badge.
  shop.vipTimerText.push_back(&Label(badge, "Days", "", kCenter, {0, -70}, {150, 40}, 30.0f));
  badge.SetActive(false);
  shop.vipIcon = &badge;
  // The daily reward opens the VIP reward popup, whose button takes it.
  BtnAni& daily = MakeEventButton(*refs.hud, "VipRewardBtn", "shop.vip.daily", kTopRight, {-85, -175}, {130, 90}, ButtonEvent::VipRewardPopup,
                                  refs.hub, nullptr);
  // Badge and daily button both start hidden. The shop manager keeps separate pointers to them, so
  // they can be shown independently.
  daily.gameObject().SetActive(false);
  shop.vipGetBuffBtn = &daily.gameObject();
}

// The pack page: starter, VIP, master, warrior and beach packs, and the payer line.
void BuildPackPage(GameObject& page, PlayRefs& refs, ShopManager& shop, ShopItem& starterCoins) {
  // The stretched list gets its height from the page, while the rows inside it are stacked by the
  // layout. A new row needs only to be created in the right order, not positioned.
  GameObject& list = MakeStretch(page, "PackList");
  list.GetComponent<RectTransform>()->SetOffsets({0, 0}, {0, -10});
  list.AddComponent<VerticalLayout>(kPackSpacing, 0.0f);
  // Despite its name the field holds the rectangle of the pack list. It belongs with the two
  // length tables filled at the end of this function.
  shop._safeAreaController = list.GetComponent<RectTransform>();
  for (const Offer& offer : kPackOffers) {
    // The shop button number, not the loop index, names the row and selects the special cases
    // below. For the table as it stands that gives Pack0, Pack7, Pack11, Pack13 and Pack10, so
    // reordering the offers does not mix up the cases.
    const int button = BtnAni::ShopButtonOf(EventNumber(offer.event));
    GameObject& row = Row(list, "Pack" + std::to_string(button), kPackRow);
    LocalLabel(row, "Title", offer.titleKey, kLeft, {300, 34}, {560, 60}, 44.0f, TextAlignment::MiddleLeft, kGold);
    LocalLabel(row, "Line", offer.lineKey, kLeft, {330, -34}, {620, 60}, 28.0f, TextAlignment::MiddleLeft);
    PriceButton(row, "BuyBtn", offer.price, kRight, {-110, 0}, {190, 100}, offer.event, refs);
    // Places a text to the left of the buy button: at 34 on the upper line, at -34 on the lower
    // one. It holds the row by reference and must not outlive this pass of the loop.
    auto side = [&row](const std::string& name, float y, float size, Color color) -> Text& {
      return Label(row, name, "", kRight, {-320, y}, {200, 50}, size, TextAlignment::MiddleRight, color);
    };
    if (button == 0) {
      // The slots of _packs are starter 0, master 1 and warrior 2. The VIP and beach rows are not
      // entered there.
      shop._packs[0] = &row;
      Text& clock = side("StarterClock", 34, 34.0f, kGold);
      shop.starterClock = &clock.gameObject();
      shop.starterTimerText = &clock;
      // The starter's coin item lives on the ShopManager object and has no row of its own, so it
      // borrows this text to show its amount.
      starterCoins._monCoinText = &side("Coins", -34, 28.0f, kText);
    }
    if (button == 7) {
      shop.vipTimerText.push_back(&side("VipDays", 34, 34.0f, kGold));
      GameObject& active = LocalLabel(row, "VipActive", "shop.vip.active", kRight, {-320, -34}, {200, 50}, 28.0f,
                                      TextAlignment::MiddleRight).gameObject();
      active.SetActive(false);
      shop.vipLockBtn = &active;
    }
    if (button == 11) shop._packs[1] = &row;
    if (button == 13) {
      shop._packs[2] = &row;
      shop.warriorBuffTimerText = &side("BuffDays", 34, 34.0f, kGold);
    }
  }
  // Made after the offers, so the layout puts it at the foot of the list. Its two texts fill the
  // same rectangle and are meant as alternatives; the shop manager gets a pointer to each.
  GameObject& info = Row(list, "PayInfo", 90.0f);
  shop._Info[0] = &LocalLabel(info, "Free", "shop.info.free", kCenter, {}, {960, 80}, 30.0f).gameObject();
  shop._Info[1] = &LocalLabel(info, "Payer", "shop.info.payer", kCenter, {}, {960, 80}, 30.0f,
                              TextAlignment::MiddleCenter, kGold).gameObject();
  GameObject& best = MakeImage(info, "BestVip", "vip", Color{}, kLeft, {60, 0}, {80, 50}).gameObject();
  best.SetActive(false);
  shop._bestVipIcon = &best;
  // Index is the number of rows gone, 0 to 3, matching the three rows kept in _packs. With a pitch
  // of 184 the entries are 0, 184, 368 and 552, the same in both tables.
  for (int gone = 0; gone < 4; ++gone) {
    shop._shopListTall[static_cast<size_t>(gone)] = (kPackRow + kPackSpacing) * static_cast<float>(gone);
    shop._shopListOther[static_cast<size_t>(gone)] = (kPackRow + kPackSpacing) * static_cast<float>(gone);
  }
}

// The diamond page: six packs and the free diamonds for an advert.
void BuildDiamondPage(GameObject& page, PlayRefs& refs) {
  for (size_t i = 0; i < kDiamondOffers.size(); ++i) {
    const DiamondOffer& offer = kDiamondOffers[i];
    // Even entries go left and odd ones right, and the integer division i / 2 gives the row. Entry
    // 5 lands at x 255, y -630; entry 6 at x -255, y -880. Cards 230 tall on a pitch of 250 leave
    // 20 units between rows.
    const float x = i % 2 == 0 ? -255.0f : 255.0f;
    const float y = -130.0f - 250.0f * static_cast<float>(i / 2);
    GameObject& card = MakeRect(page, "Diamond" + std::to_string(BtnAni::ShopButtonOf(EventNumber(offer.event))), kTop, {x, y}, {490, 230});
    card.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
    MakeImage(card, "Icon", "diamond", Color{}, kLeft, {80, 20}, {100, 100}).SetRaycastTarget(false);
    Label(card, "Amount", offer.amount, kLeft, {260, 45}, {240, 70}, 54.0f, TextAlignment::MiddleLeft, kGold);
    LocalLabel(card, "Line", offer.lineKey, kLeft, {260, -10}, {240, 44}, 28.0f, TextAlignment::MiddleLeft);
    // Tests the first character, so the string may be empty but must not be null.
    if (*offer.price) {
      PriceButton(card, "BuyBtn", offer.price, {0.5f, 0.0f}, {0, 50}, {300, 80}, offer.event, refs);
    } else {
      BtnAni& watch = MakeEventButton(card, "BuyBtn", "shop.watch", {0.5f, 0.0f}, {0, 50}, {300, 80}, offer.event, refs.hub, nullptr);
      // The free diamonds' advert: what is left today, and no press when nothing is.
      if (AdvertAllowance* allowance = refs.advertAllowance) {
        // The allowance keeps lists per kind of advert, so this button and its counter join
        // whatever else is registered for the free diamonds. If there is no allowance, the button
        // is still built, but without a counter.
        const auto kind = static_cast<size_t>(FreeAdvert::Diamonds);
        allowance->_buttons[kind].push_back(watch.gameObject().GetComponent<Button>());
        // In the card's top right corner, clear of the amount and its line.
        allowance->_leftTexts[kind].push_back(
            &Label(card, "Left", "", kTop, {110, -28}, {250, 34}, 24.0f, TextAlignment::MiddleRight));
      }
    }
  }
}

// One shop boost row with its buy, lock and discount buttons; returns the normal offer.
ShopBuff& BoostRow(GameObject& page, int kind, float y, PlayRefs& refs, AdManager& ads, ShopBuffOnOff& icon) {
  // One index picks the texts, the advert boost, the shop boost and the icons, so they all concern
  // the same kind. AdManager's arrays must already be filled.
  const auto k = static_cast<size_t>(kind);
  GameObject& row = MakeRect(page, std::string("Boost") + std::to_string(kind), kTop, {0, y}, {1000, 150});
  row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
  MakeImage(row, "Icon", kShopBoosts[k].icon, Color{}, kLeft, {80, 0}, {100, 100}).SetRaycastTarget(false);
  LocalLabel(row, "Title", kShopBoosts[k].titleKey, kLeft, {340, 30}, {360, 60}, 42.0f, TextAlignment::MiddleLeft, kGold);
  // The length is derived from the table rather than written twice: 1800 seconds divided by 60
  // gives "30 min". A length that is not a whole number of minutes would be cut down.
  Label(row, "Line", std::to_string(static_cast<int>(kShopBoosts[k].seconds / 60)) + " min", kLeft, {340, -32},
        {360, 50}, 30.0f, TextAlignment::MiddleLeft);
  Text& left = Label(row, "Left", "", kRight, {-330, 0}, {150, 50}, 34.0f, TextAlignment::MiddleRight);
  auto& offer = row.AddComponent<ShopBuff>();
  Wire(offer, refs);
  offer._ad_MakeDouble = ads._ad_MakeDouble[k];
  offer._shop_MakeDouble = ads._shop_MakeDouble[k];
  offer._adBuffIcon = ads._buffOnOff[k];
  offer._shopBuffIcon = &icon;
  offer.typeNum = kind;
  offer._price = kBoostPrice;
  // The event says that a boost is being bought and _shopBuff says which one. Without that pointer
  // the three rows' buttons would be indistinguishable, since they share the event.
  BtnAni& buy = DiamondButton(row, "BuyBtn", kBoostPrice, ButtonEvent::BuyShopBoost, refs);
  buy._shopBuff = &offer;
  offer._buyBtn = &buy.gameObject();
  offer._buy = buy._button;
  offer._buyBtnImage = buy.gameObject().GetComponent<Image>();
  // Lock, buy and discount share one place and size on the row. Lock and discount start hidden, so
  // the row opens with its buy button showing.
  GameObject& lock = MakeImage(row, "LockBtn", "panel", Color{0.5f, 0.5f, 0.5f, 1}, kRight, {-110, 0}, {190, 100})
                         .gameObject();
  LocalLabel(lock, "Caption", "shop.boost.running", kCenter, {}, {190, 100}, 32.0f);
  lock.SetActive(false);
  offer._lockBtn = &lock;
  PopUpManager* popups = refs.popUpManager;
  // Opens the discount popup of this kind instead of buying directly. The handler copies the popup
  // manager's pointer and the kind, because refs is a local of BuildPlayScene and is gone by the
  // time of a press.
  Button& discount = MakeLocalButton(row, "DiscountBtn", "shop.boost.extend", kRight, {-110, 0}, {190, 100}, &offer,
                                     [popups, kind] { popups->BuffPopUp(kind); });
  discount.gameObject().SetActive(false);
  offer._disCountBtn = &discount.gameObject();
  offer._dis = &discount;
  // The links run both ways: the offer knows its icon, and the icon and the shop boost know the
  // offer. The icon also writes to the text on the right of the row, beside its own timer on the
  // battle strip.
  icon._shopBuff = &offer;
  icon._shopText = &left;
  icon.typeNum = kind;
  icon._popUpManager = refs.popUpManager;
  ads._shop_MakeDouble[k]->_shopBuff = &offer;
  return offer;
}

// The boost and coin page: three shop boosts and the coin packs.
void BuildBoostPage(GameObject& page, PlayRefs& refs, ShopManager& shop, AdManager& ads) {
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    // The cast relies on MakeBoost having created a ShopBuffOnOff for the shop boosts. The offers
    // stored in the next statement are what BuildDiscountPopups later attaches its discounts to.
    auto* icon = static_cast<ShopBuffOnOff*>(ads._shop_MakeDouble[static_cast<size_t>(k)]->_buffIcon);
    shop._shopBuffs[static_cast<size_t>(k)] = &BoostRow(page, k, -90.0f - 165.0f * static_cast<float>(k), refs, ads, *icon);
  }
  for (size_t i = 0; i < kCoinPacks.size(); ++i) {
    const CoinPack& pack = kCoinPacks[i];
    // Continues below the boosts, which stand at -90, -255 and -420: the packs follow at -600,
    // -765 and -930. Rows 150 tall on a pitch of 165 leave 15 units between them.
    GameObject& row = MakeRect(page, "CoinPack" + std::to_string(i), kTop, {0, -600.0f - 165.0f * static_cast<float>(i)},
                               {1000, 150});
    row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
    MakeImage(row, "Icon", "coin", Color{}, kLeft, {80, 0}, {100, 100}).SetRaycastTarget(false);
    LocalLabel(row, "Title", pack.titleKey, kLeft, {340, 30}, {360, 60}, 42.0f, TextAlignment::MiddleLeft, kGold);
    auto& item = row.AddComponent<ShopItem>();
    Wire(item, refs);
    item._monCoinText = &Label(row, "Coins", "", kLeft, {340, -32}, {360, 50}, 32.0f, TextAlignment::MiddleLeft);
    item._calculNum = pack.calculNum;
    item._price = pack.price;
    item._itemMove = pack.itemMove;
    BtnAni& buy = DiamondButton(row, "BuyBtn", pack.price, ButtonEvent::BuyShopItem, refs);
    // The button's _shopBuff accepts a plain ShopItem as well as a ShopBuff, so coin packs need no
    // field of their own; they differ from the boost rows by the event BuyShopItem.
    buy._shopBuff = &item;
    item._buyBtnImage = buy.gameObject().GetComponent<Image>();
  }
}

// The discount popups, one per boost kind, over the game.
void BuildDiscountPopups(PlayRefs& refs, ShopManager& shop, AdManager& ads) {
  PopUpManager& popups = *refs.popUpManager;
  // Requires the boost page, because each discount is tied to the normal offer in shop._shopBuffs.
  // The index into _buffPopUp is the same kind that the row's discount button passes to BuffPopUp.
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    const auto i = static_cast<size_t>(k);
    GameObject& popup = MakeModal(*refs.popupLayer, "BuffPopUp" + std::to_string(k), {880, 640},
                                  std::string(kShopBoosts[i].titleKey) + ".ends");
    GameObject& plate = PlateOf(popup);
    popups._buffTimerText[i] = &Label(plate, "Time", "", kTop, {0, -200}, {400, 80}, 60.0f, TextAlignment::MiddleCenter,
                                      Color{0.55f, 0.3f, 0.05f, 1});
    MakeLocalLabel(plate, "Line", "shop.boost.discount", kCenter, {0, -10}, {800, 90}, 38.0f, kInk);
    auto& discount = plate.AddComponent<ShopBuff>();
    Wire(discount, refs);
    // Marks this ShopBuff as the reduced offer. It shares the boosts and the shop icon with the
    // normal one but has its own price and button.
    discount._disCount = true;
    discount._shopBuff = shop._shopBuffs[i];
    discount._ad_MakeDouble = ads._ad_MakeDouble[i];
    discount._shop_MakeDouble = ads._shop_MakeDouble[i];
    discount._shopBuffIcon = static_cast<ShopBuffOnOff*>(ads._shop_MakeDouble[i]->_buffIcon);
    discount.typeNum = k;
    discount._price = kBoostDiscountPrice;
    BtnAni& buy = DiamondButton(plate, "DiscountBuyBtn", kBoostDiscountPrice, ButtonEvent::BuyShopItem, refs, {0.5f, 0.0f}, {0, 110}, {330, 120});
    buy._shopBuff = &discount;
    discount._buyBtn = &buy.gameObject();
    discount._buy = buy._button;
    discount._buyBtnImage = buy.gameObject().GetComponent<Image>();
    // Completes the pair: the discount points to the normal offer, and the normal offer now points
    // back to the discount.
    shop._shopBuffs[i]->_shopBuff = &discount;
    popups._buffPopUp[i] = &popup;
    popups._popUpTotal.push_back(&popup);
  }
}

// The stork's offers: the starter pack, the shop, VIP and the master pack.
void BuildOfferPopups(PlayRefs& refs, ShopManager& shop) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& layer = *refs.popupLayer;
  GameObject& starter = MakeModal(layer, "StarterPopUp", {880, 700}, "shop.starter.title");
  MakeLocalLabel(PlateOf(starter), "Text", "shop.starter.line", kCenter, {0, 80}, {780, 140}, 42.0f, kInk);
  MakeImage(PlateOf(starter), "Coin", "coin", Color{}, kCenter, {-150, -40}, {80, 80}).SetRaycastTarget(false);
  popups._starterText = &MakeLabel(PlateOf(starter), "Coins", "", kCenter, {40, -40}, {300, 80}, 48.0f);
  popups._starterText->SetColor(kInk);
  // The price is read from kPackOffers by position, 0 starter, 1 VIP and 2 master, while the event
  // is named separately. Reordering that table would put the wrong price on these popups, though
  // the right pack would still be bought.
  PriceButton(PlateOf(starter), "BuyBtn", kPackOffers[0].price, kBottom, {0, 100}, {360, 130}, ButtonEvent::ShopButton0, refs, &starter);
  popups._starterPopUp = &starter;
  // BuildShop must have set _specialShopItem before this runs, otherwise a null pointer is copied.
  popups._starterShopItem = shop._specialShopItem;

  GameObject& offer = MakeModal(layer, "ShopPopUp", {880, 700}, "popup.shop.title");
  popups._shopPopUpExplain = Variants(PlateOf(offer), "Explain", "popup.shop.", 4, {0, 40}, {780, 260}, 42.0f, kInk);
  // Taken as plain pointers so that the handler below can copy them; references to this function's
  // locals would be dead when the button is pressed.
  GameManager* gm = refs.gameManager;
  GameObject* offerPtr = &offer;
  MakeLocalButton(PlateOf(offer), "OpenShopBtn", "popup.shop.open", kBottom, {0, 100}, {400, 130}, gm, [gm, offerPtr] {
    // Triggers the closing animation if the popup has an animator, then goes to the shop panel in
    // the same press, without waiting for the animation to end.
    if (auto* a = offerPtr->GetComponent<Animator>()) a->SetTrigger("Close");
    gm->ClickMainBtn(PANEL_SHOP);
  });
  popups._shopPopUp = &offer;

  GameObject& vip = MakeModal(layer, "VipPopUp", {880, 640}, "shop.vip.title");
  MakeLocalLabel(PlateOf(vip), "Text", "shop.vip.line", kCenter, {0, 30}, {780, 200}, 42.0f, kInk);
  PriceButton(PlateOf(vip), "BuyBtn", kPackOffers[1].price, kBottom, {0, 100}, {360, 130}, ButtonEvent::ShopButton7, refs, &vip);
  popups._vipPopUp = &vip;

  GameObject& master = MakeModal(layer, "MasterPopUp", {880, 640}, "shop.master.title");
  MakeLocalLabel(PlateOf(master), "Text", "shop.master.line", kCenter, {0, 30}, {780, 200}, 42.0f, kInk);
  PriceButton(PlateOf(master), "BuyBtn", kPackOffers[2].price, kBottom, {0, 100}, {360, 130}, ButtonEvent::ShopButton11, refs, &master);
  popups._masterPopUp = &master;
  // Each popup has its own pointer in PopUpManager and also joins the common list _popUpTotal. A
  // new popup needs both entries.
  for (GameObject* p : {&starter, &offer, &vip, &master}) popups._popUpTotal.push_back(p);
}

// The goblin's popup: set 0 is the goblin shop's offers, sets 1..4 the forest, beach, desert and volcano
// packs. The offers are drawn when the goblin is tapped.
void BuildGoblinPopup(PlayRefs& refs, ShopManager& shop) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& popup = MakeModal(*refs.popupLayer, "GoblinePopUp", {960, 1240}, "popup.goblin.title");
  GameObject& plate = PlateOf(popup);
  // WireGoblinShop later finds this set by the path GoblinePopUp/Plate/GoblinSet0 and collects the
  // GoblineShop of each child in order. Renaming any part of that path, or mixing in other offers,
  // would change what it collects.
  GameObject& offers = MakeStretch(plate, "GoblinSet0");
  for (int i = 0; i < kGoblinOffers; ++i) {
    // A grid of three by two: x is -290, 0 or 290, y is 200 or -190. For all six offers this is
    // provisional, as WireGoblinShop sets the final places from its own table; offer 1, for
    // example, moves from x 0 to -290.
    const float x = -290.0f + 290.0f * static_cast<float>(i % 3);
    const float y = 200.0f - 390.0f * static_cast<float>(i / 3);
    GameObject& card = MakeRect(offers, "Offer" + std::to_string(i), kCenter, {x, y}, {270, 360});
    card.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
    auto& goblin = card.AddComponent<GoblineShop>();
    Wire(goblin, refs);
    goblin._diamondPrice = i < kFirstCoinOffer;
    goblin._itemImage = &MakeImage(card, "Item", "", Color{}, kTop, {0, -110}, {170, 170});
    goblin._itemImage->SetRaycastTarget(false);
    const bool coins = !goblin._diamondPrice;
    BtnAni& buy = PriceButton(card, "BuyBtn", "", kBottom, {0, 60}, {230, 90}, coins ? ButtonEvent::GoblinOfferCoins : ButtonEvent::GoblinOfferDiamonds, refs);
    // The two currency events are shared by several cards, so the button has to carry the offer it
    // belongs to.
    buy._goblineShop = &goblin;
    MakeImage(buy.gameObject(), "Currency", coins ? "coin" : "diamond", Color{}, kLeft, {40, 0}, {54, 54})
        .SetRaycastTarget(false);
    goblin._priceText = &MakeLabel(buy.gameObject(), "Price", "", kCenter, {24, 0}, {160, 90}, 34.0f);
    goblin.priceBtn = {&buy.gameObject()};
    // Stands exactly where the buy button does and starts hidden, ready to take the button's
    // place.
    GameObject& bought = MakeLocalLabel(card, "Bought", "popup.goblin.bought", kBottom, {0, 60}, {230, 90}, 36.0f, kGold)
                             .gameObject();
    bought.SetActive(false);
    goblin._buyCheck = {&bought};
    // The first offer gets a fixed price of 100 diamonds and a slot in the shop manager. The price
    // texts of all six start empty.
    if (i == 0) {
      goblin._price = kEquipOfferPrice;
      shop._goblineShop[1] = &goblin;
    }
  }
  // Assigning a fresh list makes the goblin shop's set index 0. The loop below appends the four
  // packs, so a set's number equals its index.
  popups._goblineSet = {&offers};
  // The pack sets: one goblin shop drops the bags of whichever pack is bought.
  auto& packShop = plate.AddComponent<GoblineShop>();
  // This component sits on the plate itself, not on a card under GoblinSet0, so it is not among
  // the offers WireGoblinShop collects. It takes slot 0 of _goblineShop, beside the first offer in
  // slot 1.
  Wire(packShop, refs);
  shop._goblineShop[0] = &packShop;
  popups._goblineShop = &packShop;
  static constexpr std::array<ButtonEvent, 4> kPackEvents = {ButtonEvent::ShopButton8, ButtonEvent::ShopButton10,
                                                               ButtonEvent::ShopButton12, ButtonEvent::ShopButton14};
  for (int set = 1; set <= 4; ++set) {
    GameObject& pack = MakeStretch(plate, "GoblinSet" + std::to_string(set));
    MakeLocalLabel(pack, "Text", "popup.goblin." + std::to_string(set), kCenter, {0, 80}, {820, 240}, 46.0f, kInk);
    // Sets count from 1 and the events from 0, hence the minus one: set 2 uses ShopButton10, the
    // same event as the beach row in the pack list. The price buttons are appended in set order.
    BtnAni& buy = MakeEventButton(pack, "BuyBtn", "popup.buy", kBottom, {0, 140}, {360, 130},
                                  kPackEvents[static_cast<size_t>(set - 1)], refs.hub, &popup);
    packShop.priceBtn.push_back(&buy.gameObject());
    pack.SetActive(false);
    popups._goblineSet.push_back(&pack);
  }
  // All five sets are now hidden, so one has to be switched on before the popup shows any goods.
  offers.SetActive(false);
  popups._goblinePopUp = &popup;
  popups._popUpTotal.push_back(&popup);
}

// The shop panel: three pages behind tabs.
void BuildShopPanel(PlayRefs& refs, ShopManager& shop, AdManager& ads, ShopItem& starterCoins) {
  GameManager& gm = *refs.gameManager;
  // The panel object must already exist; BuildPlayScene runs BuildPanels ahead of the shop.
  GameObject& panel = *gm._panel[PANEL_SHOP];
  panel.AddComponent<OnEnableCoin>();
  static constexpr std::array<const char*, 3> kPages = {"Packs", "Diamonds", "Boosts"};
  static constexpr std::array<const char*, 3> kTabKeys = {"shop.tab.packs", "shop.tab.diamonds", "shop.tab.boosts"};
  std::array<GameObject*, 3> pages{};
  std::array<GameObject*, 3> marks{};
  std::array<Button*, 3> tabs{};
  for (size_t i = 0; i < kPages.size(); ++i) {
    GameObject& page = MakeRect(panel, std::string(kPages[i]) + "Page", {0.5f, 0.0f}, {0, 555}, {1000, 1070});
    page.SetActive(i == 0);
    pages[i] = &page;
    // Created without a handler, because switching needs the pages and marks of all three tabs,
    // and those are complete only after this loop.
    tabs[i] = &MakeButton(panel, std::string(kPages[i]) + "Tab", "tab", kTop,
                          {-330.0f + 330.0f * static_cast<float>(i), -165}, {310, 80}, "", &gm, nullptr);
    LocalLabel(tabs[i]->gameObject(), "Caption", kTabKeys[i], kCenter, {}, {310, 80}, 32.0f);
    marks[i] = &MakeImage(tabs[i]->gameObject(), "Selected", "tab_selected", Color{1, 0.85f, 0.3f, 1}, {0.5f, 0.0f},
                          {0, 6}, {290, 8})
                    .gameObject();
    marks[i]->SetActive(i == 0);
  }
  // A second loop is needed because the handler copies both arrays at the moment it is made. Added
  // in the first loop, the first tab would hold null pointers for the pages not yet built.
  for (size_t i = 0; i < kPages.size(); ++i) {
    tabs[i]->AddClickHandler(&gm, [pages, marks, i] {
      for (size_t j = 0; j < pages.size(); ++j) {
        pages[j]->SetActive(j == i);
        marks[j]->SetActive(j == i);
      }
      // Raised after the switch, so that listeners find the newly chosen page already active.
      OnEnableCoin::CheckCoinEvent.Raise();
    });
  }
  // Pages are filled even though two of them are hidden, so the pointers the later builders need
  // exist from the start.
  BuildPackPage(*pages[0], refs, shop, starterCoins);
  BuildDiamondPage(*pages[1], refs);
  BuildBoostPage(*pages[2], refs, shop, ads);
}

}  // namespace

// Expects the managers, HUD, panels and popup layer in refs, as set up by the earlier steps of
// BuildPlayScene.
void BuildShop(Scene& scene, PlayRefs& refs) {
  GameObject& main = *refs.main;
  ParentComponent& hub = *refs.hub;
  // BuildRewards looks for this object by name and goes on with the same AdManager. Under another
  // name it would create a second one, without the boosts linked here.
  auto& ads = main.CreateChild("AdManager").AddComponent<AdManager>();
  GameObject& shopObject = main.CreateChild("ShopManager");
  auto& shop = shopObject.AddComponent<ShopManager>();
  auto& starterCoins = shopObject.AddComponent<SpecialShopItem>();
  // The hub must know the shop manager before the first Wire call, which copies the pointer from
  // there into the item.
  hub._shopManager = &shop;
  hub._adManager = &ads;
  Wire(starterCoins, refs);
  starterCoins._calculNum = kStarterCoins;
  shop._specialShopItem = &starterCoins;
  shop._adManager = &ads;
  // BuildRewards finds the counter under this name and hangs it on the buttons of the bottom bar.
  shop._clickBtnCount = &main.CreateChild("ClickBtnCount").AddComponent<ClickBtnCount>();
  if (GameObject* hubSave = main.Find("SaveLoadData")) shop._saveLoadData = hubSave->GetComponent<SaveLoadData>();
  shop._orvikManager = hub._orvikManager;
  shop._advertAllowance = refs.advertAllowance;
  refs.playerState->_shopManager = &shop;

  // The order is binding: the panel needs the boosts, the discount popups need the panel's offers,
  // and each step relies on the manager pointers set above.
  BuildBoosts(refs, ads);
  BuildVipBadge(refs, shop);
  BuildShopPanel(refs, shop, ads, starterCoins);
  BuildDiscountPopups(refs, shop, ads);
  BuildOfferPopups(refs, shop);
  BuildGoblinPopup(refs, shop);
  // Searched by path, so the bottom bar must already hold this button under this name.
  shop._shopOnClick = refs.hud->Find("UpBtnPanel/ShopBtn")->GetComponent<Button>();
  (void)scene;
}

}  // namespace anvil::scenes
