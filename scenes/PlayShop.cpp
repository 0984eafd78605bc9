#include <array>
#include <string>

#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/OnEnableCoin.h"
#include "board/ParentComponent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "persistence/SaveLoadData.h"
#include "platform/VerticalLayout.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/AdManager.h"
#include "rewards/BuffOnOff.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "shop/GoblineShop.h"
#include "shop/ShopBuff.h"
#include "shop/ShopBuffOnOff.h"
#include "shop/ShopCatalogue.h"
#include "shop/ShopItem.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"
#include "upgrades/CheckPriceColor.h"

namespace anvil::scenes {
namespace {

constexpr Vec2 kLeft{0.0f, 0.5f};
constexpr Vec2 kRight{1.0f, 0.5f};

constexpr Color kText{1.0f, 0.96f, 0.86f, 1.0f};
constexpr Color kGold{1.0f, 0.84f, 0.3f, 1.0f};
constexpr Color kRow{0.16f, 0.13f, 0.11f, 0.92f};

// The boosts of both kinds: bonus in percent, standard length in seconds and the save tag's two parts.
struct BoostValues {
  const char* label;
  const char* icon;
  int percent;
  float seconds;
  const char* saveName;
  const char* saveNum;
};
constexpr std::array<BoostValues, BOOST_KIND_COUNT> kAdvertBoosts = {{
    {"Forge x2", "boost_forge_2", 100, 300.0f, "AdBuf", "Make"},
    {"Coins x2", "boost_coin_2", 100, 300.0f, "AdBuf", "Coin"},
    {"Speed x2", "boost_speed_2", 100, 300.0f, "AdBuf", "Speed"},
}};
constexpr std::array<BoostValues, BOOST_KIND_COUNT> kShopBoosts = {{
    {"Forge x3", "boost_forge_3", 200, 1800.0f, "ShBuf", "Make"},
    {"Coins x3", "boost_coin_3", 200, 1800.0f, "ShBuf", "Coin"},
    {"Speed x3", "boost_speed_3", 200, 1800.0f, "ShBuf", "Speed"},
}};
// Diamonds of a shop boost and of its discount offer.
constexpr double kBoostPrice = 50.0;
constexpr double kBoostDiscountPrice = 30.0;

// The coin packs: multiplier of the progress amount, diamonds, flying coins.
struct CoinPack {
  const char* name;
  int calculNum;
  double price;
  int itemMove;
};
constexpr std::array<CoinPack, 3> kCoinPacks = {{
    {"Bag of coins", 30, 20.0, 3},
    {"Chest of coins", 150, 80.0, 5},
    {"Vault of coins", 600, 250.0, 8},
}};

// What the shop list says of each channel product: button, title, line, store price.
struct Offer {
  int button;
  const char* title;
  const char* line;
  const char* price;
};
constexpr std::array<Offer, 5> kPackOffers = {{
    {0, "Starter pack", "+15% speed for good, 1000 diamonds and coins", "1.99"},
    {7, "VIP, 30 days", "200 diamonds and an hour of every boost each day", "9.99"},
    {11, "Master pack", "Warrior level 1200 and three tier-40 goblin bags", "14.99"},
    {13, "Limited warrior pack", "The eighth warrior and 30 days of warrior buff", "14.99"},
    {10, "Beach goblin pack", "Three tier-17 goblin bags", "9.99"},
}};
constexpr std::array<Offer, 7> kDiamondOffers = {{
    {1, "200", "diamonds", "0.99"},
    {2, "525", "diamonds", "1.99"},
    {3, "1100", "diamonds", "3.99"},
    {4, "2300", "diamonds", "7.99"},
    {5, "6000", "diamonds", "19.99"},
    {6, "12500", "diamonds", "39.99"},
    {15, "30", "free diamonds", "Watch"},
}};

// Lower offsets of the pack list by the number of packs gone: one row less each.
constexpr float kPackRow = 170.0f;
constexpr float kPackSpacing = 14.0f;

Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 at, Vec2 size,
            float fontSize, TextAlignment align = TextAlignment::MiddleCenter, Color color = kText) {
  Text& label = MakeLabel(parent, name, text, anchor, at, size, fontSize, align);
  label.SetColor(color);
  return label;
}

// Gives a shop item its peers: the shop list sits under the interface, away from the managers' hub.
void Wire(ShopItem& item, PlayRefs& refs) {
  item._bigNumber = refs.bigNumber;
  item._gameManager = refs.gameManager;
  item._soundManager = refs.soundManager;
  item._popUpManager = refs.popUpManager;
  item._generator = refs.generator;
  item._stageManager = refs.stageManager;
  item._checkPriceColor = refs.main->GetComponent<CheckPriceColor>();
  item._shopManager = refs.hub->_shopManager;
}

GameObject& Row(GameObject& list, const std::string& name, float height) {
  GameObject& row = MakeRect(list, name, kTop, {}, {1000.0f, height});
  row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
  return row;
}

// Builds one advert or shop boost with its icon on the battle strip; returns the boost.
template <class Boost>
Boost& MakeBoost(GameObject& main, GameObject& icons, const std::string& name, const BoostValues& v, Vec2 iconAt,
                 bool shop, PlayRefs& refs, BuffOnOff*& iconOut) {
  auto& boost = main.CreateChild(name).AddComponent<Boost>();
  boost._gameManager = refs.gameManager;
  boost._popUpManager = refs.popUpManager;
  boost._rewardValue = v.percent;
  boost._saveName = v.saveName;
  boost._saveNum = v.saveNum;
  GameObject& icon = MakeRect(icons, name + "Icon", kTopRight, iconAt, {110.0f, 130.0f});
  MakeImage(icon, "Image", v.icon, Color{}, kTop, {0, -50}, {96, 96}).SetRaycastTarget(false);
  Text& time = Label(icon, "Time", "", kTop, {0, -115}, {130, 34}, 28.0f);
  BuffOnOff* buffIcon = shop ? &icon.AddComponent<ShopBuffOnOff>() : &icon.AddComponent<BuffOnOff>();
  buffIcon->_timerCountText = &time;
  buffIcon->_delayTime = v.seconds;
  buffIcon->_callBack = &boost;
  icon.SetActive(false);
  boost._buffIcon = buffIcon;
  iconOut = buffIcon;
  return boost;
}

void BuildBoosts(PlayRefs& refs, AdManager& ads, std::array<Ad_MakeDouble*, 6>& all,
                 std::array<ShopBuffOnOff*, BOOST_KIND_COUNT>& shopIcons) {
  GameObject& hud = *refs.hud;
  GameObject& icons = MakeStretch(hud, "BoostIcons");
  GameObject& main = *refs.main;
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    const auto i = static_cast<size_t>(k);
    const float y = -560.0f - 140.0f * static_cast<float>(k);
    static constexpr std::array<const char*, 3> kNames = {"Forge", "Coin", "Speed"};
    BuffOnOff* advertIcon = nullptr;
    BuffOnOff* shopIcon = nullptr;
    Ad_MakeDouble* advert = nullptr;
    Ad_MakeDouble* shop = nullptr;
    const std::string adName = std::string("Ad") + kNames[i] + "Boost";
    const std::string shopName = std::string("Shop") + kNames[i] + "Boost";
    if (k == 1) {
      auto& a = MakeBoost<Ad_CoinDouble>(main, icons, adName, kAdvertBoosts[i], {-190, y}, false, refs, advertIcon);
      auto& s = MakeBoost<Ad_CoinDouble>(main, icons, shopName, kShopBoosts[i], {-70, y}, true, refs, shopIcon);
      a._generator = refs.generator;
      s._generator = refs.generator;
      advert = &a;
      shop = &s;
    } else if (k == 2) {
      auto& a = MakeBoost<Ad_SpeedDouble>(main, icons, adName, kAdvertBoosts[i], {-190, y}, false, refs, advertIcon);
      auto& s = MakeBoost<Ad_SpeedDouble>(main, icons, shopName, kShopBoosts[i], {-70, y}, true, refs, shopIcon);
      a._playerState = refs.playerState;
      s._playerState = refs.playerState;
      advert = &a;
      shop = &s;
    } else {
      advert = &MakeBoost<Ad_MakeDouble>(main, icons, adName, kAdvertBoosts[i], {-190, y}, false, refs, advertIcon);
      shop = &MakeBoost<Ad_MakeDouble>(main, icons, shopName, kShopBoosts[i], {-70, y}, true, refs, shopIcon);
    }
    advert->_sameKind = {shop};
    shop->_sameKind = {advert};
    ads._ad_MakeDouble[i] = advert;
    ads._shop_MakeDouble[i] = shop;
    ads._buffOnOff[i] = advertIcon;
    all[i] = advert;
    all[i + 3] = shop;
    shopIcons[i] = static_cast<ShopBuffOnOff*>(shopIcon);
  }
}

