/*
 * Checks the store that keeps integers and texts in one file and encrypts the texts of chosen
 * keys. Make opens a new store over the same file, which plays the part of a restart: what it
 * reads has come from disk. Values set are written at once, and a failed write leaves them in
 * memory for Flush to try again. Some tests go below the store and edit the file with the save
 * file functions, to show what a sealed text is bound to.
 */
#include "platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace anvil {
namespace {

namespace fs = std::filesystem;

// Both keys are 32 bytes long, so the tests differ in the key's content and not in its length.
constexpr std::string_view kKey = "test-token-key-0123456789abcdefg";
constexpr std::string_view kOtherKey = "another-token-key-0123456789abcd";
// The key whose texts the store encrypts, as the game marks its access token.
constexpr std::string_view kAccessTokenPreference = "AccessToken";
// Ends in a readable word, so a test can also look for a part of the token in the file.
constexpr std::string_view kToken = "tox_3u6x9a1i57l2o1MUQDZF";

// Reads the bytes unchanged. A file that cannot be opened gives an empty text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process number keep tests that run at the same time out of each other's
    // folder.
    _root = fs::path(ANVIL_TEST_TMP) / ("prefs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    // Clears leftovers but does not create the folder. The first write of a store has to do that.
    fs::remove_all(_root);
    _file = _root / "Preferences.txt";
  }
  void TearDown() override { fs::remove_all(_root); }

  // Marks two keys as encrypted, the token's and "Other". The second is needed to try a sealed
  // text under a different encrypted key.
  PreferenceStore Make(std::string_view key = kKey) {
    return PreferenceStore(_file, key, {std::string(kAccessTokenPreference), "Other"}, _random, &_clock);
  }

  fs::path _root;
  fs::path _file;
  SeededByteSource _random{77};
  // The damaged-file test expects this time in the name of the file kept aside.
  FakeClock _clock{*DateTime::FromCivil({2026, 3, 1, 9, 5, 7, 0})};
};

TEST_F(PreferenceStoreTest, IntegersAndTextsRoundTripThroughTheFile) {
  {
    // The scope ends the first store before the second one reads the file.
    PreferenceStore prefs = Make();
    EXPECT_EQ(prefs.Open().status, LoadStatus::Missing);
    EXPECT_FALSE(prefs.HasKey("Save"));
    ASSERT_TRUE(prefs.SetInt("Save", 0));
    ASSERT_TRUE(prefs.SetString("DeviceUniqueID", "0b5e3c1a-2f4d-4e6b-8a9c-1d2e3f4a5b6c"));
    ASSERT_TRUE(prefs.SetString(kAccessTokenPreference, kToken));
    ASSERT_TRUE(prefs.SetInt("Gone", 5));
    ASSERT_TRUE(prefs.DeleteKey("Gone"));
  }
  PreferenceStore prefs = Make();
  EXPECT_EQ(prefs.Open().status, LoadStatus::Ok);
  // A stored 0 must come back as 0 and not be taken for an absent value.
  EXPECT_EQ(prefs.GetInt("Save"), 0);
  EXPECT_EQ(prefs.GetString("DeviceUniqueID"), "0b5e3c1a-2f4d-4e6b-8a9c-1d2e3f4a5b6c");
  EXPECT_EQ(prefs.GetString(kAccessTokenPreference), kToken);
  EXPECT_TRUE(prefs.HasKey(kAccessTokenPreference));
  EXPECT_FALSE(prefs.HasKey("Gone"));
  // Asking for the wrong type gives nothing; no number is turned into a text or the other way
  // round.
  EXPECT_EQ(prefs.GetString("Save"), std::nullopt);
  EXPECT_EQ(prefs.GetInt("DeviceUniqueID"), std::nullopt);
}

TEST_F(PreferenceStoreTest, TokenIsNotInTheFileInClear) {
  PreferenceStore prefs = Make();
  ASSERT_TRUE(prefs.SetString(kAccessTokenPreference, kToken));
  ASSERT_TRUE(prefs.SetString("Plain", "visible-text"));
  const std::string text = ReadText(_file);
  EXPECT_EQ(text.find(kToken), std::string::npos);
  EXPECT_EQ(text.find("SECRET"), std::string::npos);
  EXPECT_NE(text.find("visible-text"), std::string::npos);
  // The key's name stays readable in the file; only its text is encrypted.
  EXPECT_NE(text.find(kAccessTokenPreference), std::string::npos);

  struct stat info {};
  ASSERT_EQ(::stat(_file.c_str(), &info), 0);
  // Only the owner may read and write the file. The mask drops the file type bits that st_mode
  // also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PreferenceStoreTest, SameTokenEncryptsDifferentlyEachTime) {
  PreferenceStore prefs = Make();
  ASSERT_TRUE(prefs.SetString(kAccessTokenPreference, kToken));
  const std::string first = ReadText(_file);
  ASSERT_TRUE(prefs.SetString(kAccessTokenPreference, kToken));
  // Setting an equal text must still seal it anew, so equal tokens cannot be recognised by
  // comparing two files.
  EXPECT_NE(ReadText(_file), first);
  EXPECT_EQ(prefs.GetString(kAccessTokenPreference), kToken);
}

