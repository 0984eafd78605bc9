#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace anvil {

// Outcome of a file operation: ok, or an errno-style code with a message naming the file and the step.
struct [[nodiscard]] IoStatus {
  int error = 0;
  std::string message;

  // True when the operation succeeded.
  bool ok() const { return error == 0; }
  // Same as ok(), for `if (status)`.
  explicit operator bool() const { return ok(); }
  // A success.
  static IoStatus Ok() { return {}; }
  // A failure with an errno-style code (never 0) and a message.
  static IoStatus Fail(int code, std::string text);
};

// The steps of an atomic replace, in the order they run; a fault hook can make any of them fail.
enum class WriteStep { Open, Write, Sync, Rename, SyncFolder };

// Test hook called before each step (Write once per write call, with the bytes about to be written);
// returning 0 lets the step run, returning an errno value makes it fail as if the system had refused it.
using FaultHook = std::function<int(WriteStep step, const std::filesystem::path& target, std::size_t bytes)>;

// Writes whole files by atomic replace: a temp file in the same folder, fsync, rename over the target,
// fsync of the folder. A failure before the rename leaves the previous file untouched and removes the temp
// file. The temp file is always made fresh under a name no other write uses (O_CREAT|O_EXCL|O_NOFOLLOW):
// whatever already stands in the folder (a pipe, a link, a file of an earlier run) is never opened.
// Shared by the save-file store and the preference store.
class AtomicWriter {
 public:
  // Replaces `target` with `bytes`; the new file gets permission bits `mode`.
  IoStatus Replace(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0644);

  // Installs (or, with an empty function, removes) the fault hook; tests use it to simulate failures.
  void SetFaultHook(FaultHook hook) { _hook = std::move(hook); }
  // Simulates a disk with `bytes` left: writes beyond it stop short and fail with ENOSPC; nullopt removes it.
  void SetWriteBudget(std::optional<std::size_t> bytes) { _budget = bytes; }
  // Number of replaces that completed (the rename happened), for tests and benchmarks.
  std::uint64_t Commits() const { return _commits; }

  // True when `name` is the name of a temp file this writer makes for some target ("." + target name +
  // "." + 16 hexadecimal digits + ".tmp"): what a killed write leaves behind.
  static bool IsTempName(std::string_view name);
  // Removes the temp files left in `folder` by writes that never finished (a kill between create and
  // rename); returns how many. Only names IsTempName() knows are touched, and a link is removed, never
  // followed. Call it while holding the folder, before the first write.
  static std::size_t RemoveLeftovers(const std::filesystem::path& folder);

 private:
  int Fault(WriteStep step, const std::filesystem::path& target, std::size_t bytes) const;

  FaultHook _hook;
  std::optional<std::size_t> _budget;
  std::uint64_t _commits = 0;
  std::uint64_t _serial = 0;
};

// Result of reading a whole file: ENOENT in status.error means the file does not exist.
struct FileRead {
  IoStatus status;
  std::string bytes;
};

// The most bytes ReadWholeFile reads unless told otherwise: 64 MiB.
inline constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;

// Reads the whole file at `path`. Only a regular file is read (EINVAL otherwise, so a FIFO or a device in
// its place never blocks the caller), and only up to `maxBytes`: a larger file fails with EFBIG before any
// of it is read.
FileRead ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes = kDefaultReadLimit);

// Removes `path` and syncs its folder; a file that does not exist counts as removed.
IoStatus RemoveFileDurably(const std::filesystem::path& path);

// Renames `from` to `to` (same folder) and syncs the folder; fails with EEXIST when `to` exists.
IoStatus RenameDurably(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace anvil
