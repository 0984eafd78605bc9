// A game stopped dead (a kill, a power cut) at every frame around the moment a forge, a merge result, a
// book reward or a purchase's grant lands. The save folder as it is after a frame is exactly what a kill then
// leaves, because every frame ends by writing its changes; each such folder is started again and must
// hold the game from before the event or from after it, never less, and nothing twice.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShopFixture.h"
#include "board/WeaponBook.h"
#include "platform/PurchaseLedger.h"
#include "rewards/SlotMachineView.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil::test {
namespace {

namespace fs = std::filesystem;

// What a restarted game holds that an event may change.
struct Holding {
  double coin = 0.0;
  double diamond = 0.0;
  int makes = 0;
  int pieces = 0;       // tier pieces on the weapon tab
  double power = 0.0;   // their summed power, 2^(tier-1) each
  int putCount = 0;     // the game's own count of them
  int waiting = 0;      // book rewards waiting on the weapon page
  bool payer = false;   // a purchase was ever made
  int bestPack = 0;     // the largest diamond pack bought
  double offered = 0.0; // offline earnings offered and not taken
};

class KillAtLanding : public ShopFixture {
 protected:
  Holding Hold() {
    Holding h;
    h.coin = gm().Coin();
    h.diamond = gm().Diamond();
    h.makes = gm().CurMakeNum();
    for (auto* p : Pieces(0)) {
      if (p->tearLevel <= 0) continue;
      ++h.pieces;
      h.power += std::pow(2.0, p->tearLevel - 1);
    }
    h.putCount = gm().PutNum(0);
    for (int state : equip(0)._weaponBook->_rewardState) h.waiting += state == WeaponBook::REWARD_WAITING ? 1 : 0;
    h.payer = shop().Payer();
    h.bestPack = shop()._diaBuyCount;
    h.offered = ads()._offAddCoin->_totalCoin;
    return h;
  }
  // Writes everything as a pause does: the state the event starts from is on disk.
  void Settled() {
    engine().SetPaused(true);
    engine().SetPaused(false);
    Frames(1);
  }
  // The save folder as a kill right now would leave it, started again: what the player finds.
  Holding RestartFromHere(int frame) {
    const fs::path copy = folder_.parent_path() / (folder_.filename().string() + "-kill-" + std::to_string(frame));
    fs::remove_all(copy);
    fs::copy(folder_, copy, fs::copy_options::recursive);
    session_.reset();
    const fs::path original = folder_;
    folder_ = copy;
    StartPlay(std::nullopt, "approve");
    const Holding h = Hold();
    session_.reset();
    folder_ = original;
    fs::remove_all(copy);
    return h;
  }

