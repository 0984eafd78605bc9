#include "platform/SaveFileStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace anvil {
namespace {

namespace fs = std::filesystem;

constexpr int kTags = 50;
constexpr int kRounds = 200;

std::string TagAddress(int i) { return "Save.txt?tag=T" + std::to_string(i); }
std::string TextAddress(int i) { return "Save.txt?tag=S" + std::to_string(i); }

// Writes one whole state: every tag carries the generation number.
bool SaveGeneration(SaveFileStore& store, int generation) {
  for (int i = 0; i < kTags; ++i) {
    if (!store.Write(TagAddress(i), generation)) return false;
    if (!store.Write(TextAddress(i), "generation " + std::to_string(generation) + " of tag " + std::to_string(i))) {
      return false;
    }
  }
  return store.Flush().ok();
}

// The child: continues from the generation on disk and saves forever, reporting each finished save.
[[noreturn]] void SaveUntilKilled(const fs::path& root, int reportFd) {
  SaveFileStore store(root);
  LoadResult loaded = store.Load("Save.txt");
  if (!loaded.ok()) ::_exit(3);
  int generation = loaded.data.GetInt("T0").value_or(-1);
  if (generation < 0) ::_exit(4);
  for (;;) {
    ++generation;
    if (!SaveGeneration(store, generation)) ::_exit(5);
    if (::write(reportFd, &generation, sizeof generation) != sizeof generation) ::_exit(6);
  }
}

// The generation that every tag of the file holds; -1 when the tags disagree or some are missing.
int WholeGeneration(const SaveData& data) {
  const int generation = data.GetInt("T0").value_or(-1);
  if (data.Size() != 2 * kTags) return -1;
  for (int i = 0; i < kTags; ++i) {
    if (data.GetInt("T" + std::to_string(i)) != generation) return -1;
    if (data.GetString("S" + std::to_string(i)) !=
        "generation " + std::to_string(generation) + " of tag " + std::to_string(i)) {
      return -1;
    }
  }
  return generation;
}

TEST(CrashSave, KillAtAnyMomentLeavesTheLastOrTheNextWholeState) {
  const fs::path root = fs::path(ANVIL_TEST_TMP) / ("crash-" + std::to_string(::getpid()));
  fs::remove_all(root);
  {
    SaveFileStore store(root);
    ASSERT_TRUE(SaveGeneration(store, 0));
  }
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<int> delayMicros(0, 5000);
  int onDisk = 0;
  int caughtMidCommit = 0;

  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      SaveUntilKilled(root, fds[1]);
    }
    ::close(fds[1]);

    int reported = onDisk;
    int generation = 0;
    // Every tenth round waits for one finished save first, so the run always makes progress.
    if (round % 10 == 0 && ::read(fds[0], &generation, sizeof generation) == sizeof generation) reported = generation;
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the saving child stopped by itself, exit code " << WEXITSTATUS(status);
    while (::read(fds[0], &generation, sizeof generation) == sizeof generation) reported = generation;
    ::close(fds[0]);

    LoadResult loaded = SaveFileStore(root).Load("Save.txt");
    ASSERT_EQ(loaded.status, LoadStatus::Ok) << "round " << round << ": " << loaded.reason;
    const int found = WholeGeneration(loaded.data);
    ASSERT_GE(found, 0) << "round " << round << ": tags of different saves mixed";
    // The save that was reported is on disk, or the one after it got as far as its rename.
    ASSERT_TRUE(found == reported || found == reported + 1)
        << "round " << round << ": found " << found << ", last reported " << reported;
    if (found == reported + 1) ++caughtMidCommit;
    onDisk = found;
  }
  EXPECT_GE(onDisk, kRounds / 10);
  RecordProperty("generations", onDisk);
  RecordProperty("caught_between_rename_and_report", caughtMidCommit);

  // Only the save file and at most the temp file of an interrupted save are left in the folder.
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "Save.txt" || name == ".Save.txt.tmp") << name;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace anvil
