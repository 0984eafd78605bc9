/*
 * Paints the game's pictures from shapes and gradients, chosen by the sprite's name alone.
 * DrawSprite offers the name to DrawRewardSprite first, then lets ParseSpriteName split it into a
 * kind and small numbers and hands those to one drawing function. Those functions paint back to
 * front, mostly in a square centred on (50, 50), while plates and scenery measure from the paint's
 * own width and height. Writing is not painted but returned as labels. Variety comes from tiers,
 * chapters and hashes of names through Noise, never from a random generator, so a name gives the
 * same picture each time.
 */
#include "app/window/SpriteArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace anvil::art {
namespace {

constexpr float kPi = 3.14159265f;

// The 32-bit FNV-1a hash: each byte is xored in before the multiply, and the unsigned product
// wraps by design. Reading the bytes as unsigned char keeps values above 127 from being
// sign-extended. Sparkle places and the colours of unknown sprites and bursts hang on this value,
// so changing it changes those pictures.
uint32_t HashText(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// A small repeatable noise in 0..1 for a seed and an index.
float Noise(uint32_t seed, int i) {
  // Multiplies and shifts mix seed and index until neighbouring indices look unrelated. There is
  // no stored state, so callers pick separate index ranges when they need independent values.
  uint32_t x = seed * 747796405u + static_cast<uint32_t>(i) * 2891336453u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  // Only 24 bits are kept, as many as a float holds exactly, so the result covers 0 to 1 with both
  // ends possible.
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

// Converts hue in degrees, saturation and value to red, green and blue; alpha passes through.
// Callers add and subtract freely from a hue, so values below 0 or above 360 must work here.
Rgba Hsv(float h, float s, float v, float a = 1.0f) {
  // The inner fmod may be negative, so a turn is added before the second: -20 becomes 340, and 340
  // / 60 falls in sector 5.
  h = std::fmod(std::fmod(h, 360.0f) + 360.0f, 360.0f) / 60.0f;
  const int i = static_cast<int>(h);
  const float f = h - static_cast<float>(i);
  // p is the weakest channel, q falls and t rises across the sector. Hue 120 gives sector 2 with f
  // = 0, so t equals p and the result is {p, v, p}, a green.
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, a};
    case 1: return {q, v, p, a};
    case 2: return {p, v, t, a};
    case 3: return {p, q, v, a};
    case 4: return {t, p, v, a};
    default: return {v, p, q, a};
  }
}

const Rgba kInk = Hex(0x241a14);
const Rgba kWhite = Hex(0xffffff);

// The material a tier is made of, in the order of the equipment table (four tiers each): wood and stone
// first, precious and glowing metals later.
struct Material {
  Rgba base, light, dark, accent;
  int band = 0;  // 0 for the first four tiers, 1 for the next four, ...
};

// Gives four matching colours for a tier, from the table while it lasts and from a computed hue
// after that. The band it returns drives most of the extra decoration further down, so shifting
// the bands changes far more than colour.
Material TierMaterial(int tier) {
  static const std::array<std::array<uint32_t, 4>, 20> kBands = {{
      {0xa0703e, 0xd0a068, 0x5c3a1c, 0x7a4a22},  // wooden
      {0x8d9196, 0xc4c8cc, 0x55595e, 0x6a7076},  // stone
      {0xc8743e, 0xf4b07a, 0x7a3a16, 0x3ab0a0},  // copper
      {0xb88a3a, 0xeec070, 0x6a4a12, 0x3aa0d0},  // bronze
      {0x7a8794, 0xb8c4d0, 0x444e58, 0xd04040},  // iron
      {0xa8bccf, 0xeef6ff, 0x5c7088, 0x40a0ff},  // steel
      {0xd0d8e2, 0xffffff, 0x8090a4, 0x7060ff},  // silver
      {0xf0be30, 0xfff08a, 0x9a6a10, 0xe03040},  // golden
      {0x3fbf88, 0xa8f5cc, 0x1a6a44, 0xffe060},  // jade
      {0x8ee0f8, 0xf0ffff, 0x3a90c0, 0xff70d0},  // crystal
      {0x3c2c52, 0x8a70b8, 0x150c22, 0xff7a20},  // obsidian
      {0xa8ece8, 0xf0ffff, 0x4a9ea0, 0x60ffa0},  // mithril
      {0x4a6ad8, 0x9ab8ff, 0x1a2a7a, 0x70ffe0},  // runic
      {0xc8c8f8, 0xffffff, 0x6a6ab0, 0xfff4a0},  // moonlit
      {0xffa030, 0xfff0a0, 0xb04a10, 0xffffff},  // sunforged
      {0x9ad8ff, 0xf0fcff, 0x3a7ab0, 0xe0f8ff},  // frost
      {0xe0401a, 0xffb060, 0x701008, 0xfff060},  // ember
      {0x5a6ab0, 0xb0c0ff, 0x202a60, 0xfff070},  // storm
      {0xeae0c8, 0xfffaf0, 0x9a8a68, 0xc03020},  // dragonbone
      {0x3a2a80, 0x9a8aff, 0x120a3a, 0xfff4c0},  // starforged
  }};
  // Tiers 1 to 4 give band 0, 5 to 8 give band 1 and 80 gives band 19, the last row. Zero and
  // negative tiers count as tier 1.
  const int band = (std::max(tier, 1) - 1) / 4;
  if (band < static_cast<int>(kBands.size())) {
    const auto& b = kBands[static_cast<size_t>(band)];
    return {Hex(b[0]), Hex(b[1]), Hex(b[2]), Hex(b[3]), band};
  }
  // Past the table: mythic pieces whose colour walks round the wheel.
  const float hue = static_cast<float>(tier * 47 % 360);
  // Here each tier has its own hue although the band still spans four: tier 81 gives 81 * 47 % 360
  // = 207 and tier 82 gives 254. As 47 and 360 share no factor, 360 tiers pass before a hue
  // returns. The accent sits opposite on the colour wheel.
  return {Hsv(hue, 0.65f, 0.95f), Hsv(hue + 20, 0.25f, 1.0f), Hsv(hue - 20, 0.8f, 0.45f), Hsv(hue + 180, 0.7f, 1.0f), band};
}

// The glow, rays and sparkles that grow behind a piece as its material gets rarer.
void TierAura(Paint& p, const Material& m) {
  // A soft light behind every piece lifts it off whatever board it lies on.
  p.Fill(Circle(50, 50, 40), Radial(50, 50, 40, Hex(0xfff6e0, 0.3f), Hex(0xfff6e0, 0.0f)));
  // A flat shadow under the piece, drawn before it so that the piece covers its upper part.
  p.Fill(Ellipse(50, 91, 30, 6), Solid(Hex(0x000000, 0.22f)));
  if (m.band >= 4) {
    // Starts at 0.3 for band 4 and gains 0.04 a band; band 15 reaches 0.74, and the cap holds from
    // band 16 on, so the halo never turns solid.
    const float strength = std::min(0.3f + 0.04f * static_cast<float>(m.band - 4), 0.75f);
    p.Fill(Circle(50, 50, 48), Radial(50, 50, 48, WithAlpha(m.light, strength), WithAlpha(m.light, 0.0f)));
  }
  if (m.band >= 10) {
    // Gives 8, 10 or 12 rays by the remainder of the band: band 10 has 10, band 11 has 12 and band
    // 12 has 8.
    const int rays = 8 + (m.band % 3) * 2;
    for (int i = 0; i < rays; ++i) {
      const float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(rays);
      // Sine for x and minus cosine for y put angle 0 at the top, since y grows downwards. Each
      // ray is a thin triangle from the centre to two rim points 0.13 radians apart.
      const float ex = 50 + std::sin(a) * 48, ey = 50 - std::cos(a) * 48;
      const float sx = 50 + std::sin(a + 0.13f) * 48, sy = 50 - std::cos(a + 0.13f) * 48;
      p.Fill(Polygon({{50, 50}, {ex, ey}, {sx, sy}}), Radial(50, 50, 48, WithAlpha(m.accent, 0.4f), WithAlpha(m.accent, 0)));
    }
  }
}

// Scatters four-pointed stars over the finished piece. The seed comes from the sprite's name, so
// two pieces of the same tier but different kinds sparkle in different places.
void Sparkles(Paint& p, const Material& m, uint32_t seed) {
  if (m.band < 7) return;
  // Band 7 gets 2 stars, band 9 gets 3, and the limit of 6 is reached at band 15.
  const int n = std::min(2 + (m.band - 7) / 2, 6);
  for (int i = 0; i < n; ++i) {
    // Even indices give x, odd ones give y, and the size below starts at index 50, so no value is
    // used twice. The centres stay within 10 to 80 across and 8 to 68 down, away from the badge in
    // the lower right corner.
    const float x = 10 + Noise(seed, i * 2) * 70, y = 8 + Noise(seed, i * 2 + 1) * 60;
    const float r = 3.5f + Noise(seed, i + 50) * 3.0f;
    p.Fill(Star(x, y, r, r * 0.28f, 4), Solid(Hex(0xffffff, 0.95f)));
  }
}

// A cut stone as a diamond of half-width r, lit from above, with a white glint up and to the left.
// It is drawn upright wherever it goes, so callers on turned weapons pass a point that is already
// turned.
void Gem(Paint& p, float x, float y, float r, Rgba c) {
  p.FillOutlined(Polygon({{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}), Linear(x, y - r, Shade(c, 1.5f), x, y + r, Shade(c, 0.6f)),
                 1.2f, kInk);
  p.Fill(Circle(x - r * 0.25f, y - r * 0.3f, r * 0.25f), Solid(Hex(0xffffff, 0.8f)));
}

void TierBadge(Paint& p, int tier, std::vector<Label>& labels) {
  p.FillOutlined(Circle(84, 84, 12.5f), Linear(84, 71, Hex(0x3a3f58), 84, 96, Hex(0x151826)), 1.8f, Hex(0xf4d27a));
  // The number goes out as a label for the caller. Three digits would not fit the disc at height
  // 14, so tiers from 100 on use 10.
  labels.push_back({std::to_string(tier), 84, 84.5f, tier >= 100 ? 10.0f : 14.0f, kWhite, Hex(0x000000, 0.0f)});
}

Brush Metal(const Material& m, float x0, float y0, float x1, float y1) { return Linear(x0, y0, m.light, x1, y1, m.dark); }

// Weapons are drawn upright, then turned and enlarged so that they fill the piece's square.
constexpr float kWeaponScale = 1.22f;

// A point of the upright drawing after the turn (and enlargement) used for the piece.
P Turned(float x, float y, float turn) {
  // Must do to a point what TurnedShape does to a shape, or gems would float off the guard. For
  // the dagger the guard's middle (50, 67) turned by 45 degrees lands near (35.3, 64.7): 17 *
  // 0.707 * 1.22 is about 14.7, taken from x and added to y.
  const float c = std::cos(turn), s = std::sin(turn);
  return {50 + ((x - 50) * c - (y - 50) * s) * kWeaponScale, 50 + ((x - 50) * s + (y - 50) * c) * kWeaponScale};
}

// Turning and enlarging share the centre (50, 50), so their order does not matter; moving either
// centre would break the match with Turned.
Shape TurnedShape(Shape s, float turn) { return Scale(Rotate(std::move(s), turn, 50, 50), kWeaponScale, 50, 50); }

// Daggers, swords and greatswords: one blade drawn upright and turned, longer and wider by variant.
void DrawBlade(Paint& p, const Material& m, float tip, float hilt, float half, float guard, float gripLength) {
  // `tip` and `hilt` are heights of the upright drawing, `half` is half the blade's width and
  // `guard` half the crosspiece's length. Only shapes pass through R; the brushes keep the
  // square's own axes, so the shading does not turn with the blade.
  const float turn = kPi / 4;
  auto R = [&](Shape s) { return TurnedShape(std::move(s), turn); };
  // The point widens over twice the half-width: the dagger starts at 34 with half 9, so it is at
  // full width from 52 down to the hilt at 64.
  Shape blade = Polygon({{50, tip}, {50 + half, tip + half * 2}, {50 + half, hilt}, {50 - half, hilt}, {50 - half, tip + half * 2}});
  p.FillOutlined(R(blade), Linear(50 - half, 0, m.light, 50 + half, 0, Shade(m.base, 0.8f)), 2.0f, kInk);
  // Lightens one side of the centre line only, which makes the flat blade look ridged; it stays a
  // little inside the outline so that the ink is not painted over.
  p.Fill(R(Polygon({{50, tip + 3}, {50 + half * 0.85f, tip + half * 2 + 1}, {50 + half * 0.85f, hilt - 1}, {50, hilt - 1}})),
         Solid(Hex(0xffffff, 0.22f)));
  // The groove's thickness follows the blade, 1.35 for a half-width of 9, with a floor of 0.8 so
  // that it stays visible on a narrow one.
  p.Fill(R(Capsule(50, tip + half * 2 + 2, 50, hilt - 3, std::max(0.8f, half * 0.15f))), Solid(WithAlpha(m.dark, 0.6f)));
  Shape cross = RoundBox(50, hilt + 3, guard, 4.2f, 3.0f);
  // From band 3 on the guard gets round ends. They are joined into one shape before filling, so no
  // ink line runs between bar and ball.
  if (m.band >= 3) cross = Union(cross, Union(Circle(50 - guard, hilt + 1, 4.5f), Circle(50 + guard, hilt + 1, 4.5f)));
  // Fittings turn to gold from band 2 on; below that they are darker shades of the blade's own
  // material.
  const Rgba goldA = m.band >= 2 ? Hex(0xf6d36a) : Shade(m.base, 0.8f), goldB = m.band >= 2 ? Hex(0x9a6a10) : Shade(m.base, 0.45f);
  p.FillOutlined(R(cross), Linear(0, hilt, goldA, 0, hilt + 7, goldB), 2.0f, kInk);
  // The pommel is centred 5 below the grip's end with radius 5, so stopping at 88 keeps the
  // upright drawing above 98. The greatsword ends its grip at 54 + 28 = 82 and is not cut.
  const float grip = std::min(hilt + gripLength, 88.0f);
  p.FillOutlined(R(Capsule(50, hilt + 7, 50, grip, 3.8f)), Linear(46, 0, Hex(0x8a4a22), 54, 0, Hex(0x4a2410)), 2.0f, kInk);
  p.FillOutlined(R(Circle(50, grip + 5, 5.0f)), Linear(0, grip, goldA, 0, grip + 10, goldB), 2.0f, kInk);
  if (m.band >= 2) {
    const P g = Turned(50, hilt + 3, turn);
    Gem(p, g.x, g.y, 4.5f, m.accent);
  }
  if (m.band >= 8) {
    // The same two points as the round ends of the guard, taken through the turn, so that the
    // stones sit in them.
    const P a = Turned(50 - guard, hilt + 1, turn), b = Turned(50 + guard, hilt + 1, turn);
    Gem(p, a.x, a.y, 3.2f, m.accent);
    Gem(p, b.x, b.y, 3.2f, m.accent);
  }
}

// The axe's head reaches out sideways: turned less than the blades, drawn smaller and moved left, so that
// the whole head stays inside the piece's square at every reach.
void DrawAxe(Paint& p, const Material& m) {
  const float turn = kPi / 6;
  constexpr float kAxeScale = 0.86f, kAxeDx = -12.0f, kAxeDy = 3.0f;
  // Turns, shrinks and then moves, in that order; the gem at the end repeats these steps by hand,
  // so both must change together.
  auto R = [&](Shape s) { return Move(Scale(Rotate(std::move(s), turn, 50, 50), kAxeScale, 50, 50), kAxeDx, kAxeDy); };
  // The haft comes first because the head, the back piece and the cap overlap it.
  p.FillOutlined(R(Capsule(46, 10, 46, 94, 4.5f)), Linear(42, 0, Hex(0xa86a3a), 50, 0, Hex(0x5a3418)), 2.0f, kInk);
  for (int i = 0; i < 3; ++i) p.Fill(R(RoundBox(46, 74 + 6.0f * static_cast<float>(i), 5.2f, 1.2f, 1.0f)), Solid(Hex(0x2a160a, 0.7f)));
  // The blade grows by one unit a band, from 34 to 46, and stops at band 12; the head's outline
  // and highlight are both measured from this reach.
  const float reach = 34.0f + static_cast<float>(std::min(m.band, 12));
  Shape head = Polygon({{48, 16}, {58, 14}, {46 + reach, 2}, {54 + reach * 0.9f, 28}, {46 + reach, 56}, {58, 44}, {48, 44}});
  p.FillOutlined(R(head), Metal(m, 50, 6, 82, 56), 2.2f, kInk);
  p.Fill(R(Polygon({{47 + reach, 6}, {53 + reach * 0.9f, 28}, {47 + reach, 52}, {44 + reach, 28}})), Solid(Hex(0xffffff, 0.35f)));
  // From band 3 on a second blade balances the head; plainer axes have a blunt block at the back.
  if (m.band >= 3) {
    p.FillOutlined(R(Polygon({{44, 18}, {26, 12}, {30, 30}, {26, 48}, {44, 42}})), Metal(m, 26, 12, 44, 48), 2.0f, kInk);
  } else {
    p.FillOutlined(R(RoundBox(40, 30, 6, 10, 2)), Metal(m, 34, 20, 46, 40), 2.0f, kInk);
  }
  p.FillOutlined(R(Circle(46, 9, 4.5f)), Solid(m.band >= 2 ? Hex(0xf6d36a) : m.dark), 1.6f, kInk);
  if (m.band >= 2) {
    // Turned cannot be used here, as it has the other weapons' scale and no shift. For the point
    // (54, 30) and 30 degrees this gives about (49.6, 39.8), on the head next to the haft.
    const float c = std::cos(turn), s = std::sin(turn);
    const P g{50 + ((54 - 50) * c - (30 - 50) * s) * kAxeScale + kAxeDx, 50 + ((54 - 50) * s + (30 - 50) * c) * kAxeScale + kAxeDy};
    Gem(p, g.x, g.y, 4.5f, m.accent);
  }
}

// Lists the outline of a shield with a flat top and a pointed foot, in one direction round: along
// the top, down the right curve to the point and back up the left one. All three sizes scale it,
// so the same call with smaller numbers gives the field inside the rim.
std::vector<P> HeaterShield(float top, float bottom, float half) {
  std::vector<P> pts;
  pts.push_back({50 - half, top});
  pts.push_back({50 + half, top});
  // The sides curve in from 38 percent of the height: for top 8 and bottom 95 that is about 41.
  const float shoulder = top + (bottom - top) * 0.38f;
  for (int i = 0; i <= 12; ++i) {
    const float t = static_cast<float>(i) / 12.0f;
    // The width shrinks with the square of t while the height follows a sine: at t = 0.5 three
    // quarters of the half-width are left at about 71 percent of the way down. At t = 1 the width
    // is 0, which closes the point.
    pts.push_back({50 + half * (1 - t * t), shoulder + (bottom - shoulder) * std::sin(t * kPi / 2)});
  }
  // Starts at 11 because the first loop has already added the foot at i = 12; running backwards
  // keeps the outline from crossing itself.
  for (int i = 11; i >= 0; --i) {
    const float t = static_cast<float>(i) / 12.0f;
    pts.push_back({50 - half * (1 - t * t), shoulder + (bottom - shoulder) * std::sin(t * kPi / 2)});
  }
  return pts;
}

// Bucklers, round shields, kite shields and tower shields, each with a field colour and an emblem.
void DrawShield(Paint& p, int tier, const Material& m) {
  static const std::array<uint32_t, 8> kFields = {0x2f5fb0, 0xb02f3a, 0x2f8a4a, 0x6a3aa0, 0x1c2a4a, 0xc08a20, 0x2aa0a0, 0x8a2a6a};
  // Eight field colours take turns by band, so band 8 wears the colour of band 0 again, now with
  // another metal.
  const Rgba field = Hex(kFields[static_cast<size_t>(m.band % 8)]);
  // The four tiers of a band differ in build, not in metal: 0 is the buckler, 1 the round shield,
  // 2 the pointed one and 3 the tower.
  const int variant = (tier - 1) % 4;
  Shape outer, inner;
  float cy = 50;
  // Inner repeats outer 7 units smaller, 34 and 27 or 42 and 35, which leaves a metal rim of even
  // width on the round shields. The pointed shield also lifts cy to 45, since its body narrows
  // towards the foot.
  switch (variant) {
    case 0: outer = Circle(50, 50, 34), inner = Circle(50, 50, 27); break;
    case 1: outer = Circle(50, 50, 42), inner = Circle(50, 50, 35); break;
    case 2: outer = Polygon(HeaterShield(8, 95, 38)), inner = Polygon(HeaterShield(15, 86, 31)), cy = 45; break;
    default:
      outer = Union(RoundBox(50, 56, 32, 38, 8), Circle(50, 22, 32));
      // The circle arches the top of the tower, and this cut trims whatever reaches past the
      // straight sides and the upper edge.
      outer = Intersect(outer, RoundBox(50, 50, 32, 46, 6));
      inner = Intersect(Union(RoundBox(50, 56, 25, 31, 6), Circle(50, 24, 25)), RoundBox(50, 50, 25, 39, 5));
      break;
  }
  p.FillOutlined(outer, Metal(m, 20, 8, 80, 95), 2.4f, kInk);
  p.Fill(inner, Linear(30, 15, Shade(field, 1.25f), 70, 88, Shade(field, 0.7f)));
  const Rgba emblem = Shade(m.light, 1.1f);
  // The buckler is its own piece: planks behind a big boss, where the other shields carry an emblem.
  const int emblemKind = variant == 0 ? -1 : m.band % 4;
  switch (emblemKind) {
    case -1:
      for (int i = -2; i <= 2; ++i) {
        // Five thin dark lines at x = 28, 39, 50, 61 and 72. Like the emblems below they are cut
        // by the inner shape, so nothing spills over the rim.
        p.Fill(Intersect(RoundBox(50 + 11.0f * static_cast<float>(i), cy, 0.9f, 40, 0), inner), Solid(WithAlpha(kInk, 0.45f)));
      }
      break;
    case 0:
      p.Fill(Intersect(Union(RoundBox(50, cy, 4.5f, 40, 1), RoundBox(50, cy - 6, 40, 4.5f, 1)), inner), Solid(emblem));
      break;
    case 1:
      p.Fill(Intersect(Polygon({{10, cy + 16}, {50, cy - 14}, {90, cy + 16}, {90, cy + 28}, {50, cy - 2}, {10, cy + 28}}), inner), Solid(emblem));
      break;
    case 2:
      p.Fill(Intersect(RoundBox(30, cy - 16, 20, 18, 0), inner), Solid(WithAlpha(emblem, 0.9f)));
      p.Fill(Intersect(RoundBox(70, cy + 18, 20, 18, 0), inner), Solid(WithAlpha(emblem, 0.9f)));
      break;
    default:
      p.FillOutlined(Intersect(Star(50, cy, 20, 8, 5), inner), Solid(emblem), 1.5f, WithAlpha(kInk, 0.6f));
      break;
  }
  // A pale slanting sheen over the field, drawn after the emblem so that both look to be under one
  // polish.
  p.Fill(Intersect(inner, Polygon({{14, 10}, {50, 10}, {22, 64}})), Solid(Hex(0xffffff, 0.14f)));
  // Only the buckler of the first band goes without rivets.
  if (variant >= 1 || m.band >= 1) {
    const int rivets = variant <= 1 ? 8 : 5;
    for (int i = 0; i < rivets; ++i) {
      P at;
      if (variant <= 1) {
        const float a = static_cast<float>(i) * 2 * kPi / static_cast<float>(rivets);
        // Halfway across the rim in both cases: between 27 and 34 for the buckler, between 35 and
        // 42 for the round shield. Changing those circles means changing these radii.
        const float r = variant == 0 ? 30.5f : 38.5f;
        at = {50 + std::sin(a) * r, 50 - std::cos(a) * r};
      } else {
        // Shields with a flat top carry five rivets in a row along it, at x = 22, 36, 50, 64 and
        // 78.
        at = {22 + 14 * static_cast<float>(i), variant == 2 ? 11.5f : 11.0f};
      }
      p.FillOutlined(Circle(at.x, at.y, 1.8f), Solid(m.light), 0.8f, kInk);
    }
  }
  // The buckler's boss is its main feature and stays at 13; on the others it covers the middle of
  // the emblem and grows from 7 to 9 at band 2, when it also has to hold a gem.
  const float boss = variant == 0 ? 13.0f : m.band >= 2 ? 9.0f : 7.0f;
  p.FillOutlined(Circle(50, cy, boss), Radial(47, cy - 3, boss + 3, m.light, m.dark), 1.8f, kInk);
  if (m.band >= 2) Gem(p, 50, cy, 5.5f, m.accent);
  if (m.band >= 6) {
    Gem(p, 30, cy - 14, 3.6f, m.accent);
    Gem(p, 70, cy - 14, 3.6f, m.accent);
  }
}

// Caps, helms, great helms and crowns.
void DrawHelm(Paint& p, int tier, const Material& m) {
  // Within a band the tiers run cap, helm, great helm and crown. The crown and the cap return
  // early; the other two share the code at the end.
  const int variant = (tier - 1) % 4;
  if (variant == 3) {  // a crown
    Shape crown = Polygon({{16, 78}, {14, 30}, {30, 52}, {40, 22}, {50, 46}, {60, 22}, {70, 52}, {86, 30}, {84, 78}});
    p.FillOutlined(crown, Linear(0, 22, m.light, 0, 78, m.dark), 2.4f, kInk);
    p.FillOutlined(RoundBox(50, 76, 36, 8, 3), Metal(m, 14, 68, 86, 84), 2.0f, kInk);
    // One ball for each of the four tall points, set 2 units above its tip: the outer tips are at
    // 30, the inner ones at 22. The equality tests are exact because x takes these same literals.
    for (float x : {14.0f, 40.0f, 60.0f, 86.0f}) p.FillOutlined(Circle(x, x == 14.0f || x == 86.0f ? 28.0f : 20.0f, 4), Solid(m.light), 1.4f, kInk);
    Gem(p, 50, 62, 6, m.accent);
    // The side stones are there from the start but stay dull until band 2 gives them the accent
    // colour.
    Gem(p, 30, 66, 4, m.band >= 2 ? m.accent : m.dark);
    Gem(p, 70, 66, 4, m.band >= 2 ? m.accent : m.dark);
    p.Fill(Polygon({{20, 40}, {28, 54}, {22, 72}}), Solid(Hex(0xffffff, 0.25f)));
    return;
  }
  if (variant == 2) {  // a plume or horns on the great helm
    // Even bands wear a plume and odd ones horns. Both are drawn before the dome, which then hides
    // their lower ends.
    if (m.band % 2 == 0) {
      // The plume's hue moves 53 degrees for each band: band 0 is red at 0, and band 2 lands on
      // 106, a green.
      const Rgba plume = Hsv(static_cast<float>(m.band * 53 % 360), 0.75f, 0.9f);
      p.FillOutlined(Polygon({{44, 22}, {50, 2}, {72, 0}, {88, 12}, {62, 12}, {58, 22}}), Linear(50, 2, Shade(plume, 1.3f), 70, 22, Shade(plume, 0.6f)),
                     2.0f, kInk);
    } else {
      for (int side = 0; side < 2; ++side) {
        Shape horn = Polygon({{24, 38}, {10, 28}, {6, 8}, {18, 20}, {30, 30}});
        if (side == 1) horn = MirrorX(horn, 50);
        p.FillOutlined(horn, Linear(8, 8, Hex(0xfff4d8), 28, 38, Hex(0xb09a70)), 1.8f, kInk);
      }
    }
  }
  if (variant == 0) {  // a cap: a dome with a brim
    // The circle is cut off at height 70 to make a dome; the brim on the next line spans 60 to 72
    // and covers the cut.
    p.FillOutlined(Intersect(Circle(50, 62, 32), RoundBox(50, 44, 40, 26, 0)), Radial(40, 40, 46, m.light, m.dark), 2.4f, kInk);
    p.FillOutlined(RoundBox(50, 66, 38, 6, 4), Metal(m, 12, 60, 88, 72), 2.0f, kInk);
    p.Fill(RoundBox(50, 46, 3, 24, 2), Solid(WithAlpha(m.dark, 0.5f)));
    p.Fill(Ellipse(38, 44, 7, 8), Solid(Hex(0xffffff, 0.3f)));
    if (m.band >= 2) Gem(p, 50, 56, 5, m.accent);
    return;
  }
  // Only variants 1 and 2 reach this point, so this flag chooses between the open helm and the
  // great helm for the rest of the function.
  const bool great = variant == 2;
  Shape dome = great ? Union(Intersect(Circle(50, 44, 30), RoundBox(50, 30, 40, 20, 0)), RoundBox(50, 60, 30, 28, 6))
                     : Union(Intersect(Circle(50, 52, 32), RoundBox(50, 40, 40, 28, 0)), RoundBox(50, 66, 28, 20, 9));
  p.FillOutlined(dome, Radial(40, 36, 50, m.light, m.dark), 2.4f, kInk);
  p.Fill(RoundBox(50, 54, 3.5f, 30, 2), Solid(WithAlpha(m.dark, 0.55f)));
  // The great helm has a wide slit with two breathing slots under it, the plain helm a T-shaped
  // opening. Joining the parts lets the next line grow them as one.
  Shape visor = great ? Union(RoundBox(50, 52, 24, 3.2f, 2), Union(RoundBox(38, 66, 2, 8, 1), RoundBox(62, 66, 2, 8, 1)))
                      : Union(RoundBox(50, 60, 22, 4.2f, 3), RoundBox(50, 70, 3.2f, 10, 2));
  // The pale edge is the same opening grown by 1.4 and painted first, so that only a thin border
  // shows round the dark one.
  p.Fill(Grow(visor, 1.4f), Solid(WithAlpha(m.light, 0.5f)));
  p.Fill(visor, Solid(Hex(0x0c0a14)));
  p.Fill(Ellipse(38, 36, 8, 11), Solid(Hex(0xffffff, 0.28f)));
  p.FillOutlined(RoundBox(50, great ? 88.0f : 86.0f, 31, 4, 3), Metal(m, 20, 82, 80, 90), 1.8f, kInk);
  if (m.band >= 2) Gem(p, 50, great ? 24.0f : 28.0f, 5.0f, m.accent);
  if (m.band >= 8) {
    for (int i = 0; i < 5; ++i) {
      // Five gold spikes at x = 30 to 70 crown the helms from band 8 on; the middle one ends at 8,
      // the others at 12.
      const float x = 30 + 10 * static_cast<float>(i);
      p.FillOutlined(Polygon({{x - 4, 22}, {x, 12 - (i == 2 ? 4.0f : 0.0f)}, {x + 4, 22}}), Solid(Hex(0xffd84a)), 1.2f, kInk);
    }
  }
}

void PetEyes(Paint& p, float y, float spread, const Material& m) {
  for (int side = 0; side < 2; ++side) {
    // Side 0 is the left eye. White, pupil and glint are all placed from this x, so `spread` moves
    // each eye as a whole.
    const float x = 50 + (side == 0 ? -spread : spread);
    p.FillOutlined(Ellipse(x, y, 6.5f, 8), Solid(kWhite), 1.4f, kInk);
    // Both pupils shift the same way, right and down, so the pet looks in one direction. From band
    // 5 on they take the material's accent colour.
    p.Fill(Circle(x + 1, y + 2, 4), Solid(m.band >= 5 ? m.accent : Hex(0x1a1420)));
    p.Fill(Circle(x + 2.2f, y, 1.6f), Solid(kWhite));
    // A soft blush below each eye, pushed outwards on both sides.
    p.Fill(Ellipse(x + (side == 0 ? -6.0f : 6.0f), y + 10, 4.5f, 2.5f), Solid(Hex(0xff7090, 0.5f)));
  }
}

// Slimes, foxes, griffins and dragons, coloured by their material.
void DrawPet(Paint& p, int tier, const Material& m, bool attacking = false) {
  // Tier 1 is the slime, 2 the fox, 3 the griffin and 4 the dragon, and the four repeat in the
  // next material.
  const int species = (tier - 1) % 4;
  // Half material and half the animal's own colour: the material tells the bands apart, yet a fox
  // still looks orange and a dragon green.
  const Rgba fur = Mix(m.base, species == 1 ? Hex(0xf08a3a) : species == 2 ? Hex(0xe8d0a0) : species == 3 ? Hex(0x4ac070) : Hex(0x7ad0ff), 0.5f);
  const Rgba dark = Shade(fur, 0.55f);
  // Painted first, so that the body covers the inner ends and the lines seem to trail behind it.
  if (attacking) {  // speed lines behind a pet leaping forward
    for (int i = 0; i < 3; ++i) p.Fill(Capsule(2, 40 + 12 * static_cast<float>(i), 20, 40 + 12 * static_cast<float>(i), 1.6f), Solid(Hex(0xffffff, 0.7f)));
  }
  if (species == 0) {  // slime
    Shape body = Union(Ellipse(50, 66, 36, 26), Union(Circle(50, 44, 18), Circle(60, 30, 6)));
    p.FillOutlined(body, Radial(40, 46, 50, Shade(fur, 1.4f), dark), 2.4f, kInk);
    p.Fill(Ellipse(36, 52, 6, 9), Solid(Hex(0xffffff, 0.45f)));
    PetEyes(p, 58, 11, m);
    // A smile is the lower arc of a small ring: the box keeps only the part between 69 and 75.
    p.Fill(Intersect(Ring(Circle(50, 68, 5), 1.6f), RoundBox(50, 72, 6, 3, 0)), Solid(kInk));
  } else if (species == 1) {  // fox
    // Tail and ears come before the body, which hides where they join.
    p.FillOutlined(Polygon({{70, 76}, {94, 50}, {96, 70}, {82, 88}}), Linear(70, 50, fur, 96, 88, Hex(0xffffff)), 2.0f, kInk);
    for (int side = 0; side < 2; ++side) {
      Shape ear = Polygon({{24, 42}, {24, 10}, {46, 32}});
      if (side == 1) ear = MirrorX(ear, 50);
      p.FillOutlined(ear, Solid(fur), 2.0f, kInk);
      Shape inner = Polygon({{28, 38}, {28, 20}, {40, 32}});
      if (side == 1) inner = MirrorX(inner, 50);
      p.Fill(inner, Solid(Hex(0xffd0c0)));
    }
    p.FillOutlined(Union(Ellipse(50, 56, 28, 26), Union(Ellipse(36, 84, 8, 6), Ellipse(64, 84, 8, 6))), Radial(42, 44, 44, Shade(fur, 1.25f), dark), 2.4f, kInk);
    // The pale muzzle is cut by the body's own ellipse, so it cannot run over the outline.
    p.Fill(Intersect(Ellipse(50, 66, 18, 14), Ellipse(50, 56, 28, 26)), Solid(Hex(0xfff6ea)));
    PetEyes(p, 52, 11, m);
    p.Fill(Ellipse(50, 62, 3, 2.2f), Solid(kInk));
  } else {  // griffin or dragon: wings, and beak or horns
    for (int side = 0; side < 2; ++side) {
      // The griffin's wing is feathered and lower, the dragon's reaches up to a point; one side is
      // drawn and mirrored about x = 50.
      Shape wing = species == 2 ? Polygon({{30, 56}, {4, 30}, {8, 44}, {2, 50}, {10, 58}, {6, 66}, {30, 68}})
                                : Polygon({{30, 54}, {6, 20}, {12, 40}, {2, 44}, {14, 56}, {8, 66}, {30, 66}});
      if (side == 1) wing = MirrorX(wing, 50);
      p.FillOutlined(wing, Linear(6, 20, species == 2 ? Hex(0xffffff) : Shade(fur, 1.3f), 30, 66, Shade(fur, 0.8f)), 1.8f, kInk);
    }
    // Dragons get two horns and a tail, griffins a row of three head feathers; all of these go
    // under the body drawn next.
    if (species == 3) {
      p.FillOutlined(Polygon({{36, 36}, {28, 10}, {44, 30}}), Solid(Hex(0xfff0d0)), 1.8f, kInk);
      p.FillOutlined(Polygon({{64, 36}, {72, 10}, {56, 30}}), Solid(Hex(0xfff0d0)), 1.8f, kInk);
      p.FillOutlined(Polygon({{66, 82}, {92, 86}, {98, 74}, {88, 90}, {64, 92}}), Solid(dark), 1.6f, kInk);
    } else {
      for (int i = 0; i < 3; ++i) p.FillOutlined(Ellipse(40 + 10 * static_cast<float>(i), 28, 3, 7), Solid(Hex(0xffffff)), 1.2f, kInk);
    }
    p.FillOutlined(Union(Ellipse(50, 58, 28, 27), Union(Ellipse(36, 86, 8, 5), Ellipse(64, 86, 8, 5))), Radial(42, 46, 44, Shade(fur, 1.25f), dark),
                   2.4f, kInk);
    p.Fill(Ellipse(50, 72, 15, 10), Solid(WithAlpha(Shade(fur, 1.5f), 0.8f)));
    PetEyes(p, 52, 11, m);
    if (species == 2) {
      p.FillOutlined(Polygon({{44, 60}, {56, 60}, {50, 70}}), Solid(Hex(0xffb020)), 1.4f, kInk);
    } else {
      p.Fill(Circle(45, 63, 1.3f), Solid(kInk));
      p.Fill(Circle(55, 63, 1.3f), Solid(kInk));
    }
  }
  // The same animal in the next materials wears markings of its own, so that no two tiers of a kind look
  // alike at board size: spots, then stripes, then a blaze, in turn.
  const Shape body = species == 0 ? Ellipse(50, 66, 36, 26) : species == 1 ? Ellipse(50, 56, 28, 26) : Ellipse(50, 58, 28, 27);
  // The shape above repeats the main ellipse of each body and serves only to clip the markings, so
  // it has to follow any change to the bodies. Dark marks go on even bands and cream ones on odd
  // bands.
  const Rgba mark = m.band % 2 == 0 ? Shade(fur, 0.45f) : Hex(0xfff6e0);
  // Bands 1, 2 and 3 get spots, stripes and a star; band 0 and each fourth band after it stay
  // plain.
  switch (m.band % 4) {
    case 1: {
      // The slime's body sits lower than the others, so its spots start at 78 instead of 72.
      const float low = species == 0 ? 78.0f : 72.0f;
      p.FillOutlined(Intersect(Union(Circle(33, low - 5, 7.5f), Union(Circle(67, low - 7, 7), Circle(50, low + 4, 6.5f))), body),
                     Solid(mark), 1.0f, kInk);
      break;
    }
    case 2:
      for (int side = 0; side < 2; ++side) {
        Shape stripes = Union(Capsule(18, 56, 36, 61, 3.6f), Union(Capsule(16, 68, 35, 70, 3.6f), Capsule(20, 80, 37, 78, 3.6f)));
        if (side == 1) stripes = MirrorX(stripes, 50);
        p.Fill(Intersect(stripes, body), Solid(mark));
      }
      break;
    case 3:
      p.FillOutlined(Star(50, species == 0 ? 36.0f : 40.0f, 9, 4, 5), Solid(Hex(0xfff6e0)), 1.2f, kInk);
      break;
    default:
      break;
  }
  if (m.band >= 6) {
    // From band 6 on the pet wears a small crown; it is drawn last so that it lies over the head
    // and any blaze.
    p.FillOutlined(Polygon({{38, 26}, {38, 14}, {44, 20}, {50, 10}, {56, 20}, {62, 14}, {62, 26}}), Solid(Hex(0xffd84a)), 1.5f, kInk);
    Gem(p, 50, 22, 2.6f, m.accent);
  }
}

void DrawItem(Paint& p, SpriteKind kind, int tier, std::vector<Label>& labels, uint32_t seed, bool worn = false) {
  // Raised before the material and the variant are worked out: tier 0 would make the variant -1,
  // which no weapon shape stands for.
  tier = std::max(tier, 1);
  const Material m = TierMaterial(tier);
  const int variant = (tier - 1) % 4;
  // The aura has to be painted before the piece, while sparkles and badge go over it at the end; a
  // worn piece gets none of the three.
  if (!worn) TierAura(p, m);
  switch (kind) {
    case SpriteKind::Weapon:
      // Four shapes a player tells apart at a glance: a short broad dagger, a long slender sword, an axe,
      // and a greatsword with a wide blade and a two-handed grip.
      if (variant == 0) DrawBlade(p, m, 34, 64, 9.0f, 9, 14);        // dagger
      else if (variant == 1) DrawBlade(p, m, 4, 62, 5.5f, 17, 18);   // sword
      else if (variant == 2) DrawAxe(p, m);                          // axe
      else DrawBlade(p, m, 0, 54, 12.5f, 25, 28);                    // greatsword
      break;
    case SpriteKind::Shield: DrawShield(p, tier, m); break;
    // Plumes, horns and wings reach the edge of the square as drawn: helms and pets a little smaller.
    case SpriteKind::Helm:
      // Shrinks what follows to 90 percent about (50, 52). The view stays in force until it is set
      // again, so each branch that changes it also puts it back.
      p.SetView(0.9f, 50, 52);
      DrawHelm(p, tier, m);
      // Back to full size before the sparkles and the badge, which must sit at the same place on
      // each kind of piece.
      p.SetView(1.0f, 0, 0);
      break;
    default:
      p.SetView(0.88f, 50, 50);
      DrawPet(p, tier, m);
      p.SetView(1.0f, 0, 0);
      break;
  }
  // A piece on the warrior ends here, so its label list stays as it came in.
  if (worn) return;
  Sparkles(p, m, seed);
  TierBadge(p, tier, labels);
}

void DrawStar(Paint& p) {
  // A fading glow wider than the star itself, laid down first so that it shows only round the
  // points and between them.
  p.Fill(Circle(50, 52, 46), Radial(50, 52, 46, Hex(0xfff2a0, 0.6f), Hex(0xfff2a0, 0.0f)));
  p.FillOutlined(Star(50, 54, 40, 18, 5), Linear(50, 14, Hex(0xfff27a), 50, 90, Hex(0xf0a010)), 3.0f, Hex(0x8a4a00));
  p.Fill(Star(50, 54, 26, 12, 5), Solid(Hex(0xffffff, 0.25f)));
  p.Fill(Circle(40, 44, 4), Solid(Hex(0xffffff, 0.8f)));
}

void DrawGoblinBag(Paint& p) {
  p.Fill(Ellipse(50, 92, 30, 5), Solid(Hex(0x000000, 0.25f)));
  // Belly and neck are one joined shape, so the outline runs round the whole sack; the red band
  // drawn later hides the fold between neck and top.
  Shape sack = Union(Ellipse(50, 64, 34, 28), Polygon({{36, 40}, {64, 40}, {58, 28}, {42, 28}}));
  p.FillOutlined(sack, Radial(40, 50, 50, Hex(0xc49a5a), Hex(0x6a4420)), 2.4f, kInk);
  p.FillOutlined(Polygon({{38, 28}, {30, 12}, {44, 20}, {50, 10}, {56, 20}, {70, 12}, {62, 28}}), Solid(Hex(0xb08048)), 2.0f, kInk);
  p.FillOutlined(RoundBox(50, 33, 17, 4, 3), Solid(Hex(0xd83a3a)), 1.6f, kInk);
  // The goblin's face sewn on the front.
  p.FillOutlined(Union(Circle(50, 66, 15), Union(Polygon({{36, 62}, {22, 54}, {38, 70}}), Polygon({{64, 62}, {78, 54}, {62, 70}}))),
                 Solid(Hex(0x6ac04a)), 1.8f, kInk);
  // Yellow eyes first, then the dark pupils at the same centres; the two teeth likewise go over
  // the black mouth.
  p.Fill(Circle(44, 63, 3), Solid(Hex(0xfff04a)));
  p.Fill(Circle(56, 63, 3), Solid(Hex(0xfff04a)));
  p.Fill(Circle(44, 63, 1.3f), Solid(kInk));
  p.Fill(Circle(56, 63, 1.3f), Solid(kInk));
  p.Fill(Polygon({{42, 72}, {58, 72}, {50, 77}}), Solid(kInk));
  p.Fill(Polygon({{45, 72}, {47, 72}, {46, 75}}), Solid(kWhite));
  p.Fill(Polygon({{53, 72}, {55, 72}, {54, 75}}), Solid(kWhite));
  p.Fill(Ellipse(34, 52, 6, 9), Solid(Hex(0xffffff, 0.18f)));
}

void DrawHammer(Paint& p) {
  // The hammer is described upright and each part turned by -36 degrees about the centre, so a new
  // part can be placed without working out the angle.
  const float turn = -kPi / 5;
  auto R = [&](Shape s) { return Rotate(std::move(s), turn, 50, 50); };
  p.FillOutlined(R(Capsule(50, 34, 50, 92, 5)), Linear(45, 0, Hex(0xc08050), 55, 0, Hex(0x6a3a18)), 2.2f, kInk);
  p.FillOutlined(R(RoundBox(50, 84, 6.5f, 8, 2)), Solid(Hex(0x3a2a24)), 1.6f, kInk);
  // The head goes over the handle's top end, and the two striking faces then go over the ends of
  // the head.
  p.FillOutlined(R(RoundBox(50, 24, 30, 14, 4)), Linear(0, 10, Hex(0xd8e2ec), 0, 38, Hex(0x4a5664)), 2.4f, kInk);
  p.FillOutlined(R(RoundBox(22, 24, 5, 16, 2)), Solid(Hex(0x9aa8b8)), 2.0f, kInk);
  p.FillOutlined(R(RoundBox(78, 24, 5, 16, 2)), Solid(Hex(0x9aa8b8)), 2.0f, kInk);
  p.Fill(R(RoundBox(50, 16, 24, 3, 2)), Solid(Hex(0xffffff, 0.5f)));
}

void DrawAnvil(Paint& p) {
  p.Fill(Ellipse(50, 92, 44, 6), Solid(Hex(0x000000, 0.3f)));
  const Rgba iron0 = Hex(0x5c6a7c), iron1 = Hex(0x262c36);
  // Base, waist, and the face with its horn.
  p.FillOutlined(Polygon({{20, 90}, {80, 90}, {72, 78}, {28, 78}}), Linear(0, 78, iron0, 0, 90, iron1), 2.4f, kInk);
  // Built from the ground up, each part overlapping the one before: the waist stands on the base
  // at 78, and the face covers the waist's top from 54 to 56.
  p.FillOutlined(Polygon({{34, 78}, {66, 78}, {60, 54}, {40, 54}}), Linear(34, 0, iron0, 66, 0, iron1), 2.4f, kInk);
  Shape face = Polygon({{4, 34}, {22, 42}, {30, 56}, {84, 56}, {90, 48}, {96, 48}, {96, 32}, {24, 32}});
  p.FillOutlined(face, Linear(0, 32, Hex(0x8494a8), 0, 56, Hex(0x303846)), 2.6f, kInk);
  p.Fill(Polygon({{10, 34}, {96, 34}, {96, 38}, {22, 38}}), Solid(Hex(0xe8f0ff, 0.6f)));
  p.Fill(RoundBox(80, 36, 3, 2, 1), Solid(Hex(0x101418)));
  // A warm glow where the hot metal would lie; the gradient fades to nothing along the ellipse's
  // length, so it has no edge.
  p.Fill(Ellipse(54, 34, 16, 3), Radial(54, 34, 16, Hex(0xffb040, 0.9f), Hex(0xff6a00, 0.0f)));
}

void DrawCoin(Paint& p) {
  p.FillOutlined(Circle(50, 50, 44), Linear(20, 10, Hex(0xffe27a), 80, 90, Hex(0xc07a10)), 3.0f, Hex(0x6a3a00));
  // The darker ring separates the raised rim from the inner disc, whose radius is a little
  // smaller.
  p.Fill(Ring(Circle(50, 50, 35), 3.0f), Solid(Hex(0x9a5a08, 0.7f)));
  p.Fill(Circle(50, 50, 33), Linear(30, 20, Hex(0xffd24a), 70, 80, Hex(0xe09a18)));
  p.FillOutlined(Star(50, 52, 20, 9, 5), Solid(Hex(0xfff0a0)), 2.0f, Hex(0xa86a08));
  p.Fill(Ellipse(34, 30, 10, 6), Solid(Hex(0xffffff, 0.5f)));
}

void DrawDiamond(Paint& p) {
  const std::vector<P> outline = {{24, 30}, {40, 14}, {60, 14}, {76, 30}, {50, 88}};
  p.Fill(Circle(50, 50, 48), Radial(50, 50, 48, Hex(0x9af0ff, 0.45f), Hex(0x9af0ff, 0.0f)));
  p.FillOutlined(Polygon(outline), Solid(Hex(0x3ac8f0)), 3.0f, Hex(0x0a3a6a));
  // The facets reuse the corners of the outline, (24, 30), (76, 30) and (50, 88), so moving a
  // corner there means moving it here too.
  p.Fill(Polygon({{24, 30}, {76, 30}, {50, 88}}), Linear(50, 30, Hex(0x2aa0e0), 50, 88, Hex(0x1a5ab0)));
  p.Fill(Polygon({{40, 14}, {60, 14}, {64, 30}, {36, 30}}), Solid(Hex(0xc8f6ff)));
  p.Fill(Polygon({{36, 30}, {50, 88}, {42, 30}}), Solid(Hex(0xffffff, 0.3f)));
  // A dark facet on the right against the pale one on the left gives the stone its depth.
  p.Fill(Polygon({{58, 30}, {64, 30}, {50, 88}}), Solid(Hex(0x0a2a6a, 0.3f)));
  p.Fill(Star(34, 22, 7, 2, 4), Solid(kWhite));
}

// Interface plates: sizes in pixels, whatever the plate's size, so corners and borders stay crisp.
void DrawPlate(Paint& p, Rgba top, Rgba bottom, Rgba border, Rgba inner, float radiusPx, float borderPx, bool gloss) {
  // One pixel in drawing units: at a scale of 2 a radius of 22 pixels becomes 11 units. Pixel
  // sizes are multiplied by it, which keeps a border equally thick on a small and on a large
  // plate.
  const float u = 1.0f / p.Scale();
  const float W = p.Width(), H = p.Height();
  const float r = radiusPx * u, b = borderPx * u;
  // The border colour fills the whole plate and the face is painted over it. The half pixel taken
  // off each side keeps the edge within the picture.
  Shape outer = RoundBox(W / 2, H / 2, W / 2 - 0.5f * u, H / 2 - 0.5f * u, r);
  p.Fill(outer, Solid(border));
  // The face's corner radius is smaller by the border, so that the border stays equally wide round
  // the corners; max stops it at 0 when the border is thicker than the radius.
  Shape face = RoundBox(W / 2, H / 2, W / 2 - b, H / 2 - b, std::max(r - b, 0.0f));
  p.Fill(face, Linear(0, 0, top, 0, H, bottom));
  // A fully transparent inner colour means no line at all. Otherwise it is 1.5 pixels wide on an
  // outline 3 pixels inside the face.
  if (inner.a > 0) p.Fill(Ring(Grow(face, -3.0f * u), 1.5f * u), Solid(inner));
  if (gloss) {
    // The shine covers a rounded strip from 8 to 48 percent of the height and is cut by the face,
    // so it never lies on the border.
    p.Fill(Intersect(face, RoundBox(W / 2, H * 0.28f, W / 2 - b - 3 * u, H * 0.2f, std::max(r - b - 2 * u, 0.0f))),
           Linear(0, 0, Hex(0xffffff, 0.45f), 0, H * 0.5f, Hex(0xffffff, 0.05f)));
  }
}

void DrawShade(Paint& p) { p.Flood(Solid(kWhite)); }

struct Palette {
  Rgba skin, hair, armor, trim, cape, weapon;
};

void DrawWarrior(Paint& p, int id, bool rage, bool armed) {
  static const std::array<std::array<uint32_t, 6>, 8> kLooks = {{
      {0xf2c8a0, 0x7a4a20, 0x7a8ea8, 0xf0c040, 0xc03030, 0xd8e0ea},
      {0xe8b890, 0xf0d060, 0x3a6ac0, 0xf0f0f0, 0x2a3a80, 0xe0e8f0},
      {0xc08a60, 0x2a1a10, 0x3a8a4a, 0xe0b040, 0x1a5a2a, 0xb08040},
      {0xf6d0b0, 0xe04a2a, 0x8a3ab0, 0xffd84a, 0x5a1a7a, 0xc0f0ff},
      {0x8a5a3a, 0x101010, 0xc08a30, 0x6a2a10, 0xe0a020, 0xe0e0e0},
      {0xf0d0b8, 0xe8e8f0, 0xe8eef6, 0x4aa0f0, 0x2a80d0, 0x9ae0ff},
      {0xd8a880, 0x5a2a6a, 0x2a2a34, 0xe03040, 0x801020, 0xff5a3a},
      {0xffe0c8, 0xff9ac8, 0xf0a0c0, 0xffffff, 0xffd0e8, 0xffe070},
  }};
  // Adding 8 before the second remainder keeps the index in 0 to 7 for negative ids as well: -1
  // gives 7. Warrior 8 looks like warrior 0 again.
  const auto& l = kLooks[static_cast<size_t>(((id % 8) + 8) % 8)];
  const Palette c{Hex(l[0]), Hex(l[1]), Hex(l[2]), Hex(l[3]), Hex(l[4]), Hex(l[5])};
  p.Fill(Ellipse(50, 94, 26, 4.5f), Solid(Hex(0x000000, 0.28f)));
  // The red haze and the flames go down before the body, so the warrior stands in front of them.
  if (rage) {
    p.Fill(Ellipse(50, 56, 46, 46), Radial(50, 56, 46, Hex(0xff3a1a, 0.6f), Hex(0xff3a1a, 0.0f)));
    p.Fill(Polygon({{20, 92}, {14, 50}, {28, 62}, {30, 20}, {44, 46}, {50, 6}, {58, 46}, {70, 20}, {72, 62}, {86, 50}, {80, 92}}),
           Linear(0, 6, Hex(0xffe070, 0.7f), 0, 92, Hex(0xff4010, 0.2f)));
  }
  // Cape behind, legs, body, arm with the weapon, head.
  p.FillOutlined(Polygon({{36, 46}, {58, 46}, {60, 84}, {48, 80}, {30, 88}}), Linear(40, 46, Shade(c.cape, 1.2f), 40, 88, Shade(c.cape, 0.6f)),
                 2.0f, kInk);
  // Legs before boots and both before the body, which covers the tops of the legs.
  p.FillOutlined(RoundBox(42, 82, 5.5f, 10, 3), Solid(Shade(c.armor, 0.7f)), 2.0f, kInk);
  p.FillOutlined(RoundBox(58, 82, 5.5f, 10, 3), Solid(Shade(c.armor, 0.7f)), 2.0f, kInk);
  p.FillOutlined(RoundBox(41, 91, 7.5f, 3.5f, 2), Solid(Hex(0x4a2a18)), 1.6f, kInk);
  p.FillOutlined(RoundBox(59, 91, 7.5f, 3.5f, 2), Solid(Hex(0x4a2a18)), 1.6f, kInk);
  p.FillOutlined(RoundBox(50, 62, 16, 15, 6), Linear(36, 48, Shade(c.armor, 1.3f), 64, 78, Shade(c.armor, 0.65f)), 2.2f, kInk);
  p.Fill(RoundBox(50, 70, 16, 2.5f, 1), Solid(c.trim));
  p.Fill(Star(50, 60, 6, 2.6f, id % 2 == 0 ? 4 : 5), Solid(c.trim));
  // The weapon differs by warrior: sword, spear, axe, staff; a warrior wearing a piece holds that instead.
  const int weapon = armed ? id % 4 : -1;
  if (weapon == 0) {
    // Blade and crosspiece are turned by the same angle about the same point (72, 60), next to the
    // hand, which keeps them together.
    p.FillOutlined(Rotate(Polygon({{80, 18}, {84, 24}, {84, 58}, {76, 58}, {76, 24}}), 0.35f, 72, 60), Solid(c.weapon), 1.8f, kInk);
    p.FillOutlined(Rotate(RoundBox(80, 60, 9, 2.5f, 1), 0.35f, 72, 60), Solid(c.trim), 1.5f, kInk);
  } else if (weapon == 1) {
    p.FillOutlined(Capsule(74, 88, 80, 14, 2.2f), Solid(Hex(0x8a5a30)), 1.5f, kInk);
    p.FillOutlined(Polygon({{80, 2}, {86, 16}, {80, 22}, {74, 16}}), Solid(c.weapon), 1.6f, kInk);
  } else if (weapon == 2) {
    p.FillOutlined(Capsule(72, 84, 76, 26, 2.5f), Solid(Hex(0x8a5a30)), 1.5f, kInk);
    p.FillOutlined(Polygon({{76, 24}, {94, 16}, {96, 34}, {78, 38}}), Solid(c.weapon), 1.8f, kInk);
  } else if (weapon == 3) {
    p.FillOutlined(Capsule(76, 88, 76, 22, 2.5f), Solid(Hex(0x6a3a20)), 1.5f, kInk);
    p.Fill(Circle(76, 18, 10), Radial(76, 18, 10, Hex(0xffffff, 0.9f), WithAlpha(c.weapon, 0.0f)));
    p.FillOutlined(Circle(76, 18, 5), Solid(c.weapon), 1.5f, kInk);
  }
  // The fist is painted after the weapon, so that it appears to close round the grip.
  p.FillOutlined(Circle(70, 64, 5.5f), Solid(c.skin), 1.8f, kInk);
  p.FillOutlined(Circle(30, 62, 5.5f), Solid(Shade(c.armor, 0.8f)), 1.8f, kInk);
  p.FillOutlined(Circle(50, 32, 17), Radial(46, 28, 22, Shade(c.skin, 1.15f), Shade(c.skin, 0.85f)), 2.2f, kInk);
  // The head goes by id in threes: 0 a helmet, 1 short hair, 2 hair with a long lock at the side.
  if (id % 3 == 0) {  // a helmet with a plume; the plume would stand out of a worn helm
    // The circle cut by the box leaves a cap that ends at 32, just above the eyes; the hair in the
    // other branch is made the same way.
    p.FillOutlined(Intersect(Circle(50, 30, 19), RoundBox(50, 20, 20, 12, 0)), Linear(0, 10, Shade(c.armor, 1.3f), 0, 32, Shade(c.armor, 0.7f)),
                   2.0f, kInk);
    if (armed) p.FillOutlined(Ellipse(50, 8, 5, 7), Solid(c.cape), 1.6f, kInk);
  } else {  // hair
    p.FillOutlined(Union(Intersect(Circle(50, 30, 19), RoundBox(50, 20, 20, 11, 0)), Circle(36, 32, 6)), Solid(c.hair), 2.0f, kInk);
    if (id % 3 == 2) p.FillOutlined(Capsule(34, 34, 30, 52, 4.5f), Solid(c.hair), 1.8f, kInk);
  }
  // In rage the eyes turn red and two slanting brows follow; the small glints come afterwards so
  // that they stay on top.
  p.Fill(Circle(56, 34, 2.6f), Solid(rage ? Hex(0xff2020) : kInk));
  p.Fill(Circle(46, 34, 2.6f), Solid(rage ? Hex(0xff2020) : kInk));
  if (rage) {
    p.Fill(Capsule(42, 28, 49, 31, 1.1f), Solid(kInk));
    p.Fill(Capsule(60, 28, 53, 31, 1.1f), Solid(kInk));
  }
  p.Fill(Circle(57, 33, 0.9f), Solid(kWhite));
  p.Fill(Circle(47, 33, 0.9f), Solid(kWhite));
  p.Fill(Ellipse(60, 40, 3, 1.6f), Solid(Hex(0xff7a7a, 0.5f)));
  p.Fill(Intersect(Ring(Circle(53, 38, 4), 1.4f), RoundBox(53, 42, 4, 2, 0)), Solid(kInk));
}

// A chapter's colours: a hue the monsters, skies and hills lean to.
float ChapterHue(int chapter) {
  static const std::array<float, 8> kHues = {110, 140, 40, 200, 90, 10, 280, 250};
  // Chapters count from 1 and repeat after eight: 1 and 9 both read entry 0. Chapter 0 wraps round
  // to the last entry, 250.
  return kHues[static_cast<size_t>(((chapter - 1) % 8 + 8) % 8)];
}

void MonsterEyes(Paint& p, float y, float spread, float r, Rgba iris, bool angry) {
  for (int side = 0; side < 2; ++side) {
    const float x = 50 + (side == 0 ? -spread : spread);
    p.FillOutlined(Circle(x, y, r), Solid(kWhite), 1.4f, kInk);
    // The left iris moves one unit right and the right one a unit left, so the monster looks at
    // something close in front of it.
    p.Fill(Circle(x - (side == 0 ? -1.0f : 1.0f), y + 0.8f, r * 0.55f), Solid(iris));
    p.Fill(Circle(x - r * 0.2f, y - r * 0.3f, r * 0.2f), Solid(kWhite));
    if (angry) {
      // Flips the brow for the right eye, so that both run down towards the nose from the outer
      // side.
      const float s = side == 0 ? 1.0f : -1.0f;
      p.Fill(Capsule(x - r * s, y - r * 1.3f, x + r * 0.9f * s, y - r * 0.6f, 1.6f), Solid(kInk));
    }
  }
}

// Which creature each chapter sends: three kinds of monster, the boss and the great boss (0 slime,
// 1 goblin, 2 skeleton, 3 bat, 4 mushroom).
int MonsterSpecies(int chapter, int n, bool boss, bool great) {
  // The first three columns are the ordinary monsters, the fourth is the boss and the fifth the
  // great boss. The row wraps in the same way as ChapterHue, so a chapter keeps its colours and
  // its creatures together.
  static const std::array<std::array<int, 5>, 8> kSpecies = {{
      {0, 4, 1, 1, 4},  // green meadow
      {3, 4, 1, 4, 3},  // dark forest
      {2, 1, 0, 2, 1},  // burning desert
      {0, 3, 2, 3, 2},  // frozen peaks
      {4, 0, 1, 0, 4},  // sunken swamp
      {3, 2, 1, 1, 3},  // volcano rim
      {3, 0, 4, 3, 0},  // sky ruins
      {2, 3, 1, 2, 1},  // demon castle
  }};
  const auto& row = kSpecies[static_cast<size_t>(((chapter - 1) % 8 + 8) % 8)];
  // Tested before `boss`, since a great boss is drawn with both flags set and would otherwise take
  // the boss's column.
  if (great) return row[4];
  if (boss) return row[3];
  // Monsters 1, 2 and 3 take the first three columns, and number 4 starts over with the first.
  return row[static_cast<size_t>(((n - 1) % 3 + 3) % 3)];
}

void DrawMonster(Paint& p, int chapter, int n, float size, bool boss, bool great) {
  // Each number moves the hue by 23 degrees, so monsters of one species still differ. In chapter 1
  // monster 2 has 110 + 46 = 156, and the great boss, also numbered 2, has 316.
  const float hue = ChapterHue(chapter) + static_cast<float>(n * 23) + (great ? 160.0f : 0.0f);
  const Rgba skin = Hsv(hue, 0.55f, boss ? 0.75f : 0.9f);
  const Rgba dark = Shade(skin, 0.5f);
  const int species = MonsterSpecies(chapter, n, boss, great);
  const float cx = 50, s = size;
  // X scales about the middle and Y about 96, so a smaller monster keeps its feet on the ground.
  // At size 0.85 height 96 stays 96, while height 8 comes down to 21.2. Radii are not covered by
  // these two and take `* s` themselves.
  auto X = [&](float v) { return cx + (v - 50) * s; };
  auto Y = [&](float v) { return 96 - (96 - v) * s; };
  p.Fill(Ellipse(50, 94, 30 * s, 4.5f), Solid(Hex(0x000000, 0.3f)));
  if (great) {
    p.Fill(Circle(50, 54, 48), Radial(50, 54, 48, Hsv(hue + 180, 0.8f, 1.0f, 0.5f), Hsv(hue + 180, 0.8f, 1.0f, 0.0f)));
    for (int i = 0; i < 9; ++i) {
      // Nine spikes fan out over the top, from -1.3 to 1.3 radians either side of straight up;
      // their bases lie 30 from the centre (50, 60) and their tips 47.
      const float a = -1.3f + 2.6f * static_cast<float>(i) / 8.0f;
      const float bx = 50 + std::sin(a) * 30, by = 60 - std::cos(a) * 30;
      p.Fill(Polygon({{bx - 6, by + 4}, {50 + std::sin(a) * 47, 60 - std::cos(a) * 47}, {bx + 6, by + 4}}),
             Linear(0, 10, Hex(0xffe070, 0.9f), 0, 60, Hex(0xa020ff, 0.5f)));
    }
  }
  if (boss || great) {
    for (int side = 0; side < 2; ++side) {
      // One horn is described and mirrored for the other side. Horns go before the body, while the
      // crown waits until after it, so the head sits between them.
      Shape horn = Polygon({{X(30), Y(36)}, {X(14), Y(8)}, {X(40), Y(26)}});
      if (side == 1) horn = MirrorX(horn, 50);
      p.FillOutlined(horn, Linear(0, Y(8), Hex(0xfff2d8), 0, Y(36), Hex(0x9a8460)), 1.8f, kInk);
    }
  }
  // The numbers are those of the species table. Each body uses X, Y and s throughout, so one set
  // of figures serves monster and boss.
  switch (species) {
    case 0: {  // slime
      Shape body = Union(Ellipse(X(50), Y(66), 34 * s, 28 * s), Circle(X(50), Y(42), 14 * s));
      p.FillOutlined(body, Radial(X(40), Y(50), 50 * s, Shade(skin, 1.4f), dark), 2.2f, kInk);
      p.Fill(Ellipse(X(36), Y(52), 6 * s, 9 * s), Solid(Hex(0xffffff, 0.45f)));
      // The slime frowns only as a boss; goblins and bats always do.
      MonsterEyes(p, Y(62), 11 * s, 6 * s, kInk, boss);
      // The smile is what the box leaves of a thin ring, its lower part only.
      p.Fill(Intersect(Ring(Circle(X(50), Y(70), 7 * s), 1.6f), RoundBox(X(50), Y(76), 8 * s, 3 * s, 0)), Solid(kInk));
      break;
    }
    case 1: {  // goblin
      // Ears first, then the body, then the head over both, which hides the joins.
      for (int side = 0; side < 2; ++side) {
        Shape ear = Polygon({{X(30), Y(42)}, {X(6), Y(30)}, {X(32), Y(56)}});
        if (side == 1) ear = MirrorX(ear, 50);
        p.FillOutlined(ear, Solid(skin), 1.8f, kInk);
      }
      p.FillOutlined(RoundBox(X(50), Y(80), 18 * s, 14 * s, 6 * s), Solid(Hsv(hue + 150, 0.4f, 0.5f)), 2.0f, kInk);
      p.FillOutlined(Circle(X(50), Y(48), 22 * s), Radial(X(44), Y(40), 28 * s, Shade(skin, 1.3f), dark), 2.2f, kInk);
      MonsterEyes(p, Y(46), 9 * s, 5.5f * s, Hex(0xd02020), true);
      p.Fill(Polygon({{X(40), Y(58)}, {X(60), Y(58)}, {X(50), Y(64)}}), Solid(kInk));
      p.Fill(Polygon({{X(43), Y(58)}, {X(46), Y(58)}, {X(44.5f), Y(62)}}), Solid(kWhite));
      p.Fill(Polygon({{X(54), Y(58)}, {X(57), Y(58)}, {X(55.5f), Y(62)}}), Solid(kWhite));
      // The club's shaft comes before its round head, which covers the upper end.
      p.FillOutlined(Capsule(X(74), Y(90), X(80), Y(58), 3 * s), Solid(Hex(0x7a5030)), 1.5f, kInk);
      p.FillOutlined(Circle(X(80), Y(56), 7 * s), Solid(Hex(0x6a4428)), 1.5f, kInk);
      break;
    }
    case 2: {  // skeleton
      const Rgba bone = Hex(0xf2ecdc);
      p.FillOutlined(RoundBox(X(50), Y(78), 13 * s, 14 * s, 4 * s), Solid(Shade(bone, 0.85f)), 2.0f, kInk);
      for (int i = 0; i < 3; ++i) p.Fill(RoundBox(X(50), Y(72 + 6.0f * static_cast<float>(i)), 10 * s, 1.2f * s, 1), Solid(kInk));
      // Skull and jaw are one shape with one outline; sockets, nose and teeth are then laid over
      // it in dark.
      p.FillOutlined(Union(Circle(X(50), Y(44), 21 * s), RoundBox(X(50), Y(60), 12 * s, 7 * s, 3 * s)), Radial(X(44), Y(38), 28 * s, kWhite, Shade(bone, 0.8f)),
                     2.2f, kInk);
      p.Fill(Circle(X(42), Y(45), 6 * s), Solid(Hex(0x1a1020)));
      p.Fill(Circle(X(58), Y(45), 6 * s), Solid(Hex(0x1a1020)));
      // Small lights in the dark sockets take the monster's hue, the only part of the skeleton
      // that changes with chapter and number.
      p.Fill(Circle(X(42), Y(45), 2.2f * s), Solid(Hsv(hue, 0.9f, 1.0f)));
      p.Fill(Circle(X(58), Y(45), 2.2f * s), Solid(Hsv(hue, 0.9f, 1.0f)));
      p.Fill(Polygon({{X(50), Y(50)}, {X(47), Y(56)}, {X(53), Y(56)}}), Solid(kInk));
      for (int i = 0; i < 4; ++i) p.Fill(RoundBox(X(43 + 4.6f * static_cast<float>(i)), Y(62), 1.0f * s, 3 * s, 0), Solid(kInk));
      break;
    }
    case 3: {  // bat
      for (int side = 0; side < 2; ++side) {
        // The left wing, with its scalloped lower edge; its inner end reaches under the body
        // painted later.
        Shape wing = Polygon({{X(40), Y(50)}, {X(4), Y(30)}, {X(10), Y(52)}, {X(2), Y(62)}, {X(16), Y(64)}, {X(18), Y(76)}, {X(40), Y(64)}});
        if (side == 1) wing = MirrorX(wing, 50);
        p.FillOutlined(wing, Linear(0, Y(30), Shade(skin, 0.9f), 0, Y(76), Shade(skin, 0.45f)), 1.8f, kInk);
      }
      p.FillOutlined(Polygon({{X(36), Y(40)}, {X(38), Y(22)}, {X(46), Y(34)}, {X(54), Y(34)}, {X(62), Y(22)}, {X(64), Y(40)}}), Solid(dark), 1.8f, kInk);
      p.FillOutlined(Ellipse(X(50), Y(54), 17 * s, 18 * s), Radial(X(44), Y(46), 24 * s, Shade(skin, 1.2f), dark), 2.2f, kInk);
      MonsterEyes(p, Y(50), 7 * s, 5 * s, Hex(0xffd020), true);
      p.Fill(Polygon({{X(44), Y(62)}, {X(47), Y(62)}, {X(45.5f), Y(67)}}), Solid(kWhite));
      p.Fill(Polygon({{X(53), Y(62)}, {X(56), Y(62)}, {X(54.5f), Y(67)}}), Solid(kWhite));
      break;
    }
    default: {  // mushroom
      p.FillOutlined(RoundBox(X(50), Y(74), 15 * s, 18 * s, 7 * s), Solid(Hex(0xf6ead0)), 2.0f, kInk);
      // An ellipse cut below height 56 leaves the domed cap; the stalk was painted first so that
      // the cap overhangs it.
      Shape cap = Intersect(Ellipse(X(50), Y(50), 38 * s, 30 * s), RoundBox(X(50), Y(38), 40 * s, 18 * s, 0));
      p.FillOutlined(cap, Radial(X(40), Y(30), 40 * s, Shade(skin, 1.3f), dark), 2.2f, kInk);
      for (int i = 0; i < 4; ++i) {
        // Four spots 12 units apart, alternately at heights 36 and 28.
        p.Fill(Circle(X(32 + 12.0f * static_cast<float>(i)), Y(i % 2 == 0 ? 36.0f : 28.0f), 4.5f * s), Solid(Hex(0xffffff, 0.9f)));
      }
      MonsterEyes(p, Y(70), 7 * s, 4.5f * s, kInk, boss);
      p.Fill(Intersect(Ring(Circle(X(50), Y(78), 4 * s), 1.4f), RoundBox(X(50), Y(82), 5 * s, 2 * s, 0)), Solid(kInk));
      break;
    }
  }
  if (boss || great) {
    // Bosses wear a crown between their horns. It is drawn last, over whatever head the species
    // has, at a height that suits all five.
    p.FillOutlined(Polygon({{X(34), Y(26)}, {X(34), Y(10)}, {X(42), Y(18)}, {X(50), Y(4)}, {X(58), Y(18)}, {X(66), Y(10)}, {X(66), Y(26)}}),
                   Linear(0, Y(4), Hex(0xfff07a), 0, Y(26), Hex(0xd09010)), 1.8f, kInk);
    Gem(p, X(50), Y(20), 3.5f * s, Hex(0xe02040));
  }
}

// Backgrounds: a sky by time of day, far and near ridges in the chapter's colours, and the road the
// warrior walks on.
void DrawBackground(Paint& p, int chapter, int phase) {
  const float W = p.Width(), H = p.Height();
  const float hue = ChapterHue(chapter);
  // The phase is left out of the seed, so hills, trees and stones keep their places while day
  // turns to dusk and night.
  const uint32_t seed = static_cast<uint32_t>(chapter * 7919 + 17);
  Rgba skyTop, skyLow, tint;
  if (phase == 0) {
    // The day sky leans only slightly to the chapter: hue 110 moves 205 down to 203. Dusk and
    // night use the same sky in each chapter.
    skyTop = Hsv(205 + (hue - 150) * 0.05f, 0.55f, 0.95f), skyLow = Hsv(190, 0.25f, 1.0f), tint = kWhite;
  } else if (phase == 1) {
    skyTop = Hsv(265, 0.5f, 0.55f), skyLow = Hsv(25, 0.7f, 1.0f), tint = Hsv(20, 0.35f, 1.0f);
  } else {
    skyTop = Hsv(235, 0.7f, 0.16f), skyLow = Hsv(245, 0.55f, 0.38f), tint = Hsv(230, 0.45f, 0.6f);
  }
  // Multiplies by the tint, so white leaves a colour as it is and the night tint darkens and cools
  // it; alpha is not touched.
  auto tinted = [&](Rgba c) { return Rgba{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a}; };
  p.Flood(Linear(0, 0, skyTop, 0, H * 0.7f, skyLow));
  if (phase == 2) {
    for (int i = 0; i < 40; ++i) {
      // Position, size and brightness read indices 100 apart, so that the 40 stars never share a
      // value between them.
      const float x = Noise(seed, i) * W, y = Noise(seed, i + 100) * H * 0.55f, r = 0.3f + Noise(seed, i + 200) * 0.7f;
      p.Fill(Circle(x, y, r), Solid(Hex(0xffffff, 0.5f + 0.5f * Noise(seed, i + 300))));
    }
    p.Fill(Circle(W * 0.78f, H * 0.16f, 12), Radial(W * 0.78f, H * 0.16f, 12, Hex(0xfff6d0, 0.35f), Hex(0xfff6d0, 0.0f)));
    // The moon is a disc with a second, slightly smaller disc taken out of its upper right, which
    // leaves a crescent.
    p.Fill(Minus(Circle(W * 0.78f, H * 0.16f, 6), Circle(W * 0.78f + 2.6f, H * 0.16f - 1.5f, 5.2f)), Solid(Hex(0xfff6d0)));
  } else {
    const Rgba sun = phase == 0 ? Hex(0xfff6b0) : Hex(0xffb060);
    // By day the sun stands high at 14 percent of the height. At dusk it is at 50 percent, where
    // the far ridge painted afterwards can cover part of it.
    const float sy = phase == 0 ? H * 0.14f : H * 0.5f;
    p.Fill(Circle(W * 0.2f, sy, 16), Radial(W * 0.2f, sy, 16, WithAlpha(sun, 0.6f), WithAlpha(sun, 0.0f)));
    p.Fill(Circle(W * 0.2f, sy, 7), Solid(sun));
    for (int i = 0; i < 4; ++i) {  // clouds
      const float x = Noise(seed, i + 400) * W, y = H * (0.08f + 0.25f * Noise(seed, i + 500));
      const Rgba cloud = phase == 0 ? Hex(0xffffff, 0.85f) : Hex(0xffd0c0, 0.6f);
      p.Fill(Union(Union(Ellipse(x, y, 10, 3.5f), Ellipse(x + 6, y - 2.5f, 6, 4)), Ellipse(x - 6, y - 1, 5, 3)), Solid(cloud));
    }
  }
  // Paints one band of hills: a wavy upper edge closed down to the bottom of the picture. `base`
  // is the mean height, `amp` the size of the waves, `salt` picks their offsets, and `sharp`
  // weighs the pointed part.
  auto ridge = [&](float base, float amp, int salt, Rgba top, Rgba bottom, float sharp) {
    std::vector<P> pts;
    pts.push_back({0, H});
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
      const float x = W * static_cast<float>(i) / static_cast<float>(steps);
      const float t = x / W * 6.2831853f;
      // Two smooth waves and one made of absolute sine values, whose sharp turns look like crags.
      // The offsets come from Noise at salt, salt + 1 and salt + 2, so salts closer than 3 would
      // share some.
      float y = base - amp * (0.55f * std::sin(t * 1.0f + Noise(seed, salt) * 6) + 0.3f * std::sin(t * 2.3f + Noise(seed, salt + 1) * 6) +
                              sharp * std::fabs(std::sin(t * 4.1f + Noise(seed, salt + 2) * 6)));
      pts.push_back({x, y});
    }
    pts.push_back({W, H});
    p.Fill(Polygon(std::move(pts)), Linear(0, base - amp, top, 0, H, bottom));
  };
  // The strip the warrior walks on starts here; everything above is scenery.
  const float ground = H * 0.78f;
  // The far ridge is paler and less saturated, which sets it back. Odd chapters get jagged
  // mountains with 0.7, even ones rolling hills with 0.2.
  ridge(H * 0.5f, H * 0.16f, 10, tinted(Hsv(hue + 20, 0.25f, 0.75f)), tinted(Hsv(hue + 20, 0.3f, 0.55f)), chapter % 2 ? 0.7f : 0.2f);
  if (chapter % 4 == 0) {  // snowy caps on the far ridge
    ridge(H * 0.5f, H * 0.16f, 10, WithAlpha(tinted(Hex(0xffffff)), 0.0f), WithAlpha(tinted(Hex(0xffffff)), 0.0f), 0.7f);
  }
  // The near ridge stands lower, is darker and covers the foot of the far one; salt 20 gives it
  // another outline.
  ridge(H * 0.64f, H * 0.1f, 20, tinted(Hsv(hue, 0.45f, 0.6f)), tinted(Hsv(hue, 0.5f, 0.38f)), 0.3f);
  // Trees or rocks along the near ridge.
  for (int i = 0; i < 14; ++i) {
    const float x = Noise(seed, i + 600) * W, y = H * 0.66f + Noise(seed, i + 700) * H * 0.08f;
    const float s = 3.0f + Noise(seed, i + 800) * 3.0f;
    // Chapters divisible by 3 have boulders; the others have trees made of a trunk and a triangle
    // that covers its top.
    if (chapter % 3 == 0) {
      p.Fill(Ellipse(x, y, s * 1.2f, s * 0.7f), Solid(tinted(Hsv(hue + 10, 0.2f, 0.35f))));
    } else {
      p.Fill(RoundBox(x, y + s * 0.6f, s * 0.18f, s * 0.6f, 0.2f), Solid(tinted(Hex(0x3a2414))));
      p.Fill(Polygon({{x, y - s * 1.6f}, {x + s, y + s * 0.3f}, {x - s, y + s * 0.3f}}), Solid(tinted(Hsv(hue + 15, 0.55f, 0.32f))));
    }
  }
  // Centre and half-height are both raised by 1, so the upper edge stays exactly at `ground` while
  // the box runs past the bottom and the sides and leaves no gap there.
  p.Fill(RoundBox(W / 2, (ground + H) / 2 + 1, W / 2 + 1, (H - ground) / 2 + 1, 0),
         Linear(0, ground, tinted(Hsv(hue - 10, 0.5f, 0.62f)), 0, H, tinted(Hsv(hue - 10, 0.55f, 0.35f))));
  // The road lies a little above the middle of the strip and takes up 32 percent of its height.
  p.Fill(RoundBox(W / 2, ground + (H - ground) * 0.45f, W / 2 + 1, (H - ground) * 0.16f, 0),
         Solid(tinted(Hsv(35, 0.35f, 0.72f, 0.9f))));
  for (int i = 0; i < 30; ++i) {
    // Thirty specks, read from 900 and from 950 on, so the two ranges do not meet.
    const float x = Noise(seed, i + 900) * W, y = ground + Noise(seed, i + 950) * (H - ground);
    p.Fill(Ellipse(x, y, 1.4f, 0.5f), Solid(tinted(Hsv(hue - 10, 0.4f, 0.3f, 0.5f))));
  }
}

// The workshop wall and table behind everything: slate-blue planks (warm pieces stand out on them),
// darker towards the edges.
void DrawBackdrop(Paint& p) {
  const float W = p.Width(), H = p.Height();
  p.Flood(Linear(0, 0, Hex(0x222a34), 0, H, Hex(0x161a20)));
  const int planks = 14;
  for (int i = 0; i < planks; ++i) {
    // Fourteen boards of equal height. Each box is 0.6 short at its top and bottom, and the dark
    // flood behind shows through as the joint.
    const float y0 = H * static_cast<float>(i) / planks, h = H / planks;
    // The shade of each board is a mix chosen by its index under a fixed seed, so the wall looks
    // the same each time.
    const Rgba wood = Mix(Hex(0x34404c), Hex(0x2a343e), Noise(17, i));
    p.Fill(RoundBox(W / 2, y0 + h / 2, W / 2 + 1, h / 2 - 0.6f, 1.5f), Linear(0, y0, Shade(wood, 1.12f), 0, y0 + h, Shade(wood, 0.85f)));
    for (int g = 0; g < 3; ++g) {
      // Three grain lines at a quarter, half and three quarters of the board; i * 3 + g gives each
      // its own noise index.
      const float gy = y0 + h * (0.25f + 0.25f * static_cast<float>(g)), gx = W * Noise(31, i * 3 + g);
      p.Fill(Ellipse(gx, gy, W * 0.3f, 0.35f), Solid(Hex(0x000000, 0.12f)));
    }
    for (float x : {W * 0.06f, W * 0.94f}) p.Fill(Circle(x, y0 + h / 2, 0.9f), Solid(Hex(0x1a1210, 0.8f)));
  }
  // The vignette is clear in the middle and reaches a little over half black at the edge. It goes
  // last, so boards and nails darken with it.
  p.Fill(RoundBox(W / 2, H / 2, W / 2 + 2, H / 2 + 2, 0), Radial(W / 2, H * 0.55f, H * 0.62f, Hex(0x000000, 0.0f), Hex(0x000000, 0.55f)));
}

void DrawBoom(Paint& p) {
  p.Fill(Circle(50, 50, 48), Radial(50, 50, 48, Hex(0xfff2a0, 0.9f), Hex(0xff6a00, 0.0f)));
  p.FillOutlined(Star(50, 50, 44, 22, 10, 0.15f), Radial(50, 50, 44, Hex(0xffe070), Hex(0xff5010)), 2.0f, Hex(0x7a2000));
  p.Fill(Star(50, 50, 26, 14, 8), Solid(Hex(0xfffbe0)));
  for (int i = 0; i < 5; ++i) {
    // Steps of 1.3 radians carry five puffs from 0 to 5.2, just short of a full turn, so they
    // surround the blast unevenly.
    const float a = static_cast<float>(i) * 1.3f;
    p.Fill(Circle(50 + std::cos(a) * 34, 50 + std::sin(a) * 34, 7), Solid(Hex(0x5a4a44, 0.6f)));
  }
}

void DrawHit(Paint& p) {
  // The flash is white in the middle and fades out within 40 units, the same reach as the star's
  // points.
  p.Fill(Circle(50, 50, 40), Radial(50, 50, 40, Hex(0xffffff, 0.8f), Hex(0xffe060, 0.0f)));
  p.FillOutlined(Star(50, 50, 40, 12, 8, 0.2f), Solid(Hex(0xfff6c0)), 2.0f, Hex(0xffa020));
  p.Fill(Circle(50, 50, 8), Solid(kWhite));
}

void DrawLightning(Paint& p, Rgba glow, Rgba core, float width) {
  const std::vector<P> bolt = {{56, 0}, {30, 46}, {48, 46}, {36, 100}, {72, 38}, {52, 38}, {68, 0}};
  std::vector<P> wide;
  // Stretches the bolt sideways about its middle line: with 1.35 a corner at x = 30 moves to 23,
  // while heights stay as they are.
  for (const P& q : bolt) wide.push_back({50 + (q.x - 50) * width, q.y});
  // The halo is the bolt's own shape grown by 6 and painted first, so it follows each bend.
  p.Fill(Grow(Polygon(wide), 6), Solid(WithAlpha(glow, 0.35f)));
  p.FillOutlined(Polygon(wide), Solid(core), 2.0f, glow);
}

void DrawSkull(Paint& p) {
  // Skull and jaw are joined before filling, so no line divides them; the features go on top.
  p.FillOutlined(Union(Circle(50, 44, 32), RoundBox(50, 72, 18, 12, 5)), Radial(42, 34, 40, kWhite, Hex(0xc8c0b0)), 2.6f, kInk);
  p.Fill(Ellipse(38, 46, 9, 10), Solid(Hex(0x1a1418)));
  p.Fill(Ellipse(62, 46, 9, 10), Solid(Hex(0x1a1418)));
  p.Fill(Polygon({{50, 58}, {45, 66}, {55, 66}}), Solid(Hex(0x1a1418)));
  for (int i = 0; i < 4; ++i) p.Fill(RoundBox(41 + 6 * static_cast<float>(i), 78, 1.2f, 5, 0), Solid(Hex(0x1a1418)));
}

void DrawSmoke(Paint& p) {
  const std::array<std::array<float, 3>, 6> puffs = {{{34, 60, 20}, {62, 58, 22}, {50, 40, 22}, {30, 38, 14}, {70, 36, 14}, {50, 72, 18}}};
  // Each puff is lit from its upper left, because the gradient's centre is moved 5 units that way.
  // Later puffs overlap earlier ones.
  for (const auto& c : puffs) p.Fill(Circle(c[0], c[1], c[2]), Radial(c[0] - 5, c[1] - 5, c[2] * 1.4f, Hex(0xf0f0f0, 0.95f), Hex(0x9a9aa4, 0.8f)));
}

void DrawUnknown(Paint& p, const std::string& name, std::vector<Label>& labels) {
  const float W = p.Width(), H = p.Height();
  // The colour comes from the whole name, so two unknown sprites with the same first letter can
  // usually still be told apart.
  const float hue = static_cast<float>(HashText(name) % 360);
  p.FillOutlined(RoundBox(W / 2, H / 2, W / 2 - 4, H / 2 - 4, 14), Linear(0, 0, Hsv(hue, 0.35f, 0.95f), 0, H, Hsv(hue, 0.55f, 0.6f)), 2.5f,
                 Hsv(hue, 0.6f, 0.3f));
  p.Fill(Ring(RoundBox(W / 2, H / 2, W / 2 - 10, H / 2 - 10, 9), 1.5f), Solid(Hex(0xffffff, 0.45f)));
  std::string initial = name.empty() ? std::string("?") : name.substr(0, 1);
  // Only the plain letters a to z are raised; digits and other characters are shown as they are.
  if (!initial.empty() && initial[0] >= 'a' && initial[0] <= 'z') initial[0] = static_cast<char>(initial[0] - 'a' + 'A');
  // The letter's height follows the shorter side, so it fits on wide plates and on tall ones.
  labels.push_back({initial, W / 2, H / 2, std::min(W, H) * 0.55f, kWhite, Hsv(hue, 0.6f, 0.25f)});
}


// The ground the warrior walks on, as a tile that repeats left to right without a seam.
void DrawBackgroundFront(Paint& p, int chapter, int phase) {
  const float W = p.Width(), H = p.Height();
  // Chapter 0 stands for the dungeon, which has grey stone and bricks in place of grass, path and
  // flowers.
  const bool dungeon = chapter == 0;
  const float hue = dungeon ? 30.0f : ChapterHue(chapter);
  // As in the background the phase plays no part, so the ground keeps its stones and flowers as
  // the light changes.
  const uint32_t seed = static_cast<uint32_t>(chapter * 131 + 7);
  const Rgba tint = phase == 0 ? kWhite : phase == 1 ? Hsv(20, 0.3f, 1.0f) : Hsv(230, 0.4f, 0.62f);
  auto tinted = [&](Rgba c) { return Rgba{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a}; };
  auto wave = [&](float x, int salt) {
    // Whole periods over the tile, so both ends meet.
    const float t = x / W * 6.2831853f;
    // 3, 7 and 13 are whole numbers, so the sum has the same value at x = 0 and x = W; a fraction
    // here would leave a step where two tiles meet. The weights add up to 1, so callers can read
    // their factor as the greatest height.
    return std::sin(t * 3 + Noise(seed, salt) * 6) * 0.5f + std::sin(t * 7 + Noise(seed, salt + 1) * 6) * 0.3f +
           std::sin(t * 13 + Noise(seed, salt + 2) * 6) * 0.2f;
  };
  std::vector<P> top;
  // The outline starts and ends one unit outside the picture, which keeps the polygon's side edges
  // out of view.
  top.push_back({-1, H + 1});
  for (int i = 0; i <= 96; ++i) {
    const float x = W * static_cast<float>(i) / 96.0f;
    top.push_back({x, H * 0.3f + wave(x, 1) * 4.0f});
  }
  top.push_back({W + 1, H + 1});
  const Rgba soil0 = dungeon ? Hex(0x4a4450) : Hsv(hue - 80, 0.45f, 0.55f), soil1 = dungeon ? Hex(0x221e28) : Hsv(hue - 80, 0.5f, 0.28f);
  p.Fill(Polygon(top), Linear(0, H * 0.3f, tinted(soil0), 0, H, tinted(soil1)));
  if (dungeon) {
    for (int row = 0; row < 3; ++row) {
      for (int i = 0; i < 12; ++i) {
        // Three courses of twelve bricks; the middle course is shifted by half a brick, as in a
        // real wall.
        const float x = W * (static_cast<float>(i) + (row % 2) * 0.5f) / 12.0f, y = H * (0.45f + 0.18f * static_cast<float>(row));
        p.Fill(Ring(RoundBox(x, y, W / 24 - 1, H * 0.08f, 2), 1.2f), Solid(tinted(Hex(0x141018, 0.7f))));
      }
    }
  } else {
    // Grass on top, a path along the middle, stones and flowers.
    std::vector<P> grass;
    grass.push_back({-1, H * 0.3f});
    for (int i = 0; i <= 96; ++i) {
      const float x = W * static_cast<float>(i) / 96.0f;
      // Each odd point is raised by 4, which turns the soil's edge into blades. The first and the
      // last point, 0 and 96, are both even, so the grass also joins at the seam.
      grass.push_back({x, H * 0.3f + wave(x, 1) * 4.0f - (i % 2 ? 4.0f : 0.0f)});
    }
    // Returns from right to left to close the strip. Salt 4 reads noise 4 to 6 where the upper
    // edge reads 1 to 3, so the two edges do not run parallel.
    for (int i = 96; i >= 0; --i) {
      const float x = W * static_cast<float>(i) / 96.0f;
      grass.push_back({x, H * 0.42f + wave(x, 4) * 3.0f});
    }
    p.Fill(Polygon(grass), Linear(0, H * 0.2f, tinted(Hsv(hue, 0.6f, 0.75f)), 0, H * 0.45f, tinted(Hsv(hue, 0.65f, 0.45f))));
    p.Fill(RoundBox(W / 2, H * 0.66f, W / 2 + 2, H * 0.1f, 0), Solid(tinted(Hsv(35, 0.4f, 0.7f, 0.8f))));
  }
  for (int i = 0; i < 18; ++i) {
    const float x = Noise(seed, i + 10) * W, y = H * (0.5f + 0.4f * Noise(seed, i + 40)), r = 1.5f + 2.5f * Noise(seed, i + 70);
    // Each stone is painted three times, one tile width apart. One that crosses the right edge at
    // x = W - 1 then shows its other part at x = -1, on the left, and the seam stays hidden.
    for (float dx : {-W, 0.0f, W}) {
      p.Fill(Ellipse(x + dx, y, r * 1.4f, r), Solid(tinted(dungeon ? Hex(0x6a6070) : Hsv(hue - 60, 0.15f, 0.5f))));
      p.Fill(Ellipse(x + dx - r * 0.3f, y - r * 0.3f, r * 0.6f, r * 0.35f), Solid(Hex(0xffffff, 0.25f)));
    }
  }
  if (!dungeon) {
    for (int i = 0; i < 10; ++i) {
      // The height keeps flowers between 32 and 40 percent of the tile, on the grass and above the
      // path.
      const float x = Noise(seed, i + 100) * W, y = H * (0.32f + 0.08f * Noise(seed, i + 120));
      const Rgba petal = Hsv(static_cast<float>(i * 67 % 360), 0.5f, 1.0f);
      // The same three copies as for the stones, so that a petal cut by the edge carries on in the
      // next tile.
      for (float dx : {-W, 0.0f, W}) {
        p.Fill(Circle(x + dx, y, 1.4f), Solid(tinted(petal)));
        p.Fill(Circle(x + dx, y, 0.5f), Solid(tinted(Hex(0xfff080))));
      }
    }
  }
}

void DrawDungeonTop(Paint& p) {
  const float W = p.Width(), H = p.Height();
  const uint32_t seed = 99;
  std::vector<P> rock;
  rock.push_back({-1, -1});
  for (int i = 0; i <= 60; ++i) {
    const float x = W * static_cast<float>(i) / 60.0f;
    // Each third point hangs down to between 55 and 90 percent of the height, the others stay
    // between 35 and 45, which makes stalactites with gaps between.
    const float drip = (i % 3 == 1) ? H * (0.55f + 0.35f * Noise(seed, i)) : H * (0.35f + 0.1f * Noise(seed, i + 80));
    rock.push_back({x, drip});
  }
  // Ends above the picture, as it began, so the rock fills everything from the top edge down to
  // the drips.
  rock.push_back({W + 1, -1});
  p.Fill(Polygon(rock), Linear(0, 0, Hex(0x3a3444), 0, H, Hex(0x16121c)));
  p.Fill(RoundBox(W / 2, H * 0.08f, W / 2 + 1, H * 0.1f, 0), Solid(Hex(0x0c0a10)));
}

void DrawFire(Paint& p, Rgba outer, Rgba inner, Rgba core) {
  // A low glow, a tall outer flame, a smaller hot one and a pale heart, each over the last. The
  // colours are passed in, so one drawing serves both the normal and the black fire.
  p.Fill(Ellipse(50, 70, 40, 28), Radial(50, 70, 40, WithAlpha(outer, 0.45f), WithAlpha(outer, 0.0f)));
  p.Fill(Polygon({{22, 90}, {18, 60}, {32, 36}, {34, 56}, {46, 8}, {58, 44}, {66, 28}, {80, 60}, {78, 90}}),
         Linear(0, 8, WithAlpha(inner, 0.9f), 0, 90, outer));
  p.Fill(Polygon({{34, 90}, {32, 70}, {42, 52}, {48, 30}, {58, 58}, {68, 70}, {66, 90}}), Linear(0, 30, core, 0, 90, inner));
  p.Fill(Ellipse(50, 84, 14, 8), Solid(WithAlpha(kWhite, 0.7f)));
}

void DrawStageChange(Paint& p) {
  const float W = p.Width(), H = p.Height();
  p.Flood(Linear(0, 0, Hex(0x0c0a16), 0, H, Hex(0x2a1a3a)));
  for (int i = 0; i < 12; ++i) {
    // Dark bars at twelve equal steps, starting on the left edge itself, so half of the first one
    // is cut off.
    const float x = W * static_cast<float>(i) / 12.0f;
    p.Fill(RoundBox(x, H / 2, 1.5f, H / 2 + 1, 0), Solid(Hex(0x000000, 0.25f)));
  }
  p.Fill(Star(W / 2, H / 2, 30, 12, 8), Radial(W / 2, H / 2, 30, Hex(0xffd870, 0.5f), Hex(0xffd870, 0.0f)));
}

void DrawNumberBurst(Paint& p, bool critical) {
  const Rgba c0 = critical ? Hex(0xfff070) : Hex(0xffb060), c1 = critical ? Hex(0xff3030) : Hex(0xd05a20);
  // A critical hit gets a larger burst with 12 points instead of 9 and stronger colours; both fade
  // from the warm middle to the rim.
  p.Fill(Star(50, 50, critical ? 48.0f : 40.0f, critical ? 26.0f : 24.0f, critical ? 12 : 9, 0.1f),
         Radial(50, 50, 48, WithAlpha(c0, critical ? 0.8f : 0.5f), WithAlpha(c1, critical ? 0.7f : 0.35f)));
}

// A bar: a track with a glossy fill; the game tints it and scales it to show what is left.
void DrawBar(Paint& p, Rgba fill) {
  const float u = 1.0f / p.Scale();
  const float W = p.Width(), H = p.Height();
  p.Fill(RoundBox(W / 2, H / 2, W / 2 - 0.5f * u, H / 2 - 0.5f * u, H / 2), Solid(Hex(0x140e12)));
  // Two pixels of the dark track stay visible on each side, whatever the size of the bar.
  Shape inner = RoundBox(W / 2, H / 2, W / 2 - 2 * u, H / 2 - 2 * u, H / 2);
  p.Fill(inner, Linear(0, 0, Shade(fill, 1.35f), 0, H, Shade(fill, 0.7f)));
  p.Fill(Intersect(inner, RoundBox(W / 2, H * 0.3f, W / 2, H * 0.16f, 0)), Solid(Hex(0xffffff, 0.35f)));
}

void DrawTimerRing(Paint& p) {
  p.Fill(Ring(Circle(50, 50, 40), 14), Solid(kWhite));
  p.Fill(Ring(Circle(50, 50, 47), 2.5f), Solid(Hex(0xffffff, 0.6f)));
}

void DrawBurst(Paint& p, const std::string& caption, std::vector<Label>& labels) {
  // The hue depends on the caption and not on the sprite's name, so double_rate and make_fast_2,
  // which both say x2, look alike.
  const float hue = static_cast<float>(HashText(caption) % 360);
  p.Fill(Circle(50, 50, 48), Radial(50, 50, 48, Hsv(hue, 0.4f, 1.0f, 0.7f), Hsv(hue, 0.6f, 1.0f, 0.0f)));
  p.FillOutlined(Star(50, 50, 40, 28, 14), Radial(50, 44, 40, Hsv(hue, 0.25f, 1.0f), Hsv(hue, 0.75f, 0.85f)), 2.5f, Hsv(hue, 0.8f, 0.3f));
  // Longer words get smaller letters to stay inside the star: "x2" uses 30, "SAVED" with five
  // letters 18 and "LEVEL UP" 13.
  const float height = caption.size() <= 3 ? 30.0f : caption.size() <= 5 ? 18.0f : 13.0f;
  labels.push_back({caption, 50, 51, height, kWhite, Hsv(hue, 0.8f, 0.25f)});
}

void DrawHand(Paint& p) {
  const Rgba skin = Hex(0xffd8b8);
  // Palm and pointing finger are one shape; the bent fingers are only slightly darker strokes laid
  // over it.
  p.FillOutlined(Union(RoundBox(54, 66, 22, 24, 10), Capsule(44, 52, 44, 12, 7)), Linear(30, 10, Shade(skin, 1.1f), 70, 90, Shade(skin, 0.8f)), 2.6f, kInk);
  for (int i = 0; i < 3; ++i) p.Fill(Capsule(54 + 9 * static_cast<float>(i), 46, 54 + 9 * static_cast<float>(i), 56, 4), Solid(Shade(skin, 0.92f)));
  p.FillOutlined(RoundBox(56, 92, 20, 6, 3), Solid(Hex(0x3a7ad8)), 2.0f, kInk);
}

void DrawHighlightCircle(Paint& p) {
  // Clear in the middle and half white at the rim, so that what the circle points at stays
  // visible.
  p.Fill(Circle(50, 50, 49), Radial(50, 50, 49, Hex(0xffffff, 0.0f), Hex(0xffffff, 0.5f)));
  p.Fill(Ring(Circle(50, 50, 44), 5), Solid(kWhite));
}

void DrawLock(Paint& p) {
  // The shackle is the upper part of a ring with two straight legs. The legs run down to 59 and
  // the lock's body, painted next, starts at 47 and covers their ends.
  const Shape shackle = Union(Intersect(Ring(Circle(50, 40, 19), 7), RoundBox(50, 30, 30, 18, 0)),
                              Union(RoundBox(34.5f, 50, 3.5f, 9, 0), RoundBox(65.5f, 50, 3.5f, 9, 0)));
  p.FillOutlined(shackle, Linear(30, 20, Hex(0xe8e8f0), 70, 60, Hex(0x8088a0)), 2.4f, kInk);
  p.FillOutlined(RoundBox(50, 68, 27, 21, 6), Linear(0, 48, Hex(0xffd060), 0, 90, Hex(0xb07818)), 2.6f, kInk);
  p.Fill(Union(Circle(50, 64, 5.5f), RoundBox(50, 72, 2.6f, 7, 1.2f)), Solid(kInk));
}

void DrawBookCover(Paint& p, std::vector<Label>& labels) {
  DrawPlate(p, Hex(0xffffff), Hex(0xd0d0d0), Hex(0x202020), Hex(0xffffff, 0.4f), 10, 2.5f, false);
  labels.push_back({"?", p.Width() / 2, p.Height() / 2, 40.0f, Hex(0x303030), Hex(0x000000, 0.0f)});
}

void DrawChapter(Paint& p, int chapter, std::vector<Label>& labels) {
  const float hue = ChapterHue(chapter);
  p.FillOutlined(Circle(50, 50, 44), Linear(0, 6, Hsv(205, 0.4f, 1.0f), 0, 94, Hsv(hue, 0.55f, 0.5f)), 3, Hex(0x3a2410));
  // Hills and foreground are cut by a circle of radius 42, inside the medal's 44, so they stop
  // short of the frame; the golden ring then covers the join.
  p.Fill(Intersect(Circle(50, 50, 42), Polygon({{6, 70}, {26, 38}, {40, 56}, {58, 30}, {94, 66}, {94, 94}, {6, 94}})), Solid(Hsv(hue, 0.5f, 0.55f)));
  p.Fill(Intersect(Circle(50, 50, 42), RoundBox(50, 84, 50, 14, 0)), Solid(Hsv(hue - 20, 0.5f, 0.4f)));
  p.Fill(Ring(Circle(50, 50, 44), 3), Solid(Hex(0xf0c050)));
  labels.push_back({std::to_string(chapter), 50, 44, 30.0f, kWhite, Hex(0x1a1008)});
}

void DrawSkillIcon(Paint& p, bool rage) {
  // Rage is red with a flame and lightning is blue with a bolt; background, border and shine are
  // the same for both.
  const Rgba a = rage ? Hex(0xff5a3a) : Hex(0x4ab0ff), b = rage ? Hex(0x8a1010) : Hex(0x12407a);
  p.FillOutlined(RoundBox(50, 50, 44, 44, 18), Radial(40, 34, 70, Shade(a, 1.2f), b), 3, Hex(0x1a0c10));
  if (rage) {
    p.Fill(Polygon({{30, 84}, {24, 50}, {36, 60}, {40, 22}, {52, 48}, {62, 18}, {66, 52}, {76, 40}, {72, 84}}), Linear(0, 18, Hex(0xfff070), 0, 84, Hex(0xff7a10)));
  } else {
    p.FillOutlined(Polygon({{58, 10}, {28, 54}, {46, 54}, {38, 90}, {74, 42}, {54, 42}, {66, 10}}), Solid(Hex(0xf6fcff)), 2, Hex(0x9ae0ff));
  }
  p.Fill(RoundBox(50, 22, 36, 10, 8), Solid(Hex(0xffffff, 0.18f)));
}

// A timed boost's badge: forge (a hammer), coins (a coin) or speed (a bolt), with its multiplier.
void DrawBoost(Paint& p, int kind, int times, std::vector<Label>& labels) {
  static const std::array<uint32_t, 3> kTop = {0xff9a4a, 0xffe070, 0x6ad8ff};
  static const std::array<uint32_t, 3> kLow = {0x9a2a10, 0xb07010, 0x1a4aa0};
  // Clamped because it indexes both colour tables and chooses the picture; anything above 2 shows
  // the speed bolt, anything below 0 the hammer.
  const auto k = static_cast<size_t>(std::clamp(kind, 0, 2));
  p.FillOutlined(Circle(50, 50, 44), Radial(40, 32, 66, Hex(kTop[k]), Hex(kLow[k])), 3, Hex(0x1a0c08));
  p.Fill(Ring(Circle(50, 50, 38), 2), Solid(Hex(0xffffff, 0.35f)));
  if (k == 0) {
    const float turn = -kPi / 5;
    // Shrinks to 62 percent first and then turns about (50, 44), above the centre, which leaves
    // the lower part free for the multiplier.
    auto R = [&](Shape s) { return Rotate(Scale(std::move(s), 0.62f, 50, 50), turn, 50, 44); };
    p.FillOutlined(R(Capsule(50, 34, 50, 90, 6)), Solid(Hex(0xa86a3a)), 2, kInk);
    p.FillOutlined(R(RoundBox(50, 24, 30, 14, 4)), Linear(0, 10, Hex(0xeef2f6), 0, 38, Hex(0x6a7684)), 2, kInk);
  } else if (k == 1) {
    p.FillOutlined(Circle(50, 44, 22), Linear(36, 26, Hex(0xfff0a0), 64, 64, Hex(0xd08a10)), 2, Hex(0x6a3a00));
    p.FillOutlined(Star(50, 45, 12, 5, 5), Solid(Hex(0xfff6c0)), 1.5f, Hex(0xa86a08));
  } else {
    p.FillOutlined(Polygon({{56, 14}, {32, 48}, {48, 48}, {42, 74}, {68, 38}, {52, 38}, {62, 14}}), Solid(Hex(0xfdfdff)), 2,
                   Hex(0x1a3a7a));
  }
  // The multiplier sits at 78, below the picture, and is shown as given, so 2 reads "x2".
  labels.push_back({"x" + std::to_string(times), 50, 78, 24.0f, kWhite, Hex(0x1a0c08)});
}

// The VIP badge: a crown over a purple plate.
void DrawVip(Paint& p, std::vector<Label>& labels) {
  const float W = p.Width(), H = p.Height();
  p.FillOutlined(RoundBox(W / 2, H / 2, W / 2 - 3, H / 2 - 3, 14), Linear(0, 0, Hex(0xb46aff), 0, H, Hex(0x4a1a8a)), 3, Hex(0x1a0830));
  // The crown's heights follow the plate's height, while its sideways offsets are fixed units from
  // the middle. It ends at 42 percent, above the label at 70.
  p.FillOutlined(Polygon({{W / 2 - 26, H * 0.42f}, {W / 2 - 30, H * 0.12f}, {W / 2 - 12, H * 0.28f}, {W / 2, H * 0.08f},
                          {W / 2 + 12, H * 0.28f}, {W / 2 + 30, H * 0.12f}, {W / 2 + 26, H * 0.42f}}),
                 Linear(0, 0, Hex(0xfff2a0), 0, H * 0.42f, Hex(0xe0a020)), 2, Hex(0x6a4000));
  labels.push_back({"VIP", W / 2, H * 0.7f, H * 0.42f, Hex(0xfff2a0), Hex(0x2a0a4a)});
}

void DrawArrow(Paint& p, bool left) {
  p.FillOutlined(Circle(50, 50, 44), Linear(0, 6, Hex(0xffd76a), 0, 94, Hex(0xf09a22)), 3, Hex(0x6a3a08));
  Shape arrow = Polygon({{64, 22}, {30, 50}, {64, 78}, {64, 62}, {74, 62}, {74, 38}, {64, 38}});
  // The shape above points left; mirroring it about the middle gives the right arrow, so the two
  // always match.
  if (!left) arrow = MirrorX(arrow, 50);
  p.FillOutlined(arrow, Solid(kWhite), 2, Hex(0x6a3a08));
}

void DrawPetShot(Paint& p) {
  p.Fill(Circle(50, 50, 46), Radial(50, 50, 46, Hex(0xc0f0ff, 0.8f), Hex(0x40a0ff, 0.0f)));
  p.Fill(Circle(50, 50, 20), Radial(44, 44, 24, kWhite, Hex(0x6ac8ff)));
}

void DrawPetStrike(Paint& p) {
  for (int i = 0; i < 3; ++i) {
    // Three parallel slashes at -18, 0 and 18 from the middle. Each glow is painted just before
    // its own slash.
    const float dx = 18.0f * static_cast<float>(i - 1);
    p.Fill(Grow(Capsule(36 + dx, 16, 62 + dx, 84, 0.5f), 5), Solid(Hex(0xff6a3a, 0.4f)));
    p.Fill(Polygon({{34 + dx, 14}, {40 + dx, 16}, {66 + dx, 86}, {60 + dx, 84}}), Solid(Hex(0xfffbf0)));
  }
}

int ToInt(const std::string& s, int fallback) {
  // At most six digits are taken, so 999999 is the largest result and atoi cannot overflow.
  if (s.empty() || s.size() > 6) return fallback;
  for (char c : s) {
    // A sign is refused like any other character, so results are never negative and callers can
    // use -1 to mark a word that is not a number.
    if (c < '0' || c > '9') return fallback;
  }
  return std::atoi(s.c_str());
}

SpriteName Named(SpriteKind kind, int a = 0, int b = 0, int phase = 0) {
  SpriteName s;
  s.kind = kind;
  s.a = a;
  s.b = b;
  s.phase = phase;
  return s;
}

}  // namespace

