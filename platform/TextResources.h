#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace anvil {

// The text resources packaged with the game: whole text files in one data folder, found by name.
class TextResources {
 public:
  // Serves the files of `folder`; the folder is not checked until a resource is read.
  explicit TextResources(std::string folder);

  // The largest resource read: 16 MiB; a larger file is refused unread.
  static constexpr std::size_t MAX_FILE_BYTES = std::size_t{16} << 20;

  // The whole text of resource `name` (given without extension: tries name + ".csv", then name + ".txt",
  // then the name itself), without a leading UTF-8 byte-order mark; nullopt when no such file exists, the
  // name could leave the folder, or the file cannot be read (too large, say), with the reason in `why`.
  std::optional<std::string> Read(const std::string& name, std::string* why = nullptr) const;
  // The file name (with extension, without folder) that Read would use for `name`; nullopt when none.
  std::optional<std::string> Locate(const std::string& name) const;
  // True for names that stay inside the folder: not empty, no "..", "/", "\\" or NUL, no leading dot.
  static bool IsSafeName(const std::string& name);
  // The folder the resources are read from.
  const std::string& Folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace anvil
