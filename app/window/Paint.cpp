/*
 * Builds shapes as signed distance functions with bounding boxes and paints them, anti-aliased,
 * onto a float canvas. The shape functions wrap one another: each combinator captures the inner
 * distance function and returns a new one with an adjusted box, so nothing is computed until a
 * pixel asks. Paint::Fill does the asking: it walks the pixels of the box, turns the distance into
 * coverage, takes the colour from the Brush and blends it over the canvas. The canvas holds
 * premultiplied colour, and ToArgb divides the alpha out again at the end.
 */
#include "app/window/Paint.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace anvil::art {

// Takes one byte per channel, so 0xFF8000 gives r 1.0, g 128/255 = 0.502 and b 0. Bits above the
// lower 24 are dropped, so alpha comes only from the second argument.
Rgba Hex(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, alpha};
}

// Does not clamp t; Brush::At clamps it before calling, and a t outside 0..1 would run past the
// two colours.
Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float k) {
  if (k < 1.0f) return {c.r * k, c.g * k, c.b * k, c.a};
  // With k = 1.5 a component of 0.4 goes halfway to white, 0.7; from k = 2 on the result is plain
  // white.
  const float t = std::min(k - 1.0f, 1.0f);
  return {c.r + (1.0f - c.r) * t, c.g + (1.0f - c.g) * t, c.b + (1.0f - c.b) * t, c.a};
}

Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Shape Circle(float cx, float cy, float r) {
  return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; }, cx - r, cy - r, cx + r, cy + r};
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
  // The point is measured on a unit circle and scaled back by the shorter half axis, so the value
  // is exact on the border but an estimate elsewhere: with rx 20 and ry 10, a point 10 beyond the
  // long end reads 5.
  const float m = std::min(rx, ry);
  return {[=](float x, float y) {
            const float nx = (x - cx) / rx, ny = (y - cy) / ry;
            const float len = std::sqrt(nx * nx + ny * ny);
            return (len - 1.0f) * m;
          },
          cx - rx, cy - ry, cx + rx, cy + ry};
}

Shape RoundBox(float cx, float cy, float hw, float hh, float r) {
  // A radius above a half size would turn the inner box inside out; limited like this, equal half
  // sizes with a large r give a disc.
  r = std::min({r, hw, hh});
  return {[=](float x, float y) {
            // q is measured from the corner of the box shrunk by r. With half sizes 10 and r 2, a
            // point 13 to the right has qx 5 and qy -8, which gives 5 + 0 - 2 = 3 outside.
            const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
          },
          cx - hw, cy - hh, cx + hw, cy + hh};
}

Shape Polygon(std::vector<P> v) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const P& p : v) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // The lambda shares the points through a pointer, so copying the shape's function, as the
  // combinators do, does not copy the list.
  auto pts = std::make_shared<std::vector<P>>(std::move(v));
  return {[pts](float x, float y) {
            const auto& p = *pts;
            const size_t n = p.size();
            float d = 1e18f;
            float s = 1.0f;
            // j trails i by one and starts at the last point, so the first round handles the
            // closing edge.
            for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
              const float ex = p[j].x - p[i].x, ey = p[j].y - p[i].y;
              const float wx = x - p[i].x, wy = y - p[i].y;
              // t is the nearest place on the edge, held between its ends; the tiny term keeps two
              // equal points from dividing 0 by 0.
              const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-12f), 0.0f, 1.0f);
              const float bx = wx - ex * t, by = wy - ey * t;
              d = std::min(d, bx * bx + by * by);
              // Each edge that crosses the point's row on one side flips the sign, so an odd count
              // means inside. Testing >= at one end and < at the other counts a corner shared by
              // two edges once.
              const bool c1 = y >= p[i].y, c2 = y < p[j].y, c3 = ex * wy > ey * wx;
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          x0, y0, x1, y1};
}

Shape Capsule(float ax, float ay, float bx, float by, float r) {
  return {[=](float x, float y) {
            const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
            // h is the nearest place on the line from a to b; when both ends coincide it is 0 and
            // the shape becomes a disc.
            const float h = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey + 1e-12f), 0.0f, 1.0f);
            return std::hypot(px - ex * h, py - ey * h) - r;
          },
          std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r};
}