SpriteName ParseSpriteName(const std::string& name) {
  // Whole names are compared before anything is split. These and the fixed names below contain
  // underscores themselves, and skill_rage or make_fast_2 would otherwise be taken apart.
  static const std::array<std::pair<const char*, const char*>, 10> kBursts = {{
      {"level_up", "LEVEL UP"}, {"double_rate", "x2"}, {"bonus_make", "+1"}, {"make_save", "SAVED"},
      {"make_fast_2", "x2"}, {"make_fast_3", "x3"}, {"make_star", "STAR"}, {"combine_star", "STAR!"},
      {"bonus_star", "+STAR"}, {"more", "..."},
  }};
  for (const auto& [text, caption] : kBursts) {
    if (name == text) {
      SpriteName s = Named(SpriteKind::Burst);
      s.caption = caption;
      return s;
    }
  }
  static const std::array<std::pair<const char*, SpriteKind>, 46> kFixed = {{
      {"star", SpriteKind::Star}, {"goblin_bag", SpriteKind::GoblinBag}, {"hammer", SpriteKind::Hammer},
      {"anvil", SpriteKind::Anvil}, {"coin", SpriteKind::Coin}, {"diamond", SpriteKind::Diamond},
      {"panel", SpriteKind::Panel}, {"panel_dark", SpriteKind::PanelDark}, {"button", SpriteKind::Button},
      {"button_close", SpriteKind::ButtonClose}, {"tab", SpriteKind::Tab}, {"tab_selected", SpriteKind::TabSelected},
      {"pocket", SpriteKind::Pocket}, {"pocket_selected", SpriteKind::PocketSelected}, {"badge", SpriteKind::Badge},
      {"shade", SpriteKind::Shade}, {"boom", SpriteKind::Boom}, {"hit", SpriteKind::Hit},
      {"lightning", SpriteKind::Lightning}, {"cri_lightning", SpriteKind::CriLightning}, {"skull", SpriteKind::Skull},
      {"die_smoke", SpriteKind::DieSmoke}, {"dungeon_top", SpriteKind::DungeonTop}, {"fire", SpriteKind::Fire},
      {"black_fire", SpriteKind::BlackFire}, {"stage_change", SpriteKind::StageChange}, {"dmg_text", SpriteKind::DmgText},
      {"cri_dmg_text", SpriteKind::CriDmgText}, {"hp_bar", SpriteKind::HpBar}, {"bar_boss", SpriteKind::BarBoss},
      {"bar_warrior", SpriteKind::BarWarrior}, {"timer_ring", SpriteKind::TimerRing}, {"make_full", SpriteKind::MakeFull},
      {"hand", SpriteKind::Hand}, {"highlight_circle", SpriteKind::HighlightCircle}, {"book_cover", SpriteKind::BookCover},
      {"skill_rage", SpriteKind::SkillRage}, {"skill_lightning", SpriteKind::SkillLightning},
      {"arrow_left", SpriteKind::ArrowLeft}, {"arrow_right", SpriteKind::ArrowRight}, {"pet_shot", SpriteKind::PetShot},
      {"pet_strike", SpriteKind::PetStrike}, {"background_dungeon_front", SpriteKind::BackgroundFront},
      {"backdrop", SpriteKind::Backdrop}, {"vip", SpriteKind::Vip}, {"lock", SpriteKind::Lock},
  }};
  for (const auto& [text, kind] : kFixed) {
    // Fixed sprites have all their numbers at 0. For background_dungeon_front that zero is also
    // the chapter, which the drawing code reads as the dungeon.
    if (name == text) return Named(kind);
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // Cuts at each underscore and keeps empty pieces, so `parts` has at least one entry and its
  // count exposes a stray underscore. "pet_3_attack" gives three parts.
  while (true) {
    const size_t at = name.find('_', start);
    parts.push_back(name.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  // -1 covers both a missing part and one that is not a number, so the tests below need only `>=
  // 0`.
  auto number = [&](size_t i) { return i < parts.size() ? ToInt(parts[i], -1) : -1; };
  const std::string& head = parts[0];
  static const std::array<std::pair<const char*, SpriteKind>, 5> kTiered = {{
      {"weapon", SpriteKind::Weapon}, {"shield", SpriteKind::Shield}, {"helm", SpriteKind::Helm},
      {"pet", SpriteKind::Pet}, {"warrior", SpriteKind::Warrior},
  }};
  for (const auto& [text, kind] : kTiered) {
    // The number of parts must match exactly; weapon_3_x passes over this and ends as Unknown.
    if (head == text && parts.size() == 2 && number(1) >= 0) return Named(kind, number(1));
  }
  // For a warrior b holds two choices: 0 is calm and armed, 1 raging, 2 without his weapon and 3
  // both. DrawSprite takes them apart again.
  if (head == "warrior" && parts.size() == 3 && number(1) >= 0 && parts[2] == "rage") return Named(SpriteKind::Warrior, number(1), 1);
  // On the battle strip the warrior holds the weapon he wears, not his own: the body without it.
  if (head == "warrior" && parts.size() == 3 && number(1) >= 0 && parts[2] == "bare") return Named(SpriteKind::Warrior, number(1), 2);
  if (head == "warrior" && parts.size() == 4 && number(1) >= 0 && parts[2] == "rage" && parts[3] == "bare") {
    return Named(SpriteKind::Warrior, number(1), 3);
  }
  if (head == "pet" && parts.size() == 3 && number(1) >= 0 && parts[2] == "attack") return Named(SpriteKind::Pet, number(1), 1);
  // Worn on the warrior: the piece without its board badge and glow.
  for (const auto& [text, kind] : kTiered) {
    // 2 means "worn" for gear, the same number that means "bare" for a warrior, which is why
    // warriors are left out of this loop.
    if (head == text && kind != SpriteKind::Warrior && parts.size() == 3 && number(1) >= 0 && parts[2] == "worn") return Named(kind, number(1), 2);
  }
  if (head == "chapter" && parts.size() == 2 && number(1) >= 0) return Named(SpriteKind::Chapter, number(1));
  // boost_coin_2 becomes a = 1, the place of "coin" in the list, and b = 2, the multiplier.
  // Another word in the middle falls through to Unknown.
  if (head == "boost" && parts.size() == 3 && number(2) >= 0) {
    static const std::array<const char*, 3> kKinds = {"forge", "coin", "speed"};
    for (int k = 0; k < 3; ++k) {
      if (parts[1] == kKinds[static_cast<size_t>(k)]) return Named(SpriteKind::Boost, k, number(2));
    }
  }
  if (head == "monster" && parts.size() == 3 && number(1) >= 0 && number(2) >= 0) {
    return Named(SpriteKind::Monster, number(1), number(2));
  }
  if ((head == "boss" || head == "greatboss") && parts.size() == 2 && number(1) >= 0) {
    return Named(head == "boss" ? SpriteKind::Boss : SpriteKind::GreatBoss, number(1));
  }
  // Accepts a chapter number or "dungeon", then a time of day and perhaps "front".
  // background_3_dusk_front gives chapter 3, phase 1 and the ground tile, and without "front" it
  // is the sky. An unlisted time of day ends as Unknown.
  if (head == "background" && (parts.size() == 3 || (parts.size() == 4 && parts[3] == "front")) &&
      (number(1) >= 0 || parts[1] == "dungeon")) {
    static const std::array<const char*, 3> kPhases = {"day", "dusk", "night"};
    const int chapter = parts[1] == "dungeon" ? 0 : number(1);
    for (int i = 0; i < 3; ++i) {
      if (parts[2] == kPhases[static_cast<size_t>(i)]) {
        return Named(parts.size() == 4 ? SpriteKind::BackgroundFront : SpriteKind::Background, chapter, 0, i);
      }
    }
  }
  return Named(SpriteKind::Unknown);
}

float NaturalAspect(const SpriteName& sprite) {
  // Width divided by height, so a value above 1 is a wide picture: the background comes to about
  // 2.08 and its ground tile to 5.875.
  switch (sprite.kind) {
    case SpriteKind::Background: return 10.8f / 5.2f;
    case SpriteKind::BackgroundFront: return 9.4f / 1.6f;
    case SpriteKind::Button: return 1.5f;
    case SpriteKind::Panel:
    case SpriteKind::PanelDark: return 0.8f;
    case SpriteKind::Tab: return 2.2f;
    case SpriteKind::Vip: return 1.6f;
    default: return 1.0f;
  }
}

std::vector<Label> DrawSprite(const std::string& name, Paint& p) {
  std::vector<Label> labels;
  // The reward sprites have the first say: a name drawn there never reaches the parser, even if it
  // would match something here.
  if (DrawRewardSprite(name, p, labels)) return labels;
  const SpriteName s = ParseSpriteName(name);
  const uint32_t seed = HashText(name);
  switch (s.kind) {
    case SpriteKind::Weapon:
    case SpriteKind::Shield:
    case SpriteKind::Helm:
    case SpriteKind::Pet:
      // Among these four kinds only pet_N_attack sets b to 1. Such a pet is drawn directly, at
      // full size and without aura, sparkles or badge.
      if (s.b == 1) {
        const int tier = std::max(s.a, 1);
        DrawPet(p, tier, TierMaterial(tier), true);
      } else {
        // b == 2 is the worn form. The seed is passed for the sparkles, so they depend on the full
        // name.
        DrawItem(p, s.kind, s.a, labels, seed, s.b == 2);
      }
      break;
    case SpriteKind::Star: DrawStar(p); break;
    case SpriteKind::GoblinBag: DrawGoblinBag(p); break;
    case SpriteKind::Hammer: DrawHammer(p); break;
    case SpriteKind::Anvil: DrawAnvil(p); break;
    case SpriteKind::Coin: DrawCoin(p); break;
    case SpriteKind::Diamond: DrawDiamond(p); break;
    case SpriteKind::Panel:
      DrawPlate(p, Hex(0xfbf0d6), Hex(0xe9d2a4), Hex(0x5a3a1e), Hex(0xc8a060, 0.8f), 22, 4, false);
      break;
    case SpriteKind::PanelDark:
      DrawPlate(p, Hex(0x3a4466), Hex(0x1c2236), Hex(0x0c0e18), Hex(0x6a7aa8, 0.6f), 18, 3, false);
      break;
    case SpriteKind::Button:
      DrawPlate(p, Hex(0xffd76a), Hex(0xf09a22), Hex(0x6a3a08), Hex(0x000000, 0.0f), 16, 3, true);
      break;
    case SpriteKind::ButtonClose: {
      DrawPlate(p, Hex(0xff7a6a), Hex(0xc02a2a), Hex(0x4a0c0c), Hex(0x000000, 0.0f), 999, 3, true);
      break;
    }
    case SpriteKind::Tab:
      DrawPlate(p, Hex(0x8a5a34), Hex(0x4e2e16), Hex(0x2a160a), Hex(0xd8a868, 0.55f), 14, 3, true);
      break;
    case SpriteKind::TabSelected:
      // With a border of 0 and a transparent border colour the face covers the whole plate, so a
      // single pale shape is left.
      DrawPlate(p, Hex(0xffffff), Hex(0xd8d8d8), Hex(0xffffff, 0.0f), Hex(0x000000, 0.0f), 999, 0, false);
      break;
    case SpriteKind::Pocket:
      DrawPlate(p, Hex(0x4a5270), Hex(0x2a2e44), Hex(0x12141e), Hex(0x8a94c0, 0.5f), 12, 2.5f, true);
      break;
    case SpriteKind::PocketSelected:
      DrawPlate(p, Hex(0xffffff), Hex(0xe0e0e0), Hex(0xffffff, 0.0f), Hex(0x000000, 0.0f), 14, 0, false);
      break;
    case SpriteKind::Badge:
      p.FillOutlined(Circle(50, 50, 40), Radial(42, 40, 50, Hex(0xffffff), Hex(0xc8c8c8)), 6, Hex(0x300000));
      p.Fill(RoundBox(50, 42, 7, 18, 5), Solid(Hex(0x300000)));
      p.Fill(Circle(50, 72, 7), Solid(Hex(0x300000)));
      break;
    case SpriteKind::Shade: DrawShade(p); break;
    // Undoes the coding of the parser: 1 and 3 are raging, 0 and 1 still hold their own weapon.
    case SpriteKind::Warrior: DrawWarrior(p, s.a, s.b == 1 || s.b == 3, s.b < 2); break;
    // Size grows with rank: 0.85, 0.95 and 1. The two bosses have no number in their names, so a
    // fixed one is passed to set their hue.
    case SpriteKind::Monster: DrawMonster(p, s.a, s.b, 0.85f, false, false); break;
    case SpriteKind::Boss: DrawMonster(p, s.a, 1, 0.95f, true, false); break;
    case SpriteKind::GreatBoss: DrawMonster(p, s.a, 2, 1.0f, true, true); break;
    case SpriteKind::Background:
      if (s.a == 0) {
        // The dungeon borrows the night scene of chapter 8 under a translucent purple film,
        // whatever time of day the name gave.
        DrawBackground(p, 8, 2);
        p.Flood(Solid(Hex(0x2a1030, 0.35f)));
      } else {
        DrawBackground(p, s.a, s.phase);
      }
      break;
    case SpriteKind::BackgroundFront: DrawBackgroundFront(p, s.a, s.phase); break;
    case SpriteKind::Backdrop: DrawBackdrop(p); break;
    case SpriteKind::DungeonTop: DrawDungeonTop(p); break;
    case SpriteKind::Fire: DrawFire(p, Hex(0xff5010), Hex(0xffa020), Hex(0xfff080)); break;
    case SpriteKind::BlackFire: DrawFire(p, Hex(0x3a0a5a), Hex(0x7a20c0), Hex(0xe0a0ff)); break;
    case SpriteKind::StageChange: DrawStageChange(p); break;
    case SpriteKind::DmgText: DrawNumberBurst(p, false); break;
    case SpriteKind::CriDmgText: DrawNumberBurst(p, true); break;
    case SpriteKind::HpBar: DrawBar(p, Hex(0xe83a3a)); break;
    case SpriteKind::BarBoss:
    case SpriteKind::BarWarrior: DrawBar(p, Hex(0xf0f0f0)); break;
    case SpriteKind::TimerRing: DrawTimerRing(p); break;
    case SpriteKind::Burst: DrawBurst(p, s.caption, labels); break;
    case SpriteKind::MakeFull:
      // Clear in the middle and strongest at the rim, so the glow frames what lies under it. The
      // ellipse fits the picture while the gradient's radius is half the width.
      p.Fill(Ellipse(p.Width() / 2, p.Height() / 2, p.Width() / 2, p.Height() / 2),
             Radial(p.Width() / 2, p.Height() / 2, p.Width() / 2, Hex(0xfff0a0, 0.0f), Hex(0xfff0a0, 0.8f)));
      break;
    case SpriteKind::Hand: DrawHand(p); break;
    case SpriteKind::HighlightCircle: DrawHighlightCircle(p); break;
    case SpriteKind::Lock: DrawLock(p); break;
    case SpriteKind::BookCover: DrawBookCover(p, labels); break;
    // Raised to 1 so that chapter_0 shows the first chapter's medal and number.
    case SpriteKind::Chapter: DrawChapter(p, std::max(s.a, 1), labels); break;
    case SpriteKind::SkillRage: DrawSkillIcon(p, true); break;
    case SpriteKind::SkillLightning: DrawSkillIcon(p, false); break;
    case SpriteKind::ArrowLeft: DrawArrow(p, true); break;
    case SpriteKind::ArrowRight: DrawArrow(p, false); break;
    case SpriteKind::PetShot: DrawPetShot(p); break;
    case SpriteKind::Boost: DrawBoost(p, s.a, s.b, labels); break;
    case SpriteKind::Vip: DrawVip(p, labels); break;
    case SpriteKind::PetStrike: DrawPetStrike(p); break;
    case SpriteKind::Boom: DrawBoom(p); break;
    case SpriteKind::Hit: DrawHit(p); break;
    case SpriteKind::Lightning: DrawLightning(p, Hex(0x40c0ff), Hex(0xf0fbff), 1.0f); break;
    case SpriteKind::CriLightning: DrawLightning(p, Hex(0xff3a8a), Hex(0xfff0ff), 1.35f); break;
    case SpriteKind::Skull: DrawSkull(p); break;
    case SpriteKind::DieSmoke: DrawSmoke(p); break;
    // Names nothing else recognised still get a plate with their first letter, so a missing
    // picture shows up on screen instead of leaving a hole.
    case SpriteKind::Unknown: DrawUnknown(p, name, labels); break;
  }
  return labels;
}

}  // namespace anvil::art
