#pragma once
#include <optional>
#include <string>

namespace anvil {

// The text resources packaged with the game: whole text files in one data folder, found by name.
class TextResources {
 public:
  // Serves the files of `folder`; the folder is not checked until a resource is read.
  explicit TextResources(std::string folder);

  // The whole text of resource `name` (given without extension: tries name + ".csv", then name + ".txt",
  // then the name itself), without a leading UTF-8 byte-order mark; nullopt when no such file exists or
  // the name could leave the folder.
  std::optional<std::string> Read(const std::string& name) const;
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
