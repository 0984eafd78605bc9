#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ChannelSdk.h"
#include "platform/RecentNames.h"

namespace anvil {
namespace {

// Both ends are included: Names(2, 4) is n2, n3, n4.
std::vector<std::string> Names(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back("n" + std::to_string(i));
  return out;
}

TEST(RecentNames, KeepsTheLastNamesOldestFirstAcrossWrapsAndTakes) {
  struct Case {
    int added;
    std::vector<std::string> kept;
  };
  // With three slots, the fourth name pushes out n1, and after eleven names n9 to n11 remain. The
  // counts cover empty, part full, exactly full and wrapped more than once.
  const Case cases[] = {
      {0, {}},
      {2, Names(1, 2)},
      {3, Names(1, 3)},
      {4, Names(2, 4)},
      {7, Names(5, 7)},
      {11, Names(9, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    RecentNames<3> recent;
    for (int i = 1; i <= c.added; ++i) recent.Add("n" + std::to_string(i));
    EXPECT_EQ(recent.Take(), c.kept);
    EXPECT_TRUE(recent.Take().empty()) << "a take empties the history";
    // After a take the history starts over from its first slot.
    for (int i = 1; i <= 4; ++i) recent.Add("n" + std::to_string(i));
    EXPECT_EQ(recent.Take(), Names(2, 4));
  }
}

// A kept log nobody reads (the channel's, in a window game) holds the newest lines and stays bounded
// however long the session.
TEST(RecentNames, AnUnreadLogKeepsItsNewestLinesAndStaysBounded) {
  ChannelLog log;
  constexpr int kLines = 10000;
  for (int i = 0; i < kLines; ++i) log.Add(ChannelLogKind::Event, "e" + std::to_string(i), "", static_cast<uint64_t>(i));
  EXPECT_LE(log.Entries().size(), 2 * KEPT_LOG_ENTRIES);
  EXPECT_GE(log.Entries().size(), KEPT_LOG_ENTRIES);
  EXPECT_EQ(log.Entries().back().name, "e" + std::to_string(kLines - 1));
  for (size_t i = 1; i < log.Entries().size(); ++i) EXPECT_EQ(log.Entries()[i].frame, log.Entries()[i - 1].frame + 1);
}

}  // namespace
}  // namespace anvil
