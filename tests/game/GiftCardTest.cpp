#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardsFixture.h"
#include "persistence/StarTable.h"

namespace anvil::test {
namespace {

class GiftCards : public RewardsFixture {
 protected:
  // Starts a game with an empty weapon tab whose highest tier is `highest`, drops a star on a star and
  // returns once the gift card view is open.
  void OpenWithStars(int highest, const std::string& channel = "none") {
    SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", highest}});
    StartShop(channel);
    first_ = SpawnStar(KIND_WEAPON, {-2.0f, -3.0f});
    second_ = SpawnStar(KIND_WEAPON, {2.0f, -3.0f});
    Frames(1);
    Drag(first_->gameObject(), second_->gameObject().Position());
    ASSERT_TRUE(giftCards().gameObject().ActiveSelf());
  }
  // Turns card `card` and waits for both cards to face up.
  void Turn(int card) {
    giftCards().StartFront(card);
    ASSERT_GT(FramesUntil(300, [this] { return giftCards().mCardState == GiftCardView::CardState::Front; }), 0);
  }
  // Tiers of the pieces on the weapon tab, stars left out.
  std::vector<int> WeaponTiers() {
    std::vector<int> tiers;
    for (auto* p : Pieces(0)) {
      if (p->tearLevel > 0) tiers.push_back(p->tearLevel);
    }
    return tiers;
  }
  int Stars() {
    int n = 0;
    for (auto* p : Pieces(0)) n += p->tearLevel == 0 ? 1 : 0;
    return n;
  }