// The VIP badge with its days and the daily reward button, at the top right of the screen.
void BuildVipBadge(PlayRefs& refs, ShopManager& shop) {
  GameObject& hud = *refs.hud;
  GameObject& badge = MakeRect(hud, "VipIcon", kTopRight, {-230, -175}, {150, 90});
  badge.AddComponent<Image>("vip", Color{}).SetRaycastTarget(false);
  Label(badge, "Days", "", kCenter, {0, -70}, {150, 40}, 30.0f);
  badge.SetActive(false);
  shop.vipIcon = &badge;
  shop.vipTimerText.push_back(badge.Find("Days")->GetComponent<Text>());
  ShopManager* shopPtr = &shop;
  Button& daily = MakeButton(hud, "VipRewardBtn", "button", kTopRight, {-85, -175}, {130, 90}, "Daily", &shop,
                             [shopPtr] { shopPtr->ClaimVipReward(); });
  daily.gameObject().SetActive(false);
  shop.vipGetBuffBtn = &daily.gameObject();
}

Button& BuyButton(GameObject& row, const std::string& name, const std::string& price, EventOwner* owner,
                  std::function<void()> onClick, Vec2 at = {-110, 0}) {
  return MakeButton(row, name, "button", kRight, at, {190, 100}, price, owner, std::move(onClick));
}