  // Plays `setup` on a new game, then `trigger`, and stops the game dead after each of the next
  // `frames` frames (every `every`-th); `check` gets what was there before, what the restart found and
  // the frame.
  // Without `settle` the setup is not followed by a pause (which writes the exit time), so what the start
  // found on disk is what the trigger starts from.
  void KillEveryFrame(const std::function<void()>& setup, const std::function<void()>& trigger, int frames,
                      const std::function<void(const Holding&, const Holding&, int)>& check, int every = 1,
                      bool settle = true) {
    for (int frame = 0; frame <= frames; frame += every) {
      SCOPED_TRACE("killed " + std::to_string(frame) + " frames after the trigger");
      FreshGame("f" + std::to_string(frame));
      setup();
      if (settle) Settled();
      const Holding before = Hold();
      trigger();
      Frames(frame);
      check(before, RestartFromHere(frame), frame);
      ++kills_;
    }
  }
  int kills_ = 0;
};

TEST_F(KillAtLanding, AForgeIsInTheStockOrOnTheBoardNeverBothNorNeither) {
  KillEveryFrame(
      [&] {
        SeedSave({{"PFir", true}, {"CurMN", 5}});
        StartPlay();
      },
      [&] { gm().ClickMakeButton(); }, 40,
      [&](const Holding& before, const Holding& after, int) {
        EXPECT_EQ(after.makes + after.pieces, before.makes + before.pieces);
        EXPECT_EQ(after.putCount, after.pieces);
      });
  EXPECT_EQ(kills_, 41);
}

TEST_F(KillAtLanding, AMergeKeepsItsPowerAndTheCountOfPieces) {
  MouseEventEquip* a = nullptr;
  MouseEventEquip* b = nullptr;
  KillEveryFrame(
      [&] {
        SeedSave({{"PFir", true}, {"MMTLv0", 3}});
        StartPlay();
        a = Spawn(0, 3, {-1.0f, -2.0f});
        b = Spawn(0, 3, {1.0f, -2.0f});
        Frames(2);
      },
      [&] { Drag(a->gameObject(), b->gameObject().Position()); }, 40,
      [&](const Holding& before, const Holding& after, int) {
        // The result is at least the two it came from (it may jump tiers), and one merge at most.
        EXPECT_GE(after.power, before.power);
        EXPECT_LE(after.power, before.power * 4);
        EXPECT_LE(after.pieces, before.pieces);
        EXPECT_GE(after.pieces, before.pieces - 1);
        EXPECT_EQ(after.putCount, after.pieces);
      });
}

TEST_F(KillAtLanding, ABookRewardIsPaidOnceWhateverTheFrame) {
  constexpr double kReward = 10.0;
  KillEveryFrame(
      [&] {
        SeedSave({{"PFir", true}, {"LC0", 0}, {"MMTLv0", 1}, {"Dia", 100.0}});
        StartPlay();
        const Vec2 at{0.0f, -2.0f};
        GameObject* bag = CObjectPool::current->GetObject(*gm()._goblineBagPrefab);
        bag->GetComponent<MouseEventGobline>()->tearLevel = 3;  // tiers 2 and 3: two rewards wait
        bag->SetParent(gm()._tapForder[0]);
        bag->SetPosition(at);
        bag->SetActive(true);
        Frames(1);
        engine().Touch().Down(at);
        Frames(1);
        engine().Touch().Up(at);
        Settle();
        ASSERT_EQ(Hold().waiting, 2);
      },
      [&] {
        WeaponBook& page = *equip(0)._weaponBook;
        page.ClickRewardBtn(2);
        page.CheckMark(kReward);
      },
      3,
      [&](const Holding& before, const Holding& after, int) {
        EXPECT_DOUBLE_EQ(after.diamond + kReward * after.waiting, before.diamond + kReward * before.waiting)
            << "diamonds " << after.diamond << " with " << after.waiting << " rewards still waiting";
      });
}

TEST_F(KillAtLanding, ADiamondPackIsGrantedWithItsRecordsOnceOrNotAtAll) {
  constexpr double kPack = 1100.0;  // the shop's third diamond pack, the smallest that counts as best
  int granted = 0;
  KillEveryFrame(
      [&] {
        SeedSave({{"PFir", true}, {"Dia", 50.0}});
        StartShop("approve");
      },
      [&] { shop().ClickBuyBtn(3); }, 30,
      [&](const Holding& before, const Holding& after, int) {
        const double gained = after.diamond - before.diamond;
        EXPECT_TRUE(gained == 0.0 || gained == kPack) << "diamonds " << before.diamond << " -> " << after.diamond;
        // The pack comes with the records of the payment, never without them nor they without it.
        EXPECT_EQ(after.payer, gained > 0.0);
        EXPECT_EQ(after.bestPack, gained > 0.0 ? 1100 : before.bestPack);
        granted += gained > 0.0 ? 1 : 0;
      });
  EXPECT_GT(granted, 0) << "the payment was answered within the frames watched";
}

// A purchase the channel was paid for is granted exactly once across a kill at any frame: killed between
// the payment and the grant, the next start gets it again from the channel; killed after the grant and
// before the acknowledgement, the next start knows its token and grants nothing more. A second start
// after that finds nothing left to deliver.
TEST_F(KillAtLanding, APaidPurchaseIsGrantedOnceWhateverFrameTheKillComesAt) {
  constexpr double kStart = 50.0;
  constexpr double kPack = 1100.0;
  for (int frame = 0; frame <= 4; ++frame) {
    SCOPED_TRACE("killed " + std::to_string(frame) + " frames after the payment");
    FreshGame("paid-" + std::to_string(frame));
    SeedSave({{"PFir", true}, {"Dia", kStart}});
    StartShop("approve");
    Settled();
    shop().ClickBuyBtn(3);
    Frames(frame);
    const bool grantedBeforeKill = gm().Diamond() == kStart + kPack;
    EXPECT_EQ(grantedBeforeKill, frame >= 1);
    // The folder as the kill leaves it, started twice.
    const fs::path copy = folder_.parent_path() / (folder_.filename().string() + "-kill");
    fs::remove_all(copy);
    fs::copy(folder_, copy, fs::copy_options::recursive);
    session_.reset();
    folder_ = copy;
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      StartPlay(std::nullopt, "approve");
      Frames(5);
      const Holding h = Hold();
      EXPECT_EQ(h.diamond, kStart + kPack);
      EXPECT_TRUE(h.payer);
      EXPECT_EQ(h.bestPack, 1100);
      EXPECT_EQ(OnDisk().GetDouble("Dia"), kStart + kPack);
      EXPECT_FALSE(OnDisk().Exists("PTok")) << "the token leaves the save once acknowledged";
      PurchaseLedger ledger;
      ledger.Open(folder_ / GameSession::PURCHASE_LEDGER_FILE);
      EXPECT_TRUE(ledger.Waiting().empty()) << "acknowledged, the channel keeps nothing to deliver";
      session_.reset();
    }
  }
}

