/*
 * Exercises Ed25519 signing and text coding, identity tokens, and the desktop sign-in in its
 * succeed, fail and provider modes. The token tests sign claims and pass the current time, so no
 * clock is involved. The sign-in tests share a fixture holding an engine, a fixed clock and a
 * folder with one profile file, and several logins may use that file in turn. SignIn only starts
 * the work: the test must step the engine before its answer arrives. In provider mode a fake HTTP
 * client records requests, and each scripted reply takes effect on the next step.
 */
#include "platform/SocialLogin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/IdentityToken.h"
#include "tests/FakeHttpClient.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

// The private key seed and public key of the first Ed25519 test vector of RFC 8032.
constexpr std::string_view kSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr std::string_view kPublicHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr std::string_view kSignatureOfEmptyHex =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b";

// Dereferences the decoded result without a check, so pass it only well-formed hex with an even
// number of digits.
Bytes Hex(std::string_view text) { return *Crypto::HexDecode(text); }

// Ed25519 signatures are deterministic: the same seed and message give the same 64 bytes, so the
// signature can be compared with a fixed value. A seed or public key of 31 bytes, one short of the
// required 32, must yield an empty result or false.
TEST(CryptoEd25519, MatchesTheRfc8032Vector) {
  const auto publicKey = Crypto::Ed25519PublicKey(Hex(kSeedHex));
  ASSERT_TRUE(publicKey);
  EXPECT_EQ(Crypto::Hex(*publicKey), kPublicHex);
  const auto signature = Crypto::Ed25519Sign(Hex(kSeedHex), "");
  ASSERT_TRUE(signature);
  EXPECT_EQ(Crypto::Hex(*signature), kSignatureOfEmptyHex);
  EXPECT_TRUE(Crypto::Ed25519Verify(Hex(kPublicHex), "", *signature));
  EXPECT_FALSE(Crypto::Ed25519Verify(Hex(kPublicHex), "x", *signature));
  EXPECT_FALSE(Crypto::Ed25519Sign(Bytes(31, 1), "m"));
  EXPECT_FALSE(Crypto::Ed25519Verify(Bytes(31, 1), "", *signature));
}

TEST(CryptoText, HexAndUrlBase64RoundTripAndRefuseBadText) {
  // Mixed-case digits are accepted. The two refusals below cover an odd digit count and characters
  // outside the hex alphabet.
  EXPECT_EQ(Crypto::HexDecode("00fFa0"), (Bytes{0x00, 0xff, 0xa0}));
  EXPECT_FALSE(Crypto::HexDecode("abc"));
  EXPECT_FALSE(Crypto::HexDecode("zz"));
  // These bytes are picked to hit both characters that differ from plain base64. The first three
  // split into the 6-bit values 62, 63, 63, 62, giving "-__-", and the last byte, 0x01, becomes 0
  // and 16, giving "AQ" with no padding.
  const Bytes bytes{0xfb, 0xff, 0xfe, 0x01};
  EXPECT_EQ(Crypto::Base64UrlEncode(bytes), "-__-AQ");
  EXPECT_EQ(Crypto::Base64UrlDecode("-__-AQ"), bytes);
  // In order: the plain base64 alphabet, explicit padding, a lone character that holds too few
  // bits for a byte, and leftover bits that are not zero. "AR" ends in 17 where "AQ" ends in 16,
  // so accepting it would give the same bytes two spellings.
  for (std::string_view bad : {"+/", "AQ==", "A", "-__-AR"}) EXPECT_FALSE(Crypto::Base64UrlDecode(bad)) << bad;
  EXPECT_TRUE(Crypto::ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "ab"));
}

// The token is issued at 1'700'000'000 and lives for 3600 seconds; the times in the tests below
// are offsets from these two values.
IdentityClaims Claims() { return {"g123", "Ada", "quillon", 1'700'000'000, 1'700'003'600}; }

