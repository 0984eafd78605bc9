/*
 * Checks how downloaded pictures are accepted, named, found again and thrown away. An address
 * passes through a hash to a stem, which gives both the sprite name that callers hold and the file
 * in the cache folder. Store examines a reply before it keeps anything, and Cached examines the
 * file again on a later lookup. The replies are made up in memory, so the tests need no network.
 */
#include "platform/PictureCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/Log.h"
#include "tests/TestFolder.h"
#include "tests/TestPng.h"

namespace anvil {
namespace {

using test::PngStart;

// A good PNG reply unless told otherwise, so a test changes just the part it is about. The third
// field stays empty here; the network failure case below puts its text there.
HttpResponse Reply(std::string body, std::string type = "image/png", int status = 200) {
  return {status, std::move(body), "", std::move(type)};
}

TEST(PictureCacheTest, AnAddressNamesItsFileByAHashInsideTheFolderWhateverItSays) {
  const auto folder = test::FreshTestFolder("pictures");
  PictureCache cache(folder / "Pictures");
  // Addresses that would leave the folder if used as a path, plain or percent-encoded, and one of
  // over 1500 characters, longer than common file systems allow for a name.
  for (const std::string& address : std::vector<std::string>{"https://cdn.invalid/banner.png", "http://x.invalid/../../../etc/passwd",
                                    "https://x.invalid/a%2F..%2F..%2Fb.png", "https://x.invalid/" + std::string(1500, 'a')}) {
    const auto name = cache.Store(address, Reply(PngStart(10, 10)));
    ASSERT_TRUE(name) << address;
    EXPECT_EQ(*name, PictureCache::SpriteName(address));
    const auto file = cache.FileOfSprite(*name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->parent_path(), folder / "Pictures") << address;
    EXPECT_EQ(file->filename().string(), PictureCache::StemOf(address) + ".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(*file));
  }
  // The folder's only entry is the cache's own "Pictures", so no store left a file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  EXPECT_NE(PictureCache::StemOf("https://a.invalid/1.png"), PictureCache::StemOf("https://a.invalid/2.png"));
  // The stem has a fixed length, whatever the length of the address.
  EXPECT_EQ(PictureCache::StemOf("https://a.invalid/1.png").size(), 32u);
}

TEST(PictureCacheTest, OnlyHttpAndHttpsAddressesOfPrintableTextAreFetched) {
  struct Case {
    std::string address;
    bool fetched;
  };
  // The scheme is compared without regard to case. A space, a byte outside ASCII or a trailing
  // newline is enough for a refusal, and so is length: the last address has 18 + 2100 = 2118
  // characters.
  const Case cases[] = {{"https://cdn.invalid/a.png", true},  {"HTTP://cdn.invalid/a.png", true},
                        {"file:///etc/passwd", false},        {"ftp://cdn.invalid/a.png", false},
                        {"", false},                          {"/pictures/a.png", false},
                        {"https://cdn.invalid/a b.png", false}, {"https://cdn.invalid/\xC3\xA9.png", false},
                        {"https://cdn.invalid/a.png\n", false}, {"https://x.invalid/" + std::string(2100, 'a'), false}};
  for (const Case& c : cases) EXPECT_EQ(PictureCache::FetchableAddress(c.address), c.fetched) << c.address;
}

TEST(PictureCacheTest, ARefusedReplyIsNotKept) {
  struct Case {
    const char* what;
    HttpResponse reply;
    const char* why;
  };
  // The expected reasons also fix the order of the checks. The network failure has an empty body
  // and no content type, yet must be reported as "no reply", so the status is looked at first. The
  // 404 likewise carries a picture that would otherwise pass. The last case exceeds MAX_BYTES by
  // the length of the PNG start.
  const Case cases[] = {
      {"not found", Reply(PngStart(10, 10), "image/png", 404), "status is 404"},
      {"a network failure", {0, "", "refused", ""}, "no reply"},
      {"an HTML page", Reply(PngStart(10, 10), "text/html"), "content type"},
      {"no content type", Reply(PngStart(10, 10), ""), "content type"},
      {"a JPEG", Reply("\xFF\xD8\xFF\xE0 jfif", "image/png"), "not a PNG"},
      {"empty", Reply(""), "empty"},
      {"too wide", Reply(PngStart(4096, 10)), "more than 2048"},
      {"too tall", Reply(PngStart(10, 3000)), "more than 2048"},
      {"no pixels", Reply(PngStart(0, 10)), "not a PNG"},
      {"too many bytes", Reply(PngStart(10, 10) + std::string(PictureCache::MAX_BYTES, '\0')), "larger than"},
  };
  const auto folder = test::FreshTestFolder("pictures");
  PictureCache cache(folder);
  for (const Case& c : cases) {
    std::string why;
    // All cases use the same address, so a picture wrongly kept by one case would show in the
    // Cached check below.
    EXPECT_FALSE(cache.Store("https://cdn.invalid/a.png", c.reply, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_FALSE(cache.Cached("https://cdn.invalid/a.png")) << c.what;
  }
  // Parameters and case of the content type do not matter.
  EXPECT_TRUE(cache.Store("https://cdn.invalid/a.png", Reply(PngStart(10, 10), "Image/PNG; charset=binary")));
}

TEST(PictureCacheTest, AKeptPictureIsFoundAgainAndADamagedOneIsRemoved) {
  const auto folder = test::FreshTestFolder("pictures");
  PictureCache cache(folder);
  const std::string address = "https://cdn.invalid/banner.png";
  EXPECT_FALSE(cache.Cached(address));
  ASSERT_TRUE(cache.Store(address, Reply(PngStart(780, 260))));
  // A hit returns the sprite name and not just a yes, so the caller can go on to FileOfSprite with
  // it.
  EXPECT_EQ(cache.Cached(address), PictureCache::SpriteName(address));
  // Another program of the machine wrote over it.
  const auto file = *cache.FileOfSprite(PictureCache::SpriteName(address));
  // The temporary stream closes at the end of this statement, so the text is on file before Cached
  // reads it.
  std::ofstream(file, std::ios::trunc) << "<html>not a picture</html>";
  ScopedLogCapture log;
  // The file still exists under the right name, so this lookup can fail only if Cached reads the
  // content. The log capture has to be in place before the call.
  EXPECT_FALSE(cache.Cached(address));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(log.Contains("not a good picture", LogLevel::Warning));
}

TEST(PictureCacheTest, OnlyTheCachesOwnSpriteNamesHaveAFile) {
  PictureCache cache("/tmp/anvil-pictures");
  const std::string good = PictureCache::SpriteName("https://cdn.invalid/a.png");
  EXPECT_TRUE(cache.FileOfSprite(good));
  // A valid name is the nine characters "download/" and a stem of 32. One character fewer or more
  // is refused, as are 32 letters of the wrong kind, upper-case A included, and a prefix in
  // another case. Path parts after the prefix therefore do not get through.
  for (const std::string& name : std::vector<std::string>{"coin", std::string("download/"), std::string("download/../../etc/passwd"),
                                 good.substr(0, good.size() - 1), good + "0", "download/" + std::string(32, 'G'),
                                 "download/" + std::string(32, 'A'), "Download/" + good.substr(9)}) {
    EXPECT_FALSE(cache.FileOfSprite(name)) << name;
  }
}

}  // namespace
}  // namespace anvil
