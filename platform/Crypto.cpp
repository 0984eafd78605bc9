/*
 * Encrypts, hashes and encodes bytes on top of OpenSSL, and checks text for valid UTF-8. Two
 * ciphers live here: encrypt and decrypt add and strip their own padding around the shared
 * EcbTransform, while Seal and Open use AES-256-GCM and keep nonce and tag in the same buffer as
 * the cipher text. Operations that need randomness take it from a ByteSource, so a seeded source
 * makes their output repeatable. Failures come back as nullopt, and where the caller passes a
 * CryptoError pointer the reason is written through it. No state is shared between calls except
 * the byte source.
 */
#include "platform/Crypto.h"

#include <algorithm>
#include <memory>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace anvil {
namespace {

class OpenSslByteSource final : public ByteSource {
 public:
  bool Fill(std::span<std::uint8_t> out) override {
    // A request for nothing counts as success; encrypt makes one when the padding is a single
    // byte, since that byte is the count.
    if (out.empty()) return true;
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
  }
};

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Writes the reason if the caller asked for one and yields the empty result, so a refusal is a
// single return statement. T cannot be deduced from the arguments and has to be named at the call.
template <class T>
std::optional<T> Refuse(CryptoError* out, CryptoError why) {
  if (out) *out = why;
  return std::nullopt;
}

void Succeed(CryptoError* out) {
  if (out) *out = CryptoError::None;
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs whole blocks through AES-128-ECB in either direction. Empty input passes the length test,
// skips the loop and gives an empty result.
std::optional<Bytes> EcbTransform(std::span<const std::uint8_t> blocks, std::span<const std::uint8_t> key,
                                  bool encrypting) {
  if (key.size() != Crypto::kBlock || blocks.size() % Crypto::kBlock != 0) return std::nullopt;
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypting ? 1 : 0) != 1) {
    return std::nullopt;
  }
  // With padding on, OpenSSL would append a block of its own when encrypting and would check and
  // strip one when decrypting. The callers deal in whole blocks, so it is turned off, after the
  // init call that sets up the context.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // The spare block covers the most an update may write beyond its input length; the final resize
  // cuts the vector back to the bytes really written.
  Bytes out(blocks.size() + Crypto::kBlock);
  // The library counts in int: the blocks go through in pieces that always fit one.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t written = 0;
  for (std::size_t at = 0; at < blocks.size(); at += kPiece) {
    // A full piece is 2^20 bytes, a multiple of 16, so no block is split between two updates.
    const std::size_t piece = std::min(kPiece, blocks.size() - at);
    int n = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data() + written, &n, blocks.data() + at, static_cast<int>(piece)) != 1) {
      return std::nullopt;
    }
    written += static_cast<std::size_t>(n);
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
  out.resize(written + static_cast<std::size_t>(tail));
  return out;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Builds the reverse of the alphabet at compile time: 'A' gives 0, '/' gives 63, and a byte
// outside the alphabet, '=' included, gives -1. The index is cast to unsigned char because a plain
// char may be negative.
constexpr std::array<std::int8_t, 256> MakeBase64Table() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kBase64Table = MakeBase64Table();

constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;

}  // namespace

ByteSource& SystemByteSource() {
  // Built on the first call and shared by later ones; C++ makes this initialisation thread-safe.
  static OpenSslByteSource source;
  return source;
}

bool SeededByteSource::Fill(std::span<std::uint8_t> out) {
  // splitmix64: a small generator with a full period and well-mixed output.
  std::size_t i = 0;
  while (i < out.size()) {
    // The state moves on by a fixed step for each 8 bytes of output, and the mixing below works on
    // a copy, so the sequence depends on the seed and the number of steps alone.
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Takes the word's bytes from the lowest up. Bytes left over at the end are dropped, so
    // filling 3 and then 5 bytes uses two words and differs from filling 8 at once.
    for (int b = 0; b < 8 && i < out.size(); ++b, ++i) out[i] = static_cast<std::uint8_t>(z >> (8 * b));
  }
  return true;
}

