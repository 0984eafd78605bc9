#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserStorage.h"
#endif

namespace anvil {
namespace {

IoStatus Failure(int code, std::string_view what, const std::filesystem::path& path) {
  std::string text(what);
  text += " ";
  text += path.string();
  text += ": ";
  text += std::strerror(code);
  return IoStatus::Fail(code, std::move(text));
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "a.sav" has an empty parent path, which open would refuse; "." names the
  // same folder.
  return folder.empty() ? std::filesystem::path(".") : folder;
}

int SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = ::fsync(fd);
  // Saved before close, which may overwrite errno.
  int err = rc == 0 ? 0 : errno;
  ::close(fd);
  return err;
}

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;
// Tries of fresh names before a create gives up: each name is new, so only a folder that someone fills
// faster than we guess would use them up.
constexpr int kTempTries = 16;

// 16 hexadecimal digits no other temp name of this process has used: the process id, a serial number of
// this writer and random bits, so neither a second writer nor a name planted in advance can be hit twice.
std::string TempDigits(std::uint64_t serial) {
  std::uint64_t noise = 0;
#ifdef __EMSCRIPTEN__
  // The browser's C library has no getrandom; its getentropy reads the page's random source.
  if (::getentropy(&noise, sizeof noise) != 0) noise = 0;
#else
  if (::getrandom(&noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) noise = 0;
#endif
  const std::uint64_t value = noise ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ serial;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits(kTempDigits, '0');
  for (std::size_t i = 0; i < kTempDigits; ++i) digits[kTempDigits - 1 - i] = kHex[(value >> (4 * i)) & 0xF];
  return digits;
}

}  // namespace

IoStatus IoStatus::Fail(int code, std::string text) {
  IoStatus status;
  // Code 0 would make ok() true, so it becomes EIO and a failure still reads as one.
  status.error = code == 0 ? EIO : code;
  status.message = std::move(text);
  return status;
}

bool AtomicWriter::IsTempName(std::string_view name) {
  // "." + at least one character + "." + digits + ".tmp"
  if (name.size() < 1 + 1 + 1 + kTempDigits + kTempSuffix.size() || name.front() != '.') return false;
  if (!name.ends_with(kTempSuffix)) return false;
  name.remove_suffix(kTempSuffix.size());
  const std::string_view digits = name.substr(name.size() - kTempDigits);
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return name[name.size() - kTempDigits - 1] == '.';
}

std::size_t AtomicWriter::RemoveLeftovers(const std::filesystem::path& folder) {
  std::size_t removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsTempName(name)) continue;
    // unlink removes a link itself and refuses a folder, so nothing outside is touched.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

int AtomicWriter::Fault(WriteStep step, const std::filesystem::path& target, std::size_t bytes) const {
  return _hook ? _hook(step, target, bytes) : 0;
}

IoStatus AtomicWriter::Replace(const std::filesystem::path& target, std::string_view bytes, unsigned mode) {
  if (int err = Fault(WriteStep::Open, target, 0)) return Failure(err, "cannot create temp file for", target);
  std::filesystem::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < kTempTries && fd < 0; ++attempt) {
    temp = FolderOf(target) / ("." + target.filename().string() + "." + TempDigits(++_serial) +
                               std::string(kTempSuffix));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Failure(errno, "cannot create temp file for", target);
  // The mode asked for, whatever the umask took away.
  ::fchmod(fd, static_cast<mode_t>(mode));

  auto abandon = [&](int err, std::string_view what) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Failure(err, what, target);
  };

  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = bytes.size() - done;
    bool shortByBudget = false;
    if (_budget) {
      if (*_budget < chunk) {
        chunk = *_budget;
        shortByBudget = true;
      }
    }
    if (int err = Fault(WriteStep::Write, target, chunk)) return abandon(err, "cannot write");
    if (chunk > 0) {
      ssize_t n = ::write(fd, bytes.data() + done, chunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        return abandon(errno, "cannot write");
      }
      done += static_cast<std::size_t>(n);
      if (_budget) *_budget -= static_cast<std::size_t>(n);
    }
    if (shortByBudget) return abandon(ENOSPC, "cannot write");
  }

  if (int err = Fault(WriteStep::Sync, target, 0)) return abandon(err, "cannot sync");
  if (::fsync(fd) != 0) return abandon(errno, "cannot sync");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return Failure(err, "cannot close", target);
  }

  int renameErr = Fault(WriteStep::Rename, target, 0);
  if (renameErr == 0 && ::rename(temp.c_str(), target.c_str()) != 0) renameErr = errno;
  if (renameErr != 0) {
    ::unlink(temp.c_str());
    return Failure(renameErr, "cannot rename temp file over", target);
  }
  ++_commits;