// The pack page: starter, VIP, master, warrior and beach packs, and the payer line.
void BuildPackPage(GameObject& page, ShopManager& shop, ShopItem& starterCoins) {
  GameObject& list = MakeStretch(page, "PackList");
  list.GetComponent<RectTransform>()->SetOffsets({0, 0}, {0, -10});
  list.AddComponent<VerticalLayout>(kPackSpacing, 0.0f);
  shop._safeAreaController = list.GetComponent<RectTransform>();
  ShopManager* shopPtr = &shop;
  for (const Offer& offer : kPackOffers) {
    const std::string name = "Pack" + std::to_string(offer.button);
    GameObject& row = Row(list, name, kPackRow);
    Label(row, "Title", offer.title, kLeft, {300, 34}, {560, 60}, 44.0f, TextAlignment::MiddleLeft, kGold);
    Label(row, "Line", offer.line, kLeft, {330, -34}, {620, 60}, 28.0f, TextAlignment::MiddleLeft);
    const int button = offer.button;
    BuyButton(row, "BuyBtn", offer.price, &shop, [shopPtr, button] { shopPtr->ClickBuyBtn(button); });
    if (button == 0) {
      shop._packs[0] = &row;
      Text& clock = Label(row, "StarterClock", "72:00:00", kRight, {-320, 34}, {200, 50}, 34.0f,
                          TextAlignment::MiddleRight, kGold);
      shop.starterClock = &clock.gameObject();
      shop.starterTimerText = &clock;
      starterCoins._monCoinText = &Label(row, "Coins", "", kRight, {-320, -34}, {200, 50}, 28.0f,
                                         TextAlignment::MiddleRight);
    }
    if (button == 7) {
      Text& days = Label(row, "VipDays", "", kRight, {-320, 34}, {200, 50}, 34.0f, TextAlignment::MiddleRight, kGold);
      shop.vipTimerText.push_back(&days);
      GameObject& lock =
          Label(row, "VipActive", "active", kRight, {-320, -34}, {200, 50}, 28.0f, TextAlignment::MiddleRight).gameObject();
      lock.SetActive(false);
      shop.vipLockBtn = &lock;
    }
    if (button == 11) shop._packs[1] = &row;
    if (button == 13) {
      shop._packs[2] = &row;
      shop.warriorBuffTimerText =
          &Label(row, "BuffDays", "", kRight, {-320, 34}, {200, 50}, 34.0f, TextAlignment::MiddleRight, kGold);
    }
  }
  GameObject& info = Row(list, "PayInfo", 90.0f);
  shop._Info[0] = &Label(info, "Free", "Any purchase also switches the adverts off.", kCenter, {}, {960, 80}, 30.0f)
                       .gameObject();
  shop._Info[1] = &Label(info, "Payer", "Thank you! No more adverts between screens.", kCenter, {}, {960, 80}, 30.0f,
                         TextAlignment::MiddleCenter, kGold)
                       .gameObject();
  GameObject& best = MakeImage(info, "BestVip", "vip", Color{}, kLeft, {60, 0}, {80, 50}).gameObject();
  best.SetActive(false);
  shop._bestVipIcon = &best;
  // Each pack gone takes one row off the list's lower edge.
  for (int gone = 0; gone < 4; ++gone) {
    shop._shopListTall[static_cast<size_t>(gone)] = (kPackRow + kPackSpacing) * static_cast<float>(gone);
    shop._shopListOther[static_cast<size_t>(gone)] = (kPackRow + kPackSpacing) * static_cast<float>(gone);
  }
}

