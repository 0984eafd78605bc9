#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"

namespace anvil {

// The types a tag can hold, in the order of SaveValue's alternatives.
enum class SaveType { Int, Float, Double, Bool, String };

// One typed value under a tag.
using SaveValue = std::variant<int, float, double, bool, std::string>;

// Why a typed read gave no value.
enum class ReadStatus { Ok, Absent, WrongType };

// A typed read: the value when status is Ok, else a default value and the reason.
template <class T>
struct ReadResult {
  ReadStatus status = ReadStatus::Absent;
  T value{};

  // True when the tag held a value of the asked type.
  bool ok() const { return status == ReadStatus::Ok; }
};

struct LoadResult;

// The tags of one file and their values: what "load all" hands to the game. Copies share one table until
// one of them changes, so handing a loaded file to the game and keeping it in the store costs no copy.
class SaveData {
 public:
  using Entry = std::pair<std::string, SaveValue>;
  // Every tag with its value, sorted by the tags' bytes.
  using Map = std::vector<Entry>;

  SaveData() = default;

  // True when `tag` holds a value of any type.
  bool Exists(std::string_view tag) const { return Find(tag) != nullptr; }
  // The type stored under `tag`, nullopt when absent.
  std::optional<SaveType> TypeOf(std::string_view tag) const;
  // Reads `tag` as T (int, float, double, bool or std::string); a value of another type is WrongType, not
  // converted.
  template <class T>
  ReadResult<T> Read(std::string_view tag) const;
  // The int under `tag`; nullopt when absent or of another type.
  std::optional<int> GetInt(std::string_view tag) const { return AsOptional(tag, Read<int>(tag)); }
  // The float under `tag`; nullopt when absent or of another type.
  std::optional<float> GetFloat(std::string_view tag) const { return AsOptional(tag, Read<float>(tag)); }
  // The double under `tag`; nullopt when absent or of another type.
  std::optional<double> GetDouble(std::string_view tag) const { return AsOptional(tag, Read<double>(tag)); }
  // The bool under `tag`; nullopt when absent or of another type.
  std::optional<bool> GetBool(std::string_view tag) const { return AsOptional(tag, Read<bool>(tag)); }
  // The string under `tag`; nullopt when absent or of another type.
  std::optional<std::string> GetString(std::string_view tag) const { return AsOptional(tag, Read<std::string>(tag)); }
  // The raw value under `tag`, nullptr when absent; valid until this data next changes.
  const SaveValue* Find(std::string_view tag) const;

  // Stores `value` under `tag`, replacing any value of any type; returns false when nothing changed.
  bool Set(std::string_view tag, SaveValue value);
  // Removes `tag`; returns false when it was absent.
  bool Erase(std::string_view tag);
  // Removes every tag.
  void Clear() { _values.reset(); }

  // Number of tags.
  std::size_t Size() const { return Values().size(); }
  // True when there are no tags.
  bool Empty() const { return Values().empty(); }
  // Every tag and value, in byte order of the tags.
  const Map& Entries() const { return Values(); }
  // Adds a tag known to sort after every present tag, or in place otherwise; false when it already exists.
  bool AppendNew(std::string tag, SaveValue value);

  // Same tags with values of the same type and value.
  bool operator==(const SaveData& other) const { return _values == other._values || Values() == other.Values(); }

 private:
  template <class T>
  static std::optional<T> AsOptional(std::string_view tag, ReadResult<T> r) {
    if (r.status == ReadStatus::WrongType) WarnWrongType(tag);
    return r.ok() ? std::optional<T>(std::move(r.value)) : std::nullopt;
  }

  // Logs that a tag holds a value of another type than the reader expects; the reader keeps its value.
  static void WarnWrongType(std::string_view tag);

  friend LoadResult DecodeSaveFile(std::string_view bytes);
  // Takes a table already sorted, each tag once (what the decoder builds).
  explicit SaveData(Map sorted) : _values(std::make_shared<Map>(std::move(sorted))) {}

  const Map& Values() const { return _values ? *_values : kEmpty; }
  static inline const Map kEmpty;
  // The table to change: this data's own, copied first when another copy shares it.
  Map& Mutable();
  // The first entry whose tag is not below `tag`.
  Map::const_iterator LowerBound(std::string_view tag) const;

