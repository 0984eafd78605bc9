// The pictures of the reward layer: the stork and the goblin over the battle strip, the gift cards, the
// advert mark and the slot machine's window and symbols.
#include <string>
#include <vector>

#include "app/window/Paint.h"
#include "app/window/SpriteArt.h"

namespace anvil::art {
namespace {

const Rgba kLine = Hex(0x241a14);
const Rgba kBright = Hex(0xffffff);

// A white bird flying to the left with a bundle hanging from its beak.
void DrawStork(Paint& p) {
  p.Fill(Ellipse(56, 94, 24, 3.5f), Solid(Hex(0x000000, 0.15f)));
  // The far wing, raised.
  p.FillOutlined(Polygon({{54, 44}, {78, 8}, {92, 14}, {70, 46}}), Linear(70, 10, Hex(0xd8e0ea), 70, 46, Hex(0xffffff)), 1.8f, kLine);
  p.Fill(Polygon({{80, 10}, {92, 14}, {86, 24}, {76, 20}}), Solid(Hex(0x2a2a34)));
  // Body and tail.
  p.FillOutlined(Union(Ellipse(58, 52, 24, 13), Polygon({{78, 48}, {96, 44}, {94, 56}, {78, 58}})),
                 Linear(50, 40, Hex(0xffffff), 50, 66, Hex(0xd6dde8)), 2.0f, kLine);
  // Neck and head.
  p.FillOutlined(Union(Capsule(40, 48, 30, 30, 5), Circle(28, 28, 8)), Solid(Hex(0xffffff)), 2.0f, kLine);
  p.Fill(Circle(26, 26, 2.2f), Solid(kLine));
  // The long orange beak and the legs trailing behind.
  p.FillOutlined(Polygon({{21, 26}, {2, 33}, {21, 32}}), Solid(Hex(0xf08a2a)), 1.4f, kLine);
  p.Fill(Capsule(76, 62, 96, 72, 1.4f), Solid(Hex(0xf08a2a)));
  p.Fill(Capsule(74, 62, 94, 76, 1.4f), Solid(Hex(0xf08a2a)));
  // The near wing.
  p.FillOutlined(Polygon({{48, 50}, {70, 40}, {84, 60}, {60, 62}}), Linear(60, 40, Hex(0xffffff), 60, 62, Hex(0xc8d2de)), 1.8f, kLine);
  p.Fill(Polygon({{76, 52}, {84, 60}, {74, 61}}), Solid(Hex(0x2a2a34)));
  // The bundle on a string from the beak.
  p.Fill(Capsule(10, 33, 12, 60, 0.9f), Solid(kLine));
  p.FillOutlined(Circle(12, 72, 13), Radial(8, 66, 16, Hex(0xffc8e0), Hex(0xe0709a)), 2.0f, kLine);
  p.FillOutlined(Polygon({{6, 60}, {12, 54}, {18, 60}, {12, 63}}), Solid(Hex(0xe0709a)), 1.4f, kLine);
  p.Fill(Star(12, 73, 5, 2, 4), Solid(Hex(0xffffff, 0.85f)));
}

// A green goblin running to the left with a sack on its back.
void DrawGoblin(Paint& p) {
  p.Fill(Ellipse(52, 94, 26, 4), Solid(Hex(0x000000, 0.22f)));
  // The sack.
  p.FillOutlined(Ellipse(70, 48, 20, 22), Radial(64, 40, 26, Hex(0xc49a5a), Hex(0x6a4420)), 2.2f, kLine);
  p.FillOutlined(RoundBox(66, 28, 8, 3, 2), Solid(Hex(0xd83a3a)), 1.4f, kLine);
  // Legs, body, arms.
  p.FillOutlined(Capsule(42, 70, 32, 90, 5), Solid(Hex(0x4a8a34)), 1.8f, kLine);
  p.FillOutlined(Capsule(52, 70, 60, 90, 5), Solid(Hex(0x4a8a34)), 1.8f, kLine);
  p.FillOutlined(RoundBox(47, 60, 15, 16, 6), Linear(40, 44, Hex(0x8a5a30), 40, 76, Hex(0x5a3418)), 2.0f, kLine);
  p.FillOutlined(Capsule(36, 58, 22, 66, 4), Solid(Hex(0x6ac04a)), 1.6f, kLine);
  // Head with long ears, yellow eyes and a grin.
  p.FillOutlined(Union(Circle(42, 32, 16), Union(Polygon({{30, 28}, {6, 16}, {30, 38}}), Polygon({{54, 28}, {74, 14}, {56, 38}}))),
                 Radial(38, 26, 22, Hex(0x8ad86a), Hex(0x4a9a34)), 2.0f, kLine);
  p.Fill(Circle(35, 30, 3.6f), Solid(Hex(0xfff04a)));
  p.Fill(Circle(47, 30, 3.6f), Solid(Hex(0xfff04a)));
  p.Fill(Circle(34, 30, 1.6f), Solid(kLine));
  p.Fill(Circle(46, 30, 1.6f), Solid(kLine));
  p.Fill(Polygon({{32, 40}, {50, 40}, {41, 46}}), Solid(kLine));
  p.Fill(Polygon({{36, 40}, {38, 40}, {37, 43}}), Solid(kBright));
  p.Fill(Polygon({{44, 40}, {46, 40}, {45, 43}}), Solid(kBright));
  // A pointed cap.
  p.FillOutlined(Polygon({{30, 20}, {56, 20}, {50, 4}}), Solid(Hex(0xb83030)), 1.8f, kLine);
}

void DrawCard(Paint& p, bool back) {
  const float W = p.Width(), H = p.Height();
  const Shape card = RoundBox(W / 2, H / 2, W / 2 - 2, H / 2 - 2, 10);
  if (back) {
    p.FillOutlined(card, Linear(0, 0, Hex(0x3a5ad0), 0, H, Hex(0x1a2a78)), 2.5f, Hex(0x0c1236));
    p.Fill(Ring(RoundBox(W / 2, H / 2, W / 2 - 9, H / 2 - 9, 6), 2.0f), Solid(Hex(0xffd24a, 0.8f)));
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 3; ++col) {
        const float x = W * (0.25f + 0.25f * static_cast<float>(col));
        const float y = H * (0.2f + 0.2f * static_cast<float>(row));
        p.Fill(Star(x, y, 6, 2.6f, 4), Solid(Hex(0xffe27a, 0.55f)));
      }
    }
    p.FillOutlined(Star(W / 2, H / 2, 20, 9, 5), Linear(W / 2, H / 2 - 20, Hex(0xfff27a), W / 2, H / 2 + 20, Hex(0xf0a010)), 2.0f,
                   Hex(0x8a4a00));
    return;
  }
  p.FillOutlined(card, Linear(0, 0, Hex(0xfffaf0), 0, H, Hex(0xf0dcb0)), 2.5f, Hex(0x8a6030));
  p.Fill(Ring(RoundBox(W / 2, H / 2, W / 2 - 8, H / 2 - 8, 6), 1.5f), Solid(Hex(0xc8a060, 0.8f)));
  p.Fill(Circle(W / 2, H * 0.42f, W * 0.36f), Radial(W / 2, H * 0.42f, W * 0.36f, Hex(0xfff2c0), Hex(0xfff2c0, 0.0f)));
}