Shape Star(float cx, float cy, float outer, float inner, int n, float turn) {
  std::vector<P> pts;
  for (int i = 0; i < 2 * n; ++i) {
    // Corners alternate between the two radii every pi / n: five points make ten corners, 36
    // degrees apart. Cosine is subtracted below because y grows downwards.
    const float a = turn + static_cast<float>(i) * 3.14159265f / static_cast<float>(n);
    const float r = (i % 2 == 0) ? outer : inner;
    pts.push_back({cx + std::sin(a) * r, cy - std::cos(a) * r});
  }
  return Polygon(std::move(pts));
}

Shape Rotate(Shape s, float angle, float cx, float cy) {
  auto d = s.d;
  const float cs = std::cos(angle), sn = std::sin(angle);
  // The box of the turned shape: the turned corners of the original box.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (float px : {s.x0, s.x1}) {
    for (float py : {s.y0, s.y1}) {
      const float rx = cx + (px - cx) * cs - (py - cy) * sn, ry = cy + (px - cx) * sn + (py - cy) * cs;
      x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
    }
  }
  return {[d, cs, sn, cx, cy](float x, float y) {
            const float dx = x - cx, dy = y - cy;
            // The query point is turned back by the angle and the original shape is asked there,
            // the reverse of the turn used for the box.
            return d(cx + dx * cs + dy * sn, cy - dx * sn + dy * cs);
          },
          x0, y0, x1, y1};
}

Shape Scale(Shape s, float k, float cx, float cy) {
  auto d = s.d;
  // The inner distance is in unscaled units, so it is multiplied by k to stay a true length;
  // otherwise soft edges would change width with the scale. k must be above 0.
  return {[d, k, cx, cy](float x, float y) { return d(cx + (x - cx) / k, cy + (y - cy) / k) * k; },
          cx + (s.x0 - cx) * k, cy + (s.y0 - cy) * k, cx + (s.x1 - cx) * k, cy + (s.y1 - cy) * k};
}

Shape Move(Shape s, float dx, float dy) {
  auto d = s.d;
  return {[d, dx, dy](float x, float y) { return d(x - dx, y - dy); }, s.x0 + dx, s.y0 + dy, s.x1 + dx, s.y1 + dy};
}

Shape MirrorX(Shape s, float cx) {
  auto d = s.d;
  // Mirroring swaps the sides, so the old right edge x1 becomes the new left edge.
  return {[d, cx](float x, float y) { return d(2.0f * cx - x, y); }, 2.0f * cx - s.x1, s.y0, 2.0f * cx - s.x0, s.y1};
}

Shape Grow(Shape s, float r) {
  auto d = s.d;
  return {[d, r](float x, float y) { return d(x, y) - r; }, s.x0 - r, s.y0 - r, s.x1 + r, s.y1 + r};
}

Shape Ring(Shape s, float w) {
  auto d = s.d;
  const float h = w * 0.5f;
  // The band lies half inside and half outside the border, so the box grows by only half of w.
  return {[d, h](float x, float y) { return std::fabs(d(x, y)) - h; }, s.x0 - h, s.y0 - h, s.x1 + h, s.y1 + h};
}

