#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace anvil {

// Downloaded pictures (event banners, offers), kept in one folder of the save folder. A picture is named
// by a hash of its address, never by anything the address says, so an address cannot choose where its
// picture is written. Only PNG pictures of a bounded size are kept; the window decodes them as sprites
// named `SpriteName(address)`. A service of the engine: `engine.Service<PictureCache>()`.
class PictureCache {
 public:
  // The largest picture file taken: 2 MiB.
  static constexpr std::size_t MAX_BYTES = std::size_t{2} << 20;
  // The widest and tallest picture taken, in pixels.
  static constexpr std::uint32_t MAX_SIDE = 2048;
  // Sprite names of downloaded pictures start with this.
  static constexpr std::string_view SPRITE_PREFIX = "download/";
  // The content type a picture reply must carry.
  static constexpr std::string_view CONTENT_TYPE = "image/png";

  // A cache keeping its pictures in `folder` (made when the first picture is stored).
  explicit PictureCache(std::filesystem::path folder);

  // True for an address the cache fetches: http or https, nothing but printable ASCII, at most 2048 characters.
  static bool FetchableAddress(std::string_view address);
  // The file stem of an address's picture: 32 lower-case hex digits of its SHA-256.
  static std::string StemOf(std::string_view address);
  // The sprite name the window draws an address's picture by.
  static std::string SpriteName(std::string_view address);
  // The file of a sprite name, or nullopt when the name is not one of this cache's (any other text,
  // including one that tries to leave the folder).
  std::optional<std::filesystem::path> FileOfSprite(std::string_view spriteName) const;

  // Why a downloaded reply is not a picture to keep (status, content type, size, format, pixel size);
  // empty when it is.
  static std::string Refusal(const HttpResponse& response);
  // Why picture bytes are refused (size, format, pixel size); empty when they are a PNG picture to keep.
  static std::string RefusalOfBytes(std::string_view bytes);

  // The sprite name of an address's picture when a good copy is kept, else nullopt (a kept file that is
  // no longer a good picture is removed).
  std::optional<std::string> Cached(std::string_view address);
  // Keeps a downloaded reply as the address's picture; the sprite name, or nullopt (with `why` set) when
  // the reply is refused or cannot be written.
  std::optional<std::string> Store(std::string_view address, const HttpResponse& response, std::string* why = nullptr);

  // The folder of the pictures.
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path FileOf(std::string_view address) const;
  std::filesystem::path folder_;
};

}  // namespace anvil
