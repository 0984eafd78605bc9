// anvil-server's settings file: what it takes, what it refuses (never echoing a value), and the shipped
// example and the operator's doc, which name every key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "server/ServerSettings.h"

namespace anvil::server {
namespace {

constexpr const char* kKeys =
    "SERVICE_KEY=Service12345\nCHANNEL_ID=quillon\nSECRET_KEY=Secret0987654321\n"
    "SOCIAL_LOGIN_PUBLIC_KEY=" "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n";

// A file that can't be opened gives an empty string, not an error, so a wrong path shows up later
// as keys that are not found.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerSettings, RefusesUnknownRepeatedAndOutOfRangeKeysWithoutShowingAValue) {
  struct Case {
    const char* label;
    std::string extra;     // lines after the required keys
    // Matched as a part of the error, so a row may give just the stretch that matters to it.
    const char* expected;  // in the error; nullptr: taken
    int healthMs = 400;    // the health check's deadline taken
  };
  // THREAD is one letter short of THREADS and gets a suggestion; TREDZ is further off and gets the
  // pointer to the doc instead. The rotation row adds a second SECRET_KEY line, which counts as a
  // repeat: several keys go on one line, with commas.
  const Case cases[] = {
      {"defaults", "", nullptr},
      {"misspelt key", "THREAD=64\n", "unknown key \"THREAD\" (line 5); did you mean THREADS?"},
      {"misspelt key far off", "TREDZ=64\n", "unknown key \"TREDZ\" (line 5); the keys are listed in docs/server.md"},
      {"client key", "BACKUP_PASSWORD=Hidden0123456789\n", "unknown key \"BACKUP_PASSWORD\""},
      {"repeated key", "THREADS=4\nTHREADS=8\n", "THREADS is given twice (line 6)"},
      {"out of range", "THREADS=0\n", "THREADS must be a whole number from 1 to 1024"},
      {"not a number", "DB_CONNECTIONS=eight\n", "DB_CONNECTIONS must be a whole number from 1 to 256"},
      {"flag", "SUBSCRIPTIONS_ENABLED=2\n", "SUBSCRIPTIONS_ENABLED must be a whole number from 0 to 1"},
      {"an HTTP deadline", "HTTP_HEADER_SECONDS=0\n", "HTTP_HEADER_SECONDS must be a whole number from 1 to 300"},
      {"a health deadline", "HEALTH_DEADLINE_MS=150\n", nullptr, 150},
      {"a health deadline too short", "HEALTH_DEADLINE_MS=5\n", "HEALTH_DEADLINE_MS must be a whole number from 10 to 10000"},
      {"a setting no longer kept", "FRIEND_GIFTS_ENABLED=1\n", "unknown key \"FRIEND_GIFTS_ENABLED\""},
      {"rotation", "SECRET_KEY=New0987654321,Secret0987654321\n", "SECRET_KEY is given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string error;
    const auto settings = ParseServerSettings(std::string(kKeys) + c.extra, "test.ini", &error);
    if (!c.expected) {
      // Must be an ASSERT, since the next lines dereference the settings; a failure here also
      // skips the rows that remain.
      ASSERT_TRUE(settings) << error;
      // No accepted row sets the worker count, so 32 is the default.
      EXPECT_EQ(settings->http.workers, 32);
      EXPECT_EQ(settings->healthDeadline, std::chrono::milliseconds(c.healthMs));
      continue;
    }
    EXPECT_FALSE(settings);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // The refused values sit beside the required ones here, so an error may name the key at fault
    // but quote neither its value nor another key's. A new row with a secret of its own needs that
    // value in this list.
    for (const char* secret : {"Secret0987654321", "Service12345", "Hidden0123456789", "New0987654321"}) {
      EXPECT_EQ(error.find(secret), std::string::npos) << error;
    }
  }
}

TEST(ServerSettings, ARotationListsSeveralKeysTheFirstBeingTheCurrentOne) {
  const std::string other = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
  std::string error;
  // The space after the comma in SECRET_KEY is dropped from the second key, while the spaces
  // inside DATABASE_PASSWORD are kept.
  auto settings = ParseServerSettings(
      "SERVICE_KEY=Service12345\nCHANNEL_ID=quillon\nSECRET_KEY=NewKey2027, OldKey2026\nSOCIAL_LOGIN_PUBLIC_KEY=" + other +
          ",00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\nDATABASE_PASSWORD=pw with spaces\n",
      "test.ini", &error);
  ASSERT_TRUE(settings) << error;
  EXPECT_EQ(settings->secretKeys, (std::vector<std::string>{"NewKey2027", "OldKey2026"}));
  EXPECT_EQ(settings->keys.secretKey, "NewKey2027");
  ASSERT_EQ(settings->socialLoginPublicKeys.size(), 2u);
  // The key is held decoded, and turning it back into hex must give the same lowercase text.
  EXPECT_EQ(Crypto::Hex(settings->socialLoginPublicKeys[0]), other);
  EXPECT_EQ(settings->databasePassword, "pw with spaces");
  // An empty member of a list is refused.
  EXPECT_FALSE(
      ParseServerSettings("SERVICE_KEY=a\nCHANNEL_ID=b\nSECRET_KEY=New2027,\nSOCIAL_LOGIN_PUBLIC_KEY=" + other, "t", &error));
  // Naming the key shows that the trailing comma in "New2027," caused the refusal, not the
  // one-letter values before it.
  EXPECT_NE(error.find("SECRET_KEY must be"), std::string::npos) << error;
}

TEST(ServerSettings, AFileOthersMayReadIsRefusedBeforeItIsRead) {
  const auto folder = test::FreshTestFolder("server-settings");
  const auto file = folder / "server.ini";
  test::WritePrivateFile(file, kKeys);
  std::string error;
  // Loading succeeds while the file is private, which proves the content good, so the refusals
  // below come from the permissions alone.
  EXPECT_TRUE(LoadServerSettings(file, &error)) << error;
  using std::filesystem::perms;
  for (const perms extra : {perms::group_read, perms::others_read, perms::others_write}) {
    // This call replaces the whole mode, so the extra bits don't pile up: the passes try 0640,
    // 0604 and 0602.
    std::filesystem::permissions(file, perms::owner_read | perms::owner_write | extra);
    EXPECT_FALSE(LoadServerSettings(file, &error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
  }
}

TEST(ServerSettings, TheShippedExampleParsesAndItAndTheDocNameEveryKey) {
  const std::filesystem::path source = ANVIL_SOURCE_DIR;
  const std::string example = ReadAll(source / "server" / "server-settings.example.ini");
  std::string error;
  EXPECT_TRUE(ParseServerSettings(example, "the example", &error)) << error;
  const std::string doc = ReadAll(source / "docs" / "server.md");
  for (std::string_view key : ServerSettingKeys()) {
    const std::string name(key);
    // The newline before and the equals sign after make this match a whole key at the start of a
    // line, not the tail of a longer name. A key on the example's very first line would not be
    // found.
    const bool listed = example.find("\n" + name + "=") != std::string::npos ||
                        example.find("\n#" + name + "=") != std::string::npos;  // an optional key, left out
    EXPECT_TRUE(listed) << name << " is not in the example";
    // The backticks do the same for the doc, where a key counts only when quoted as code by
    // itself.
    EXPECT_NE(doc.find("`" + name + "`"), std::string::npos) << name << " is not in docs/server.md";
  }
}

}  // namespace
}  // namespace anvil::server