Shape Union(Shape a, Shape b) {
  auto da = a.d, db = b.d;
  return {[da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }, std::min(a.x0, b.x0),
          std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape Minus(Shape a, Shape b) {
  auto da = a.d, db = b.d;
  // Cutting b away cannot make a larger, so a's box still holds the result.
  return {[da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

Shape Intersect(Shape a, Shape b) {
  auto da = a.d, db = b.d;
  return {[da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }, std::max(a.x0, b.x0),
          std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rgba Brush::At(float x, float y) const {
  switch (kind) {
    case Kind::Solid:
      return c0;
    case Kind::Linear: {
      const float ex = x1 - x0, ey = y1 - y0;
      // Projects the point onto the line between the two ends. If both ends are the same point, t
      // is 0 and c0 is used everywhere.
      const float t = std::clamp(((x - x0) * ex + (y - y0) * ey) / (ex * ex + ey * ey + 1e-12f), 0.0f, 1.0f);
      return Mix(c0, c1, t);
    }
    case Kind::Radial: {
      const float t = std::clamp(std::hypot(x - x0, y - y0) / radius, 0.0f, 1.0f);
      return Mix(c0, c1, t);
    }
  }
  return c0;
}

Brush Solid(Rgba c) { return {Brush::Kind::Solid, c, c}; }
Brush Linear(float x0, float y0, Rgba c0, float x1, float y1, Rgba c1) {
  Brush b{Brush::Kind::Linear, c0, c1};
  b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1;
  return b;
}
Brush Radial(float cx, float cy, float radius, Rgba inner, Rgba outer) {
  Brush b{Brush::Kind::Radial, inner, outer};
  // At divides by the radius, so it is kept above 0.
  b.x0 = cx, b.y0 = cy, b.radius = std::max(radius, 1e-3f);
  return b;
}

// A size below 1 becomes 1, which keeps k_ above 0 for the divisions that use it. A 200 x 300
// picture gets k_ = 2, so it is 100 units wide and 150 high.
Paint::Paint(int widthPixels, int heightPixels)
    : w_(std::max(widthPixels, 1)),
      h_(std::max(heightPixels, 1)),
      k_(static_cast<float>(std::min(w_, h_)) / 100.0f),
      px_(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0.0f) {}

void Paint::Fill(const Shape& shape, const Brush& brush, float opacity) {
  // The view maps drawing units to the picture: q = c + (p - c) × view, so a pixel at q reads the shape at
  // p = c + (q - c) / view, and distances grow by view.
  const float s = view_;
  auto toPicture = [&](float v, float c) { return c + (v - c) * s; };
  // One pixel of soft edge; the shape's box is widened by it.
  const float pad = 1.0f / k_;
  const int px0 = std::max(0, static_cast<int>(std::floor((toPicture(shape.x0, viewX_) - pad) * k_)));
  const int py0 = std::max(0, static_cast<int>(std::floor((toPicture(shape.y0, viewY_) - pad) * k_)));
  // The end is exclusive and cut to the canvas, so shapes may reach beyond the picture.
  const int px1 = std::min(w_, static_cast<int>(std::ceil((toPicture(shape.x1, viewX_) + pad) * k_)) + 1);
  const int py1 = std::min(h_, static_cast<int>(std::ceil((toPicture(shape.y1, viewY_) + pad) * k_)) + 1);
  for (int py = py0; py < py1; ++py) {
    // Samples at the pixel's centre and undoes the view, since shapes and brushes are both read in
    // drawing units.
    const float y = viewY_ + ((static_cast<float>(py) + 0.5f) / k_ - viewY_) / s;
    float* row = &px_[(static_cast<size_t>(py) * w_) * 4];
    for (int px = px0; px < px1; ++px) {
      const float x = viewX_ + ((static_cast<float>(px) + 0.5f) / k_ - viewX_) / s;
      const float d = shape.d(x, y) * k_ * s;
      // The distance is in pixels here: a centre right on the border is half covered, and one half
      // a pixel inside is fully covered.
      const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      if (cover <= 0.0f) continue;
      const Rgba c = brush.At(x, y);
      const float a = c.a * cover * opacity;
      float* p = row + static_cast<size_t>(px) * 4;
      const float keep = 1.0f - a;
      // Premultiplied "over": half-transparent white on opaque black gives 0.5 + 0 x 0.5 = 0.5 per
      // channel and alpha 0.5 + 1 x 0.5 = 1.
      p[0] = c.r * a + p[0] * keep;
      p[1] = c.g * a + p[1] * keep;
      p[2] = c.b * a + p[2] * keep;
      p[3] = a + p[3] * keep;
    }
  }
}

void Paint::FillOutlined(const Shape& shape, const Brush& brush, float outline, Rgba outlineColor) {
  // The outline is a larger shape painted underneath, so it shows through a brush that is partly
  // transparent.
  Fill(Grow(shape, outline), Solid(outlineColor));
  Fill(shape, brush);
}

void Paint::Flood(const Brush& brush) {
  const float w = Width(), h = Height();
  // The constant distance lies deep inside, so every pixel visited is fully covered without a soft
  // edge. The brush is still blended, so a transparent one does not erase.
  Fill({[](float, float) { return -1e6f; }, 0.0f, 0.0f, w, h}, brush);
}

void Paint::ToArgb(uint32_t* out, int pitchPixels) const {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
      const float a = std::clamp(p[3], 0.0f, 1.0f);
      auto chan = [a](float v) {
        // Undoes the premultiplication: 0.25 at alpha 0.5 is 0.5 and is written as 128. Empty
        // pixels skip the division and become 0.
        const float s = a > 0.0f ? v / a : 0.0f;
        return static_cast<uint32_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
      };
      const uint32_t aa = static_cast<uint32_t>(std::lround(a * 255.0f));
      out[static_cast<size_t>(y) * pitchPixels + x] = (aa << 24) | (chan(p[0]) << 16) | (chan(p[1]) << 8) | chan(p[2]);
    }
  }
}

}  // namespace anvil::art
