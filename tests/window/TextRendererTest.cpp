#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/TextRenderer.h"

namespace anvil {
namespace {

// Frees a rendering at the end of its scope. SDL_FreeSurface accepts null, so a failed Render can
// be held too.
struct Surface {
  explicit Surface(SDL_Surface* s) : s(s) {}
  ~Surface() { SDL_FreeSurface(s); }
  SDL_Surface* s;
};

TextRenderer::Style Plain(int size = 32) {
  TextRenderer::Style style;
  style.pixelSize = size;
  style.fill = {255, 255, 255, 255};
  return style;
}

// True when two renderings are the same picture, pixel for pixel.
bool SamePicture(SDL_Surface* a, SDL_Surface* b) {
  // A missing rendering equals nothing, not even another missing one, so two failures cannot pass
  // as the same picture.
  if (!a || !b || a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = static_cast<const uint32_t*>(a->pixels) + y * a->pitch / 4;
    const auto* rb = static_cast<const uint32_t*>(b->pixels) + y * b->pitch / 4;
    for (int x = 0; x < a->w; ++x) {
      if (ra[x] != rb[x]) return false;
    }
  }
  return true;
}

// Two different words of each script written in a fallback font (the start and the options captions).
struct ScriptCase {
  const char* script;
  const char* first;
  const char* second;
};
const std::vector<ScriptCase> kScripts = {
    {"Hangul", "시작", "옵션"},
    {"kana", "スタート", "オプション"},
    {"simplified Chinese", "开始", "选项"},
    {"traditional Chinese", "開始", "選項"},
    {"Thai", "เริ่ม", "ตัวเลือก"},
};

class TextRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path : TextRenderer::kFallbackFonts) {
      // A failed assertion in SetUp skips the test body, so a missing font is reported as such and
      // not as wrong glyphs.
      ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: run tools/install-deps.sh";
    }
  }
};

TEST_F(TextRendererTest, EveryScriptOfTheLanguagesIsDrawnInAFontThatHasIt) {
  TextRenderer text;
  ASSERT_TRUE(text.HasTrueType());
  // The main font is face 0 and the two fallbacks follow in order: 1 serves Hangul, kana and
  // Chinese, 2 serves Thai.
  ASSERT_EQ(text.FaceCount(), 3);
  EXPECT_EQ(text.FaceFor(U'A'), 0);
  EXPECT_EQ(text.FaceFor(U'é'), 0);
  EXPECT_EQ(text.FaceFor(U'Ж'), 0);
  for (const ScriptCase& c : kScripts) {
    Surface a(text.Render(c.first, Plain())), b(text.Render(c.second, Plain()));
    ASSERT_TRUE(a.s && b.s) << c.script;
    EXPECT_FALSE(SamePicture(a.s, b.s)) << c.script << " words are drawn as the same boxes";
  }
  EXPECT_EQ(text.FaceFor(U'시'), 1);
  EXPECT_EQ(text.FaceFor(U'ス'), 1);
  EXPECT_EQ(text.FaceFor(U'选'), 1);
  EXPECT_EQ(text.FaceFor(U'เ'), 2);
}

TEST_F(TextRendererTest, WithoutTheFallbackFontsTheScriptsAreBoxes) {
  // What the window showed before: the main font's missing-glyph box for every character.
  TextRenderer text({}, {"/nonexistent/font.ttf"});
  // A fallback that cannot be opened is not counted as a face.
  ASSERT_EQ(text.FaceCount(), 1);
  Surface a(text.Render("시작", Plain())), b(text.Render("옵션", Plain()));
  // Both words have two characters, so the rows of boxes match in width as well.
  EXPECT_TRUE(SamePicture(a.s, b.s));
}

TEST_F(TextRendererTest, AMixedLineKeepsItsLatinAndItsHangul) {
  TextRenderer text;
  Surface mixed(text.Render("VIP 시작", Plain())), latin(text.Render("VIP", Plain())), hangul(text.Render("시작", Plain()));
  ASSERT_TRUE(mixed.s && latin.s && hangul.s);
  EXPECT_GE(mixed.s->w, latin.s->w + hangul.s->w);
  EXPECT_GE(mixed.s->h, std::max(latin.s->h, hangul.s->h));
}

TEST_F(TextRendererTest, TextsWithoutSpacesWrapBetweenCharacters) {
  TextRenderer text;
  const std::string japanese = "ストレージへのアクセスが必要です";
  const std::string thai = "ต้องการเข้าถึงพื้นที่จัดเก็บข้อมูล";
  for (const std::string& sentence : {japanese, thai}) {
    // The added word puts a space in the text; the widest piece still comes from the sentence.
    const int whole = text.WidestWord(sentence + " x", 32);
    Surface one(text.Render(sentence, Plain())), wrapped(text.Render(sentence, [] {
      TextRenderer::Style s = Plain();
      s.wrapPixels = 200;
      return s;
    }()));
    ASSERT_TRUE(one.s && wrapped.s);
    // The widest piece that cannot break is a character or a syllable, not the whole sentence.
    EXPECT_LT(whole, one.s->w / 4) << sentence;
    EXPECT_LE(wrapped.s->w, 200) << sentence;
    EXPECT_GE(wrapped.s->h, 3 * one.s->h) << sentence;
  }
  // Latin words still break only at spaces.
  EXPECT_EQ(text.WidestWord("Forge merge", 32), text.WidestWord("merge", 32));
}

// A short label of a script without spaces is set smaller to stay on one line; a sentence keeps its size
// and wraps; a Latin word wider than its box is set smaller.
TEST_F(TextRendererTest, AShortLabelWithoutSpacesIsSetSmallerRatherThanBroken) {
  TextRenderer text;
  struct Case {
    std::string label;
    float room;  // the box's width for its whole line at 48 pixels
    bool smaller;
  };
  const std::vector<Case> cases = {
      {"ショップ", 0.7f, true},  {"お知らせ", 0.8f, true}, {"ร้านค้า", 0.65f, true},
      {"ストレージへのアクセスが必要です", 0.3f, false}, {"Forge", 2.0f, false}, {"Awakening", 0.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Surface unwrapped(text.Render(c.label, Plain(48)));
    ASSERT_TRUE(unwrapped.s);
    const int whole = unwrapped.s->w;
    const int room = static_cast<int>(c.room * static_cast<float>(whole));
    const int px = text.FittedSize(c.label, 48, room);
    EXPECT_EQ(px < 48, c.smaller);
    TextRenderer::Style style = Plain(px);
    style.wrapPixels = room;
    Surface fitted(text.Render(c.label, style));
    style.wrapPixels = 0;
    Surface line(text.Render(c.label, style));
    ASSERT_TRUE(fitted.s && line.s);
    if (c.smaller) {
      EXPECT_EQ(fitted.s->h, line.s->h) << "one line";
    }
  }
}

TEST_F(TextRendererTest, BrokenUtf8DrawsWithoutReadingPastTheText) {
  TextRenderer text;
  // In order: a three-byte character missing its last byte, a four-byte lead at the very end,
  // continuation bytes without a lead, and a two-byte lead after a valid character.
  for (const std::string& bad : {std::string("\xe3\x82"), std::string("ab\xf0"), std::string("\x80\x80"), std::string("시\xc3")}) {
    Surface s(text.Render(bad, Plain()));
    (void)text.WidestWord(bad, 32);
    EXPECT_NE(s.s, nullptr);
  }
}

}  // namespace
}  // namespace anvil
