#include <gtest/gtest.h>

#include "BoardHelpers.h"
#include "board/BigNumberText.h"
#include "board/FxObjPool.h"
#include "board/MainPanels.h"
#include "platform/Animator.h"
#include "platform/UiText.h"

namespace anvil::test {
namespace {

class PowerAndCollect : public BoardFixture {};

// Each kind's power stands above its tab and follows the figures of the warrior and the pets.
TEST_F(PowerAndCollect, ThePowerOfEachKindIsShownAndFollowsANewTier) {
  StartPastGuide({{KIND_WEAPON, 1}});
  for (int k = 0; k < KIND_COUNT; ++k) {
    Text* text = gm()._powerText[static_cast<size_t>(k)];
    ASSERT_NE(text, nullptr) << "kind " << k;
    EXPECT_TRUE(text->gameObject().ActiveInHierarchy()) << "kind " << k;
    EXPECT_NE(gm()._powerScaleAni[static_cast<size_t>(k)], nullptr) << "kind " << k;
  }
  EXPECT_EQ(gm()._powerText[KIND_WEAPON]->GetText(), FormatBigNumber(player()._totalDamage));
  EXPECT_EQ(gm()._powerText[KIND_SHIELD]->GetText(), FormatBigNumber(player()._hp - 1500.0));
  const std::string before = gm()._powerText[KIND_WEAPON]->GetText();
  OpenBag(6);
  EXPECT_NE(gm()._powerText[KIND_WEAPON]->GetText(), before);
  EXPECT_EQ(gm()._powerText[KIND_WEAPON]->GetText(), FormatBigNumber(player()._totalDamage));
}

// The pets' power is the damage of the strongest pet on the field.
TEST_F(PowerAndCollect, ThePetsPowerIsTheirStrongestPetsDamage) {
  StartPastGuide({}, {{"MMTLv3", 5}, {"LC3", 1}, {"3FLv0", 5}});
  Frames(2);
  double best = 0.0;
  GameObject& field = Object("Strip/Pets");
  for (size_t i = 0; i < field.ChildCount(); ++i) {
    if (auto* pet = field.Child(i).GetComponent<Pet>(); pet && field.Child(i).ActiveSelf()) best = std::max(best, pet->_petDmg);
  }
  ASSERT_GT(best, 0.0);
  EXPECT_EQ(gm()._powerText[KIND_PET]->GetText(), FormatBigNumber(best));
}

// Collecting a book reward plays the collect effect where the reward was.
TEST_F(PowerAndCollect, CollectingABookRewardPlaysItsEffect) {
  StartPastGuide({{KIND_WEAPON, 1}});
  OpenBag(2);
  WeaponBook& page = book(KIND_WEAPON);
  ASSERT_NE(page._fxObjPool, nullptr);
  gm().ClickMainBtn(PANEL_BOOK);
  GameObject* cell = page._reward[1]->Parent();
  page.ClickRewardBtn(2);
  page.CheckMark(10.0);
  Animator* fx = page._fxObjPool->_fxAni[0];
  EXPECT_EQ(fx->gameObject().Parent(), cell);
  EXPECT_TRUE(fx->gameObject().ActiveInHierarchy());
  ASSERT_GT(FramesUntil(120, [&] { return !fx->gameObject().ActiveSelf(); }), 0) << "the effect puts itself away";
}


// What the postbox grants reaches the counters on screen, coins as well as diamonds, once the flying
// rewards land.
TEST_F(PowerAndCollect, PostboxCoinsAndDiamondsReachTheirCounters) {
  StartPastGuide({}, {{"Coin", 100.0}, {"Dia", 7.0}});
  struct Case {
    const char* code;
    double count;
    Text* counter;
    double expected;
  };
  const std::vector<Case> cases = {{"GOLD", 25000.0, gm()._coinText, 25100.0},
                                   {"GEM", 40.0, gm()._diamondText, 47.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(orvik().Reward(c.code, c.count));
    Frames(180);
    EXPECT_EQ(c.counter->GetText(), FormatBigNumber(c.expected));
  }
}

}  // namespace
}  // namespace anvil::test
