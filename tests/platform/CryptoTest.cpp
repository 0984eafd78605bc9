/*
 * Checks the AES-128 text cipher, SHA-256 and its HMAC, Base64, GUIDs, the sealed form and the
 * UTF-8 test. Results are held against published vectors, against the openssl command, and against
 * their own inverse, then damaged input is tried. The raw block functions matter throughout: they
 * skip the padding, so a test can look at pad bytes that decrypt strips, or forge bad ones.
 * Randomness comes from seeded sources, so cipher texts and GUIDs repeat from run to run.
 */
#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>

#include <unistd.h>

namespace anvil {
namespace {

// Takes two digits at a time; a single digit left at the end is ignored. Writing the bound as i +
// 1 < size also copes with empty input, where size - 1 would wrap around.
Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Copies byte for byte, NULs included, with no check that the result is text. That lets binary
// keys and blocks go through functions that take strings.
std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A printable text of `length` characters drawn from `random`, with a few multi-byte characters.
std::string SampleText(std::size_t length, std::mt19937& random) {
  // The last two pieces take two and three bytes. Length is counted in bytes, not characters,
  // which is what the block arithmetic in the tests relies on.
  static const std::vector<std::string> pieces = {"a", "Z", "0", " ", "{", "\"", "\xC3\xBC", "\xE2\x9A\x94"};
  std::string text;
  while (text.size() < length) {
    const std::string& p = pieces[random() % pieces.size()];
    // A piece that would overshoot is replaced by x, so the text hits the exact length without
    // cutting a character in half.
    text += text.size() + p.size() <= length ? p : "x";
  }
  return text;
}

// Sixteen characters, whose bytes serve directly as the AES-128 key; the tests pass the same bytes
// to the raw block functions and to openssl.
constexpr std::string_view kPassword = "Kp5qO5rQ5uE3vX7h";

TEST(CryptoAes, MatchesTheFips197Vector) {
  const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  const Bytes expected = FromHex("69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(Crypto::EcbEncryptBlocks(plain, key), expected);
  EXPECT_EQ(Crypto::EcbDecryptBlocks(expected, key), plain);

  // Through the padded cipher: the first block is the vector, then one whole block of pad.
  SeededByteSource random(1);
  // These bytes are not valid UTF-8. Encryption takes them, but decrypt would refuse the result as
  // not being text, so the raw function reads it back below.
  auto cipher = Crypto::encrypt(AsText(plain), AsText(key), random);
  ASSERT_TRUE(cipher.has_value());
  ASSERT_EQ(cipher->size(), 32u);
  // ECB encrypts each block by itself, so the pad block that follows cannot change the first one.
  EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 16), expected);
  auto padded = Crypto::EcbDecryptBlocks(*cipher, key);
  ASSERT_TRUE(padded.has_value());
  EXPECT_EQ(Bytes(padded->begin(), padded->begin() + 16), plain);
  EXPECT_EQ(padded->back(), 16);
}

TEST(CryptoAes, RoundTripsEveryLengthUpToAHundred) {
  SeededByteSource random(2);
  std::mt19937 texts(3);
  for (std::size_t length = 0; length <= 100; ++length) {
    const std::string text = SampleText(length, texts);
    auto cipher = Crypto::encrypt(text, kPassword, random);
    ASSERT_TRUE(cipher.has_value()) << length;
    // A pad is added even when the text already fills its blocks: 15 bytes give 16, but 16 give
    // 32.
    EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << length;
    // Starts as an error so that the check for None proves success writes the value.
    CryptoError error = CryptoError::Library;
    EXPECT_EQ(Crypto::decrypt(*cipher, kPassword, &error), text) << length;
    EXPECT_EQ(error, CryptoError::None);
  }
}

TEST(CryptoAes, PadsByIso10126) {
  const Bytes key(kPassword.begin(), kPassword.end());
  std::set<Bytes> padTails;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string text(length, 'q');
    for (std::uint64_t seed : {10u, 11u}) {
      // The multiplier keeps the seeds of different lengths apart, so no two rounds share a random
      // stream.
      SeededByteSource random(seed + length * 100);
      auto cipher = Crypto::encrypt(text, kPassword, random);
      ASSERT_TRUE(cipher.has_value());
      auto plain = Crypto::EcbDecryptBlocks(*cipher, key);
      ASSERT_TRUE(plain.has_value());
      const std::size_t pad = 16 - length % 16;
      EXPECT_EQ(plain->size(), length + pad);
      EXPECT_EQ(plain->back(), pad) << length;
      EXPECT_EQ(AsText(Bytes(plain->begin(), plain->begin() + static_cast<long>(length))), text);
      // Lengths 0, 16 and 32 get a whole block of pad, and with two seeds each that makes the six
      // entries expected below. The final byte is left out because it is the count, 16 in all of
      // them.
      if (pad == 16) padTails.insert(Bytes(plain->end() - 16, plain->end() - 1));
    }
  }
  // The fill bytes come from the random source, not a fixed pattern: every full-block pad differs.
  EXPECT_EQ(padTails.size(), 6u);

