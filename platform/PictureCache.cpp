/*
 * Checks downloaded pictures, stores them under a hash of their address and finds them again.
 * Store runs Refusal on the whole reply and writes the body only when no reason comes back; Cached
 * runs the byte checks again on the kept file, so a file damaged since then is not handed out.
 * Both return the sprite name, which FileOfSprite turns back into the same path.
 */
#include "platform/PictureCache.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Crypto.h"
#include "platform/Log.h"
#include "platform/PngHeader.h"

namespace anvil {
namespace {

constexpr std::size_t kStemDigits = 32;
constexpr std::size_t kMaxAddress = 2048;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

PictureCache::PictureCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool PictureCache::FetchableAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddress) return false;
  for (char ch : address) {
    const auto c = static_cast<unsigned char>(ch);
    // Refuses control characters, spaces, DEL and bytes above ASCII; the cast matters because a
    // plain char may be negative.
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  const std::string lower = Lower(address.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

std::string PictureCache::StemOf(std::string_view address) {
  // The hash gives 64 hex digits, of which the first 32 are kept; FileOfSprite expects exactly
  // that length.
  return Crypto::Hex(Crypto::Sha256(address)).substr(0, kStemDigits);
}

std::string PictureCache::SpriteName(std::string_view address) { return std::string(SPRITE_PREFIX) + StemOf(address); }

std::optional<std::filesystem::path> PictureCache::FileOfSprite(std::string_view spriteName) const {
  if (spriteName.substr(0, SPRITE_PREFIX.size()) != SPRITE_PREFIX) return std::nullopt;
  // The prefix matched, so the name is at least that long and substr cannot throw.
  const std::string_view stem = spriteName.substr(SPRITE_PREFIX.size());
  if (stem.size() != kStemDigits) return std::nullopt;
  for (char c : stem) {
    // With only hex digits allowed, no dot or slash can get into the path built below.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return folder_ / (std::string(stem) + ".png");
}

std::filesystem::path PictureCache::FileOf(std::string_view address) const {
  return folder_ / (StemOf(address) + ".png");
}

std::string PictureCache::RefusalOfBytes(std::string_view bytes) {
  if (bytes.empty()) return "the picture is empty";
  if (bytes.size() > MAX_BYTES) return "the picture is larger than " + std::to_string(MAX_BYTES) + " bytes";
  const std::optional<PngSize> size = ReadPngSize(bytes);
  if (!size) return "the picture is not a PNG file";
  // A side of 2048 is accepted and 2049 is refused.
  if (size->width > MAX_SIDE || size->height > MAX_SIDE) {
    return "the picture is " + std::to_string(size->width) + "x" + std::to_string(size->height) + ", more than " +
           std::to_string(MAX_SIDE) + " pixels a side";
  }
  return {};
}

std::string PictureCache::Refusal(const HttpResponse& response) {
  if (!response.error.empty()) return "no reply: " + response.error;
  if (response.status != 200) return "the reply's status is " + std::to_string(response.status);
  // "image/png", with or without parameters after a semicolon, in any case.
  const std::string type = Lower(response.contentType.substr(0, response.contentType.find(';')));
  // Spaces are removed so that "Image/PNG ; q=1", already cut and lowered to "image/png ",
  // compares equal.
  std::string trimmed = type;
  trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
  if (trimmed != CONTENT_TYPE) return "the reply is not a PNG picture (content type \"" + response.contentType.substr(0, 80) + "\")";
  return RefusalOfBytes(response.body);
}

std::optional<std::string> PictureCache::Cached(std::string_view address) {
  const std::filesystem::path file = FileOf(address);
  std::error_code ec;
  // With an error code this does not throw, and a failed check counts as no picture.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  const FileRead read = ReadWholeFile(file, MAX_BYTES);
  if (read.status && RefusalOfBytes(read.bytes).empty()) return SpriteName(address);
  // Reached when the read fails as well as when the bytes are refused.
  Log::Warning("a kept picture is not a good picture any more and is removed: " + file.filename().string());
  (void)RemoveFileDurably(file);
  return std::nullopt;
}

std::optional<std::string> PictureCache::Store(std::string_view address, const HttpResponse& response, std::string* why) {
  std::string refusal = Refusal(response);
  if (refusal.empty()) {
    std::error_code ec;
    // The error code is not looked at; the status of the write below decides the outcome.
    std::filesystem::create_directories(folder_, ec);
    AtomicWriter writer;
    const IoStatus written = writer.Replace(FileOf(address), response.body);
    if (written) return SpriteName(address);
    refusal = "the picture was not written: " + written.message;
  }
  if (why) *why = refusal;
  return std::nullopt;
}

}  // namespace anvil
