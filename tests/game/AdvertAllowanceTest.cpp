#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "online/OrvikManager.h"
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

// A player who moves to another device through the cloud keeps today's use of each allowance; a record
// made on another day gives the whole allowance back, and a damaged count is not taken.
TEST_F(AdvertAllowanceTest, ACloudLoadRestoresTodaysUseOfEachAllowance) {
  struct Case {
    const char* name;
    double away;  // from the cloud save to the start after the cloud load
    bool sameDay;
  };
  for (const Case& c : {Case{"the same day", 3600.0, true}, Case{"the next day", TO_NEXT_DAY, false}}) {
    SCOPED_TRACE(c.name);
    FreshGame(std::string("cloud-source-") + c.name);
    SeedSave({{"PFir", true}});
    StartShop("approve");
    ASSERT_TRUE(Watch(FreeAdvert::Diamonds));
    ASSERT_TRUE(Watch(FreeAdvert::Diamonds));
    ASSERT_TRUE(Watch(FreeAdvert::Levels));
    Frames(1);
    const std::string payload = orvik().JsonSave();
    const CloudDictionary dic = *OrvikManager::ParsePayload(payload);
    EXPECT_EQ(dic.at("FAdUse0"), "2");
    EXPECT_EQ(dic.at("FAdUse1"), "1");
    const DateTime saved = session_->Clock()->Now();

    FreshGame(std::string("cloud-target-") + c.name);
    SeedSave({{"PFir", true}});
    StartShop("approve");
    ASSERT_TRUE(orvik().JsonLoad(payload));
    session_.reset();
    StartPlay(saved.Plus(c.away), "approve");
    const int diamonds = allowance()._perDay[0];
    const int levels = allowance()._perDay[1];
    EXPECT_EQ(allowance().Left(FreeAdvert::Diamonds), c.sameDay ? diamonds - 2 : diamonds);
    EXPECT_EQ(allowance().Left(FreeAdvert::Levels), c.sameDay ? levels - 1 : levels);
    EXPECT_EQ(LeftText(FreeAdvert::Diamonds), std::to_string(c.sameDay ? diamonds - 2 : diamonds) + " left today");
  }
  // A count that is not one leaves the local tag as the last load wrote it.
  const SaveData before = OnDisk();
  ASSERT_EQ(before.GetInt("FAdUse0"), 2);
  orvik().OrvikLoadEvent.Raise(CloudDictionary{{"FAdUse0", "many"}, {"FAdUse1", "-3"}, {"FAdDay", "1.5"}});
  Frames(1);
  const SaveData disk = OnDisk();
  EXPECT_EQ(disk.GetInt("FAdUse0"), 2);
  EXPECT_EQ(disk.GetInt("FAdUse1"), 1);
  EXPECT_EQ(disk.GetInt("FAdDay"), before.GetInt("FAdDay"));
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