  MouseEventEquip* first_ = nullptr;
  MouseEventEquip* second_ = nullptr;
};

// The tier of a gift card comes from the star table's column for the number of candidate tiers.
TEST_F(GiftCards, TiersAreDrawnThroughTheStarTable) {
  StartShop("none");
  const StarTable& table = *engine().Service<StarTable>();
  struct Case {
    int top, lowest, roll, tier;
  };
  // Column Rank9 (ten candidates 1..10) starts 7348, 18653, ...; Rank0 (one candidate) is 1000000.
  const std::vector<Case> cases = {
      {10, 1, 1, 10},        {10, 1, table.Threshold(10, 0), 10}, {10, 1, table.Threshold(10, 0) + 1, 9},
      {10, 1, 1000000, 1},   {1, 1, 1000000, 1},                  {30, 1, 1, 30},
      {30, 1, 1000000, 6},   {30, 8, 1000000, 8},                 {5, 9, 1000000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("top " + std::to_string(c.top) + " lowest " + std::to_string(c.lowest) + " roll " +
                 std::to_string(c.roll));
    EXPECT_EQ(GiftCardTier(table, c.top, c.lowest, c.roll), c.tier);
  }
  EXPECT_EQ(GiftCardTier(table, 0, 1, 5), std::nullopt);
}

TEST_F(GiftCards, TwoStarsOpenTheCardsAndTheFirstCardTurnedGivesTheDrawnTier) {
  OpenWithStars(20);
  GiftCardView& view = giftCards();
  EXPECT_TRUE(gm().ModalOpen());
  EXPECT_GE(view.cardLevel, 1);
  EXPECT_LE(view.cardLevel, 20);
  EXPECT_EQ(Stars(), 2) << "the stars wait for the gift";
  // The take buttons show once both cards face up; taps before the cards turned, and while they turn, are
  // ignored.
  const auto takeShown = [&] { return view._takeButtons[0]->ActiveSelf() && view._takeButtons[1]->ActiveSelf(); };
  EXPECT_FALSE(view._takeButtons[0]->ActiveSelf() || view._takeButtons[1]->ActiveSelf());
  view.GetGift(0);
  view.GetGift(1);
  view.StartFront(1);
  Frames(10);
  view.GetGift(1);
  view.StartFront(0);  // a second card tap during the turn changes nothing
  EXPECT_EQ(view.firstNum, 1);
  EXPECT_FALSE(takeShown());
  ASSERT_GT(FramesUntil(300, [&] { return view.mCardState == GiftCardView::CardState::Front; }), 0);
  EXPECT_TRUE(takeShown());
  EXPECT_EQ(view.ShownTier(1), view.cardLevel);
  EXPECT_EQ(view.ShownTier(0), view.cardLevel + 2);
  EXPECT_TRUE(view.list[0].adsImage->ActiveSelf());
  EXPECT_FALSE(view.list[1].adsImage->ActiveSelf());
  EXPECT_TRUE(Calls(ChannelLogKind::Advert).empty());
  const int tier = view.cardLevel;
  view.GetGift(1);
  view.GetGift(1);  // one gift per view
  view.GetGift(0);
  Settle();
  EXPECT_EQ(WeaponTiers(), std::vector<int>{tier});
  EXPECT_EQ(Stars(), 0);
  EXPECT_EQ(gm().PutNum(0), 1);
  EXPECT_FALSE(view.gameObject().ActiveSelf());
  EXPECT_FALSE(gm().ModalOpen());
  EXPECT_TRUE(Calls(ChannelLogKind::Advert).empty()) << "the first card needs no advert";
}

TEST_F(GiftCards, TheOtherCardGivesTwoTiersMoreOnlyAfterAWatchedAdvert) {
  for (bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "declined");
    FreshGame(watched ? "watched" : "declined");
    OpenWithStars(20);
    GiftCardView& view = giftCards();
    view.cardLevel = 12;
    Turn(0);
    NextAdvert(watched ? "1" : "0");
    view.GetGift(1);
    EXPECT_TRUE(view.AdvertPending());
    view.GetGift(0);  // ignored while the advert plays
    ASSERT_TRUE(AdvertAnswered());
    Settle();
    EXPECT_EQ(Calls(ChannelLogKind::Advert), std::vector<std::string>{"4"});
    EXPECT_TRUE(Contains(Logged(), "compose_star_ads"));
    if (watched) {
      EXPECT_EQ(WeaponTiers(), std::vector<int>{14});
      EXPECT_EQ(Stars(), 0);
      continue;
    }
    EXPECT_TRUE(WeaponTiers().empty()) << "a declined advert gives nothing";
    EXPECT_EQ(Stars(), 2);
    EXPECT_TRUE(view.gameObject().ActiveSelf());
    view.GetGift(0);  // the first card can still be taken
    Settle();
    EXPECT_EQ(WeaponTiers(), std::vector<int>{12});
  }
}

TEST_F(GiftCards, NoCardGivesMoreThanTheTopTier) {
  OpenWithStars(20);
  GiftCardView& view = giftCards();
  const int top = equip(0)._maxTearLevel;
  equip(0)._maxMakeTearLevel = top;
  view.cardLevel = top - 1;
  Turn(1);
  EXPECT_EQ(view.ShownTier(0), top);
  NextAdvert("1");
  view.GetGift(0);
  ASSERT_TRUE(AdvertAnswered());
  Settle();
  EXPECT_EQ(WeaponTiers(), std::vector<int>{top});
}

// A bonus star lifts a gift one tier, but never one within five tiers of the highest forged.
TEST_F(GiftCards, ABonusStarNeverLiftsAGiftNearTheHighestTier) {
  struct Case {
    int level;
    int tier;
  };
  for (const Case& c : {Case{14, 15}, Case{15, 15}, Case{19, 19}}) {
    SCOPED_TRACE("card of tier " + std::to_string(c.level));
    FreshGame("bonus" + std::to_string(c.level));
    OpenWithStars(20);
    stars()._bonusStar = {200, 0};
    giftCards().cardLevel = c.level;
    Turn(0);
    giftCards().GetGift(0);
    Settle();
    EXPECT_EQ(WeaponTiers(), std::vector<int>{c.tier});
  }
}

TEST_F(GiftCards, TheBackKeyClosesTheViewAndTheStarsStay) {
  OpenWithStars(20);
  engine().Touch().Back();
  ASSERT_GT(FramesUntil(60, [this] { return !giftCards().gameObject().ActiveSelf(); }), 0);
  EXPECT_FALSE(gm().ModalOpen()) << "the board takes touches again";
  EXPECT_EQ(Stars(), 2);
  EXPECT_TRUE(WeaponTiers().empty());
  // The two stars can be dropped on each other again.
  Drag(first_->gameObject(), second_->gameObject().Position());
  EXPECT_TRUE(giftCards().gameObject().ActiveSelf());
}

// A watched advert that answers after the view was closed and the stars went another way gives nothing.
TEST_F(GiftCards, ALateAdvertForStarsUsedMeanwhileGivesNothing) {
  OpenWithStars(20);
  Turn(0);
  giftCards().GetGift(1);
  engine().Touch().Back();
  Frames(30);
  CObjectPool::current->PoolObject(first_->gameObject());
  sdk().SendAdvertResult("1");
  ASSERT_TRUE(AdvertAnswered());
  Settle();
  EXPECT_TRUE(WeaponTiers().empty());
  EXPECT_EQ(gm().PutNum(0), 0);
}

TEST_F(GiftCards, AFullTabShowsTheCautionAndNoCards) {
  SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 12}});
  StartShop("none");
  for (int i = 0; gm().HasRoom(0); ++i) Spawn(0, 1, {-3.0f + 0.2f * static_cast<float>(i % 30), -5.5f});
  MouseEventEquip* a = SpawnStar(KIND_WEAPON, {-2.0f, -1.0f});
  MouseEventEquip* b = SpawnStar(KIND_WEAPON, {2.0f, -1.0f});
  Frames(1);
  Asked();
  Drag(a->gameObject(), b->gameObject().Position());
  const auto asked = popups().TakeRequests();
  EXPECT_TRUE(Has(asked, "CautionPopUp", CAUTION_TAB_FULL));
  EXPECT_FALSE(giftCards().gameObject().ActiveSelf());
}

}  // namespace
}  // namespace anvil::test
