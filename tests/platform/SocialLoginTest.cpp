/*
 * Tests a sign-in from the bottom up: Ed25519 signatures and text encodings, then identity tokens
 * signed with them, then DesktopSocialLogin, which issues such tokens for a profile kept in a JSON
 * file. Keys, times and random seeds are fixed, so results repeat. A login made by the fixture
 * signs with kSeedHex, and its tokens are therefore checked against kPublicHex. Its answers arrive
 * during an engine Step, so a test must step the engine after SignIn before it reads the outcome.
 */
#include "platform/SocialLogin.h"

#include <gtest/gtest.h>

#include <fstream>

#include "BuildSettings.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/IdentityToken.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

// The private key seed and public key of the first Ed25519 test vector of RFC 8032.
constexpr std::string_view kSeedHex = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60";
constexpr std::string_view kPublicHex = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
constexpr std::string_view kSignatureOfEmptyHex =
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24"
    "655141438e7a100b";

// Dereferences the decoded value without a check, so pass it only well-formed hex, such as the
// constants above.
Bytes Hex(std::string_view text) { return *Crypto::HexDecode(text); }

TEST(CryptoEd25519, MatchesTheRfc8032Vector) {
  const auto publicKey = Crypto::Ed25519PublicKey(Hex(kSeedHex));
  ASSERT_TRUE(publicKey);
  EXPECT_EQ(Crypto::Hex(*publicKey), kPublicHex);
  const auto signature = Crypto::Ed25519Sign(Hex(kSeedHex), "");
  ASSERT_TRUE(signature);
  EXPECT_EQ(Crypto::Hex(*signature), kSignatureOfEmptyHex);
  EXPECT_TRUE(Crypto::Ed25519Verify(Hex(kPublicHex), "", *signature));
  EXPECT_FALSE(Crypto::Ed25519Verify(Hex(kPublicHex), "x", *signature));
  // Seeds and public keys are 32 bytes long. With 31, signing gives no value and verifying gives
  // false.
  EXPECT_FALSE(Crypto::Ed25519Sign(Bytes(31, 1), "m"));
  EXPECT_FALSE(Crypto::Ed25519Verify(Bytes(31, 1), "", *signature));
}

