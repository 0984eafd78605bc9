// What the platform services do with files that are not what they should be: pipes, folders, huge files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "../TestFolder.h"
#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/PreferenceStore.h"
#include "platform/SaveFileStore.h"
#include "platform/TextResources.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;

// A file of `bytes` bytes that takes no room on the disk.
void MakeSparse(const fs::path& path, off_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, bytes), 0);
  ::close(fd);
}

void MakeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno); }

// Runs `read` and fails when it does not come back within ten seconds (room for a loaded machine; a blocked
// open of a pipe never comes back): the call runs on a thread and a blocked one ends the test program.
template <class F>
void ReturnsPromptly(F read) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([done, read] {
    read();
    done->store(true);
  });
  for (int i = 0; i < 1000 && !done->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (done->load()) {
    worker.join();
  } else {
    std::fprintf(stderr, "the read blocked\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
}

TEST(HostileFile, OnlyRegularFilesAreReadAndAPipeNeverBlocks) {
  const fs::path dir = test::FreshTestFolder("hostile");
  MakeFifo(dir / "pipe");
  fs::create_directory(dir / "folder");
  struct Case {
    const char* name;
    int error;
  };
  for (const Case& c : {Case{"pipe", EINVAL}, Case{"folder", EISDIR}, Case{"missing", ENOENT}}) {
    SCOPED_TRACE(c.name);
    ReturnsPromptly([&] {
      const FileRead read = ReadWholeFile(dir / c.name);
      EXPECT_EQ(read.status.error, c.error) << read.status.message;
      EXPECT_TRUE(read.bytes.empty());
    });
  }
}

TEST(HostileFile, AFileLargerThanTheLimitIsRefusedUnreadAndOneAtTheLimitIsRead) {
  const fs::path dir = test::FreshTestFolder("hostile");
  MakeSparse(dir / "big", 2LL << 30);  // 2 GiB, as a damaged or hostile backup might be
  const FileRead big = ReadWholeFile(dir / "big", 1 << 20);
  EXPECT_EQ(big.status.error, EFBIG);
  EXPECT_NE(big.status.message.find("2147483648 bytes"), std::string::npos) << big.status.message;
  MakeSparse(dir / "edge", 4096);
  EXPECT_EQ(ReadWholeFile(dir / "edge", 4096).bytes.size(), 4096u);
  EXPECT_EQ(ReadWholeFile(dir / "edge", 4095).status.error, EFBIG);
}

TEST(HostileFile, TheSaveStoreTakesAPipeOrAHugeFileAsDamagedAndRefusesAHugeRawFile) {
  const fs::path dir = test::FreshTestFolder("hostile");
  MakeFifo(dir / "Save.txt");
  MakeSparse(dir / "Other.txt", static_cast<off_t>(SaveFileStore::MAX_FILE_BYTES) + 1);
  MakeSparse(dir / "ExtraSave01.txt", 2LL << 30);
  ReturnsPromptly([&] {
    SaveFileStore store(dir);
    const LoadResult pipe = store.Load("Save.txt");
    EXPECT_EQ(pipe.status, LoadStatus::Damaged);
    EXPECT_NE(pipe.reason.find("not a regular file"), std::string::npos) << pipe.reason;
    EXPECT_EQ(store.Load("Other.txt").status, LoadStatus::Damaged);
    // A damaged file is refused for writing until it is kept aside; the pipe is moved, never opened.
    EXPECT_EQ(store.Write("Save.txt?tag=Coin", 1.0).error, EBADMSG);
    ASSERT_TRUE(store.KeepAside("Save.txt").status.ok());
    EXPECT_TRUE(store.Write("Save.txt?tag=Coin", 1.0).ok());
    EXPECT_TRUE(store.Flush().ok());
    IoStatus why;
    EXPECT_FALSE(store.ReadBytes("ExtraSave01.txt", &why));
    EXPECT_EQ(why.error, EFBIG);
  });
}

// Whatever stands where an earlier writer kept its temp file (a pipe that would block the open, a link
// that would carry the save out of its folder, a file someone else owns) is never opened: the rewrite
// makes a fresh file of its own, and what was planted stays as it was.
TEST(HostileFile, ARewriteNeverOpensWhatStandsWhereATempFileWouldGo) {
  enum class Plant { Pipe, LinkToFile, LinkToMissing, ReadOnlyFile };
  for (const Plant plant : {Plant::Pipe, Plant::LinkToFile, Plant::LinkToMissing, Plant::ReadOnlyFile}) {
    SCOPED_TRACE(static_cast<int>(plant));
    const fs::path dir = test::FreshTestFolder("temp-plant");
    const fs::path outside = test::FreshTestFolder("temp-outside") / "victim.txt";
    const fs::path planted = dir / ".Save.txt.tmp";
    switch (plant) {
      case Plant::Pipe: MakeFifo(planted); break;
      case Plant::LinkToFile:
        std::ofstream(outside) << "theirs";
        fs::create_symlink(outside, planted);
        break;
      case Plant::LinkToMissing: fs::create_symlink(outside, planted); break;
      case Plant::ReadOnlyFile:
        std::ofstream(planted) << "theirs";
        fs::permissions(planted, fs::perms::owner_read);
        break;
    }
    ReturnsPromptly([&] {
      SaveFileStore store(dir);
      ASSERT_TRUE(store.Write("Save.txt?tag=Coin", 7.0));
      const IoStatus flushed = store.Flush();
      EXPECT_TRUE(flushed.ok()) << flushed.message;
    });
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "Save.txt")));
    EXPECT_EQ(SaveFileStore(dir).Load("Save.txt").data.GetDouble("Coin"), 7.0);
    EXPECT_TRUE(fs::exists(fs::symlink_status(planted)));
    if (plant == Plant::LinkToFile) {
      std::ifstream in(outside);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
    }
    if (plant == Plant::LinkToMissing) {
      EXPECT_FALSE(fs::exists(outside));
    }
  }
}