// The diamond page: six packs and the free diamonds for an advert.
void BuildDiamondPage(GameObject& page, ShopManager& shop) {
  ShopManager* shopPtr = &shop;
  for (size_t i = 0; i < kDiamondOffers.size(); ++i) {
    const Offer& offer = kDiamondOffers[i];
    const float x = i % 2 == 0 ? -255.0f : 255.0f;
    const float y = -130.0f - 250.0f * static_cast<float>(i / 2);
    GameObject& card = MakeRect(page, "Diamond" + std::to_string(offer.button), kTop, {x, y}, {490, 230});
    card.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
    MakeImage(card, "Icon", "diamond", Color{}, kLeft, {80, 20}, {100, 100}).SetRaycastTarget(false);
    Label(card, "Amount", offer.title, kLeft, {260, 45}, {240, 70}, 54.0f, TextAlignment::MiddleLeft, kGold);
    Label(card, "Line", offer.line, kLeft, {260, -10}, {240, 44}, 28.0f, TextAlignment::MiddleLeft);
    const int button = offer.button;
    MakeButton(card, "BuyBtn", "button", {0.5f, 0.0f}, {0, 50}, {300, 80}, offer.price, &shop,
               [shopPtr, button] { shopPtr->ClickBuyBtn(button); });
  }
}

// A buy button priced in diamonds: a diamond and the price.
Button& DiamondButton(GameObject& parent, const std::string& name, double price, EventOwner* owner,
                      std::function<void()> onClick, Vec2 anchor = kRight, Vec2 at = {-110, 0}, Vec2 size = {190, 100}) {
  Button& button = MakeButton(parent, name, "button", anchor, at, size, "", owner, std::move(onClick));
  MakeImage(button.gameObject(), "Diamond", "diamond", Color{}, kLeft, {size.y * 0.42f, 0}, {size.y * 0.6f, size.y * 0.6f})
      .SetRaycastTarget(false);
  MakeLabel(button.gameObject(), "Caption", std::to_string(static_cast<long long>(price)), kCenter, {size.y * 0.28f, 0},
            {size.x - size.y * 0.6f, size.y}, size.y * 0.4f);
  return button;
}