// Offline earnings collected by any of the popup's ways are in the coins or still offered after a kill,
// never both: the payment and the move of the exit time reach the disk together.
TEST_F(KillAtLanding, OfflineEarningsArePaidOnceWhateverTheFrame) {
  enum class Way { Collect, Advert, SlotMachine };
  for (const Way way : {Way::Collect, Way::Advert, Way::SlotMachine}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto offline = [&]() -> WarriorUpgrade_OffAddCoin& { return *ads()._offAddCoin; };
    auto slot = [&]() -> SlotMachineView& {
      return Get<SlotMachineView>("PopUpCanvas/PopUps/OffLineRewardPopUp/Plate/SlotMachine");
    };
    double offeredAtStart = 0.0;
    double paying = 0.0;
    int paid = 0;
    KillEveryFrame(
        [&] {
          SeedSave({{"PFir", true}, {"Coin", 10.0}, {"ET", FormatDateTimeText(kNow.Plus(-7200.0))}});
          StartShop("approve");
          offeredAtStart = offline()._totalCoin;
          ASSERT_GT(offeredAtStart, 0.0) << "two hours away are offered";
          paying = way == Way::Advert ? 2.0 * offeredAtStart : offeredAtStart;
          if (way == Way::SlotMachine) {
            slot().Machine();
            ASSERT_GT(FramesUntil(60 * 20, [&] { return slot().Stopped; }), 0);
            paying = slot().GoldNum;
          }
        },
        [&] {
          switch (way) {
            case Way::Collect: offline().ClickGet(false); break;
            case Way::Advert: offline().ClickGetAd(); break;
            case Way::SlotMachine: slot().GetReward(); break;
          }
        },
        8,
        [&](const Holding& before, const Holding& after, int) {
          ASSERT_EQ(before.offered, offeredAtStart);
          const double gained = after.coin - before.coin;
          if (gained == 0.0) {
            EXPECT_EQ(after.offered, offeredAtStart) << "not paid yet: offered again";
          } else {
            EXPECT_EQ(gained, paying);
            EXPECT_EQ(after.offered, 0.0) << "paid " << gained << " and offered again";
            ++paid;
          }
        },
        1, false);
    EXPECT_GT(paid, 0) << "the payment landed within the frames watched";
  }
}

// Earnings offered and not taken when the game goes to the background stay the player's: killed there,
// the next start offers them again (with any time away since), and once collected they are offered no
// more.
TEST_F(KillAtLanding, EarningsOfferedWhenTheGameGoesToTheBackgroundAreOfferedAgainAfterAKill) {
  SeedSave({{"PFir", true}, {"Coin", 10.0}, {"ET", FormatDateTimeText(kNow.Plus(-7200.0))}});
  StartShop("approve");
  const double offered = ads()._offAddCoin->_totalCoin;
  ASSERT_GT(offered, 0.0) << "two hours away are offered";
  engine().SetPaused(true);  // the exit time moves and reaches the disk; the app is then killed
  for (const double away : {30.0, 600.0}) {
    SCOPED_TRACE(std::to_string(away) + " s in the background");
    const fs::path copy = folder_.parent_path() / (folder_.filename().string() + "-bg-" + std::to_string(static_cast<int>(away)));
    fs::remove_all(copy);
    fs::copy(folder_, copy, fs::copy_options::recursive);
    const fs::path original = folder_;
    auto running = std::move(session_);
    folder_ = copy;
    StartPlay(kNow.Plus(away), "approve");
    const double more = ads()._offAddCoin->Earnings(static_cast<float>(away));
    EXPECT_EQ(ads()._offAddCoin->_totalCoin, offered + more);
    EXPECT_TRUE(popups()._offLineRewardPopUp->ActiveSelf());
    ads()._offAddCoin->ClickGet(false);
    Frames(1);
    EXPECT_EQ(gm().Coin(), 10.0 + offered + more);
    session_.reset();
    StartPlay(kNow.Plus(away + 30.0), "approve");
    EXPECT_EQ(ads()._offAddCoin->_totalCoin, 0.0) << "collected: not offered again";
    EXPECT_EQ(gm().Coin(), 10.0 + offered + more);
    session_.reset();
    folder_ = original;
    session_ = std::move(running);
  }
}

}  // namespace
}  // namespace anvil::test