std::string_view CryptoErrorName(CryptoError error) {
  switch (error) {
    case CryptoError::None: return "none";
    case CryptoError::KeyLength: return "wrong key length";
    case CryptoError::CipherLength: return "wrong cipher length";
    case CryptoError::Padding: return "bad padding";
    case CryptoError::NotText: return "not UTF-8 text";
    case CryptoError::Tampered: return "authentication failed";
    case CryptoError::Random: return "no random bytes";
    case CryptoError::Library: return "library error";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

std::optional<Bytes> Crypto::encrypt(std::string_view text, std::string_view password, ByteSource& random,
                                     CryptoError* error) {
  if (password.size() != kBlock) return Refuse<Bytes>(error, CryptoError::KeyLength);
  const std::size_t pad = kBlock - text.size() % kBlock;  // 1..16: a whole block when the text fills its last one
  Bytes plain(text.size() + pad);
  std::copy(text.begin(), text.end(), plain.begin());
  // For a text of 20 bytes pad is 12: the buffer has 32 bytes, indexes 20 to 30 become random and
  // index 31 holds 12.
  if (!random.Fill(std::span(plain).subspan(text.size(), pad - 1))) return Refuse<Bytes>(error, CryptoError::Random);
  plain.back() = static_cast<std::uint8_t>(pad);
  auto cipher = EcbEncryptBlocks(plain, AsBytes(password));
  if (!cipher) return Refuse<Bytes>(error, CryptoError::Library);
  Succeed(error);
  return cipher;
}

std::optional<std::string> Crypto::decrypt(std::span<const std::uint8_t> bytes, std::string_view password,
                                           CryptoError* error) {
  if (password.size() != kBlock) return Refuse<std::string>(error, CryptoError::KeyLength);
  if (bytes.empty() || bytes.size() % kBlock != 0) return Refuse<std::string>(error, CryptoError::CipherLength);
  auto plain = EcbDecryptBlocks(bytes, AsBytes(password));
  if (!plain) return Refuse<std::string>(error, CryptoError::Library);
  // The other pad bytes are random and cannot be compared with anything, so the last byte alone
  // tells how much to cut. A wrong password usually ends in Padding here or in NotText below.
  const std::size_t pad = plain->back();
  if (pad == 0 || pad > kBlock) return Refuse<std::string>(error, CryptoError::Padding);
  // The length is at least 16 and pad at most 16, so the end never falls before the beginning. A
  // pad of 16 on a single block gives an empty text.
  std::string text(plain->begin(), plain->end() - static_cast<std::ptrdiff_t>(pad));
  if (!IsValidUtf8(text)) return Refuse<std::string>(error, CryptoError::NotText);
  Succeed(error);
  return text;
}

std::optional<Bytes> Crypto::EcbEncryptBlocks(std::span<const std::uint8_t> blocks, std::span<const std::uint8_t> key) {
  return EcbTransform(blocks, key, true);
}

std::optional<Bytes> Crypto::EcbDecryptBlocks(std::span<const std::uint8_t> blocks, std::span<const std::uint8_t> key) {
  return EcbTransform(blocks, key, false);
}

std::array<std::uint8_t, 32> Crypto::HmacSha256(std::string_view key, std::string_view message) {
  std::array<std::uint8_t, 32> out{};
  unsigned int length = 0;
  // SHA-256 always yields 32 bytes, which is the size of out, so the reported length is not
  // needed.
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), out.data(), &length);
  return out;
}

std::array<std::uint8_t, 32> Crypto::Sha256(std::string_view data) {
  std::array<std::uint8_t, 32> out{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), out.data(), &length, EVP_sha256(), nullptr);
  return out;
}