// Each rewrite creates its temp file under a name of its own, so a name seen once (and planted by someone
// who saw it) is never used again; what a killed write left behind goes at the next start, links
// removed without being followed, and nothing else in the folder is touched.
TEST(HostileFile, TempNamesAreFreshEachTimeAndLeftoversGoAtTheNextStart) {
  const fs::path dir = test::FreshTestFolder("temp-names");
  const fs::path outside = test::FreshTestFolder("temp-names-outside") / "victim.txt";
  std::ofstream(outside) << "theirs";
  std::vector<std::string> seen;
  {
    SaveFileStore store(dir);
    store.Writer().SetFaultHook([&](WriteStep step, const fs::path&, std::size_t) {
      if (step != WriteStep::Write) return 0;
      for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        const bool planted = !seen.empty() && name == seen[0];
        if (AtomicWriter::IsTempName(name) && !planted) seen.push_back(name);
      }
      return 0;
    });
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(store.Write("Save.txt?tag=Coin", double(i)));
      ASSERT_TRUE(store.Flush());
      if (i == 0) {
        ASSERT_EQ(seen.size(), 1u);
        fs::create_symlink(outside, dir / seen[0]);  // planted under the name just used
      }
    }
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_NE(seen[0], seen[2]);

  // Leftovers of killed writes, and neighbours that only look alike.
  std::ofstream(dir / ".Save.txt.00000000deadbeef.tmp") << "half a save";
  MakeFifo(dir / ".Preferences.txt.0123456789abcdef.tmp");
  fs::create_directory(dir / ".Save.txt.aaaaaaaaaaaaaaaa.tmp");
  std::ofstream(dir / ".Save.txt.tmp") << "not ours";
  std::ofstream(dir / ".Save.txt.0000000000000000.tmp.keep") << "not ours";
  std::ofstream(dir / ".Save.txt.ABCDEF0123456789.tmp") << "not ours";
  EXPECT_EQ(AtomicWriter::RemoveLeftovers(dir), 3u);  // the planted link, the half save, the pipe
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".Save.txt.0000000000000000.tmp.keep", ".Save.txt.ABCDEF0123456789.tmp",
                                            ".Save.txt.aaaaaaaaaaaaaaaa.tmp", ".Save.txt.tmp", "Save.txt"}));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");

  // The store clears them itself when it opens its folder.
  std::ofstream(dir / ".Save.txt.1111111111111111.tmp") << "half a save";
  SaveFileStore reopened(dir);
  EXPECT_FALSE(fs::exists(dir / ".Save.txt.1111111111111111.tmp"));
  EXPECT_EQ(reopened.Load("Save.txt").data.GetDouble("Coin"), 2.0);
}

TEST(HostileFile, APipeOrAHugeFileInPlaceOfThePreferencesIsKeptAsideAndTheStoreStartsEmpty) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "huge");
    const fs::path dir = test::FreshTestFolder(pipe ? "prefs-pipe" : "prefs-huge");
    const fs::path file = dir / "Preferences.txt";
    if (pipe) {
      MakeFifo(file);
    } else {
      MakeSparse(file, static_cast<off_t>(PreferenceStore::MAX_FILE_BYTES) + 1);
    }
    ReturnsPromptly([&] {
      PreferenceStore prefs(file, "key", {});
      const PreferenceOpenResult opened = prefs.Open();
      EXPECT_EQ(opened.status, LoadStatus::Damaged);
      EXPECT_FALSE(opened.keptAs.empty());
      EXPECT_TRUE(prefs.SetInt("Save", 1).ok());
      EXPECT_EQ(prefs.GetInt("Save"), 1);
    });
  }
}

TEST(HostileFile, ATableThatIsAPipeOrTooLargeIsRefusedWithTheReason) {
  const fs::path dir = test::FreshTestFolder("tables");
  MakeFifo(dir / "Piped.csv");
  MakeSparse(dir / "Huge.csv", static_cast<off_t>(TextResources::MAX_FILE_BYTES) + 1);
  std::ofstream(dir / "Fine.csv") << "\xEF\xBB\xBFKind,Tier\n0,1\n";
  TextResources tables(dir.string());
  ReturnsPromptly([&] {
    std::string why;
    // A pipe is not a regular file, so it is not even found.
    EXPECT_FALSE(tables.Read("Piped", &why));
    EXPECT_FALSE(tables.Read("Huge", &why));
    EXPECT_NE(why.find("allowed"), std::string::npos) << why;
    EXPECT_EQ(tables.Read("Fine"), "Kind,Tier\n0,1\n");
  });
}

TEST(HostileFile, TheBackupCipherWorksAcrossItsInternalPieces) {
  // Longer than one piece handed to the library at a time, and not a whole number of pieces.
  std::string text(3 * (1 << 20) + 5, 'x');
  for (size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('a' + i % 26);
  SeededByteSource random(7);
  const auto cipher = Crypto::encrypt(text, "0123456789abcdef", random);
  ASSERT_TRUE(cipher);
  EXPECT_EQ(cipher->size() % 16, 0u);
  EXPECT_EQ(Crypto::decrypt(*cipher, "0123456789abcdef"), text);
}

}  // namespace
}  // namespace anvil
