/*
 * Exercises notifications, network reachability and address opening against throwaway folders and
 * a fake clock, so results depend on neither the real time nor the machine's network.
 * Notifications pass from one notifier to the next only through their shared file, which each
 * instance reads in Open before it is queried. The reachability checks feed hand-written route
 * tables, and the opener's record stands in for a browser.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../TestFolder.h"
#include "platform/AddressOpener.h"
#include "platform/DateTimeText.h"
#include "platform/LocalNotifier.h"
#include "platform/NetworkReachability.h"

namespace anvil {
namespace {

TEST(LocalNotifierTest, ScheduledNotificationsSurviveAndShowOnceDue) {
  const auto folder = test::FreshTestFolder("notifier");
  FakeClock clock(*ParseIso8601("2026-03-14T09:00:00"));
  {
    LocalNotifier notifier(folder / "Notifications.txt", clock);
    notifier.Open();
    // Delays are in minutes: from 09:00, 60 falls due at 10:00 and 1440 at 09:00 the next day.
    notifier.Schedule(1440, "Anvil", "Your forge is waiting.");
    notifier.Schedule(60, "Anvil", "The dungeon is open.");
    const auto log = notifier.TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].kind, "scheduled");
    EXPECT_EQ(FormatIso8601(log[1].notification.due), "2026-03-14T10:00:00");
  }
  // Two hours on it is 11:00, past the 60-minute notification but not the 1440-minute one, so one
  // is taken and one stays pending.
  clock.Advance(2 * 3600);
  LocalNotifier later(folder / "Notifications.txt", clock);
  later.Open();
  const auto due = later.TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].message, "The dungeon is open.");
  EXPECT_EQ(later.Pending().size(), 1u);
  EXPECT_EQ(later.TakeLog().at(0).kind, "shown");
  later.CancelAll();
  EXPECT_TRUE(later.Pending().empty());
  LocalNotifier again(folder / "Notifications.txt", clock);
  again.Open();
  EXPECT_TRUE(again.Pending().empty());
}

TEST(LocalNotifierTest, AnUnreadableFileIsDropped) {
  const auto folder = test::FreshTestFolder("notifier-bad");
  // Well-formed JSON whose title is a number, so the entry's contents rather than the syntax make
  // it unusable.
  std::ofstream(folder / "Notifications.txt") << "{\"pending\":[{\"title\":1}]}";
  FakeClock clock(*ParseIso8601("2026-03-14T09:00:00"));
  LocalNotifier notifier(folder / "Notifications.txt", clock);
  notifier.Open();
  EXPECT_TRUE(notifier.Pending().empty());
}

TEST(ReachabilityTest, ADefaultRouteOtherThanLoopbackMeansReachable) {
  const auto folder = test::FreshTestFolder("routes");
  const std::string header = "Iface\tDestination\tGateway\tFlags\n";
  std::ofstream(folder / "up") << header << "eth0\t00000000\t0102A8C0\t0003\neth0\t0002A8C0\t00000000\t0001\n";
  // Here eth0 has only a subnet route and the all-zero destination belongs to lo, which does not
  // count.
  std::ofstream(folder / "down") << header << "eth0\t0002A8C0\t00000000\t0001\nlo\t00000000\t00000000\t0001\n";
  EXPECT_TRUE(DesktopReachability(folder / "up").Reachable());
  EXPECT_FALSE(DesktopReachability(folder / "down").Reachable());
  EXPECT_TRUE(DesktopReachability(folder / "missing").Reachable());
}

TEST(AddressOpenerTest, OnlyWebAddressesAreKept) {
  LoggingAddressOpener opener;
  opener.Open("https://anvil.invalid/privacy");
  opener.Open("file:///etc/passwd");
  opener.Open("https://anvil.invalid/a\nb");
  EXPECT_EQ(opener.TakeOpened(), std::vector<std::string>{"https://anvil.invalid/privacy"});
}

}  // namespace
}  // namespace anvil
