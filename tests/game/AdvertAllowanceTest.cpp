#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "persistence/StarTable.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"
#include "rewards/AdvertAllowance.h"
#include "shop/AdVedioCallBack.h"
#include "shop/ShopCatalogue.h"
#include "ui/BtnAni.h"
#include "ui/PopUpManager.h"
#include "upgrades/UpgradeAdverts.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil::test {
namespace {

// The fixture's clock starts at 09:00; this many seconds later the next day has begun.
constexpr double TO_NEXT_DAY = 15.0 * 3600.0 + 60.0;

class AdvertAllowanceTest : public ShopFixture {
 public:
  using ShopFixture::Away;
  using ShopFixture::Frames;
  using ShopFixture::Restart;

  AdvertAllowance& allowance() { return Get<AdvertAllowance>("Main/AdvertAllowance"); }
  WarriorUpgrade& freeLevelRow() { return *Get<UpgradeAdverts>("Main/Upgrades")._freeLevelRows[2]; }

  // One free advert of `kind` as a player asks for it, watched to its end; false when its button is
  // disabled. The shop's request is made even then, to show that the shop refuses it too.
  bool Watch(FreeAdvert kind) {
    bool enabled = false;
    if (kind == FreeAdvert::Diamonds) {
      enabled = allowance()._buttons[0].at(0)->Interactable();
      shop().ClickBuyBtn(FREE_DIAMOND_ADVERT_POSITION);
    } else {
      popups().AdsUpLevel(UpgradeAdverts::FIRST_FREE_LEVEL + 2);
      Frames(1);
      Button& button = *popups()._adsUpLevelBtn->gameObject().GetComponent<Button>();
      enabled = button.Interactable();
      EXPECT_EQ(button.Click(), enabled);
      Frames(20);  // the press animation ends and sends the button's event
    }
    auto* receiver = AdVedioCallBack::GetInstanceCallBack();
    FramesUntil(120, [receiver] { return !receiver->AdvertPending(); });
    Frames(2);
    if (kind == FreeAdvert::Levels) popups()._adsUpLevelPopUp->SetActive(false);
    return enabled;
  }
  // What the adverts of `kind` paid so far.
  double Paid(FreeAdvert kind) { return kind == FreeAdvert::Diamonds ? gm().Diamond() : freeLevelRow()._curLevel; }
  const std::string& LeftText(FreeAdvert kind) { return allowance()._leftTexts[static_cast<size_t>(kind)].at(0)->GetText(); }
};

struct AllowanceCase {
  const char* name;
  FreeAdvert kind;
  // Between using the allowance up and the next press: nothing, a restart the same day, the next day.
  std::function<void(AdvertAllowanceTest&)> between;
  bool refilled;
};

TEST_F(AdvertAllowanceTest, EachFreeAdvertPaysOnlyItsDailyAllowanceUntilTheDayChanges) {
  const std::vector<AllowanceCase> cases = {
      {"diamonds used up", FreeAdvert::Diamonds, [](AdvertAllowanceTest&) {}, false},
      {"levels used up", FreeAdvert::Levels, [](AdvertAllowanceTest&) {}, false},
      {"diamonds after a restart", FreeAdvert::Diamonds, [](AdvertAllowanceTest& t) { t.Restart(3600.0); }, false},
      {"levels after a restart", FreeAdvert::Levels, [](AdvertAllowanceTest& t) { t.Restart(3600.0); }, false},
      {"diamonds the next day", FreeAdvert::Diamonds,
       [](AdvertAllowanceTest& t) {
         t.Away(TO_NEXT_DAY);
         t.Frames(1);
       },
       true},
      {"levels after a restart the next day", FreeAdvert::Levels, [](AdvertAllowanceTest& t) { t.Restart(TO_NEXT_DAY); }, true},
  };
  for (const AllowanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshGame(c.name);
    SeedSave({{"PFir", true}});  // past the first-play guide, which holds the buttons
    StartShop("approve");
    const auto k = static_cast<size_t>(c.kind);
    const int perDay = allowance()._perDay[k];
    ASSERT_GT(perDay, 0);
    EXPECT_EQ(LeftText(c.kind), std::to_string(perDay) + " left today");
    for (int i = 0; i < perDay; ++i) {
      const double before = Paid(c.kind);
      ASSERT_TRUE(Watch(c.kind)) << i;
      EXPECT_GT(Paid(c.kind), before) << i;
    }
    EXPECT_EQ(LeftText(c.kind), "0 left today");
    EXPECT_EQ(OnDisk().GetInt("FAdUse" + std::to_string(k)), perDay);

    c.between(*this);
    const double before = Paid(c.kind);
    EXPECT_EQ(allowance().Left(c.kind), c.refilled ? perDay : 0);
    EXPECT_EQ(LeftText(c.kind), std::to_string(c.refilled ? perDay : 0) + " left today");
    EXPECT_EQ(Watch(c.kind), c.refilled) << "the button is enabled only while some are left";
    EXPECT_EQ(Paid(c.kind) > before, c.refilled);
    EXPECT_FALSE(shop().Payer()) << "watching an advert is no purchase";
  }
}

TEST(AdvertTable, ReadsEachKindOnceAndRefusesAMissingDoubledOrOutOfRangeRow) {
  EXPECT_EQ(AdvertAllowance::ParseTable("Kind,PerDay\nlevels,7\ndiamonds,4\n"), (std::array<int, FREE_ADVERT_KINDS>{4, 7}));
  for (const char* bad : {"Kind,PerDay\ndiamonds,4\n", "Kind,PerDay\ndiamonds,4\nlevels,2\ndiamonds,1\n",
                          "Kind,PerDay\ndiamonds,-1\nlevels,2\n", "Kind,PerDay\ndiamonds,4\ncoins,2\n"}) {
    EXPECT_THROW((void)AdvertAllowance::ParseTable(bad), DataTableError) << bad;
  }
}

}  // namespace
}  // namespace anvil::test