  // The same seed gives the same cipher, so a test can pin it.
  SeededByteSource a(5);
  SeededByteSource b(5);
  // Two sources with one seed are needed: a shared source would already have moved on for the
  // second call.
  EXPECT_EQ(Crypto::encrypt("same", kPassword, a), Crypto::encrypt("same", kPassword, b));
}

TEST(CryptoAes, OpensslCommandLineReadsOurCipher) {
  const auto file = std::filesystem::path(ANVIL_TEST_TMP) / ("cipher-" + std::to_string(::getpid()) + ".bin");
  std::filesystem::create_directories(file.parent_path());
  const std::string keyHex = Crypto::Hex(Bytes(kPassword.begin(), kPassword.end()));
  SeededByteSource random(6);
  std::mt19937 texts(7);
  // The lengths sit on and beside the block boundaries, where the pad switches between 1 and 16
  // bytes.
  for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 100u}) {
    const std::string text = SampleText(length, texts);
    auto cipher = Crypto::encrypt(text, kPassword, random);
    ASSERT_TRUE(cipher.has_value());
    {
      // The scope closes the stream, so that all bytes are in the file before openssl opens it.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(cipher->data()), static_cast<std::streamsize>(cipher->size()));
    }
    // Without -nopad openssl would expect PKCS#7, where every pad byte repeats the count, and
    // random fill bytes would fail that check. The pad therefore stays in the output and is
    // checked by hand.
    const std::string command =
        "openssl enc -d -aes-128-ecb -nopad -K " + keyHex + " -in '" + file.string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string plain;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) plain.append(buffer, n);
    // Waits for the command and returns its exit status, so a missing openssl fails here too.
    ASSERT_EQ(::pclose(pipe), 0) << command;

    ASSERT_EQ(plain.size(), cipher->size()) << length;
    const auto pad = static_cast<unsigned char>(plain.back());
    EXPECT_EQ(pad, 16 - length % 16) << length;
    EXPECT_EQ(plain.substr(0, plain.size() - pad), text) << length;
  }
  std::filesystem::remove(file);
}