TEST(IdentityTokenTest, SignedTokenVerifiesAndCarriesItsClaims) {
  const auto token = SignIdentityToken(Claims(), Hex(kSeedHex));
  ASSERT_TRUE(token);
  // The last two arguments are the current time, 100 seconds after issue, and the leeway in
  // seconds allowed at either end of the lifetime.
  const IdentityCheck check = VerifyIdentityToken(*token, Hex(kPublicHex), "quillon", 1'700'000'100, 60);
  ASSERT_TRUE(check.ok()) << IdentityTokenErrorName(check.error);
  EXPECT_EQ(check.claims.userId, "g123");
  EXPECT_EQ(check.claims.userName, "Ada");
  EXPECT_EQ(check.claims.expiresAt, 1'700'003'600);
}

// Each case breaks one thing and expects the error that belongs to it, so the table also pins
// which check reports a given defect.
TEST(IdentityTokenTest, RefusesEveryKindOfBadToken) {
  const std::string token = *SignIdentityToken(Claims(), Hex(kSeedHex));
  const Bytes otherSeed(32, 7);
  const auto otherPublic = *Crypto::Ed25519PublicKey(otherSeed);
  const std::string foreign = *SignIdentityToken(Claims(), otherSeed);
  std::string flipped = token;
  // The third character from the end is changed, not the last. A 64-byte signature takes 86
  // characters, and the last carries only 2 real bits plus 4 that must be zero, so changing it
  // could make the text undecodable and report Malformed instead of Signature.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  // A token claiming another algorithm, signed or not, never passes.
  const std::string none = Crypto::Base64UrlEncode(std::string(R"({"alg":"none"})")) +
                           token.substr(token.find('.'), token.rfind('.') - token.find('.')) + ".";
  const std::string otherBody = Crypto::Base64UrlEncode(std::string(R"({"alg":"EdDSA"})")) + "." +
                                Crypto::Base64UrlEncode(std::string(R"({"sub":"g999"})"));
  // Signed with the right key over exactly this header and payload, so the signature holds and the
  // refusal can only come from the claims that are absent.
  const std::string noClaims = otherBody + "." + Crypto::Base64UrlEncode(*Crypto::Ed25519Sign(Hex(kSeedHex), otherBody));
  struct Case {
    std::string name, token;
    std::int64_t now;
    std::string audience;
    IdentityTokenError error;
  };
  // The two time cases sit one second outside the 60-second leeway: expiry 1'700'003'600 + 60 + 1
  // gives 1'700'003'661, and issue 1'700'000'000 - 60 - 1 gives 1'699'999'939.
  const std::vector<Case> cases = {
      {"flipped signature", flipped, 1'700'000'100, "quillon", IdentityTokenError::Signature},
      {"other key", foreign, 1'700'000'100, "quillon", IdentityTokenError::Signature},
      {"alg none", none, 1'700'000'100, "quillon", IdentityTokenError::Algorithm},
      {"missing claims", noClaims, 1'700'000'100, "quillon", IdentityTokenError::Malformed},
      {"expired", token, 1'700'003'661, "quillon", IdentityTokenError::Expired},
      {"future", token, 1'699'999'939, "quillon", IdentityTokenError::NotYetValid},
      {"audience", token, 1'700'000'100, "other", IdentityTokenError::Audience},
      {"two parts", "abc.def", 1'700'000'100, "quillon", IdentityTokenError::Malformed},
      {"four parts", token + ".x", 1'700'000'100, "quillon", IdentityTokenError::Malformed},
      {"empty", "", 1'700'000'100, "quillon", IdentityTokenError::Malformed},
      {"huge", std::string(5000, 'a'), 1'700'000'100, "quillon", IdentityTokenError::Malformed},
  };
  for (const Case& c : cases) {
    const IdentityCheck check = VerifyIdentityToken(c.token, Hex(kPublicHex), c.audience, c.now, 60);
    EXPECT_EQ(check.error, c.error) << c.name;
  }
  // The same token passes under its own public key, which shows that the "other key" case failed
  // because of the key and not because the token was badly built.
  EXPECT_TRUE(VerifyIdentityToken(foreign, otherPublic, "quillon", 1'700'000'100, 60).ok());
}

// Gives each test its own engine, clock and folder. Logins built by Make share the same profile
// file, which lets a test play several installs one after another.
class SocialLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("social");
    // The clock starts at the same second the tests use as the issue time, so an expiry of
    // 1'700'003'600 is one hour away until a test moves the clock.
    engine_.SetService<IClock>(std::make_unique<FakeClock>(DateTime::FromSeconds(1'700'000'000)));
  }
  std::unique_ptr<DesktopSocialLogin> Make(DesktopSocialLogin::Mode mode, std::uint64_t seed = 3,
                                           std::string provider = "http://127.0.0.1:9/", std::string key = kTokenKey) {
    // Each source lives on the heap and is owned by the fixture, so a reference to an earlier one
    // stays valid when the vector grows. Logins are locals of the test body and are destroyed
    // before the sources.
    randoms_.push_back(std::make_unique<SeededByteSource>(seed));
    return std::make_unique<DesktopSocialLogin>(engine_, folder_ / "profile.json", mode, std::move(provider), key,
                                                "Player", *randoms_.back());
  }
  std::string ProfileText() {
    std::ifstream in(folder_ / "profile.json");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static constexpr const char* kTokenKey = "TokenKeyOfThisBuild0123456789abc";
  Engine engine_{1};
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<SeededByteSource>> randoms_;
};

TEST_F(SocialLoginTest, SignInAnswersOnALaterFrameAndMakesOneLastingProfile) {
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  // Collecting the answers in a vector checks how often the callback ran as well as what it was
  // given; a second call would make the comparison fail.
  std::vector<bool> results;
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(login->IsSignedIn());
  EXPECT_TRUE(login->IdentityToken().empty());
  engine_.Step(1.0f / 60);
  ASSERT_EQ(results, std::vector<bool>{true});
  const SocialProfile first = login->Profile();
  EXPECT_EQ(first.userName, "Player");
  ASSERT_EQ(first.userId.size(), 21u);
  EXPECT_EQ(first.userId[0], 'g');

  // Another install (another random source) pointed at the same file is the same account.
  auto second = Make(DesktopSocialLogin::Mode::Succeed, 99);
  second->SignIn(nullptr, [](bool) {});
  engine_.Step(1.0f / 60);
  // Seed 99 would have produced different random bytes, so an equal id shows it was read from the
  // file and not made again.
  EXPECT_EQ(second->Profile().userId, first.userId);

  // The test switch holds no key: it makes no identity token.
  EXPECT_TRUE(second->IdentityToken().empty());
  second->SignOut();
  EXPECT_TRUE(second->IdentityToken().empty());
  EXPECT_TRUE(second->Profile().userId.empty());
}

TEST_F(SocialLoginTest, FailModeFailsAndMakesNoProfile) {
  auto login = Make(DesktopSocialLogin::Mode::Fail);
  std::vector<bool> results;
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  engine_.Step(1.0f / 60);
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(login->IsSignedIn());
  EXPECT_FALSE(login->StoredProfile());
  EXPECT_EQ(DesktopSocialLogin::ParseMode("provider"), DesktopSocialLogin::Mode::Provider);
  EXPECT_EQ(DesktopSocialLogin::ParseMode("ok"), DesktopSocialLogin::Mode::Succeed);
  EXPECT_EQ(DesktopSocialLogin::ParseMode("fail"), DesktopSocialLogin::Mode::Fail);
  // ParseMode gives an empty result for an unknown word instead of falling back to one of the
  // modes.
  EXPECT_FALSE(DesktopSocialLogin::ParseMode("yes"));
}

TEST_F(SocialLoginTest, AnswerForADestroyedOwnerIsDropped) {
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  int calls = 0;
  {
    // The owner dies at the end of this block, before the engine steps, so the answer has nobody
    // to go to. Only the callback is dropped: the sign-in itself still completes, as the last
    // check shows.
    EventOwner owner;
    login->SignIn(&owner, [&](bool) { ++calls; });
  }
  engine_.Step(1.0f / 60);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(login->IsSignedIn());
}

TEST_F(SocialLoginTest, DamagedProfileFileRefusesTheSignInAndIsKept) {
  {
    std::ofstream(folder_ / "profile.json") << "{not json";
  }
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  // Starts as true so that a false at the end proves the callback really ran.
  bool result = true;
  login->SignIn(nullptr, [&](bool ok) { result = ok; });
  engine_.Step(1.0f / 60);
  EXPECT_FALSE(result);
  std::ifstream in(folder_ / "profile.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must be left byte for byte as it was. Writing a new profile over it would replace the
  // account it held with a different one.
  EXPECT_EQ(text, "{not json");
}

// The provider's side of the exchange, as the stand-in sees it over the fake transport.
class ProviderSignInTest : public SocialLoginTest {
 protected:
  void SetUp() override {
    SocialLoginTest::SetUp();
    auto http = std::make_unique<test::FakeHttpClient>();
    // The raw pointer has to be taken before the move, after which the engine owns the client. It
    // is valid for as long as the engine keeps that service.
    http_ = http.get();
    engine_.SetService<IHttpClient>(std::move(http));
  }
  // The form of request `i` as name=value pairs.
  std::string Path(std::size_t i) const { return http_->sent.at(i).request.url; }
  const std::string& Form(std::size_t i) const { return http_->sent.at(i).request.body; }
  void Frame() { engine_.Step(1.0f / 60); }
  // Builds the provider's sign-in reply. The token is pasted in without JSON escaping, so it must
  // not contain quotes or backslashes.
  static std::string SignedIn(const std::string& token, std::int64_t expires) {
    return R"({"user_id":"u-1","name":"Player","token":")" + token + R"(","expires_at":)" + std::to_string(expires) + "}";
  }
  static constexpr const char* kSecret = "5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2";
  // The secret here must stay the same text as kSecret, because the tests compare the later
  // sign-in form against that constant.
  static constexpr const char* kRegistered =
      R"({"device_id":"d-7","device_secret":"5ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2e75ec2","user_id":"u-1","name":"Player"})";
  test::FakeHttpClient* http_ = nullptr;
};

// A first sign-in takes two requests and three frames: one sends the registration, the next
// handles its reply and sends the sign-in, and the last handles that reply and calls back.
TEST_F(ProviderSignInTest, TheFirstSignInRegistersTheDeviceAndKeepsItsSecretSealed) {
  auto login = Make(DesktopSocialLogin::Mode::Provider);
  std::vector<bool> results;
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  Frame();
  ASSERT_EQ(http_->sent.size(), 1u);
  // The provider address was given with a trailing slash, and the joined path still has a single
  // one. Other tests give it without the slash and expect the same form.
  EXPECT_EQ(Path(0), "http://127.0.0.1:9/identity/register_device");
  EXPECT_EQ(Form(0), "name=Player");
  http_->Reply(0, 200, kRegistered);
  Frame();
  ASSERT_EQ(http_->sent.size(), 2u);
  EXPECT_EQ(Path(1), "http://127.0.0.1:9/identity/sign_in_device");
  EXPECT_EQ(Form(1), std::string("device_id=d-7&device_secret=") + kSecret);
  EXPECT_TRUE(results.empty());
  // The secret is on the disk only sealed.
  const std::string kept = ProfileText();
  // The profile is written as soon as the registration is answered: the device id is already on
  // the disk while the sign-in request still waits for its reply.
  EXPECT_NE(kept.find("\"deviceId\":\"d-7\""), std::string::npos) << kept;
  EXPECT_EQ(kept.find(kSecret), std::string::npos) << kept;
  http_->Reply(1, 200, SignedIn("provider.token.one", 1'700'003'600));
  Frame();
  ASSERT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(login->Profile().userId, "u-1");
  EXPECT_EQ(login->IdentityToken(), "provider.token.one");

  // Another install on the same file signs in with the kept secret, without registering again.
  auto second = Make(DesktopSocialLogin::Mode::Provider, 99);
  second->SignIn(nullptr, [](bool) {});
  Frame();
  ASSERT_EQ(http_->sent.size(), 3u);
  EXPECT_EQ(Path(2), "http://127.0.0.1:9/identity/sign_in_device");
  EXPECT_EQ(Form(2), std::string("device_id=d-7&device_secret=") + kSecret);

  // A build with another token key cannot open the secret: it asks the provider nothing.
  auto foreign = Make(DesktopSocialLogin::Mode::Provider, 5, "http://127.0.0.1:9", "AnotherBuildsTokenKey");
  bool foreignResult = true;
  foreign->SignIn(nullptr, [&](bool ok) { foreignResult = ok; });
  Frame();
  EXPECT_FALSE(foreignResult);
  EXPECT_EQ(http_->sent.size(), 3u);
}

TEST_F(ProviderSignInTest, ARefusalOrNoProviderEndsTheSignInUnsigned) {
  // An empty `answer` means that no request is expected at all, and the loop uses it for both the
  // request count and the reply.
  struct Case {
    const char* name;
    std::string provider;
    std::function<void()> answer;  // answers the request, if one went out
  };
  const std::vector<Case> cases = {
      {"the provider refuses", "http://127.0.0.1:9",
       [&] { http_->Reply(http_->sent.size() - 1, 401, R"({"error":{"http_code":401,"message_code":"SIGN_IN_REFUSED"}})"); }},
      {"no connection", "http://127.0.0.1:9", [&] { http_->Fail(http_->sent.size() - 1); }},
      {"a reply that does not read", "http://127.0.0.1:9", [&] { http_->Reply(http_->sent.size() - 1, 200, "<html>"); }},
      {"no provider set", "", nullptr},
  };
  for (const Case& c : cases) {
    // Without a profile file each case starts as an unregistered device, so nothing left by one
    // case can change the path taken by the next.
    std::filesystem::remove(folder_ / "profile.json");
    // The fake client is shared by all the cases and its list of requests keeps growing, so the
    // count is compared with the value before this case.
    const std::size_t before = http_->sent.size();
    auto login = Make(DesktopSocialLogin::Mode::Provider, 3, c.provider);
    std::vector<bool> results;
    login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
    Frame();
    EXPECT_EQ(http_->sent.size(), before + (c.answer ? 1 : 0)) << c.name;
    if (c.answer) c.answer();
    Frame();
    EXPECT_EQ(results, std::vector<bool>{false}) << c.name;
    EXPECT_FALSE(login->IsSignedIn()) << c.name;
    EXPECT_TRUE(login->IdentityToken().empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder_ / "profile.json")) << c.name;
  }
}

TEST_F(ProviderSignInTest, ATokenNearItsEndIsRenewedWhileTheOldOneServes) {
  auto login = Make(DesktopSocialLogin::Mode::Provider);
  login->SignIn(nullptr, [](bool) {});
  Frame();
  http_->Reply(0, 200, kRegistered);
  Frame();
  http_->Reply(1, 200, SignedIn("first", 1'700'003'600));
  Frame();
  ASSERT_EQ(login->IdentityToken(), "first");
  EXPECT_EQ(http_->sent.size(), 2u) << "a fresh token is not renewed";
  auto* clock = static_cast<FakeClock*>(engine_.Service<IClock>());
  // Puts the clock exactly on the renewal threshold, which already counts as near the end.
  clock->Set(DateTime::FromSeconds(1'700'003'600 - DesktopSocialLogin::kRenewBeforeSeconds));
  // Asking for the token is what starts the renewal. The call returns the old token at once, and
  // the request is out without another frame.
  EXPECT_EQ(login->IdentityToken(), "first");
  ASSERT_EQ(http_->sent.size(), 3u);
  EXPECT_EQ(Form(2), std::string("device_id=d-7&device_secret=") + kSecret);
  EXPECT_EQ(login->IdentityToken(), "first");
  EXPECT_EQ(http_->sent.size(), 3u) << "one renewal at a time";
  http_->Reply(2, 200, SignedIn("second", 1'700'007'200));
  Frame();
  EXPECT_EQ(login->IdentityToken(), "second");
  EXPECT_TRUE(login->IsSignedIn());
}

TEST_F(ProviderSignInTest, AnAccountSignsInWithItsPasswordAndKeepsNothingOnTheDisk) {
  auto login = Make(DesktopSocialLogin::Mode::Provider);
  login->UseAccount("ada.smith", "correct horse battery");
  std::vector<bool> results;
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  Frame();
  ASSERT_EQ(http_->sent.size(), 1u);
  EXPECT_EQ(Path(0), "http://127.0.0.1:9/identity/sign_in");
  EXPECT_EQ(Form(0), "user=ada.smith&password=correct%20horse%20battery");
  http_->Reply(0, 401, R"({"error":{"http_code":401,"message_code":"SIGN_IN_REFUSED"}})");
  Frame();
  EXPECT_EQ(results, std::vector<bool>{false});
  // UseAccount is not called again: a refused attempt leaves the account set, so the retry can
  // send it once more.
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  Frame();
  ASSERT_EQ(http_->sent.size(), 2u);
  http_->Reply(1, 200, SignedIn("account.token", 1'700'003'600));
  Frame();
  EXPECT_EQ(results, (std::vector<bool>{false, true}));
  EXPECT_EQ(login->IdentityToken(), "account.token");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "profile.json"));
  // Renewed with the same account.
  static_cast<FakeClock*>(engine_.Service<IClock>())->Set(DateTime::FromSeconds(1'700'003'500));
  EXPECT_EQ(login->IdentityToken(), "account.token");
  ASSERT_EQ(http_->sent.size(), 3u);
  EXPECT_EQ(Path(2), "http://127.0.0.1:9/identity/sign_in");
  // The renewal repeats the whole user and password form, so the login has to hold the account in
  // memory after signing in; nothing on the disk could supply it.
  EXPECT_EQ(Form(2), Form(1));
}

}  // namespace
}  // namespace anvil
