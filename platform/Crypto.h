#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

using Bytes = std::vector<std::uint8_t>;

// A source of random bytes. The default draws from OpenSSL's generator; tests pass a seeded one.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills `out` with random bytes; false when no randomness could be had.
  virtual bool Fill(std::span<std::uint8_t> out) = 0;
};

// The process-wide source backed by OpenSSL's cryptographic generator.
ByteSource& SystemByteSource();

// A repeatable source for tests: the same seed gives the same bytes. Not for real keys or nonces.
class SeededByteSource final : public ByteSource {
 public:
  // Starts the sequence for `seed`.
  explicit SeededByteSource(std::uint64_t seed) : _state(seed) {}
  // Fills `out` with the next bytes of the sequence.
  bool Fill(std::span<std::uint8_t> out) override;

 private:
  std::uint64_t _state;
};

// Why a cryptographic operation was refused.
enum class CryptoError {
  None,
  KeyLength,     // the key or password does not have the required length
  CipherLength,  // cipher bytes empty or not a whole number of blocks
  Padding,       // the last byte is not a pad length of 1..16
  NotText,       // the decrypted bytes are not valid UTF-8
  Tampered,      // authenticated data failed its check (wrong key, edited or truncated)
  Random,        // no random bytes could be had
  Library,       // OpenSSL reported an error
};

// Short English name of a crypto error, for logs.
std::string_view CryptoErrorName(CryptoError error);

// Cryptographic primitives: the backup cipher, the request signature and its Base64, GUIDs, random bytes,
// and the authenticated cipher of secrets kept at rest.
class Crypto {
 public:
  // The AES block and key size of the backup cipher, in bytes.
  static constexpr std::size_t kBlock = 16;

  // Encrypts the UTF-8 bytes of `text` with AES-128 in ECB mode and ISO 10126 padding (1..16 pad bytes, random
  // but the last, which holds the count); the key is the UTF-8 bytes of the 16-byte `password`. Used to write
  // the backup file at quit. nullopt (with `error`) when the password is not 16 bytes or randomness fails.
  static std::optional<Bytes> encrypt(std::string_view text, std::string_view password,
                                      ByteSource& random = SystemByteSource(), CryptoError* error = nullptr);
  // Reverses `encrypt`: nullopt (with `error`) for a wrong length, a pad byte of 0 or above 16, or bytes that
  // are not UTF-8 text. Used to restore from the backup file.
  static std::optional<std::string> decrypt(std::span<const std::uint8_t> bytes, std::string_view password,
                                            CryptoError* error = nullptr);

  // The raw AES-128-ECB transform of whole blocks, without padding; nullopt for a wrong key or block length.
  static std::optional<Bytes> EcbEncryptBlocks(std::span<const std::uint8_t> blocks, std::span<const std::uint8_t> key);
  // The inverse of EcbEncryptBlocks.
  static std::optional<Bytes> EcbDecryptBlocks(std::span<const std::uint8_t> blocks, std::span<const std::uint8_t> key);

  // HMAC-SHA256 of `message` under `key` (request signatures).
  static std::array<std::uint8_t, 32> HmacSha256(std::string_view key, std::string_view message);
  // SHA-256 of `data` (key derivation).
  static std::array<std::uint8_t, 32> Sha256(std::string_view data);

  // Base64 text of `data`, standard alphabet with "=" padding.
  static std::string Base64Encode(std::span<const std::uint8_t> data);
  // Base64 text of the bytes of `data`.
  static std::string Base64Encode(std::string_view data);
  // Decodes strict Base64 (standard alphabet, padded, no spaces, unused bits zero); nullopt otherwise.
  static std::optional<Bytes> Base64Decode(std::string_view text);

  // Lower-case hexadecimal text of `data`.
  static std::string Hex(std::span<const std::uint8_t> data);
  // The bytes of hexadecimal text (either case, an even number of digits); nullopt otherwise.
  static std::optional<Bytes> HexDecode(std::string_view text);
  // Base64 with the URL alphabet ("-" and "_") and no padding, as identity tokens use it.
  static std::string Base64UrlEncode(std::span<const std::uint8_t> data);
  // Base64 text of the bytes of `data`, URL alphabet, no padding.
  static std::string Base64UrlEncode(std::string_view data);
  // Decodes strict unpadded URL-alphabet Base64; nullopt otherwise.
  static std::optional<Bytes> Base64UrlDecode(std::string_view text);
  // True when both texts are equal, in a time that depends only on their lengths (signature checks).
  static bool ConstantTimeEquals(std::string_view a, std::string_view b);

  // The Ed25519 public key of a 32-byte private key seed; nullopt for a seed of another length.
  static std::optional<std::array<std::uint8_t, 32>> Ed25519PublicKey(std::span<const std::uint8_t> seed);
  // The Ed25519 signature of `message` under a 32-byte private key seed; nullopt for a seed of another length.
  static std::optional<std::array<std::uint8_t, 64>> Ed25519Sign(std::span<const std::uint8_t> seed,
                                                                 std::string_view message);
  // True when `signature` is a valid Ed25519 signature of `message` under the 32-byte `publicKey`.
  static bool Ed25519Verify(std::span<const std::uint8_t> publicKey, std::string_view message,
                            std::span<const std::uint8_t> signature);

  // `count` random bytes; nullopt when the source fails.
  static std::optional<Bytes> RandomBytes(std::size_t count, ByteSource& random = SystemByteSource());
  // A random version-4 GUID as 32 lower-case hexadecimal digits in groups 8-4-4-4-12 joined by hyphens.
  static std::string NewGuid(ByteSource& random = SystemByteSource());

  // Encrypts `plain` with AES-256-GCM under `key` (32 bytes) and a random 12-byte nonce, binding `context`
  // as associated data; the result is nonce, cipher text and 16-byte tag. Used for secrets kept at rest.
  static std::optional<Bytes> Seal(std::string_view plain, std::span<const std::uint8_t> key, std::string_view context,
                                   ByteSource& random = SystemByteSource(), CryptoError* error = nullptr);
  // Reverses Seal; nullopt (Tampered) when the key, the context or any byte does not match.
  static std::optional<std::string> Open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> key,
                                         std::string_view context, CryptoError* error = nullptr);
};

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

}  // namespace anvil
