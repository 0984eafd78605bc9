#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Crypto.h"
#include "platform/SaveFileStore.h"

namespace anvil {

// Outcome of opening the preference file. A damaged file has already been kept aside under `keptAs` and the
// store starts empty; the reason says what was wrong.
struct PreferenceOpenResult {
  LoadStatus status = LoadStatus::Missing;
  std::string reason;
  std::string keptAs;
};

// The device preference store: integers and texts by key, kept in one file of the tagged format and rewritten
// by atomic replace on every change. Texts under the keys named at construction (the backend access token)
// are stored encrypted with AES-256-GCM under a key derived from the secret setting.
class PreferenceStore {
 public:
  // A store in `file`; `secret` is the token key setting (anvil::settings::TOKEN_KEY in the game), hashed with
  // SHA-256 into the cipher key; `encryptedKeys` are the keys whose texts are encrypted. `random` makes the
  // nonces and `clock` stamps a kept-aside file; both must outlive the store (null clock: the system clock).
  PreferenceStore(std::filesystem::path file, std::string_view secret, std::set<std::string, std::less<>> encryptedKeys,
                  ByteSource& random = SystemByteSource(), const IClock* clock = nullptr);

  // The largest preference file read: 1 MiB; a larger one counts as damaged.
  static constexpr std::size_t MAX_FILE_BYTES = std::size_t{1} << 20;

  // Reads the file; the first access does it when the owner has not. A damaged file is kept aside, reported
  // and replaced by an empty store. Calling it again rereads the file.
  PreferenceOpenResult Open();
  // The result of the last Open().
  const PreferenceOpenResult& LastOpen() const { return _open; }

  // True when `key` holds a value; an encrypted text that does not decrypt under this key counts as absent.
  bool HasKey(std::string_view key);
  // The integer under `key`; nullopt when absent or a text.
  std::optional<int> GetInt(std::string_view key);
  // The text under `key`, decrypted for an encrypted key; nullopt when absent, an integer, or undecryptable.
  std::optional<std::string> GetString(std::string_view key);

  // Stores an integer and writes the file. Refused (EINVAL) for an encrypted key, which holds texts only.
  IoStatus SetInt(std::string_view key, int value);
  // Stores a text (encrypted for an encrypted key) and writes the file.
  IoStatus SetString(std::string_view key, std::string_view value);
  // Removes `key` and writes the file.
  IoStatus DeleteKey(std::string_view key);
  // Writes the file again when an earlier write failed; nothing to do otherwise.
  IoStatus Flush();

  // The writer used for every write; tests install fault hooks on it.
  AtomicWriter& Writer() { return _writer; }
  // Path of the preference file.
  const std::filesystem::path& Path() const { return _file; }

 private:
  void EnsureOpen();
  bool IsEncrypted(std::string_view key) const { return _encrypted.find(key) != _encrypted.end(); }
  IoStatus Save();

  std::filesystem::path _file;
  std::array<std::uint8_t, 32> _key{};
  std::set<std::string, std::less<>> _encrypted;
  ByteSource& _random;
  const IClock* _clock = nullptr;
  SystemClock _systemClock;
  AtomicWriter _writer;
  SaveData _data;
  PreferenceOpenResult _open;
  bool _opened = false;
  bool _dirty = false;
};

}  // namespace anvil
