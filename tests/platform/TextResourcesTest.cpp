/*
 * Checks TextResources against real files: a plain name is looked up in one folder under a fixed
 * order of endings and returned as raw bytes, while a name that might lead elsewhere gives
 * nothing. The fixture puts the data folder inside a root of its own, leaving room beside it for
 * files that must stay out of reach.
 */
#include "platform/TextResources.h"

#include <gtest/gtest.h>

#include "../TestFolder.h"

#include <filesystem>
#include <fstream>

namespace anvil {
namespace {

namespace fs = std::filesystem;

class TextResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = test::FreshTestFolder("TextResources");
    folder_ = root_ / "data";
    fs::create_directories(folder_);
  }
  void Write(const fs::path& path, const std::string& text) {
    // Binary mode keeps line ends as given on Windows, and the temporary stream closes before any
    // read.
    std::ofstream(path, std::ios::binary) << text;
  }
  fs::path root_;
  fs::path folder_;
};

TEST_F(TextResourcesTest, TriesCsvThenTxtThenTheBareName) {
  Write(folder_ / "Both.csv", "from csv");
  Write(folder_ / "Both.txt", "from txt");
  Write(folder_ / "Both", "bare");
  Write(folder_ / "Text.txt", "from txt");
  Write(folder_ / "Text", "bare");
  Write(folder_ / "Bare", "bare");
  // A dot in the name does not count as an ending: the .csv and .txt forms are tried first and are
  // absent here.
  Write(folder_ / "Dotted.name", "dotted");
  const TextResources resources(folder_.string());

  struct Case { const char* name; const char* text; const char* file; };
  for (const Case& c : {Case{"Both", "from csv", "Both.csv"}, Case{"Text", "from txt", "Text.txt"},
                        Case{"Bare", "bare", "Bare"}, Case{"Dotted.name", "dotted", "Dotted.name"}}) {
    EXPECT_EQ(resources.Read(c.name), std::optional<std::string>(c.text)) << c.name;
    EXPECT_EQ(resources.Locate(c.name), std::optional<std::string>(c.file)) << c.name;
  }
}

TEST_F(TextResourcesTest, MissingResourcesAndFoldersGiveNothing) {
  fs::create_directories(folder_ / "Folder");
  EXPECT_EQ(TextResources(folder_.string()).Read("Nothing"), std::nullopt);
  // A directory matches the bare name but is not a readable resource.
  EXPECT_EQ(TextResources(folder_.string()).Read("Folder"), std::nullopt);
  EXPECT_EQ(TextResources((root_ / "absent").string()).Read("Nothing"), std::nullopt);
}

TEST_F(TextResourcesTest, ReadsBytesAsTheyAreExceptALeadingByteOrderMark) {
  // The length is needed because the text holds a zero byte, where a plain literal would stop. The
  // 13 counts twelve written characters and the literal's closing zero.
  Write(folder_ / "Lines.csv", std::string("a,b\r\n1,2\n\r\0x", 13));
  // The last hex escape ends at "R" because that is not a hex digit; text starting with A to F
  // would be absorbed into it.
  Write(folder_ / "Marked.csv", "\xEF\xBB\xBFRow,Rank0\n");
  const TextResources resources(folder_.string());
  EXPECT_EQ(resources.Read("Lines"), std::string("a,b\r\n1,2\n\r\0x", 13));
  EXPECT_EQ(resources.Read("Marked"), std::string("Row,Rank0\n"));
}

TEST_F(TextResourcesTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // Each refused name points at a real file, so only the name check can refuse it.
  Write(root_ / "outside.csv", "outside");
  fs::create_directories(folder_ / "sub");
  Write(folder_ / "sub" / "inner.csv", "inner");
  Write(folder_ / ".hidden.csv", "hidden");
  Write(folder_ / "a..b.csv", "dots");
  const TextResources resources(folder_.string());
  const std::string absolute = (root_ / "outside").string();
  // The c_str() call makes all entries the same pointer type, which the braced list needs.
  for (const std::string name : {"../outside", "..", "sub/inner", "sub\\inner", ".hidden", "a..b", "",
                                 absolute.c_str()}) {
    EXPECT_EQ(resources.Read(name), std::nullopt) << name;
    EXPECT_EQ(resources.Locate(name), std::nullopt) << name;
  }
  EXPECT_FALSE(TextResources::IsSafeName(std::string("a\0b", 3)));
  EXPECT_TRUE(TextResources::IsSafeName("StarTable"));
  EXPECT_TRUE(TextResources::IsSafeName("a.b"));
}

}  // namespace
}  // namespace anvil
