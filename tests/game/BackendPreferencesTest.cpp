/*
 * Writes an access token and a device id through the device preferences, then checks the raw file
 * for both and reads them back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../TestFolder.h"
#include "backend/BackendPreferences.h"

namespace anvil {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BackendPreferences, TheAccessTokenIsStoredEncryptedAndTheDeviceIdInTheClear) {
  const auto folder = test::FreshTestFolder("backend-prefs");
  const auto file = folder / "Preferences.txt";
  {
    // This store is gone at the end of the block, so the text and the second store below depend on
    // what reached the file.
    PreferenceStore prefs = MakeDevicePreferences(file);
    ASSERT_TRUE(prefs.SetString(ACCESS_TOKEN_PREFERENCE, "token-3f9a-SECRET").ok());
    ASSERT_TRUE(prefs.SetString(DEVICE_ID_PREFERENCE, "device-77c1").ok());
  }
  const std::string text = FileText(file);
  // Searches the raw bytes, where a token stored in the clear would be found.
  EXPECT_EQ(text.find("token-3f9a-SECRET"), std::string::npos);
  EXPECT_NE(text.find("device-77c1"), std::string::npos);
  PreferenceStore again = MakeDevicePreferences(file);
  EXPECT_EQ(again.GetString(ACCESS_TOKEN_PREFERENCE), "token-3f9a-SECRET");
  EXPECT_EQ(again.GetString(DEVICE_ID_PREFERENCE), "device-77c1");
}

}  // namespace
}  // namespace anvil
