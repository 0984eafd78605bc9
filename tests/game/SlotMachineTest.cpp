#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardsFixture.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"

namespace anvil::test {
namespace {

TEST(SlotSymbols, NumbersComeFromTheImageNames) {
  struct Case {
    const char* name;
    std::optional<int> number;
  };
  for (const Case& c : {Case{"7", 7}, Case{"slot_10", 10}, Case{"slot_5", 5}, Case{"slot_x", std::nullopt},
                        Case{"", std::nullopt}, Case{"slot_", std::nullopt}, Case{"slot_-3", std::nullopt},
                        Case{"cherry", std::nullopt}}) {
    EXPECT_EQ(SlotSymbolNumber(c.name), c.number) << c.name;
  }
  EXPECT_EQ(SlotMultiplier({"slot_5", "slot_7", "slot_10"}), 22);
  EXPECT_EQ(SlotMultiplier({"slot_5", "cherry", "9"}), 14);
  EXPECT_EQ(SlotMultiplier({}), 0);
}

// A machine of three reels in a scene of its own, spun at a given frame rate.
struct Spin {
  std::vector<std::string> names;
  double gold = 0.0;
  int frames = 0;
};

Spin SpinAt(float step, float acceleration) {
  Engine engine(5);
  SlotMachineView* slot = nullptr;
  engine.RegisterScene("Slot", [&](Scene& scene) {
    GameObject& root = scene.CreateObject("Machine");
    slot = &root.AddComponent<SlotMachineView>();
    slot->_spriteItems = {"slot_5", "slot_6", "slot_7", "slot_8", "slot_9", "slot_10"};
    for (int r = 0; r < 3; ++r) {
      GameObject& strip = root.CreateChild("Strip" + std::to_string(r));
      SlotMachineView::ItemInfo info;
      info.itemPosition = &strip;
      info.item_1 = &strip.CreateChild("Item1").AddComponent<Image>(slot->_spriteItems[static_cast<size_t>(r)]);
      info.item_2 = &strip.CreateChild("Item2").AddComponent<Image>(slot->_spriteItems[static_cast<size_t>(r + 1)]);
      slot->itemInfo.push_back(info);
    }
  });
  engine.LoadSceneNow("Slot");
  engine.Step(step);
  slot->OpenView(100.0);
  slot->AccSpeed = acceleration;
  slot->Machine();
  Spin result;
  while (!slot->Stopped && result.frames < 100000) {
    engine.Step(step);
    ++result.frames;
  }
  result.names = slot->RewardName;
  result.gold = slot->GoldNum;
  return result;
}

// The reels move by time: the symbols they stop on are the same at 30, 60 and 144 frames a second.
TEST(SlotMachineSpin, TheOutcomeDoesNotDependOnTheFrameRate) {
  for (float acceleration : {10.0f, 13.7f, 20.0f}) {
    SCOPED_TRACE("acceleration " + std::to_string(acceleration));
    const Spin base = SpinAt(1.0f / 60.0f, acceleration);
    ASSERT_EQ(base.names.size(), 3u);
    for (const std::string& name : base.names) EXPECT_TRUE(SlotSymbolNumber(name).has_value()) << name;
    EXPECT_EQ(base.gold, 100.0 * SlotMultiplier(base.names));
    for (float step : {1.0f / 30.0f, 1.0f / 144.0f}) {
      const Spin other = SpinAt(step, acceleration);
      EXPECT_EQ(other.names, base.names) << "at " << 1.0f / step << " frames a second";
      EXPECT_EQ(other.gold, base.gold);
    }
  }
}

class SlotMachine : public RewardsFixture {};

TEST_F(SlotMachine, OpeningDrawsTheAccelerationFromTheSceneValueEveryTime) {
  StartShop("none");
  const float base = slot()._baseAccSpeed;
  float lowest = base;
  for (int i = 0; i < 40; ++i) {
    OpenOffline(10.0);
    EXPECT_GE(slot().AccSpeed, base / 2.0f);
    EXPECT_LE(slot().AccSpeed, base);
    lowest = std::min(lowest, slot().AccSpeed);
  }
  EXPECT_LT(lowest, base * 0.75f) << "drawn, not fixed";
}

TEST_F(SlotMachine, OneSpinPerOpening) {
  StartShop("none");
  OpenOffline(1000.0);
  EXPECT_FALSE(slot().GetButtom->ActiveSelf());
  EXPECT_TRUE(slot()._spinBtn->Interactable());
  slot().Machine();
  Frames(5);
  EXPECT_FALSE(slot()._spinBtn->Interactable()) << "dimmed while the reels run";
  slot().Machine();  // during the spin
  EXPECT_EQ(Routines(slot()), 1u);
  ASSERT_TRUE(Spun());
  EXPECT_TRUE(slot().GetButtom->ActiveSelf());
  EXPECT_FALSE(slot()._spinBtn->Interactable()) << "no spin is left: the button must not look as if one were";
  const int multiplier = slot().Multiplier();
  EXPECT_EQ(multiplier, SlotMultiplier(slot().RewardName));
  EXPECT_GE(multiplier, 15);
  EXPECT_EQ(slot().GoldNum, 1000.0 * multiplier);
  slot().Machine();  // after it
  Frames(2);
  EXPECT_FALSE(slot().Spinning());
  OpenOffline(1000.0);
  EXPECT_TRUE(slot()._spinBtn->Interactable());
  slot().Machine();
  Frames(2);
  EXPECT_TRUE(slot().Spinning()) << "opened again, it spins again";
}

// A stopped reel shows its symbol whole and nothing of the next ones: the neighbour lies outside the window
// but inside the machine, whose bands cover everything above and below the windows.
TEST_F(SlotMachine, StoppedReelsShowTheirSymbolAndNoFragments) {
  StartShop("none");
  OpenOffline(1000.0);
  slot().Machine();
  ASSERT_TRUE(Spun());
  Frames(1);
  auto rectOf = [](GameObject& o) { return o.GetComponent<RectTransform>()->WorldRect(); };
  GameObject& machine = slot().gameObject();
  const Rect top = rectOf(*machine.Find("CoverTop"));
  const Rect bottom = rectOf(*machine.Find("CoverBottom"));
  for (size_t r = 0; r < slot().itemInfo.size(); ++r) {
    SCOPED_TRACE(r);
    const SlotMachineView::ItemInfo& info = slot().itemInfo[r];
    const Rect window = rectOf(*info.itemPosition->Parent());
    constexpr float kEdge = 1e-4f;  // a hundredth of a pixel: the world's rounding
    EXPECT_LE(top.y, window.y + window.height + kEdge) << "the top band reaches the window";
    EXPECT_GE(bottom.y + bottom.height + kEdge, window.y) << "the bottom band reaches the window";
    int whole = 0;
    for (Image* item : {info.item_1, info.item_2}) {
      const Rect at = rectOf(item->gameObject());
      const bool inside = at.y >= window.y && at.y + at.height <= window.y + window.height;
      const bool outside = at.y >= window.y + window.height || at.y + at.height <= window.y;
      EXPECT_TRUE(inside || outside) << "a symbol cut by the window's edge at " << at.y << ".." << at.y + at.height
                                     << " in " << window.y << ".." << window.y + window.height;
      whole += inside ? 1 : 0;
      const Rect box = rectOf(machine);
      EXPECT_TRUE(at.y >= box.y && at.y + at.height <= box.y + box.height) << "a symbol out of the machine";
    }
    EXPECT_EQ(whole, 1);
  }
}

// The collect asks for the advert and pays by its answer, once: the multiplied coins when it was watched,
// the plain coins when not. Nothing is paid before the answer.
TEST_F(SlotMachine, TheCollectPaysOnlyAfterTheAdvertsAnswerAndOnce) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "declined");
    FreshGame(watched ? "slot-w" : "slot-d");
    StartShop("none");
    OpenOffline(1000.0);
    slot().Machine();
    ASSERT_TRUE(Spun());
    const double multiplied = slot().GoldNum;
    const double coin = gm().Coin();
    slot().GetReward();
    slot().GetReward();
    Frames(5);
    EXPECT_EQ(gm().Coin(), coin) << "nothing before the answer";
    EXPECT_EQ(Calls(ChannelLogKind::Advert), std::vector<std::string>{"1"});
    sdk().SendAdvertResult(watched ? "1" : "0");
    ASSERT_TRUE(AdvertAnswered());
    EXPECT_EQ(gm().Coin() - coin, watched ? multiplied : 1000.0);
    EXPECT_EQ(Contains(Logged(), "Offline_revenue2"), watched);
    // The popup's own buttons find nothing left to pay.
    dispatcher().Dispatch(27);
    slot().AdsReward_2(true);
    Frames(40);
    EXPECT_EQ(gm().Coin() - coin, watched ? multiplied : 1000.0);
    EXPECT_FALSE(popups()._offLineRewardPopUp->ActiveSelf());
  }
}