TEST_F(PreferenceStoreTest, TokenUnderAnotherKeyOrMovedOrEditedReadsAsAbsent) {
  {
    PreferenceStore prefs = Make();
    ASSERT_TRUE(prefs.SetString(kAccessTokenPreference, kToken));
    ASSERT_TRUE(prefs.SetInt("Save", 1));
  }
  PreferenceStore otherBuild = Make(kOtherKey);
  EXPECT_FALSE(otherBuild.HasKey(kAccessTokenPreference));
  EXPECT_EQ(otherBuild.GetString(kAccessTokenPreference), std::nullopt);
  // A wrong key costs only the encrypted texts. The file itself stays readable, and so do plain
  // values.
  EXPECT_EQ(otherBuild.GetInt("Save"), 1);

  // The sealed text copied under another encrypted key, or with one character changed, does not open.
  LoadResult loaded = DecodeSaveFile(ReadText(_file));
  ASSERT_TRUE(loaded.ok());
  std::string sealed = *loaded.data.GetString(kAccessTokenPreference);
  SaveData edited = loaded.data;
  // Copied before the edit below, so "Other" holds an intact sealed text and can fail only because
  // of the key name it sits under.
  edited.Set("Other", sealed);
  // Picks a letter that differs from the present one: 'A' becomes 'B', anything else becomes 'A'.
  sealed[10] = sealed[10] == 'A' ? 'B' : 'A';
  edited.Set(kAccessTokenPreference, sealed);
  // Encoding again gives the file a matching checksum. Without it the whole file would count as
  // damaged, and both reads would be empty for the wrong reason.
  ASSERT_TRUE(AtomicWriter().Replace(_file, EncodeSaveFile(edited)));
  PreferenceStore prefs = Make();
  EXPECT_EQ(prefs.GetString("Other"), std::nullopt);
  EXPECT_EQ(prefs.GetString(kAccessTokenPreference), std::nullopt);
}

TEST_F(PreferenceStoreTest, EncryptedKeysHoldTextsOnly) {
  PreferenceStore prefs = Make();
  EXPECT_EQ(prefs.SetInt(kAccessTokenPreference, 5).error, EINVAL);
  EXPECT_FALSE(prefs.HasKey(kAccessTokenPreference));
}

TEST_F(PreferenceStoreTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  fs::create_directories(_root);
  {
    std::ofstream out(_file, std::ios::binary);
    // The body "i Save=0\n" is nine bytes long, as the header says, so the checksum is the only
    // thing wrong.
    out << "ANVIL-SAVE v1 len=9 crc32=00000000\ni Save=0\n";
  }
  PreferenceStore prefs = Make();
  PreferenceOpenResult opened = prefs.Open();
  EXPECT_EQ(opened.status, LoadStatus::Damaged);
  EXPECT_EQ(opened.reason, "checksum mismatch");
  EXPECT_EQ(opened.keptAs, "Preferences.txt.damaged-20260301-090507");
  EXPECT_EQ(ReadText(_root / opened.keptAs), "ANVIL-SAVE v1 len=9 crc32=00000000\ni Save=0\n");
  EXPECT_FALSE(prefs.HasKey("Save"));

  ASSERT_TRUE(prefs.SetInt("Save", 1));
  // A new store reads its file without a call to Open.
  EXPECT_EQ(Make().GetInt("Save"), 1);
}

TEST_F(PreferenceStoreTest, FailedWriteKeepsThePreviousFileAndRetries) {
  PreferenceStore prefs = Make();
  ASSERT_TRUE(prefs.SetInt("Save", 0));
  const std::string before = ReadText(_file);

  // Room for three bytes only, so the rewrite stops partway with ENOSPC.
  prefs.Writer().SetWriteBudget(3);
  IoStatus failed = prefs.SetString(kAccessTokenPreference, kToken);
  EXPECT_EQ(failed.error, ENOSPC);
  EXPECT_EQ(ReadText(_file), before);
  // The new value is readable although it is not on disk; the store in memory is ahead of the
  // file.
  EXPECT_EQ(prefs.GetString(kAccessTokenPreference), kToken);

  prefs.Writer().SetWriteBudget(std::nullopt);
  // Writes the value left over from the failed attempt, without a new SetString.
  ASSERT_TRUE(prefs.Flush());
  EXPECT_EQ(Make().GetString(kAccessTokenPreference), kToken);
}

}  // namespace
}  // namespace anvil