#ifdef __EMSCRIPTEN__
  // In the browser the folder lives in memory until it is written back to the page's storage.
  PersistBrowserStorage(target.string());
#endif

  // The new content is in place; a failed folder sync only means the rename may not survive a power cut.
  int syncErr = Fault(WriteStep::SyncFolder, target, 0);
  if (syncErr == 0) syncErr = SyncFolder(FolderOf(target));
  if (syncErr != 0) return Failure(syncErr, "cannot sync the folder of", target);
  return IoStatus::Ok();
}

FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileRead result;
  // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    result.status = Failure(errno, "cannot open", path);
    return result;
  }
  struct stat info {};
  // Asks about the open descriptor rather than the path, so the type and size belong to the very
  // file read below.
  if (::fstat(fd, &info) != 0) {
    result.status = Failure(errno, "cannot read", path);
    ::close(fd);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    // A folder gets its own code, EISDIR; other non-regular files get EINVAL.
    result.status = IoStatus::Fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL,
                                   "cannot read " + path.string() + ": not a regular file");
    return result;
  }
  const auto tooLarge = [&](std::uint64_t size) {
    return IoStatus::Fail(EFBIG, "cannot read " + path.string() + ": " + std::to_string(size) +
                                     " bytes is more than the " + std::to_string(maxBytes) + " allowed");
  };
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size > maxBytes) {
    ::close(fd);
    result.status = tooLarge(size);
    return result;
  }
  // A regular file never blocks; reads go back to blocking so a slow disk is waited for, not refused.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // One read when the size is known (the extra byte sees the end at once); grows if the file grew, but
  // never past the limit.
  std::size_t have = 0;
  result.bytes.resize(size > 0 ? static_cast<std::size_t>(size) + 1 : 4096);
  for (;;) {
    if (have == result.bytes.size()) {
      // The buffer may hold one byte more than the limit, which tells a file of exactly maxBytes
      // from a longer one. With a limit of 100, a file that grew past it fills 101 bytes and is
      // refused here.
      if (have > maxBytes) {
        result.status = tooLarge(have);
        break;
      }
      result.bytes.resize(std::min(have * 2, maxBytes + 1));
    }
    ssize_t n = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = Failure(errno, "cannot read", path);
      break;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  // Catches a file that ended before filling the buffer: with a limit of 1000 and a reported size
  // of 0, the 4096-byte buffer can take in 2000 bytes.
  if (result.status.ok() && have > maxBytes) result.status = tooLarge(have);
  result.bytes.resize(have);
  ::close(fd);
  // A failed read hands back no partial content.
  if (!result.status.ok()) result.bytes.clear();
  return result;
}

IoStatus RemoveFileDurably(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return IoStatus::Ok();
    return Failure(errno, "cannot delete", path);
  }
  if (int err = SyncFolder(FolderOf(path))) return Failure(err, "cannot sync the folder of", path);
  return IoStatus::Ok();
}

IoStatus RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat info {};
  // rename would silently replace an existing target. lstat does not follow links, so even a
  // dangling symlink counts as existing.
  if (::lstat(to.c_str(), &info) == 0) return Failure(EEXIST, "cannot rename onto existing", to);
  if (::rename(from.c_str(), to.c_str()) != 0) return Failure(errno, "cannot rename", from);
  if (int err = SyncFolder(FolderOf(to))) return Failure(err, "cannot sync the folder of", to);
  return IoStatus::Ok();
}

}  // namespace anvil