TEST(CryptoAes, RefusesWrongLengthsBadPadsAndTruncations) {
  const Bytes key(kPassword.begin(), kPassword.end());
  CryptoError error = CryptoError::None;

  for (std::size_t length : {0u, 1u, 15u, 17u, 33u}) {
    EXPECT_EQ(Crypto::decrypt(Bytes(length, 0x41), kPassword, &error), std::nullopt) << length;
    EXPECT_EQ(error, CryptoError::CipherLength) << length;
  }

  // Only counts from 1 to 16 are valid. The raw function encrypts a block with a forged last byte,
  // which the normal encrypt would not produce.
  for (int padByte : {0, 17, 200, 255}) {
    Bytes block(16, 'a');
    block.back() = static_cast<std::uint8_t>(padByte);
    auto cipher = Crypto::EcbEncryptBlocks(block, key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(Crypto::decrypt(*cipher, kPassword, &error), std::nullopt) << padByte;
    EXPECT_EQ(error, CryptoError::Padding) << padByte;
  }

  // Pad bytes that decode to bytes which are not UTF-8 are refused rather than handed on as text.
  Bytes notText(16, 0xFF);
  // A pad count of 1 passes the padding check and leaves fifteen 0xFF bytes, so the refusal must
  // come from the UTF-8 check.
  notText.back() = 1;
  EXPECT_EQ(Crypto::decrypt(*Crypto::EcbEncryptBlocks(notText, key), kPassword, &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::NotText);

  SeededByteSource random(8);
  const std::string json = R"({"Coin":"1.23 A","Dia":"50","UUID":"0b5e3c1a-2f4d-4e6b-8a9c-1d2e3f4a5b6c","ET":"x"})";
  auto cipher = Crypto::encrypt(json, kPassword, random);
  ASSERT_TRUE(cipher.has_value());
  // Most cuts fail on length. A cut at a block boundary leaves a last block ending in a printable
  // JSON character, whose code of 32 or more is no valid pad count.
  for (std::size_t cut = 0; cut < cipher->size(); ++cut) {
    EXPECT_EQ(Crypto::decrypt(std::span(*cipher).first(cut), kPassword), std::nullopt) << cut;
  }

  EXPECT_EQ(Crypto::encrypt("x", "short", random, &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::KeyLength);
  EXPECT_EQ(Crypto::decrypt(*cipher, "seventeen-chars!!", &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::KeyLength);
  // This key has the right length, so no length error can occur; the test asks only that the
  // original text does not come back.
  EXPECT_NE(Crypto::decrypt(*cipher, "Kp7wQ2xN9rT4mZ8w"), json);
}

TEST(CryptoHmac, MatchesRfc4231TestCase2) {
  const auto mac = Crypto::HmacSha256("Jefe", "what do ya want for nothing?");
  EXPECT_EQ(Crypto::Hex(mac), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // The signature form the backend uses: Base64 of the 32 bytes, 44 characters.
  EXPECT_EQ(Crypto::Base64Encode(mac), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
  EXPECT_EQ(Crypto::Hex(Crypto::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CryptoBase64, MatchesRfc4648AndRejectsBadText) {
  // One leftover byte becomes two characters and ==, two become three and a single =. The last
  // case gives its length so that the NUL stays part of the input.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [plain, text] : cases) {
    EXPECT_EQ(Crypto::Base64Encode(plain), text);
    auto decoded = Crypto::Base64Decode(text);
    ASSERT_TRUE(decoded.has_value()) << text;
    EXPECT_EQ(AsText(*decoded), plain);
  }
  // Zh== and Zm9= have stray bits set in their last character: h is 33 where g is 32, and the low
  // four bits must be zero. Refusing them leaves each byte string one spelling. Whitespace, text
  // after the padding and the URL alphabet's - and _ are refused too.
  for (const std::string bad : {"Zg", "Zg=", "Z===", "====", "Zh==", "Zm9=", "Zm9v YmFy", "Zm9v\n", "@@@@", "Zg==Zg==",
                                "=Zg=", "Zm-v", "Zm_v"}) {
    EXPECT_EQ(Crypto::Base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(CryptoGuid, IsARandomVersion4InLowerCase) {
  // The third group starts with the version, 4. The fourth starts with 8, 9, a or b because its
  // top two bits are fixed at 10.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  SeededByteSource random(9);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string guid = Crypto::NewGuid(random);
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
  SeededByteSource first(9);
  SeededByteSource again(9);
  EXPECT_EQ(Crypto::NewGuid(first), Crypto::NewGuid(again));
}

TEST(CryptoSeal, OpensOnlyWithTheSameKeyContextAndBytes) {
  const auto key = Crypto::Sha256("token key setting");
  const auto otherKey = Crypto::Sha256("another setting");
  SeededByteSource random(10);
  auto sealed = Crypto::Seal("the token", key, "AccessToken", random);
  ASSERT_TRUE(sealed.has_value());
  // Sealing adds 28 bytes to the nine of the text. That is also the least a sealed value can have,
  // which is why 27 bytes are refused below for their length, before any check of the content.
  EXPECT_EQ(sealed->size(), 12u + 9u + 16u);
  EXPECT_EQ(Crypto::Open(*sealed, key, "AccessToken"), "the token");

  CryptoError error = CryptoError::None;
  EXPECT_EQ(Crypto::Open(*sealed, otherKey, "AccessToken", &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::Tampered);
  // The context is not secret, but it must match: a value sealed under one name does not open
  // under another.
  EXPECT_EQ(Crypto::Open(*sealed, key, "OtherKey", &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::Tampered);
  for (std::size_t at = 0; at < sealed->size(); ++at) {
    Bytes edited = *sealed;
    // Flips one bit in every position in turn, so the added bytes are covered as well as the
    // encrypted text.
    edited[at] ^= 0x01;
    EXPECT_EQ(Crypto::Open(edited, key, "AccessToken"), std::nullopt) << at;
  }
  EXPECT_EQ(Crypto::Open(std::span(*sealed).first(27), key, "AccessToken", &error), std::nullopt);
  EXPECT_EQ(error, CryptoError::CipherLength);
  auto empty = Crypto::Seal("", key, "k", random);
  ASSERT_TRUE(empty.has_value());
  // An empty text opens to an empty string, which callers must keep apart from nullopt, the sign
  // of failure.
  EXPECT_EQ(Crypto::Open(*empty, key, "k"), "");
}

TEST(CryptoUtf8, AcceptsWellFormedTextOnly) {
  // The last entry is U+10FFFF, the highest code point; F4 90 80 80 in the list below is the one
  // just past it.
  for (const std::string good : {"", "plain", "\xC3\xBC", "\xE2\x9A\x94", "\xF0\x9F\x97\xA1", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(IsValidUtf8(good)) << good;
  }
  // Besides stray and cut-off sequences, this covers overlong forms (C0 AF and E0 80 AF both spell
  // a slash) and the surrogate U+D800, written ED A0 80.
  for (const std::string bad : {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF",
                                "\xE2\x9A", "a\xF0\x9F\x97"}) {
    EXPECT_FALSE(IsValidUtf8(bad)) << bad;
  }
}

}  // namespace
}  // namespace anvil