// One shop boost row with its buy, lock and discount buttons; returns the normal offer.
ShopBuff& BoostRow(GameObject& page, int kind, float y, PlayRefs& refs, AdManager& ads, ShopBuffOnOff& icon) {
  const auto k = static_cast<size_t>(kind);
  GameObject& row = MakeRect(page, std::string("Boost") + std::to_string(kind), kTop, {0, y}, {1000, 150});
  row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
  MakeImage(row, "Icon", kShopBoosts[k].icon, Color{}, kLeft, {80, 0}, {100, 100}).SetRaycastTarget(false);
  Label(row, "Title", kShopBoosts[k].label, kLeft, {340, 30}, {360, 60}, 42.0f, TextAlignment::MiddleLeft, kGold);
  Label(row, "Line", std::to_string(static_cast<int>(kShopBoosts[k].seconds / 60)) + " minutes", kLeft, {340, -32},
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
  ShopBuff* offerPtr = &offer;
  Button& buy = DiamondButton(row, "BuyBtn", kBoostPrice, &offer, [offerPtr] { offerPtr->BuyClick(); });
  offer._buyBtn = &buy.gameObject();
  offer._buy = &buy;
  offer._buyBtnImage = buy.gameObject().GetComponent<Image>();
  GameObject& lock = MakeImage(row, "LockBtn", "panel", Color{0.5f, 0.5f, 0.5f, 1}, kRight, {-110, 0}, {190, 100})
                         .gameObject();
  Label(lock, "Caption", "Running", kCenter, {}, {190, 100}, 32.0f);
  lock.SetActive(false);
  offer._lockBtn = &lock;
  Button& discount = MakeButton(row, "DiscountBtn", "button", kRight, {-110, 0}, {190, 100}, "Extend", &offer,
                                [offerPtr] {
                                  if (offerPtr->_buffPopUp) {
                                    offerPtr->_buffPopUp->SetActive(true);
                                    if (auto* a = offerPtr->_buffPopUp->GetComponent<Animator>()) a->SetTrigger("Open");
                                  }
                                });
  discount.gameObject().SetActive(false);
  offer._disCountBtn = &discount.gameObject();
  offer._dis = &discount;
  icon._shopBuff = &offer;
  icon._shopText = &left;
  icon.typeNum = kind;
  icon._popUpManager = refs.popUpManager;
  ads._shop_MakeDouble[k]->_shopBuff = &offer;
  return offer;
}

// The boost and coin page: three shop boosts and the coin packs.
void BuildBoostPage(GameObject& page, PlayRefs& refs, ShopManager& shop, AdManager& ads,
                    const std::array<ShopBuffOnOff*, BOOST_KIND_COUNT>& icons) {
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    shop._shopBuffs[static_cast<size_t>(k)] =
        &BoostRow(page, k, -90.0f - 165.0f * static_cast<float>(k), refs, ads, *icons[static_cast<size_t>(k)]);
  }
  for (size_t i = 0; i < kCoinPacks.size(); ++i) {
    const CoinPack& pack = kCoinPacks[i];
    GameObject& row = MakeRect(page, "CoinPack" + std::to_string(i), kTop, {0, -600.0f - 165.0f * static_cast<float>(i)},
                               {1000, 150});
    row.AddComponent<Image>("panel_dark", kRow).SetRaycastTarget(false);
    MakeImage(row, "Icon", "coin", Color{}, kLeft, {80, 0}, {100, 100}).SetRaycastTarget(false);
    Label(row, "Title", pack.name, kLeft, {340, 30}, {360, 60}, 42.0f, TextAlignment::MiddleLeft, kGold);
    auto& item = row.AddComponent<ShopItem>();
    Wire(item, refs);
    item._monCoinText = &Label(row, "Coins", "", kLeft, {340, -32}, {360, 50}, 32.0f, TextAlignment::MiddleLeft);
    item._calculNum = pack.calculNum;
    item._price = pack.price;
    item._itemMove = pack.itemMove;
    ShopItem* itemPtr = &item;
    Button& buy = DiamondButton(row, "BuyBtn", pack.price, &item, [itemPtr] { itemPtr->CheckPrice(); });
    item._buyBtnImage = buy.gameObject().GetComponent<Image>();
  }
}

