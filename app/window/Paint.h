#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace anvil::art {

// A colour with straight alpha, components in 0..1.
struct Rgba {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// A colour from 0xRRGGBB and an alpha.
Rgba Hex(uint32_t rgb, float alpha = 1.0f);
// The colour between a (t = 0) and b (t = 1).
Rgba Mix(Rgba a, Rgba b, float t);
// Darker (k < 1, towards black) or lighter (k > 1, towards white) by the amount |k - 1|.
Rgba Shade(Rgba c, float k);
// The same colour with another alpha.
Rgba WithAlpha(Rgba c, float alpha);

// A point in drawing units.
struct P {
  float x = 0.0f, y = 0.0f;
};

// A shape given by its signed distance (negative inside) in drawing units and a bounding box outside
// which it is empty.
struct Shape {
  std::function<float(float, float)> d;
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

// A disc of radius r.
Shape Circle(float cx, float cy, float r);
// An ellipse with half axes rx and ry.
Shape Ellipse(float cx, float cy, float rx, float ry);
// A rectangle centred on (cx, cy) with half sizes and rounded corners of radius r.
Shape RoundBox(float cx, float cy, float hw, float hh, float r);
// A closed polygon, convex or not.
Shape Polygon(std::vector<P> points);
// A thick line with round ends.
Shape Capsule(float ax, float ay, float bx, float by, float r);
// A star of n points between an outer and an inner radius, first point at `turn` (0: straight up).
Shape Star(float cx, float cy, float outer, float inner, int n, float turn = 0.0f);
// The shape turned by `angle` radians (clockwise on screen) around (cx, cy).
Shape Rotate(Shape s, float angle, float cx, float cy);
// The shape scaled by k around (cx, cy).
Shape Scale(Shape s, float k, float cx, float cy);
// The shape moved by (dx, dy).
Shape Move(Shape s, float dx, float dy);
// The shape mirrored left to right around x = cx.
Shape MirrorX(Shape s, float cx);
// The shape grown by r (shrunk for r < 0).
Shape Grow(Shape s, float r);
// A band of width w along the shape's border.
Shape Ring(Shape s, float w);
// Both shapes.
Shape Union(Shape a, Shape b);
// What lies in a but not in b.
Shape Minus(Shape a, Shape b);
// What lies in both.
Shape Intersect(Shape a, Shape b);

// How a shape is coloured: a flat colour, a linear gradient from one point to another, or a radial
// gradient from a centre out to a radius.
struct Brush {
  enum class Kind { Solid, Linear, Radial };
  Kind kind = Kind::Solid;
  Rgba c0, c1;
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, radius = 1.0f;

  // The colour at a point.
  Rgba At(float x, float y) const;
};
// One colour everywhere.
Brush Solid(Rgba c);
// c0 at (x0, y0) blending to c1 at (x1, y1), flat beyond both.
Brush Linear(float x0, float y0, Rgba c0, float x1, float y1, Rgba c1);
// `inner` at the centre blending to `outer` at the radius.
Brush Radial(float cx, float cy, float radius, Rgba inner, Rgba outer);

// A small software painter for the generated sprites: anti-aliased shapes from signed distances over a
// premultiplied float canvas. Drawing units put 100 units on the shorter side of the picture, so art is
// written once for every size; Width() and Height() give the picture's extent in those units.
class Paint {
 public:
  // A transparent picture of w x h pixels.
  Paint(int widthPixels, int heightPixels);

  // The picture's size in pixels.
  int PixelWidth() const { return w_; }
  int PixelHeight() const { return h_; }
  // The picture's extent in drawing units (the shorter side is 100).
  float Width() const { return static_cast<float>(w_) / k_; }
  float Height() const { return static_cast<float>(h_) / k_; }
  // Pixels per drawing unit.
  float Scale() const { return k_; }

  // Paints a shape with a brush over what is there.
  void Fill(const Shape& shape, const Brush& brush, float opacity = 1.0f);
  // Paints a shape with an outline of width w around it.
  void FillOutlined(const Shape& shape, const Brush& brush, float outline, Rgba outlineColor);
  // Covers the whole picture with a brush.
  void Flood(const Brush& brush);
  // Draws what follows `scale` times its size around (cx, cy), in drawing units; 1 draws it as written.
  void SetView(float scale, float cx, float cy) {
    view_ = scale;
    viewX_ = cx;
    viewY_ = cy;
  }

  // The picture as straight-alpha 0xAARRGGBB pixels, rows `pitchPixels` apart.
  void ToArgb(uint32_t* out, int pitchPixels) const;
  // Alpha of a pixel, for tests and checks.
  float AlphaAt(int x, int y) const { return px_[(static_cast<size_t>(y) * w_ + x) * 4 + 3]; }

 private:
  int w_, h_;
  float k_;
  std::vector<float> px_;  // premultiplied r, g, b, a
  float view_ = 1.0f, viewX_ = 0.0f, viewY_ = 0.0f;
};

}  // namespace anvil::art
