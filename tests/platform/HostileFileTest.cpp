// What the platform services do with files that are not what they should be: pipes, folders, huge files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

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

// Runs `read` and fails when it does not come back within a second: a blocked open of a pipe would
// otherwise hang the suite, so the call runs on a thread and a blocked one ends the test program.
template <class F>
void ReturnsPromptly(F read) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread worker([done, read] {
    read();
    done->store(true);
  });
  for (int i = 0; i < 100 && !done->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