// The discount popups, one per boost kind, over the game.
void BuildDiscountPopups(PlayRefs& refs, const std::array<ShopBuff*, 3>& offers, AdManager& ads,
                         const std::array<ShopBuffOnOff*, BOOST_KIND_COUNT>& icons) {
  GameObject& layer = *refs.popupLayer;
  for (int k = 0; k < BOOST_KIND_COUNT; ++k) {
    const auto i = static_cast<size_t>(k);
    GameObject& popup = MakeRect(layer, "BuffPopUp" + std::to_string(k), kCenter, {0, 100}, {880, 620});
    popup.AddComponent<Image>("panel", Color{});
    popup.AddComponent<Animator>(PopupController());
    Label(popup, "Title", std::string(kShopBoosts[i].label) + " ends soon", kTop, {0, -80}, {820, 90}, 50.0f);
    Text& time = Label(popup, "Time", "", kTop, {0, -180}, {400, 80}, 60.0f, TextAlignment::MiddleCenter, kGold);
    Label(popup, "Line",
          "Extend it by " + std::to_string(static_cast<int>(kShopBoosts[i].seconds / 60)) + " minutes for " +
              std::to_string(static_cast<int>(kBoostDiscountPrice)) + " diamonds",
          kCenter, {0, -10}, {820, 70}, 34.0f);
    auto& discount = popup.AddComponent<ShopBuff>();
    Wire(discount, refs);
    discount._disCount = true;
    discount._shopBuff = offers[i];
    discount._ad_MakeDouble = ads._ad_MakeDouble[i];
    discount._shop_MakeDouble = ads._shop_MakeDouble[i];
    discount._shopBuffIcon = icons[i];
    discount.typeNum = k;
    discount._price = kBoostDiscountPrice;
    discount._buffPopUp = &popup;
    ShopBuff* discountPtr = &discount;
    Button& buy = DiamondButton(popup, "DiscountBuyBtn", kBoostDiscountPrice, &discount,
                                [discountPtr] { discountPtr->CheckPrice(); }, {0.5f, 0.0f}, {-190, 110}, {330, 120});
    discount._buyBtn = &buy.gameObject();
    discount._buy = &buy;
    discount._buyBtnImage = buy.gameObject().GetComponent<Image>();
    GameObject* popupPtr = &popup;
    MakeButton(popup, "CloseBtn", "button", {0.5f, 0.0f}, {190, 110}, {330, 120}, "Later", &discount, [popupPtr] {
      if (auto* a = popupPtr->GetComponent<Animator>()) a->SetTrigger("Close");
    });
    popup.SetActive(false);
    offers[i]->_shopBuff = &discount;
    offers[i]->_buffPopUp = &popup;
    icons[i]->_buffDiscountPopUp = &popup;
    icons[i]->_buffTimerText = &time;
    refs.popUpManager->_popUpTotal.push_back(&popup);
  }
}

// The pack goblin shop and the equipment goblin shop of the shop's packs.
void BuildGoblinShops(PlayRefs& refs, ShopManager& shop) {
  GameObject& main = *refs.main;
  static constexpr std::array<const char*, 2> kNames = {"GoblinPackShop", "GoblinEquipShop"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    auto& goblin = main.CreateChild(kNames[i]).AddComponent<GoblineShop>();
    goblin._shopManager = &shop;
    shop._goblineShop[i] = &goblin;
  }
}

