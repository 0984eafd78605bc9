// The device preference store opening any file: damaged files are kept aside and the store starts empty;
// an encrypted value that does not open reads as absent; the store can always be written afterwards.
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "backend/BackendPreferences.h"
#include "platform/PreferenceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  const std::filesystem::path folder = fuzz::Scratch() / "prefs";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "Preferences.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  SeededByteSource random(1);
  FakeClock clock(DateTime::FromSeconds(1'700'000'000));
  PreferenceStore prefs(file, "fuzz-token-key", {std::string(ACCESS_TOKEN_PREFERENCE)}, random, &clock);
  const PreferenceOpenResult opened = prefs.Open();
  (void)prefs.HasKey(ACCESS_TOKEN_PREFERENCE);
  (void)prefs.GetString(ACCESS_TOKEN_PREFERENCE);
  (void)prefs.GetInt("Save");
  (void)prefs.GetString("PlayORVIKDeviceUniqueID");
  fuzz::Require(prefs.SetInt("Save", 1).ok(), "the store takes a write after any file");
  fuzz::Require(prefs.SetString(ACCESS_TOKEN_PREFERENCE, "token").ok(), "a secret can be stored after any file");
  fuzz::Require(prefs.GetString(ACCESS_TOKEN_PREFERENCE) == "token", "a secret reads back");
  fuzz::Require(opened.status != LoadStatus::Damaged || !opened.keptAs.empty(), "a damaged file is kept aside");
  return 0;
}