std::string Crypto::Base64Encode(std::span<const std::uint8_t> data) {
  std::string out;
  // Each started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{data[i]} << 16) | (std::uint32_t{data[i + 1]} << 8) | data[i + 2];
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += kBase64Alphabet[(v >> 6) & 63];
    out += kBase64Alphabet[v & 63];
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    // One or two bytes remain and are placed at the top of the 24 bits, with zeros below. The
    // single byte 0x4D gives v = 0x4D0000, whose first two groups are 19 and 16, so the text is
    // "TQ==".
    std::uint32_t v = std::uint32_t{data[i]} << 16;
    if (rest == 2) v |= std::uint32_t{data[i + 1]} << 8;
    out += kBase64Alphabet[(v >> 18) & 63];
    out += kBase64Alphabet[(v >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Crypto::Base64Encode(std::string_view data) { return Base64Encode(AsBytes(data)); }

std::optional<Bytes> Crypto::Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // The length is a multiple of 4 here, so a text that is not empty has a character before the
  // last one to look at.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding is allowed for in the final group only. An '=' anywhere else is looked up in the
    // table, found to be -1 and refused.
    const std::size_t used = last ? 4 - padding : 4;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      std::int8_t d = 0;
      if (k < used) {
        d = kBase64Table[static_cast<unsigned char>(text[i + k])];
        if (d < 0) return std::nullopt;
      }
      // Padded places shift in zeros, so v always spans 24 bits. "TQ==" gives 0x4D0000 and the one
      // byte 0x4D, while "TR==" gives 0x4D1000 and is refused for its leftover bits.
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (used >= 3) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (used == 4) out.push_back(static_cast<std::uint8_t>(v));
    // Bits that the padding leaves unused must be zero, so every byte string has exactly one text.
    if ((used == 2 && (v & 0xFFFF) != 0) || (used == 3 && (v & 0xFF) != 0)) return std::nullopt;
  }
  return out;
}

std::string Crypto::Hex(std::span<const std::uint8_t> data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (std::uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::optional<Bytes> Crypto::RandomBytes(std::size_t count, ByteSource& random) {
  Bytes out(count);
  if (!random.Fill(out)) return std::nullopt;
  return out;
}

std::string Crypto::NewGuid(ByteSource& random) {
  std::array<std::uint8_t, 16> b{};
  // The return type has no way to report failure, so a source that fails is replaced by the system
  // one.
  if (!random.Fill(b)) SystemByteSource().Fill(b);
  // Only the top bits are overwritten: 0xAB becomes 0x4B here, and below 0xFF becomes 0xBF. The
  // other 122 bits stay random.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = Hex(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

std::optional<Bytes> Crypto::Seal(std::string_view plain, std::span<const std::uint8_t> key, std::string_view context,
                                  ByteSource& random, CryptoError* error) {
  if (key.size() != 32) return Refuse<Bytes>(error, CryptoError::KeyLength);
  Bytes out(kNonce + plain.size() + kTag);
  // The nonce is drawn straight into the front of the result, where the cipher reads it as its IV
  // and Open finds it again. GCM needs a fresh nonce for each message under the same key.
  if (!random.Fill(std::span(out).first(kNonce))) return Refuse<Bytes>(error, CryptoError::Random);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce given. The update with a null output feeds the context as associated data, which
  // must come before the text.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonce), nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), out.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                              static_cast<int>(context.size())) == 1;
  if (ok && !plain.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                           static_cast<int>(plain.size())) == 1;
  }
  // GCM cipher text is as long as its plain text, so the final call writes nothing and the tag
  // goes directly after it. The tag can be read only once the final call has completed.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + plain.size(), &n) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag),
                           out.data() + kNonce + plain.size()) == 1;
  if (!ok) return Refuse<Bytes>(error, CryptoError::Library);
  Succeed(error);
  return out;
}

std::optional<std::string> Crypto::Open(std::span<const std::uint8_t> sealed, std::span<const std::uint8_t> key,
                                        std::string_view context, CryptoError* error) {
  if (key.size() != 32) return Refuse<std::string>(error, CryptoError::KeyLength);
  // The shortest sealed value has 12 + 16 = 28 bytes and holds an empty text.
  if (sealed.size() < kNonce + kTag) return Refuse<std::string>(error, CryptoError::CipherLength);
  const std::size_t length = sealed.size() - kNonce - kTag;
  std::string plain(length, '\0');
  std::array<std::uint8_t, kTag> tag{};
  std::copy(sealed.end() - kTag, sealed.end(), tag.begin());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonce), nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), sealed.data()) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                              static_cast<int>(context.size())) == 1;
  if (ok && length > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, sealed.data() + kNonce,
                           static_cast<int>(length)) == 1;
  }
  // The expected tag has to be in place before the final call, which does the comparison.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag.data()) == 1;
  if (!ok) return Refuse<std::string>(error, CryptoError::Library);
  unsigned char scratch[kBlock];
  // GCM hands out decrypted bytes before they are authenticated. Until this call succeeds plain
  // must not leave the function, and on failure it is discarded.
  if (EVP_DecryptFinal_ex(ctx.get(), scratch, &n) != 1) return Refuse<std::string>(error, CryptoError::Tampered);
  Succeed(error);
  return plain;
}

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms of ASCII, and those above 0xF4
    // would pass U+10FFFF, so both fall through to the refusal.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte must lie inside the text; a sequence cut off by the end is
    // invalid.
    if (i + extra >= n) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const unsigned char cc = s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
      // 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses values with a shorter encoding (E0 80 80 gives 0), values above the limit (F4 90 80
    // 80 gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace anvil
