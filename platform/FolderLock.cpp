#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace anvil {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  // The folder itself is locked: nothing has to be written to take the lock, so a read-only folder
  // can be locked too.
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    reason_ = "cannot open " + folder.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    held_ = true;
    return;
  }
  const int error = errno;
  inUse_ = error == EWOULDBLOCK;
  reason_ = inUse_ ? "in use by another copy of the game" : std::string("cannot be locked: ") + std::strerror(error);
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  // Closing the folder lets the lock go.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace anvil
