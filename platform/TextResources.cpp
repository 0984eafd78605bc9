/*
 * Turns a resource name into text: IsSafeName filters the name, Locate picks the first matching
 * file, and Read loads that file and strips its byte-order mark.
 */
#include "platform/TextResources.h"

#include "platform/AtomicFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace anvil {

namespace fs = std::filesystem;

TextResources::TextResources(std::string folder) : folder_(std::move(folder)) {}

bool TextResources::IsSafeName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  // The explicit length 3 keeps the NUL in the set; without it the string would end after the
  // backslash.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<std::string> TextResources::Locate(const std::string& name) const {
  if (!IsSafeName(name)) return std::nullopt;
  // Order decides between files of the same stem: "a" finds a.csv before a.txt. The empty entry
  // also lets a full name such as "a.txt" match.
  for (const char* extension : {".csv", ".txt", ""}) {
    std::string fileName = name + extension;
    std::error_code error;
    if (fs::is_regular_file(fs::path(folder_) / fileName, error)) return fileName;
  }
  return std::nullopt;
}

std::optional<std::string> TextResources::Read(const std::string& name, std::string* why) const {
  const std::optional<std::string> fileName = Locate(name);
  if (!fileName) {
    if (why) *why = "no such resource";
    return std::nullopt;
  }
  FileRead read = ReadWholeFile(fs::path(folder_) / *fileName, MAX_FILE_BYTES);
  if (!read.status) {
    if (why) *why = read.status.message;
    return std::nullopt;
  }
  std::string text = std::move(read.bytes);
  // A UTF-8 byte-order mark is an encoding detail, not part of the text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

}  // namespace anvil
