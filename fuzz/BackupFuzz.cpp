// The encrypted backup: any bytes of "ExtraSave01.txt" decrypt to UTF-8 text or are refused; a decrypted
// text is read as a payload or refused. The input is also taken as a payload encrypted with the backup
// cipher, so the fuzzer reaches the payload reader through the real file form too.
#include "fuzz/FuzzSupport.h"
#include "online/OrvikManager.h"
#include "platform/Crypto.h"

namespace {
// The harness's own backup password: seeds were encrypted with it.
constexpr std::string_view kPassword = "anvil-fuzz-key16";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace anvil;
  CryptoError error{};
  const auto text = Crypto::decrypt({data, size}, kPassword, &error);
  if (text) {
    fuzz::Require(IsValidUtf8(*text), "a decrypted backup is UTF-8 text");
    (void)OrvikManager::ParsePayload(*text);
  } else {
    fuzz::Require(error != CryptoError::None, "a refused backup says why");
  }
  // The input as the plain payload: encrypted and read back it is the same text, then parsed.
  const std::string_view plain = fuzz::Text(data, size);
  if (IsValidUtf8(plain)) {
    SeededByteSource random(size);
    const auto sealed = Crypto::encrypt(plain, kPassword, random);
    fuzz::Require(sealed.has_value(), "any text encrypts");
    fuzz::Require(Crypto::decrypt(*sealed, kPassword) == std::string(plain), "the backup cipher round-trips");
    if (auto dic = OrvikManager::ParsePayload(std::string(plain))) {
      for (const auto& [key, value] : *dic) fuzz::Require(IsValidUtf8(key) && IsValidUtf8(value), "payload texts are UTF-8");
    }
  }
  return 0;
}