// A red badge with a white play triangle: this gift needs an advert.
void DrawAdvertMark(Paint& p, std::vector<Label>& labels) {
  p.FillOutlined(RoundBox(50, 50, 44, 34, 10), Linear(50, 16, Hex(0xff6a5a), 50, 84, Hex(0xc0202a)), 3.0f, Hex(0x4a0c0c));
  p.Fill(Polygon({{40, 30}, {40, 70}, {72, 50}}), Solid(kBright));
  labels.push_back({"AD", 50, 92, 14, kBright, Hex(0x4a0c0c)});
}

void DrawSlotWindow(Paint& p) {
  const float W = p.Width(), H = p.Height();
  p.FillOutlined(RoundBox(W / 2, H / 2, W / 2 - 2, H / 2 - 2, 8), Linear(0, 0, Hex(0xfffdf6), 0, H, Hex(0xe6dcc6)), 3.0f,
                 Hex(0xc89a3a));
  p.Fill(RoundBox(W / 2, H * 0.18f, W / 2 - 6, H * 0.1f, 4), Solid(Hex(0x000000, 0.08f)));
}

// A slot symbol: a gem coloured by its number with the number on it.
void DrawSlotSymbol(Paint& p, int number, std::vector<Label>& labels) {
  static const uint32_t kColours[] = {0x3ac85a, 0x3aa0f0, 0xa05af0, 0xf0a02a, 0xf05a5a, 0xffd24a};
  const uint32_t colour = kColours[static_cast<size_t>(((number % 6) + 6) % 6)];
  p.Fill(Circle(50, 50, 46), Radial(50, 50, 46, Hex(colour, 0.35f), Hex(colour, 0.0f)));
  p.FillOutlined(Polygon({{50, 8}, {88, 34}, {74, 86}, {26, 86}, {12, 34}}), Radial(42, 36, 60, Shade(Hex(colour), 1.5f), Shade(Hex(colour), 0.6f)),
                 3.0f, kLine);
  p.Fill(Polygon({{50, 8}, {88, 34}, {50, 40}, {12, 34}}), Solid(Hex(0xffffff, 0.25f)));
  labels.push_back({std::to_string(number), 50, 56, 34, kBright, kLine});
}

}  // namespace

bool DrawRewardSprite(const std::string& name, Paint& paint, std::vector<Label>& labels) {
  if (name == "stork") {
    DrawStork(paint);
  } else if (name == "goblin") {
    DrawGoblin(paint);
  } else if (name == "card_back" || name == "card_front") {
    DrawCard(paint, name == "card_back");
  } else if (name == "advert_mark") {
    DrawAdvertMark(paint, labels);
  } else if (name == "slot_window") {
    DrawSlotWindow(paint);
  } else if (name.rfind("slot_", 0) == 0 && name.size() > 5 && name.find_first_not_of("0123456789", 5) == std::string::npos) {
    DrawSlotSymbol(paint, std::stoi(name.substr(5)), labels);
  } else {
    return false;
  }
  return true;
}

}  // namespace anvil::art