// The shop panel: three pages behind tabs.
void BuildShopPanel(PlayRefs& refs, ShopManager& shop, AdManager& ads, ShopItem& starterCoins,
                    const std::array<ShopBuffOnOff*, BOOST_KIND_COUNT>& icons) {
  GameManager& gm = *refs.gameManager;
  GameObject& panel = *gm._panel[PANEL_SHOP];
  panel.AddComponent<OnEnableCoin>();
  static constexpr std::array<const char*, 3> kPages = {"Packs", "Diamonds", "Boosts"};
  std::array<GameObject*, 3> pages{};
  std::array<GameObject*, 3> marks{};
  for (size_t i = 0; i < kPages.size(); ++i) {
    GameObject& page = MakeRect(panel, std::string(kPages[i]) + "Page", {0.5f, 0.0f}, {0, 555}, {1000, 1070});
    page.SetActive(i == 0);
    pages[i] = &page;
  }
  std::array<Button*, 3> tabs{};
  for (size_t i = 0; i < kPages.size(); ++i) {
    tabs[i] = &MakeButton(panel, std::string(kPages[i]) + "Tab", "tab", kTop,
                          {-330.0f + 330.0f * static_cast<float>(i), -165}, {310, 80}, kPages[i], &gm, nullptr);
    marks[i] = &MakeImage(tabs[i]->gameObject(), "Selected", "tab_selected", Color{1, 0.85f, 0.3f, 1}, {0.5f, 0.0f},
                          {0, 6}, {290, 8})
                    .gameObject();
    marks[i]->SetActive(i == 0);
  }
  for (size_t i = 0; i < kPages.size(); ++i) {
    tabs[i]->AddClickHandler(&gm, [pages, marks, i] {
      for (size_t j = 0; j < pages.size(); ++j) {
        pages[j]->SetActive(j == i);
        marks[j]->SetActive(j == i);
      }
      OnEnableCoin::CheckCoinEvent.Raise();
    });
  }
  BuildPackPage(*pages[0], shop, starterCoins);
  BuildDiamondPage(*pages[1], shop);
  BuildBoostPage(*pages[2], refs, shop, ads, icons);
}

}  // namespace

void BuildShop(Scene& scene, PlayRefs& refs) {
  GameObject& main = *refs.main;
  ParentComponent& hub = *refs.hub;
  auto& ads = main.CreateChild("AdManager").AddComponent<AdManager>();
  GameObject& shopObject = main.CreateChild("ShopManager");
  auto& shop = shopObject.AddComponent<ShopManager>();
  auto& starterCoins = shopObject.AddComponent<SpecialShopItem>();
  hub._shopManager = &shop;
  Wire(starterCoins, refs);
  starterCoins._calculNum = 100;
  shop._specialShopItem = &starterCoins;
  shop._adManager = &ads;
  if (GameObject* hubSave = main.Find("SaveLoadData")) shop._saveLoadData = hubSave->GetComponent<SaveLoadData>();
  if (GameObject* orvik = main.Find("OrvikManager")) shop._orvikManager = orvik->GetComponent<OrvikManager>();
  hub._shopManager = &shop;
  hub._adManager = &ads;
  refs.playerState->_shopManager = &shop;

  std::array<Ad_MakeDouble*, 6> boosts{};
  std::array<ShopBuffOnOff*, BOOST_KIND_COUNT> shopIcons{};
  BuildBoosts(refs, ads, boosts, shopIcons);
  BuildVipBadge(refs, shop);
  BuildGoblinShops(refs, shop);
  BuildShopPanel(refs, shop, ads, starterCoins, shopIcons);
  BuildDiscountPopups(refs, shop._shopBuffs, ads, shopIcons);
  shop._shopOnClick = refs.hud->Find("UpBtnPanel/ShopBtn")->GetComponent<Button>();
  (void)scene;
}

}  // namespace anvil::scenes