TEST(CryptoText, HexAndUrlBase64RoundTripAndRefuseBadText) {
  EXPECT_EQ(Crypto::HexDecode("00fFa0"), (Bytes{0x00, 0xff, 0xa0}));
  EXPECT_FALSE(Crypto::HexDecode("abc"));
  EXPECT_FALSE(Crypto::HexDecode("zz"));
  const Bytes bytes{0xfb, 0xff, 0xfe, 0x01};
  // The first three bytes split into the six-bit values 62, 63, 63, 62, written "-__-". The last
  // byte, 0x01, gives 0 and 16, written "AQ" with no padding.
  EXPECT_EQ(Crypto::Base64UrlEncode(bytes), "-__-AQ");
  EXPECT_EQ(Crypto::Base64UrlDecode("-__-AQ"), bytes);
  // In turn: the standard alphabet's characters, padding, a lone character whose six bits cannot
  // fill a byte, and spare bits that are not zero. "R" is 17 where "Q" is 16, so accepting it
  // would give the same bytes a second spelling.
  for (std::string_view bad : {"+/", "AQ==", "A", "-__-AR"}) EXPECT_FALSE(Crypto::Base64UrlDecode(bad)) << bad;
  EXPECT_TRUE(Crypto::ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(Crypto::ConstantTimeEquals("abc", "ab"));
}

// The token is valid for 3,600 seconds, and the times in the tests below are chosen around its two
// ends.
IdentityClaims Claims() { return {"g123", "Ada", "quillon", 1'700'000'000, 1'700'003'600}; }

TEST(IdentityTokenTest, SignedTokenVerifiesAndCarriesItsClaims) {
  const auto token = SignIdentityToken(Claims(), Hex(kSeedHex));
  ASSERT_TRUE(token);
  const IdentityCheck check = VerifyIdentityToken(*token, Hex(kPublicHex), "quillon", 1'700'000'100, 60);
  ASSERT_TRUE(check.ok()) << IdentityTokenErrorName(check.error);
  EXPECT_EQ(check.claims.userId, "g123");
  EXPECT_EQ(check.claims.userName, "Ada");
  EXPECT_EQ(check.claims.expiresAt, 1'700'003'600);
}

TEST(IdentityTokenTest, RefusesEveryKindOfBadToken) {
  const std::string token = *SignIdentityToken(Claims(), Hex(kSeedHex));
  const Bytes otherSeed(32, 7);
  const auto otherPublic = *Crypto::Ed25519PublicKey(otherSeed);
  const std::string foreign = *SignIdentityToken(Claims(), otherSeed);
  std::string flipped = token;
  // Changes a character whose six bits all belong to the signature, so the text still decodes and
  // the signature check has to refuse it. A 64-byte signature takes 86 characters, and the very
  // last one carries spare bits: changing that could make the text malformed instead.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  // A token claiming another algorithm, signed or not, never passes.
  const std::string none = Crypto::Base64UrlEncode(std::string(R"({"alg":"none"})")) +
                           token.substr(token.find('.'), token.rfind('.') - token.find('.')) + ".";
  // A body with a subject but no other claims. It is signed with the right key below, so the
  // refusal can only come from what is absent.
  const std::string otherBody = Crypto::Base64UrlEncode(std::string(R"({"alg":"EdDSA"})")) + "." +
                                Crypto::Base64UrlEncode(std::string(R"({"sub":"g999"})"));
  const std::string noClaims = otherBody + "." + Crypto::Base64UrlEncode(*Crypto::Ed25519Sign(Hex(kSeedHex), otherBody));
  struct Case {
    std::string name, token;
    std::int64_t now;
    std::string audience;
    IdentityTokenError error;
  };
  // Each time bound is tested one second past the 60 seconds of leeway: 1,700,003,600 + 60 =
  // 1,700,003,660, so 1,700,003,661 is expired, and 1,700,000,000 - 60 = 1,699,999,940, so
  // 1,699,999,939 is too early.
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
  // The foreign token passes with its own public key, so the refusal above was due to the key
  // alone.
  EXPECT_TRUE(VerifyIdentityToken(foreign, otherPublic, "quillon", 1'700'000'100, 60).ok());
}

// If one of the two settings is changed without the other, tokens signed with the private key no
// longer verify against the public one.
TEST(IdentityTokenTest, BuildSettingsHoldAMatchingKeyPair) {
  const auto seed = Crypto::HexDecode(settings::SOCIAL_LOGIN_PRIVATE_KEY);
  ASSERT_TRUE(seed && seed->size() == 32);
  EXPECT_EQ(Crypto::Hex(*Crypto::Ed25519PublicKey(*seed)), settings::SOCIAL_LOGIN_PUBLIC_KEY);
}

// Gives each test its own Engine, profile folder and clock setting. Logins made for the same test
// share the file profile.json, which lets a second login stand for another install.
class SocialLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::FreshTestFolder("social");
    engine_.SetService<IClock>(std::make_unique<FakeClock>(DateTime::FromSeconds(1'700'000'000)));
  }
  std::unique_ptr<DesktopSocialLogin> Make(DesktopSocialLogin::Mode mode, std::uint64_t seed = 3) {
    // The fixture owns the byte source so that it outlives the login it is handed to, and the
    // unique_ptr keeps its address fixed when the vector grows.
    randoms_.push_back(std::make_unique<SeededByteSource>(seed));
    return std::make_unique<DesktopSocialLogin>(engine_, folder_ / "profile.json", mode, kSeedHex, "quillon", "Player",
                                                *randoms_.back());
  }
  Engine engine_{1};
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<SeededByteSource>> randoms_;
};

TEST_F(SocialLoginTest, SignInAnswersOnALaterFrameAndMakesOneLastingProfile) {
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  std::vector<bool> results;
  login->SignIn(nullptr, [&](bool ok) { results.push_back(ok); });
  // The callback must not run inside SignIn itself, and until it has run there is no token to read
  // either.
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
  // The seeds differ, 3 against 99, so equal ids show that the second login read the stored
  // profile and did not make its own.
  EXPECT_EQ(second->Profile().userId, first.userId);

  const std::string token = second->IdentityToken();
  // Zero leeway is enough because the time checked is the very second the fake clock was set to.
  const IdentityCheck check = VerifyIdentityToken(token, Hex(kPublicHex), "quillon", 1'700'000'000, 0);
  ASSERT_TRUE(check.ok());
  EXPECT_EQ(check.claims.userId, first.userId);
  // Signing out empties the token and the visible profile at once, without a Step.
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
  // A failed sign-in must leave nothing stored that a later one could pick up.
  EXPECT_FALSE(login->StoredProfile());
  EXPECT_EQ(DesktopSocialLogin::ParseMode("ok"), DesktopSocialLogin::Mode::Succeed);
  EXPECT_EQ(DesktopSocialLogin::ParseMode("fail"), DesktopSocialLogin::Mode::Fail);
  EXPECT_FALSE(DesktopSocialLogin::ParseMode("yes"));
}

TEST_F(SocialLoginTest, AnswerForADestroyedOwnerIsDropped) {
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  int calls = 0;
  {
    // The owner dies at the end of this block, after the request but before the Step that would
    // deliver the answer.
    EventOwner owner;
    login->SignIn(&owner, [&](bool) { ++calls; });
  }
  engine_.Step(1.0f / 60);
  EXPECT_EQ(calls, 0);
  // Only the callback is dropped; the sign-in itself still completes.
  EXPECT_TRUE(login->IsSignedIn());
}

TEST_F(SocialLoginTest, DamagedProfileFileRefusesTheSignInAndIsKept) {
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // login looks for it.
    std::ofstream(folder_ / "profile.json") << "{not json";
  }
  auto login = Make(DesktopSocialLogin::Mode::Succeed);
  // Starts as true so that a callback that never runs fails the test too.
  bool result = true;
  login->SignIn(nullptr, [&](bool ok) { result = ok; });
  engine_.Step(1.0f / 60);
  EXPECT_FALSE(result);
  std::ifstream in(folder_ / "profile.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The damaged file keeps its exact text: replacing it with a new profile would lose the account
  // it held.
  EXPECT_EQ(text, "{not json");
}

}  // namespace
}  // namespace anvil