  std::shared_ptr<Map> _values;
};

template <class T>
ReadResult<T> SaveData::Read(std::string_view tag) const {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                    std::is_same_v<T, bool> || std::is_same_v<T, std::string>,
                "a tag holds int, float, double, bool or std::string");
  ReadResult<T> result;
  const SaveValue* value = Find(tag);
  if (value == nullptr) return result;
  if (const T* typed = std::get_if<T>(value)) {
    result.status = ReadStatus::Ok;
    result.value = *typed;
  } else {
    result.status = ReadStatus::WrongType;
  }
  return result;
}

// State of a file after a load: present and intact, absent, or present but not trustworthy.
enum class LoadStatus { Ok, Missing, Damaged };

// Short English name of a load status, for logs.
std::string_view LoadStatusName(LoadStatus status);

// Result of loading a tagged file. A Damaged result carries the reason and no data; the file stays on disk
// until it is kept aside or deleted.
struct LoadResult {
  LoadStatus status = LoadStatus::Missing;
  std::string reason;
  SaveData data;

  // True when the file was present and intact.
  bool ok() const { return status == LoadStatus::Ok; }
};

// The bytes of a tagged file holding `data` (header line with version, body length and CRC-32, then one line per
// tag); docs/save-format.md describes it.
std::string EncodeSaveFile(const SaveData& data);
// Reads the bytes of a tagged file; anything short of a well-formed, matching file is Damaged with a reason.
LoadResult DecodeSaveFile(std::string_view bytes);
// CRC-32 (the polynomial of zip and PNG) of `bytes`.
std::uint32_t Crc32(std::string_view bytes);

// A parsed store address: "Save.txt" names a file, "Save.txt?tag=Coin" a tag of it.
struct TagAddress {
  std::string file;
  std::optional<std::string> tag;
};

// Splits an address at its first "?tag="; nullopt when the file name is not allowed or the tag is empty.
std::optional<TagAddress> ParseTagAddress(std::string_view address);
// True for a plain file name inside the store's folder: not empty, no "/", "\", "?", NUL, no "..", no leading dot.
bool IsValidStoreFileName(std::string_view name);

// When a write must reach the disk: in the frame it was made (the end-of-frame flush rewrites its file), or
// with the next rewrite of its file, whatever causes that (another write due now, the periodic save, pause,
// quit, a load), so that frequent progress does not cost a synced rewrite each time.
enum class WriteWhen { ThisFrame, WithNextRewrite };

// Result of keeping a file aside: the new file name when status is ok.
struct KeepAsideResult {
  IoStatus status;
  std::string keptAs;
};

// Renames `path` to its name plus ".damaged-yyyyMMdd-HHmmss" (and "-2", "-3"... when taken), stamped with `now`.
KeepAsideResult KeepFileAside(const std::filesystem::path& path, DateTime now);

// The tagged key-value file store: typed values under tags of named files in one folder. Writes are gathered
// in memory and reach the disk at Flush(), which the engine calls at the end of every frame and at once on
// pause and quit; every rewrite is an atomic replace. Raw byte files are written at once. One instance owns its
// folder: it keeps a copy of each file it has touched and sees changes made behind its back only at Load().
// A write made WithNextRewrite waits in memory until its file is rewritten for another reason or Flush() is
// called; a crash before that loses it, and only it.
class SaveFileStore {
 public:
  // A store over the folder `root` (created when missing); `clock` stamps kept-aside files (the system
  // clock when null; it must outlive the store).
  explicit SaveFileStore(std::filesystem::path root, const IClock* clock = nullptr);

  // The largest file the store reads, tagged or raw: 16 MiB, far above any real save; a larger one is
  // refused unread (Damaged for a tagged file).
  static constexpr std::size_t MAX_FILE_BYTES = std::size_t{16} << 20;
  // The room the start's write check asks for: more than the save of a week of busy play.
  static constexpr std::size_t WRITE_CHECK_BYTES = std::size_t{256} << 10;

  // The store's folder.
  const std::filesystem::path& Root() const { return _root; }
  // The writer used for every rewrite; tests install fault hooks on it.
  AtomicWriter& Writer() { return _writer; }

  // Loads every tag of `fileName` ("load all"): pending writes of that file are flushed first, then the file is
  // read and checked. A failed flush gives the in-memory state with status Ok and the write error as reason;
  // an invalid file name gives Missing with a reason.
  LoadResult Load(std::string_view fileName);

  // For "Save.txt": whether the file exists (pending writes count); for "Save.txt?tag=X": whether the tag does.
  bool Exists(std::string_view address);
  // Reads the tag at `address` as T; Absent for a missing or damaged file or an invalid address.
  template <class T>
  ReadResult<T> Read(std::string_view address);
  // The int at `address`, nullopt when absent or not an int.
  std::optional<int> ReadInt(std::string_view address);
  // The string at `address`, nullopt when absent or not a string.
  std::optional<std::string> ReadString(std::string_view address);

