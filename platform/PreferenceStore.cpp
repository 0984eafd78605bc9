/*
 * Holds preferences in memory, loaded from one save file on first use and written back when
 * something changed. Each accessor goes through EnsureOpen, and each setter ends in Flush, which
 * saves only while _dirty is set. Keys in the encrypted set are sealed and Base64-encoded before
 * they enter the data, and are opened again on each read.
 */
#include "platform/PreferenceStore.h"

#include <cerrno>


namespace anvil {

PreferenceStore::PreferenceStore(std::filesystem::path file, std::string_view secret,
                                 std::set<std::string, std::less<>> encryptedKeys, ByteSource& random,
                                 const IClock* clock)
    : _file(std::move(file)),
      _key(Crypto::Sha256(secret)),
      _encrypted(std::move(encryptedKeys)),
      _random(random),
      _clock(clock) {
  std::error_code ignored;
  if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ignored);
}

PreferenceOpenResult PreferenceStore::Open() {
  // Set before reading, so EnsureOpen does not read again after a missing or damaged file.
  _opened = true;
  _dirty = false;
  _data.Clear();
  _open = {};
  FileRead read = ReadWholeFile(_file, MAX_FILE_BYTES);
  // A missing file is reported as such and returns here, so nothing is kept aside for it.
  if (!read.status && read.status.error == ENOENT) {
    _open.status = LoadStatus::Missing;
    return _open;
  }
  LoadResult loaded;
  if (read.status) {
    loaded = DecodeSaveFile(read.bytes);
  } else {
    loaded.status = LoadStatus::Damaged;
    loaded.reason = read.status.message;
  }
  _open.status = loaded.status;
  _open.reason = loaded.reason;
  if (loaded.ok()) {
    _data = std::move(loaded.data);
    return _open;
  }
  // Nothing in the preferences is worth refusing to start over: keep the damaged file for a person to look
  // at and go on empty.
  KeepAsideResult kept = KeepFileAside(_file, (_clock ? _clock->Now() : _systemClock.Now()));
  if (kept.status) {
    _open.keptAs = kept.keptAs;
  } else {
    _open.reason += "; not kept aside: " + kept.status.message;
  }
  return _open;
}

void PreferenceStore::EnsureOpen() {
  if (!_opened) Open();
}

bool PreferenceStore::HasKey(std::string_view key) {
  EnsureOpen();
  // An encrypted key counts as present only when its value can be decoded and opened.
  if (IsEncrypted(key)) return GetString(key).has_value();
  return _data.Exists(key);
}

std::optional<int> PreferenceStore::GetInt(std::string_view key) {
  EnsureOpen();
  // Encrypted entries are stored as sealed text, so there is no integer to read.
  if (IsEncrypted(key)) return std::nullopt;
  return _data.GetInt(key);
}

std::optional<std::string> PreferenceStore::GetString(std::string_view key) {
  EnsureOpen();
  auto stored = _data.GetString(key);
  if (!stored || !IsEncrypted(key)) return stored;
  auto sealed = Crypto::Base64Decode(*stored);
  if (!sealed) return std::nullopt;
  // SetString passes the same key and preference name to Seal, so the two calls have to change
  // together.
  return Crypto::Open(*sealed, _key, key);
}

IoStatus PreferenceStore::SetInt(std::string_view key, int value) {
  EnsureOpen();
  if (IsEncrypted(key)) return IoStatus::Fail(EINVAL, "preference " + std::string(key) + " holds texts only");
  if (_data.Set(key, value)) _dirty = true;
  return Flush();
}

IoStatus PreferenceStore::SetString(std::string_view key, std::string_view value) {
  EnsureOpen();
  if (!IsEncrypted(key)) {
    if (_data.Set(key, std::string(value))) _dirty = true;
    return Flush();
  }
  CryptoError why = CryptoError::None;
  auto sealed = Crypto::Seal(value, _key, key, _random, &why);
  if (!sealed) {
    return IoStatus::Fail(EIO, "cannot encrypt preference " + std::string(key) + ": " +
                                   std::string(CryptoErrorName(why)));
  }
  _data.Set(key, Crypto::Base64Encode(*sealed));
  // Marked dirty without asking Set, so setting an encrypted text is followed by a save even if
  // the text is the same as before.
  _dirty = true;
  return Flush();
}

IoStatus PreferenceStore::DeleteKey(std::string_view key) {
  EnsureOpen();
  if (_data.Erase(key)) _dirty = true;
  return Flush();
}

IoStatus PreferenceStore::Flush() {
  // After a save that committed nothing _dirty stays set, so the next setter or Flush tries again,
  // even when its own value changes nothing.
  if (!_dirty) return IoStatus::Ok();
  return Save();
}

IoStatus PreferenceStore::Save() {
  const std::uint64_t before = _writer.Commits();
  // Mode 0600 lets only the file's owner read and write it.
  IoStatus status = _writer.Replace(_file, EncodeSaveFile(_data), 0600);
  // The commit count decides, not the status: once it has moved, the data counts as saved even if
  // Replace returns a failure.
  if (_writer.Commits() != before) _dirty = false;
  return status;
}

}  // namespace anvil
