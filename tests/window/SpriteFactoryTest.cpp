/*
 * Checks how sprite names become pictures: drawn by code, read from a folder of PNG files, or
 * taken from a cache of downloaded ones. Some tests call Paint for a bare surface, which they free
 * themselves, and measure its pixels; others call Get, whose sprite stays with the factory, and
 * look at its size and source. When a file cannot be used, a drawn picture must come back instead
 * of null. The shape tests compare masks of the pixels that are at least half opaque.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/PngHeader.h"
#include "app/window/SpriteArt.h"
#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/Log.h"
#include "platform/PictureCache.h"
#include "tests/TestFolder.h"

namespace anvil {
namespace {

// A software renderer over a plain surface: textures can be made and drawn with no display.
class SoftwareTarget {
 public:
  SoftwareTarget(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~SoftwareTarget() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* Renderer() const { return renderer_; }
  SDL_Surface* Surface() const { return surface_; }
  // The pitch is in bytes, hence the division by four. Coordinates must lie inside the surface.
  uint32_t Pixel(int x, int y) const { return static_cast<uint32_t*>(surface_->pixels)[y * surface_->pitch / 4 + x]; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

// Share of pixels of a surface that are at least half opaque.
double OpaqueShare(SDL_Surface* s) {
  const auto* px = static_cast<const uint32_t*>(s->pixels);
  int opaque = 0;
  for (int y = 0; y < s->h; ++y) {
    // Alpha is taken from the top byte, which needs an ARGB8888 surface; 128 and above counts as
    // opaque.
    for (int x = 0; x < s->w; ++x) opaque += (px[y * s->pitch / 4 + x] >> 24) >= 128 ? 1 : 0;
  }
  return static_cast<double>(opaque) / (s->w * s->h);
}

// The list is built once, on the first call, and shared from then on. It samples the numbered
// pieces and ends with a name of no known kind, which must still give a picture.
const std::vector<std::string>& EveryNamedSprite() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n = {"star", "goblin_bag", "hammer", "anvil", "coin", "diamond", "panel", "panel_dark", "button",
                                  "button_close", "tab", "tab_selected", "pocket", "pocket_selected", "badge", "shade", "boom",
                                  "hit", "lightning", "cri_lightning", "skull", "die_smoke", "timer_ring", "hp_bar", "fire",
                                  "skill_rage", "skill_lightning", "level_up", "hand", "background_dungeon_front"};
    for (const char* kind : {"weapon", "shield", "helm", "pet"}) {
      for (int tier : {1, 2, 3, 4, 5, 17, 40, 80}) n.push_back(std::string(kind) + "_" + std::to_string(tier));
    }
    for (int w = 0; w < 8; ++w) n.push_back("warrior_" + std::to_string(w));
    for (int c = 1; c <= 8; ++c) {
      // c % 5 + 1 keeps the second number between 1 and 5: 4 gives 5, and 5 starts again at 1.
      n.push_back("monster_" + std::to_string(c) + "_" + std::to_string(c % 5 + 1));
      n.push_back("boss_" + std::to_string(c));
      n.push_back("greatboss_" + std::to_string(c));
      for (const char* phase : {"day", "dusk", "night"}) {
        n.push_back("background_" + std::to_string(c) + "_" + phase);
        n.push_back("background_" + std::to_string(c) + "_" + phase + "_front");
      }
    }
    n.push_back("something_nobody_drew");
    return n;
  }();
  return names;
}

class SpriteFactoryTest : public ::testing::Test {
 protected:
  SoftwareTarget target_{64, 64};
  TextRenderer text_;
};

TEST_F(SpriteFactoryTest, EveryNameGivesAPictureWithSomethingInIt) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  for (const std::string& name : EveryNamedSprite()) {
    // Paint hands over a surface the caller must free; Get below returns a sprite the factory
    // keeps, so it is not freed here.
    SDL_Surface* s = factory.Paint(name, 96, 96);
    ASSERT_NE(s, nullptr) << name;
    // Shade and the backgrounds cover everything; the rest leave room around their shape.
    EXPECT_GT(OpaqueShare(s), 0.04) << name;
    SDL_FreeSurface(s);
    const auto* sprite = factory.Get(name, 96, 96);
    ASSERT_NE(sprite, nullptr) << name;
    EXPECT_GT(sprite->width, 0) << name;
  }
}

TEST_F(SpriteFactoryTest, TiersAndKindsLookDifferent) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  // Copies the whole picture as one run of 48 * 48 pixels, which relies on rows without padding,
  // and does so before the surface is freed.
  auto fingerprint = [&](const std::string& name) {
    SDL_Surface* s = factory.Paint(name, 48, 48);
    std::vector<uint32_t> px(static_cast<const uint32_t*>(s->pixels), static_cast<const uint32_t*>(s->pixels) + 48 * 48);
    SDL_FreeSurface(s);
    return px;
  };
  // The groups vary the tier, the kind at one tier, the warrior, and the time of day or number of
  // a background. Within a group all pairs are compared, 28 of them for the eight warriors.
  const std::vector<std::vector<std::string>> groups = {
      {"weapon_1", "weapon_2", "weapon_3", "weapon_4", "weapon_9"},
      {"weapon_2", "shield_2", "helm_2", "pet_2"},
      {"warrior_0", "warrior_1", "warrior_2", "warrior_3", "warrior_4", "warrior_5", "warrior_6", "warrior_7"},
      {"background_1_day", "background_1_dusk", "background_1_night", "background_2_day"},
  };
  for (const auto& group : groups) {
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = i + 1; j < group.size(); ++j) EXPECT_NE(fingerprint(group[i]), fingerprint(group[j])) << group[i] << " " << group[j];
    }
  }
}

TEST_F(SpriteFactoryTest, TheSameNameAtTheSameSizeIsMadeOnce) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  const auto* first = factory.Get("weapon_7", 50, 50);
  // The count is read after the first Get and compared relative to that, so the test does not
  // depend on what else the factory made.
  const size_t made = factory.MadeCount();
  const auto* again = factory.Get("weapon_7", 50, 50);
  const auto* near = factory.Get("weapon_7", 51, 51);  // the same size step
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, near);
  EXPECT_EQ(factory.MadeCount(), made);
  factory.Get("weapon_7", 200, 200);
  EXPECT_EQ(factory.MadeCount(), made + 1);
}

TEST_F(SpriteFactoryTest, APictureTooLargeIsRefusedByItsHeaderBeforeItIsDecoded) {
  const auto dir = test::FreshTestFolder("sprites-big");
  // A real picture one pixel wider than allowed: it would decode, but is refused by its size.
  SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, SpriteFactory::MAX_SIDE + 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(IMG_SavePNG(wide, (dir / "wide.png").string().c_str()), 0);
  SDL_FreeSurface(wide);
  // A header claiming 20000 x 20000 with nothing behind it, as a hostile file would.
  std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
  // The length 29 above is needed because the bytes contain zeros, at which a plain string literal
  // would end. Binary mode keeps the line-ending bytes of the signature as they are.
  std::ofstream(dir / "huge.png", std::ios::binary) << header;
  // A pipe in the place of a sprite is not waited on.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0644), 0);

  ScopedLogCapture log;
  SpriteFactory factory(target_.Renderer(), text_, dir);
  for (const char* name : {"wide", "huge", "pipe"}) {
    const auto* sprite = factory.Get(name, 40, 40);
    ASSERT_NE(sprite, nullptr) << name;
    // A refused file is no error to the caller: the drawn sprite comes back, marked as not from a
    // file.
    EXPECT_FALSE(sprite->fromFile) << name;
  }
  EXPECT_TRUE(log.Contains("wide.png is 2049x1, more than 2048 pixels a side", LogLevel::Warning));
  EXPECT_TRUE(log.Contains("huge.png is 20000x20000", LogLevel::Warning));

  struct Case {
    std::string bytes;
    std::optional<PngSize> size;
  };
  // Each bad header spoils one thing in the good one, with the other bytes in their places: the
  // signature fills bytes 0 to 7, the chunk type starts at 12, the width at 16 and the height at
  // 20. Cutting at 23 loses the last byte of the height.
  const std::vector<Case> cases = {
      {header, PngSize{20000, 20000}},
      {header.substr(0, 23), std::nullopt},                         // cut inside the size
      {"GIF89a" + header.substr(6), std::nullopt},                   // another signature
      {std::string(header).replace(12, 4, "IDAT"), std::nullopt},    // the first chunk is not the header
      {std::string(header).replace(16, 4, std::string(4, '\0')), std::nullopt},  // zero width
  };
  for (const Case& c : cases) {
    const auto got = ReadPngSize(c.bytes);
    ASSERT_EQ(got.has_value(), c.size.has_value());
    if (got) {
      EXPECT_EQ(got->width, c.size->width);
      EXPECT_EQ(got->height, c.size->height);
    }
  }
}

TEST_F(SpriteFactoryTest, APngOfTheNameReplacesTheDrawingAndABrokenOneFallsBack) {
  const auto dir = test::FreshTestFolder("sprites");
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(red, nullptr, 0xffff0000u);
  ASSERT_EQ(IMG_SavePNG(red, (dir / "coin.png").string().c_str()), 0);
  SDL_FreeSurface(red);
  std::ofstream(dir / "diamond.png") << "this is not a picture";

  ScopedLogCapture log;
  SpriteFactory factory(target_.Renderer(), text_, dir);
  const auto* coin = factory.Get("coin", 40, 40);
  ASSERT_NE(coin, nullptr);
  EXPECT_TRUE(coin->fromFile);
  // The sprite reports the file's own 8 pixels, not the 40 asked for.
  EXPECT_EQ(coin->width, 8);
  SDL_SetRenderDrawColor(target_.Renderer(), 0, 0, 0, 255);
  SDL_RenderClear(target_.Renderer());
  const SDL_Rect all{0, 0, 64, 64};
  // The 8 by 8 picture is stretched over the whole target; being one colour, its centre is pure
  // red whatever the scaling does.
  SDL_RenderCopy(target_.Renderer(), coin->texture, nullptr, &all);
  EXPECT_EQ(target_.Pixel(32, 32) & 0x00ffffffu, 0x00ff0000u);

  const auto* diamond = factory.Get("diamond", 40, 40);
  ASSERT_NE(diamond, nullptr);
  EXPECT_FALSE(diamond->fromFile);
  EXPECT_TRUE(log.Contains("diamond.png does not decode", LogLevel::Warning));
  // Logged once, not at every frame.
  factory.Get("diamond", 40, 40);
  int lines = 0;
  for (const auto& line : log.Lines()) lines += line.text.find("diamond.png") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1);
}

TEST_F(SpriteFactoryTest, ADownloadedPictureIsDrawnByItsSpriteNameAndNoOtherNameReadsTheCache) {
  const auto dir = test::FreshTestFolder("pictures");
  SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, 12, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(blue, nullptr, 0xff0000ffu);
  const std::string file = (dir / "banner.png").string();
  ASSERT_EQ(IMG_SavePNG(blue, file.c_str()), 0);
  SDL_FreeSurface(blue);
  std::ifstream in(file, std::ios::binary);
  // The reply is put together from the file's bytes, so Store is given a successful PNG download
  // without the test fetching one.
  HttpResponse reply{200, std::string(std::istreambuf_iterator<char>(in), {}), "", "image/png"};
  PictureCache pictures(dir / "Pictures");
  const std::optional<std::string> name = pictures.Store("https://cdn.invalid/spring.png", reply);
  ASSERT_TRUE(name);

  SpriteFactory factory(target_.Renderer(), text_, {});
  // The factory gets a pointer, and `pictures` is declared earlier so that it outlives the
  // factory.
  factory.SetPictureCache(&pictures);
  const auto* banner = factory.Get(*name, 120, 40);
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(banner->fromFile);
  EXPECT_EQ(banner->width, 12);
  EXPECT_EQ(banner->height, 4);
  // A name that is not a hash of the cache is drawn, never looked up as a file.
  for (const std::string& forged : std::vector<std::string>{std::string(PictureCache::SPRITE_PREFIX) + "../banner",
                                   std::string(PictureCache::SPRITE_PREFIX) + std::string(32, 'A')}) {
    // The first name leads to the folder above the cache, where banner.png does exist, so reading
    // it as a path could show up in fromFile.
    const auto* drawn = factory.Get(forged, 40, 40);
    ASSERT_NE(drawn, nullptr) << forged;
    EXPECT_FALSE(drawn->fromFile) << forged;
  }
}

TEST_F(SpriteFactoryTest, WithoutAFontTextsUseTheBitmapFontAndSayWhy) {
  ScopedLogCapture log;
  // A font path that cannot be opened must leave a working renderer that prints with the bitmap
  // font.
  TextRenderer fallback("/no/such/font.ttf");
  EXPECT_FALSE(fallback.HasTrueType());
  EXPECT_TRUE(log.Contains("bitmap font", LogLevel::Warning));
  TextRenderer::Style style;
  style.pixelSize = 16;
  style.fill = {255, 255, 255, 255};
  SDL_Surface* s = fallback.Render("Forge 12", style);
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->w, 40);
  EXPECT_GT(OpaqueShare(s), 0.1);
  SDL_FreeSurface(s);
  // Sprite labels still print with it.
  SpriteFactory factory(target_.Renderer(), fallback, {});
  SDL_Surface* piece = factory.Paint("weapon_12", 64, 64);
  ASSERT_NE(piece, nullptr);
  SDL_FreeSurface(piece);
}

TEST(SpriteNameTest, NamesReadIntoKindsAndNumbers) {
  // What a name should read into. In the table `a` takes the first number, or 0 for the dungeon;
  // `b` takes a monster's second number or a look, 1 for attack and rage and 2 for worn; `phase`
  // counts day, dusk and night as 0, 1 and 2.
  struct Case {
    const char* name;
    art::SpriteKind kind;
    int a, b, phase;
  };
  const Case cases[] = {
      {"weapon_12", art::SpriteKind::Weapon, 12, 0, 0},       {"pet_3_attack", art::SpriteKind::Pet, 3, 1, 0},
      {"monster_3_2", art::SpriteKind::Monster, 3, 2, 0},     {"boss_5", art::SpriteKind::Boss, 5, 0, 0},
      {"background_2_dusk", art::SpriteKind::Background, 2, 0, 1},
      {"background_4_night_front", art::SpriteKind::BackgroundFront, 4, 0, 2},
      {"background_dungeon_day", art::SpriteKind::Background, 0, 0, 0}, {"warrior_6_rage", art::SpriteKind::Warrior, 6, 1, 0},
      {"helm_9_worn", art::SpriteKind::Helm, 9, 2, 0},          {"warrior_2_worn", art::SpriteKind::Unknown, 0, 0, 0},
      {"weapon_", art::SpriteKind::Unknown, 0, 0, 0},          {"weapon_x", art::SpriteKind::Unknown, 0, 0, 0},
      {"background_2_noon", art::SpriteKind::Unknown, 0, 0, 0}, {"", art::SpriteKind::Unknown, 0, 0, 0},
  };
  // A name that does not read to its end gives zeros as well: warrior_2_worn is Unknown with 0,
  // not 2.
  for (const Case& c : cases) {
    const art::SpriteName s = art::ParseSpriteName(c.name);
    EXPECT_EQ(s.kind, c.kind) << c.name;
    EXPECT_EQ(s.a, c.a) << c.name;
    EXPECT_EQ(s.b, c.b) << c.name;
    EXPECT_EQ(s.phase, c.phase) << c.name;
  }
}

// The opaque pixels of a painted sprite, as a mask.
std::vector<bool> Mask(SpriteFactory& factory, const std::string& name, int size) {
  SDL_Surface* s = factory.Paint(name, size, size);
  std::vector<bool> mask(static_cast<size_t>(size * size));
  const auto* px = static_cast<const uint32_t*>(s->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) mask[static_cast<size_t>(y * size + x)] = (px[y * s->pitch / 4 + x] >> 24) >= 128;
  }
  SDL_FreeSurface(s);
  return mask;
}

// Share of the pixels where two masks disagree.
double Disagree(const std::vector<bool>& a, const std::vector<bool>& b) {
  // Both masks must have the same length, and not be empty, as the count is divided by it.
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
  return static_cast<double>(n) / static_cast<double>(a.size());
}

// The four weapons of a material are four shapes: their outlines, not only their sizes, differ.
TEST_F(SpriteFactoryTest, TheFourWeaponsOfAMaterialAreFourShapes) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  for (int band : {0, 5, 12}) {
    std::vector<std::vector<bool>> shapes;
    // A band is four tiers in a row: band 5 gives weapon_21 to weapon_24. The failure message
    // numbers them 1 to 4 within the band.
    for (int v = 1; v <= 4; ++v) shapes.push_back(Mask(factory, "weapon_" + std::to_string(band * 4 + v) + "_worn", 96));
    for (size_t i = 0; i < shapes.size(); ++i) {
      for (size_t j = i + 1; j < shapes.size(); ++j) {
        EXPECT_GT(Disagree(shapes[i], shapes[j]), 0.08) << "band " << band << ": tiers " << i + 1 << " and " << j + 1;
      }
    }
  }
}

// The same animal in two materials is told apart at board size: the pets of one species differ in more
// than a faint tint.
TEST_F(SpriteFactoryTest, PetsOfOneAnimalDifferAtBoardSize) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  // The mean difference of the three colour channels, as a share of the full range from 0 to 255;
  // alpha is left out. The limit of 0.024 below is about 6 levels a channel.
  auto gap = [&](int a, int b) {
    constexpr int kSize = 48;
    SDL_Surface* one = factory.Paint("pet_" + std::to_string(a), kSize, kSize);
    SDL_Surface* two = factory.Paint("pet_" + std::to_string(b), kSize, kSize);
    double sum = 0.0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const uint32_t p = static_cast<const uint32_t*>(one->pixels)[y * one->pitch / 4 + x];
        const uint32_t q = static_cast<const uint32_t*>(two->pixels)[y * two->pitch / 4 + x];
        // The channels are made signed before subtracting, as unsigned values would wrap when q is
        // the brighter.
        for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
      }
    }
    SDL_FreeSurface(one);
    SDL_FreeSurface(two);
    return sum / (kSize * kSize * 3 * 255.0);
  };
  // Tiers four apart are the same animal in the next material.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{4, 8}, {5, 17}, {1, 5}, {2, 6}, {3, 7}, {8, 12}, {9, 13}}) {
    // 5 and 17 are twelve tiers apart, so that pair is three materials apart, not one.
    EXPECT_GT(gap(a, b), 0.024) << "pet_" << a << " and pet_" << b;
  }
}

// Every piece is drawn whole: nothing of it touches the edge of its square.
TEST_F(SpriteFactoryTest, EveryPieceIsWholeInsideItsSquare) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  constexpr int kSize = 96;
  for (const char* kind : {"weapon", "shield", "helm", "pet"}) {
    for (int tier = 1; tier <= 80; ++tier) {
      const std::string name = std::string(kind) + "_" + std::to_string(tier) + "_worn";
      // Only pixels at least half opaque count, so a faint soft edge may still reach the border.
      const std::vector<bool> mask = Mask(factory, name, kSize);
      int edge = 0;
      for (int i = 0; i < kSize; ++i) {
        // The first line adds the top and bottom rows, the next the left and right columns.
        // Corners are counted twice, which does not matter as the sum must be 0.
        edge += mask[static_cast<size_t>(i)] + mask[static_cast<size_t>((kSize - 1) * kSize + i)];
        edge += mask[static_cast<size_t>(i * kSize)] + mask[static_cast<size_t>(i * kSize + kSize - 1)];
      }
      EXPECT_EQ(edge, 0) << name << " is cut at the edge of its square";
    }
  }
}

// On the battle strip the warrior's body carries no weapon of its own: he holds the one he wears.
TEST_F(SpriteFactoryTest, TheStripsBodiesLeaveOutTheWeapon) {
  SpriteFactory factory(target_.Renderer(), text_, {});
  for (int id = 0; id < 8; ++id) {
    const std::string w = "warrior_" + std::to_string(id);
    for (const std::string look : {"", "_rage"}) {
      // At 96 by 96, the limits below allow from 93 to 1382 differing pixels. The lower one fails
      // if the bare name is drawn with the weapon, the upper one if the rest of the body changes
      // too much.
      const double apart = Disagree(Mask(factory, w + look, 96), Mask(factory, w + look + "_bare", 96));
      EXPECT_GT(apart, 0.01) << w << look << ": the weapon is left out";
      EXPECT_LT(apart, 0.15) << w << look << ": and the rest is the same warrior";
    }
  }
}

}  // namespace
}  // namespace anvil