  // Sets the tag at "File?tag=X" to `value`, to reach the disk at the next Flush(). Refused (EINVAL) for a bad
  // address and (EBADMSG) while the file on disk is damaged and has not been kept aside or deleted.
  IoStatus Write(std::string_view address, SaveValue value, WriteWhen when = WriteWhen::ThisFrame);
  // Deletes a tag ("File?tag=X", at the next Flush()) or a whole file ("File", at once, with its pending writes).
  IoStatus Delete(std::string_view address, WriteWhen when = WriteWhen::ThisFrame);
  // Drops every tag of `fileName` in memory: the writes that follow make its new content, and the next
  // Flush() puts that in place of the old file in one atomic replace, so the disk holds the old file or the
  // new one, never neither. Refused (EBADMSG) while the file on disk is damaged and not kept aside.
  IoStatus Clear(std::string_view fileName);
  // Rewrites every file with pending writes (those made WithNextRewrite included), each once; a failed file
  // keeps its writes for the next Flush().
  IoStatus Flush();
  // True when some write has not reached the disk yet.
  bool HasPendingWrites() const;
  // True when some write made ThisFrame has not reached the disk yet: what the end-of-frame flush looks at.
  bool HasWritesDueNow() const;

  // Replaces the file `fileName` with `bytes` at once (the encrypted backup).
  IoStatus WriteBytes(std::string_view fileName, std::span<const std::uint8_t> bytes);
  // The bytes of file `fileName`; nullopt (with ENOENT in `status` when it does not exist) on failure.
  std::optional<std::vector<std::uint8_t>> ReadBytes(std::string_view fileName, IoStatus* status = nullptr);

  // Moves `fileName` aside under a time-stamped name (never deletes it) and forgets its pending writes; the
  // file then counts as missing. Used when a load reported it Damaged, before restoring from the backup.
  KeepAsideResult KeepAside(std::string_view fileName);

  // Puts the pending writes in place, then takes no more: every later write, delete and flush of this store
  // is dropped (the first one logged). A store sealed this way keeps what is on disk until the program
  // opens a new store; a cloud load seals the store it restored the save through, so that the game that was
  // running writes nothing over the loaded one before the next start.
  IoStatus Seal();
  bool Sealed() const { return _sealed; }

  // Tagged-file rewrites done by Flush() so far.
  std::uint64_t RewriteCount() const { return _rewrites; }

  // Writes and removes a scratch file of WRITE_CHECK_BYTES to learn whether the folder takes a save at all
  // (a full disk included); the outcome also becomes LastWrite(). Called once at start, so a player hears
  // at once that nothing will be kept.
  IoStatus CheckWritable();
  // How the latest write to the disk went (a flush, a raw write or the check): ok, or the failure that
  // leaves the game unsaved until a later write succeeds.
  const IoStatus& LastWrite() const { return _lastWrite; }

 private:
  struct FileState {
    LoadStatus disk = LoadStatus::Missing;
    std::string reason;
    SaveData data;
    bool dirty = false;     // writes made ThisFrame wait
    bool deferred = false;  // writes made WithNextRewrite wait
    bool Pending() const { return dirty || deferred; }
    void Mark(WriteWhen when) { (when == WriteWhen::ThisFrame ? dirty : deferred) = true; }
  };

  FileState& Open(const std::string& fileName);
  IoStatus FlushFile(const std::string& fileName, FileState& state);
  std::filesystem::path PathOf(std::string_view fileName) const { return _root / std::string(fileName); }
  // True (and logged the first time) when the store is sealed and `what` is dropped.
  bool DroppedBySeal(std::string_view what);

  std::filesystem::path _root;
  const IClock* _clock = nullptr;
  SystemClock _systemClock;
  AtomicWriter _writer;
  std::map<std::string, FileState, std::less<>> _files;
  std::uint64_t _rewrites = 0;
  IoStatus _lastWrite;
  bool _sealed = false;
  bool _sealNoted = false;
};

template <class T>
ReadResult<T> SaveFileStore::Read(std::string_view address) {
  auto parsed = ParseTagAddress(address);
  if (!parsed || !parsed->tag) return {};
  FileState& state = Open(parsed->file);
  if (state.disk == LoadStatus::Damaged) return {};
  return state.data.Read<T>(*parsed->tag);
}

}  // namespace anvil
