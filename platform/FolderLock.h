#pragma once
#include <filesystem>
#include <string>

namespace anvil {

// An advisory lock on a folder, held for the lifetime of the object: one running game per save folder.
// The lock belongs to the open folder, not to a file left behind, so the system lets it go when the
// process ends in any way, a crash included.
class FolderLock {
 public:
  // Takes the lock on `folder` (which must exist) without waiting; Held() tells whether it was had.
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when this object holds the lock.
  bool Held() const { return held_; }
  // True when another process (or another lock object) holds it: the folder is in use.
  bool InUse() const { return inUse_; }
  // Why the lock could not be taken, for a message; empty when held.
  const std::string& Reason() const { return reason_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool inUse_ = false;
  std::string reason_;
};

}  // namespace anvil