// The offline earnings popup without the advert pays them once; with it, twice as much once watched; a
// declined advert still pays them once.
TEST_F(SlotMachine, TheOfflinePopupPaysWithAndWithoutTheAdvert) {
  struct Case {
    const char* name;
    int event;
    const char* answer;
    double paid;
  };
  for (const Case& c : {Case{"collect", 27, "", 500.0}, Case{"advert watched", 28, "1", 1000.0},
                        Case{"advert declined", 28, "0", 500.0}}) {
    SCOPED_TRACE(c.name);
    FreshGame(std::string("offline-") + std::to_string(c.event) + c.answer);
    StartShop("none");
    OpenOffline(500.0);
    const double coin = gm().Coin();
    if (*c.answer) NextAdvert(c.answer);
    dispatcher().Dispatch(c.event);
    ASSERT_TRUE(AdvertAnswered());
    Frames(2);
    // Any button again, and a late answer nobody asked for, pay nothing more.
    dispatcher().Dispatch(27);
    sdk().SendAdvertResult("1");
    Frames(3);
    EXPECT_EQ(gm().Coin() - coin, c.paid);
    EXPECT_EQ(Calls(ChannelLogKind::Advert).size(), c.event == 28 ? 1u : 0u);
    EXPECT_EQ(Contains(Logged(), "Offline_revenue2"), c.event == 28);
  }
}

}  // namespace
}  // namespace anvil::test
