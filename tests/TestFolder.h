#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
// The immutable flag is Linux's; emscripten's C library (the suites run under node) has no header for it.
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace anvil::test {

// A fresh, empty folder under the test build's scratch folder, unique to the running test and process, so
// that tests run in parallel never share files.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix;
  if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
  name += "-" + std::to_string(::getpid());
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
  }
  const auto folder = std::filesystem::path(ANVIL_TEST_TMP) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Makes `folder` refuse every new file for as long as it lives, also for root: its write bits go, and
// where they do not count (root) the folder is made immutable. ok() is false where neither is possible
// (a file system without the immutable flag, no right to set it); the caller then skips.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    if (Refuses()) return;
#ifdef FS_IOC_SETFLAGS
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
#endif
  }
  ~UnwritableFolder() { Release(); }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  // True when a new file in the folder is refused now.
  bool ok() const { return Refuses(); }
  // Gives the folder back its writes.
  void Release() {
#ifdef FS_IOC_SETFLAGS
    if (immutable_) {
      const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
      immutable_ = false;
    }
#endif
    ::chmod(folder_.c_str(), 0755);
  }

 private:
  bool Refuses() const {
    const std::filesystem::path probe = folder_ / ".unwritable-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

  std::filesystem::path folder_;
  bool immutable_ = false;
};

}  // namespace anvil::test
