/*
 * Runs the identity provider as a child process and checks the accounts, tokens and refusals it
 * gives over HTTP. SetUp writes a signing key into a fresh folder, starts the provider and opens a
 * client to it; the tests post forms and read back a status and parsed JSON. Where a game server
 * has to accept or refuse a key, one is started as a second process with that key in its settings.
 * The fixture's provider has its clock pinned, so expiry and lock times are exact numbers. The
 * last test instead calls an IdentityProvider object directly and moves its clock.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "tests/DevelopmentIdentity.h"
#include "platform/IdentityToken.h"
#include "server/IdentityProvider.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

using json = nlohmann::json;
using test::ServerClient;
using test::TestPlayer;
using test::TestReply;

// A fixed signing key for the provider of these tests, not a development key: neither the provider nor a game
// server trusting it needs --dev.
constexpr const char* kProviderSeed = "b7e0c41d9a2f6358e1d4c7a0f39b26e58c1d4a7f0e3b6c9d2a5f8e1b4c7d0a36";

// Gives an empty string when the body is no JSON object or has no error, so a successful or
// unparsable reply fails the comparison with an expected code instead of throwing.
std::string Code(const TestReply& reply) {
  if (!reply.body.is_object() || !reply.body.contains("error")) return "";
  return reply.body["error"].value("message_code", "");
}

// The identity role on loopback in a scratch folder, on the test clock standing still.
class IdentityRoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerClient::ResetTs();
    folder_ = test::FreshTestFolder("identity");
    keyFile_ = folder_ / "identity.key";
    // The key file has to exist before StartProvider, which passes its path on the command line.
    test::WritePrivateFile(keyFile_, std::string(kProviderSeed) + "\n");
    provider_ = StartProvider();
    ASSERT_GT(provider_->Port(), 0) << provider_->ErrorOutput();
    http_ = std::make_unique<httplib::Client>("127.0.0.1", provider_->Port());
    http_->set_read_timeout(20, 0);
  }
  // Every call uses the same database and key file, so a second start finds the earlier accounts.
  // The port is chosen anew each time, so http_ must be rebuilt after a restart.
  std::unique_ptr<test::ServerProcess> StartProvider() {
    return std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"identity", "--db", (folder_ / "accounts.db").string(), "--signing-key", keyFile_.string(),
                                 "--audience", settings::CHANNEL_ID, "--port", "0", "--now", test::kServerStartText,
                                 "--still-clock"},
        folder_ / "identity.err");
  }
  // The form is a list of pairs, not a map, so a test can send the same field twice.
  TestReply Post(const std::string& path, const NameValues& form) {
    auto result = http_->Post(path, EncodeForm(form), "application/x-www-form-urlencoded");
    // A transport failure becomes status 0 with the error as body, so the caller's status check
    // fails and prints the reason.
    if (!result) return {0, httplib::to_string(result.error())};
    // With exceptions off, a body that is not JSON gives a discarded value, for which Code returns
    // an empty string.
    return {result->status, json::parse(result->body, nullptr, false)};
  }
  TestReply Register(const std::string& user, const std::string& password) {
    return Post("/identity/register", {{"user", user}, {"password", password}});
  }
  TestReply SignIn(const std::string& user, const std::string& password) {
    return Post("/identity/sign_in", {{"user", user}, {"password", password}});
  }

  std::filesystem::path folder_;
  std::filesystem::path keyFile_;
  std::unique_ptr<test::ServerProcess> provider_;
  std::unique_ptr<httplib::Client> http_;
};

TEST_F(IdentityRoleTest, ATokenOfTheProviderOpensTheCloudRecordAndOneOfTheDevelopmentKeyDoesNot) {
  const std::string publicKey = provider_->StartLine()->value("public_key", "");
  // Derives the public key from the seed independently, which shows that the provider signs with
  // the key in the file.
  ASSERT_EQ(publicKey, Crypto::Hex(*Crypto::Ed25519PublicKey(*Crypto::HexDecode(kProviderSeed))));
  // If the two keys were the same, the refusal of the development token further down would prove
  // nothing.
  ASSERT_NE(publicKey, test::kDevelopmentIdentityPublicKey);
  // The game server trusts the provider's key alone.
  const auto serverSettings = test::WriteServerSettings(folder_, {"SOCIAL_LOGIN_PUBLIC_KEY=" + publicKey});
  test::ServerProcess game(ANVIL_SERVER_PATH,
                           {"serve", "--db", (folder_ / "game.db").string(), "--settings", serverSettings.string(),
                            "--port", "0", "--now", test::kServerStartText, "--still-clock"},
                           folder_ / "game.err");
  ASSERT_GT(game.Port(), 0) << game.ErrorOutput();
  ServerClient client(game.Port());

  const TestReply made = Register("ada.smith", "correct horse battery");
  ASSERT_EQ(made.status, 200) << made.body;
  // Registered in lower case and signed in with capitals: both have to lead to the same user id.
  const TestReply signedIn = SignIn("Ada.Smith", "correct horse battery");
  ASSERT_EQ(signedIn.status, 200) << signedIn.body;
  const std::string userId = made.body["user_id"];
  EXPECT_EQ(signedIn.body["user_id"], userId);
  // A token lasts 3600 seconds, exact here because the provider's clock stands still.
  EXPECT_EQ(signedIn.body["expires_at"], test::kServerStart + 3600);
  const std::string token = signedIn.body["token"];

  // The player and the cloud record have separate identities: the game server knows the player
  // from Init, while the record is named by the provider's user id and opened by its token.
  TestPlayer ada = ServerClient::NewPlayer("Ada");
  ASSERT_EQ(client.Init(ada).status, 200);
  const TestReply saved = client.Save(ada, userId, R"({"Coin":"5_"})", token);
  ASSERT_EQ(saved.status, 200) << saved.body;
  const TestReply loaded = client.Load(ada, userId, token);
  ASSERT_EQ(loaded.status, 200) << loaded.body;
  EXPECT_NE(loaded.body.dump().find("Coin"), std::string::npos) << loaded.body;

  // A token minted with the development key, for the same user id, is refused.
  const TestReply forged = client.Load(ada, userId, ServerClient::IdentityFor(userId));
  // User id and player are the same as in the load that succeeded, so only the signing key can be
  // the reason for the 403.
  EXPECT_EQ(forged.status, 403);
  EXPECT_EQ(Code(forged), "IDENTITY_INVALID");

  // Accounts outlive the provider: started again on the same database, it signs the same user in.
  EXPECT_EQ(provider_->Stop(), 0);
  // The explicit Stop above matters: the new process is started before the assignment destroys the
  // old object, so without it two providers would share the database.
  provider_ = StartProvider();
  ASSERT_GT(provider_->Port(), 0) << provider_->ErrorOutput();
  http_ = std::make_unique<httplib::Client>("127.0.0.1", provider_->Port());
  const TestReply again = SignIn("ada.smith", "correct horse battery");
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.body["user_id"], userId);
  // Verified in this process against the public key noted before the restart, so it also shows
  // that the key survived. The time given is the instant at which the provider's clock stands.
  const auto check = VerifyIdentityToken(again.body["token"].get<std::string>(), *Crypto::HexDecode(publicKey),
                                         settings::CHANNEL_ID, test::kServerStart, 0);
  ASSERT_TRUE(check.ok()) << IdentityTokenErrorName(check.error);
  // The claim holds the lower-case name.
  EXPECT_EQ(check.claims.userName, "ada.smith");
}

TEST_F(IdentityRoleTest, BadRequestsAndWrongCredentialsAreRefusedClearly) {
  ASSERT_EQ(Register("grace", "a long enough secret").status, 200);
  struct Case {
    const char* name;
    // A function rather than a reply, so that each request is sent in the loop, in table order,
    // and not while the table is built.
    std::function<TestReply()> send;
    int status;
    std::string code;
  };
  // The wrong password and the unknown user share one status and code, so a caller cannot learn
  // which names exist. Only one case sends a wrong password for grace, below the number of
  // failures that locks a name, so the final sign-in can still succeed.
  const std::vector<Case> cases = {
      {"a taken user name, in any case", [&] { return Register("GRACE", "another long secret"); }, 409, "USER_TAKEN"},
      {"a short password", [&] { return Register("linus", "short"); }, 400, "PASSWORD_INVALID"},
      {"a user name with a space", [&] { return Register("li nus", "a long enough secret"); }, 400, "USER_INVALID"},
      {"a user name too short", [&] { return Register("li", "a long enough secret"); }, 400, "USER_INVALID"},
      {"no password", [&] { return Post("/identity/sign_in", {{"user", "grace"}}); }, 400, "FIELD_MISSING"},
      {"a field twice",
       [&] { return Post("/identity/sign_in", {{"user", "grace"}, {"user", "grace"}, {"password", "a long enough secret"}}); },
       400, "FIELD_REPEATED"},
      {"an unknown field",
       [&] { return Post("/identity/sign_in", {{"user", "grace"}, {"password", "a long enough secret"}, {"admin", "1"}}); },
       400, "FIELD_UNKNOWN"},
      {"a malformed form",
       [&] {
         // Sent as raw text because Post encodes its form and could not produce a broken escape:
         // %zz is not two hexadecimal digits.
         auto r = http_->Post("/identity/sign_in", "user=%zz&password=x", "application/x-www-form-urlencoded");
         // Follows Post in using status 0 for a transport failure.
         return TestReply{r ? r->status : 0, r ? json::parse(r->body, nullptr, false) : json()};
       },
       400, "FORM_MALFORMED"},
      {"an unknown path", [&] { return Post("/identity/token", {{"user", "grace"}}); }, 404, "UNKNOWN_ENDPOINT"},
      {"a wrong password", [&] { return SignIn("grace", "not the secret at all"); }, 401, "SIGN_IN_REFUSED"},
      {"an unknown user, refused alike", [&] { return SignIn("nobody", "a long enough secret"); }, 401, "SIGN_IN_REFUSED"},
  };
  for (const Case& c : cases) {
    const TestReply reply = c.send();
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_EQ(Code(reply), c.code) << c.name;
    // No refusal may carry a token, whatever its status.
    EXPECT_FALSE(reply.body.contains("token")) << c.name;
  }
  // No refusal cost the account anything: the right password still signs in.
  EXPECT_EQ(SignIn("grace", "a long enough secret").status, 200);
}

TEST_F(IdentityRoleTest, RepeatedFailuresLockTheUserNameForAWhileWhateverThePassword) {
  ASSERT_EQ(Register("grace", "a long enough secret").status, 200);
  // Registered before the failures so that the last check can show the lock belongs to one name
  // and not to the whole provider.
  ASSERT_EQ(Register("linus", "another long secret").status, 200);
  // Guesses 0 to 4 are still answered as ordinary refusals; the lock shows only on the sixth
  // attempt.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Code(SignIn("grace", "guess number " + std::to_string(i))), "SIGN_IN_REFUSED") << i;
  // Past five failures in a row even the right password waits; the clock stands still, so the lock holds.
  const TestReply locked = SignIn("grace", "a long enough secret");
  EXPECT_EQ(locked.status, 429) << locked.body;
  EXPECT_EQ(Code(locked), "SIGN_IN_THROTTLED");
  // In seconds. The first lock lasts one, and since the clock does not move the whole second is
  // still left.
  EXPECT_EQ(locked.body["error"]["retry_after"], 1);
  // Another user is not held up by it.
  EXPECT_EQ(SignIn("linus", "another long secret").status, 200);
}

TEST_F(IdentityRoleTest, ADeviceRegistersOnceAndSignsInWithItsSecretWhichTheProviderKeepsOnlyAsAHash) {
  const TestReply made = Post("/identity/register_device", {{"name", "Player"}});
  ASSERT_EQ(made.status, 200) << made.body;
  const std::string deviceId = made.body["device_id"], secret = made.body["device_secret"];
  const std::string userId = made.body["user_id"];
  // 64 hexadecimal digits, that is 32 bytes, which the database search at the end looks for in
  // both forms.
  ASSERT_EQ(secret.size(), 64u);
  const TestReply signedIn = Post("/identity/sign_in_device", {{"device_id", deviceId}, {"device_secret", secret}});
  ASSERT_EQ(signedIn.status, 200) << signedIn.body;
  EXPECT_EQ(signedIn.body["user_id"], userId);
  EXPECT_EQ(signedIn.body["name"], "Player");
  const std::string publicKey = provider_->StartLine()->value("public_key", "");
  const auto check = VerifyIdentityToken(signedIn.body["token"].get<std::string>(), *Crypto::HexDecode(publicKey),
                                         settings::CHANNEL_ID, test::kServerStart, 0);
  ASSERT_TRUE(check.ok()) << IdentityTokenErrorName(check.error);
  // The id inside the signed token has to match the one in the reply, since the token is what a
  // game server goes by.
  EXPECT_EQ(check.claims.userId, userId);
  // A second device is another account.
  const TestReply other = Post("/identity/register_device", {{"name", "Player"}});
  ASSERT_EQ(other.status, 200);
  EXPECT_NE(other.body["user_id"], userId);

  std::string wrong = secret;
  // Changes one digit to another valid one, so the secret keeps its length and alphabet and is
  // refused for its value, not its shape.
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    NameValues form;
    int status;
    std::string code;
  };
  // A malformed secret gets the same 401 as a wrong one, while missing or extra fields get 400.
  // The second case pairs a real device with a real secret of another, so a check that the secret
  // merely exists somewhere would be caught.
  const std::vector<Case> cases = {
      {"a wrong secret", {{"device_id", deviceId}, {"device_secret", wrong}}, 401, "SIGN_IN_REFUSED"},
      {"another device's secret", {{"device_id", other.body["device_id"]}, {"device_secret", secret}}, 401, "SIGN_IN_REFUSED"},
      {"an unknown device", {{"device_id", "d-0"}, {"device_secret", secret}}, 401, "SIGN_IN_REFUSED"},
      {"a secret that is no secret", {{"device_id", deviceId}, {"device_secret", "x"}}, 401, "SIGN_IN_REFUSED"},
      {"no secret", {{"device_id", deviceId}}, 400, "FIELD_MISSING"},
      {"a password beside it", {{"device_id", deviceId}, {"device_secret", secret}, {"password", "x"}}, 400, "FIELD_UNKNOWN"},
  };
  for (const Case& c : cases) {
    const TestReply reply = Post("/identity/sign_in_device", c.form);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_EQ(Code(reply), c.code) << c.name;
    EXPECT_FALSE(reply.body.contains("token")) << c.name;
  }
  // An empty name, one of 33 characters and one with a line break are all refused.
  for (const std::string& name : {std::string(), std::string(33, 'a'), std::string("two\nlines")}) {
    EXPECT_EQ(Code(Post("/identity/register_device", {{"name", name}})), "NAME_INVALID") << name;
  }

  // The accounts database holds the secret neither in hexadecimal nor as its bytes.
  EXPECT_EQ(provider_->Stop(), 0);
  // Read only after the provider has exited, so the file is no longer being written.
  std::ifstream in(folder_ / "accounts.db", std::ios::binary);
  const std::string db((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Shows that the file was read and holds this device; on an empty string the two searches below
  // would pass for nothing.
  ASSERT_NE(db.find(deviceId), std::string::npos);
  const auto bytes = *Crypto::HexDecode(secret);
  EXPECT_EQ(db.find(secret), std::string::npos);
  EXPECT_EQ(db.find(std::string(bytes.begin(), bytes.end())), std::string::npos);
}

// A key whose private half is published opens every player's record to anyone: the game server and the
// provider start on one only with --dev, and say which setting to change.
TEST_F(IdentityRoleTest, DevelopmentKeysAreRefusedWithoutDev) {
  // The provider's own key serves as the real one: accepted by itself, refused once a development
  // key stands beside it in the list.
  const std::string ownKey = provider_->StartLine()->value("public_key", "");
  struct Case {
    const char* name;
    std::string publicKey;
    bool dev;
    bool starts;
  };
  const std::vector<Case> cases = {
      {"the tests' development key", test::kDevelopmentIdentityPublicKey, false, false},
      {"a published test vector's", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", false, false},
      {"the example settings' placeholder", std::string(64, '0'), false, false},
      {"a development key beside a real one", ownKey + "," + test::kDevelopmentIdentityPublicKey, false, false},
      {"the development key with --dev", test::kDevelopmentIdentityPublicKey, true, true},
      {"the provider's own key", ownKey, false, true},
  };
  for (const Case& c : cases) {
    const auto settings = test::WriteServerSettings(folder_, {"SOCIAL_LOGIN_PUBLIC_KEY=" + c.publicKey});
    // These runs go without the test clock options, since only starting or refusing matters here.
    std::vector<std::string> args = {"serve", "--db", (folder_ / "game.db").string(), "--settings", settings.string(),
                                     "--port", "0"};
    if (c.dev) args.push_back("--dev");
    test::ServerProcess game(ANVIL_SERVER_PATH, args, folder_ / "game.err");
    // A positive port is the sign that the server came up; a refused one has to exit with status 1
    // instead.
    EXPECT_EQ(game.Port() > 0, c.starts) << c.name << ": " << game.ErrorOutput();
    if (!c.starts) {
      EXPECT_EQ(game.Wait(), 1) << c.name;
      EXPECT_NE(game.ErrorOutput().find("SOCIAL_LOGIN_PUBLIC_KEY lists a development key"), std::string::npos)
          << c.name << ": " << game.ErrorOutput();
      EXPECT_NE(game.ErrorOutput().find("--dev"), std::string::npos) << c.name;
    }
  }
  // The provider, on the development key's private half.
  const auto devKey = folder_ / "development.key";
  test::WritePrivateFile(devKey, std::string(test::kDevelopmentIdentitySeed) + "\n");
  // Uses a database of its own because the fixture's provider is still running on accounts.db.
  const std::vector<std::string> args = {"identity", "--db", (folder_ / "dev.db").string(), "--signing-key",
                                         devKey.string(), "--audience", settings::CHANNEL_ID, "--port", "0"};
  // RunProgram gives back an exit status and so suits a run that ends by itself; the run with
  // --dev below stays up and needs ServerProcess.
  const test::ProgramRun refused = test::RunProgram(ANVIL_SERVER_PATH, args, folder_);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.errors.find("holds a development key"), std::string::npos) << refused.errors;
  // The message has to describe the key without printing it.
  EXPECT_EQ(refused.errors.find(test::kDevelopmentIdentitySeed), std::string::npos);
  std::vector<std::string> withDev = args;
  // Nothing but --dev is added, so the flag alone accounts for the different outcome.
  withDev.push_back("--dev");
  test::ServerProcess dev(ANVIL_SERVER_PATH, withDev, folder_ / "dev.err");
  EXPECT_GT(dev.Port(), 0) << dev.ErrorOutput();
  EXPECT_EQ(dev.StartLine()->value("public_key", ""), test::kDevelopmentIdentityPublicKey);
}

TEST_F(IdentityRoleTest, TheProviderRefusesToStartOnASigningKeyOthersMayRead) {
  struct Case {
    const char* name;
    std::string content;
    std::filesystem::perms mode;
    std::string message;
  };
  using std::filesystem::perms;
  // Each case is wrong in one way: the first has a valid key with too open a mode, the second a
  // private mode with unusable content.
  const std::vector<Case> cases = {
      {"readable by others", kProviderSeed, perms::owner_read | perms::owner_write | perms::others_read, "chmod 600"},
      {"not a key", "not a key at all", perms::owner_read | perms::owner_write, "64 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    const auto file = folder_ / "other.key";
    test::WritePrivateFile(file, c.content);
    // Set after writing, so that the mode of the case is the one the provider finds.
    std::filesystem::permissions(file, c.mode);
    const test::ProgramRun run = test::RunProgram(
        ANVIL_SERVER_PATH,
        {"identity", "--db", (folder_ / "other.db").string(), "--signing-key", file.string(), "--audience", "x"}, folder_);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.name << ": " << run.errors;
    // The first case's file holds the real seed, so this would catch an error message that quotes
    // the file.
    EXPECT_EQ(run.errors.find(kProviderSeed), std::string::npos) << c.name;
    // The key has to be checked before the database is opened, so a refused start leaves no empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "other.db")) << c.name;
  }
}


// The provider itself on a clock the test moves: a lock ends when its time is up, and doubles with each
// failure past it, up to its cap.
TEST(IdentityProviderTest, ALockEndsInTimeAndDoublesWithEachFurtherFailure) {
  const auto folder = test::FreshTestFolder("identity-provider");
  // Captured by reference in the provider's clock, so adding to it moves time for the provider.
  std::int64_t now = test::kServerStart;
  server::IdentityProvider provider(folder / "accounts.db", *Crypto::HexDecode(kProviderSeed), settings::CHANNEL_ID,
                                    [&now] { return now; });
  auto signIn = [&](const std::string& password) {
    // The password goes into the form as it is, so callers write it already encoded, with + for a
    // space.
    const server::ServiceReply reply = provider.Handle("/identity/sign_in", "user=grace&password=" + password);
    return std::pair{reply.status, json::parse(reply.body)};
  };
  ASSERT_EQ(provider.Handle("/identity/register", "user=grace&password=the+right+one").status, 200);
  // Uses up the failures that cost nothing; the right password right after them is already refused
  // with 429.
  for (int i = 0; i < server::IdentityProvider::kFreeFailures; ++i) ASSERT_EQ(signIn("wrong+guess").first, 401) << i;
  EXPECT_EQ(signIn("the+right+one").first, 429);
  // One second is the whole first lock, so a sign-in at the exact moment it ends must succeed.
  now += 1;
  EXPECT_EQ(signIn("the+right+one").first, 200) << "the lock ended";
  // The success cleared the count: five more failures before the next lock.
  for (int i = 0; i < server::IdentityProvider::kFreeFailures; ++i) ASSERT_EQ(signIn("wrong+guess").first, 401) << i;
  std::vector<std::int64_t> waits;
  // Each pass makes two attempts. The first meets the lock and reports the wait, and the clock
  // then moves by just that much. The second is checked again, fails with 401 and sets the next,
  // longer lock.
  for (int i = 0; i < 12; ++i) {
    const auto [status, body] = signIn("wrong+guess");
    ASSERT_EQ(status, 429);
    const std::int64_t wait = body["error"]["retry_after"];
    waits.push_back(wait);
    now += wait;
    ASSERT_EQ(signIn("wrong+guess").first, 401);
  }
  // The wait doubles per checked failure: pass 9 gives 512, and pass 10 would give 1024 but stops
  // at the cap of 900. Attempts turned away with 429 do not count, or the wait would grow twice
  // per pass.
  EXPECT_EQ(waits, (std::vector<std::int64_t>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 900, 900}));
}

}  // namespace
}  // namespace anvil
