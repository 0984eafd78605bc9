/*
 * Turns the scene graph into a sorted list of drawing calls and plays that list to the screen,
 * either whole or through a kept canvas that is repaired where it changed. Draw sets the viewport
 * and scale, queues the backdrop, gathers items through the recursive Collect, sorts them, and
 * lets the per-kind methods append to ops_ and fans_. Nothing reaches the renderer until that list
 * is complete, which lets DrawCached compare it with prevOps_ first. After a cached frame the
 * lists are swapped, so prevOps_ and prevFans_ describe what canvas_ holds.
 */
#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/SpriteRenderer.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

constexpr float kPi = 3.14159265f;

// Clamping first keeps the cast in range: 1.3 gives 255, -0.2 gives 0, and 0.5 gives 127.5, which
// rounds to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// The tint darkens the three colour channels and leaves opacity to `alpha`. White under a pressed
// button's tint of 0.8 becomes 204, 204, 204.
SDL_Color Tinted(Color c, float tint, float alpha) {
  return {Byte(c.r * tint), Byte(c.g * tint), Byte(c.b * tint), Byte(c.a * alpha)};
}

// The animator of an object when it is playing.
const Animator* PlayingAnimator(const GameObject& object) {
  const Animator* a = object.GetComponent<Animator>();
  return a && a->IsActiveAndEnabled() && a->Controller() ? a : nullptr;
}

// The comparisons are exact, without tolerance: a shift of a fraction of a pixel must count as a
// change, since it can alter the sampled pixels.
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool SameRect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// True when `outer` holds all of `inner`.
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w && inner.y + inner.h <= outer.y + outer.h;
}

// Folds one more value into a running hash. The order of the calls matters, so the same values in
// other fields give a different chain.
uint64_t Mix(uint64_t h, uint64_t v) { return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdull; }

// The raw bits of the float, widened to 64 bits so that Hash can shift one of them by 32 and pack
// two into a word.
uint64_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

}  // namespace

// Copies a picture into a rectangle; when the rectangle is the picture's own size (within a pixel) it is
// placed on whole pixels, so the software renderer copies it without scaling.
void SceneRenderer::QueueCopy(const SpriteFactory::Sprite& s, const SDL_Rect* src, SDL_FRect dst, SDL_Color color, int flip) {
  // The natural size is that of the part copied, not of the whole picture, so a partly filled
  // image can also qualify for the unscaled path.
  const int sw = src ? src->w : s.width, sh = src ? src->h : s.height;
  if (std::fabs(dst.w - static_cast<float>(sw)) < 1.0f && std::fabs(dst.h - static_cast<float>(sh)) < 1.0f) {
    // Half of the size difference goes to each side before rounding, which keeps the picture
    // centred. A 64 pixel picture meant for x 10.3 and width 64.6 lands at round(10.3 + 0.3) = 11
    // with width 64.
    dst.x = std::round(dst.x + (dst.w - static_cast<float>(sw)) / 2);
    dst.y = std::round(dst.y + (dst.h - static_cast<float>(sh)) / 2);
    dst.w = static_cast<float>(sw);
    dst.h = static_cast<float>(sh);
  }
  Op op;
  op.texture = s.texture;
  op.picture = s.serial;
  if (src) {
    op.src = *src;
    op.wholeSource = false;
  }
  op.dst = dst;
  op.color = color;
  // Blending is dropped where it could not change the result: an opaque picture at full alpha
  // simply replaces what is below it.
  op.blend = s.opaque && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  op.flip = flip;
  op.sourceW = sw;
  op.sourceH = sh;
  Queue(op);
}


SceneRenderer::SceneRenderer(SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text)
    : renderer_(renderer), sprites_(sprites), text_(text) {}

SceneRenderer::~SceneRenderer() {
  // SDL frees a renderer's textures along with it, so this object has to be destroyed while
  // renderer_ still exists.
  for (auto& [key, picture] : texts_) SDL_DestroyTexture(picture.texture);
  if (canvas_) SDL_DestroyTexture(canvas_);
}

// May be called again at a later time. Dropping the canvas makes the next DrawCached build one in
// the new format, and the old call list goes with it because it described the dropped picture.
void SceneRenderer::SetCache(bool on, Uint32 format) {
  cache_ = on && SDL_RenderTargetSupported(renderer_);
  cacheFormat_ = format == SDL_PIXELFORMAT_UNKNOWN ? static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888) : format;
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  prevOps_.clear();
}

// Completes a call before storing it: the rectangle of a fan, whether it must be drawn whole, and
// the pixels it may touch. Fan vertices must already be in fans_, and fanStart and fanCount set,
// when this runs.
void SceneRenderer::Queue(Op op) {
  if (op.fanCount > 0) {
    // The limits start inside out, so the first vertex replaces all four of them.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = op.fanStart; i < op.fanStart + op.fanCount; ++i) {
      x0 = std::min(x0, fans_[i].position.x);
      y0 = std::min(y0, fans_[i].position.y);
      x1 = std::max(x1, fans_[i].position.x);
      y1 = std::max(y1, fans_[i].position.y);
    }
    op.dst = {x0, y0, x1 - x0, y1 - y0};
    op.whole = true;
  } else if (op.texture) {
    // Anything but a copy at the picture's own size on whole pixels is sampled from where its rectangle
    // starts, so a clip through it could move what it shows.
    op.whole = op.flip != 0 || op.dst.w != static_cast<float>(op.sourceW) || op.dst.h != static_cast<float>(op.sourceH) ||
               op.dst.x != std::floor(op.dst.x) || op.dst.y != std::floor(op.dst.y);
  }
  // A pixel of margin on each side covers the renderers' rounding and filtering.
  const int x0 = static_cast<int>(std::floor(op.dst.x)) - 1, y0 = static_cast<int>(std::floor(op.dst.y)) - 1;
  const int x1 = static_cast<int>(std::ceil(op.dst.x + op.dst.w)) + 1, y1 = static_cast<int>(std::ceil(op.dst.y + op.dst.h)) + 1;
  // A call at x 10.5 with width 20 covers 10.5 to 30.5, so its bounds run from 9 to 32. Changes
  // and overlaps are judged by these bounds; too small a box would leave stale pixels at the edges
  // of a moved picture.
  op.bounds = {x0, y0, x1 - x0, y1 - y0};
  ops_.push_back(op);
}

// Plays one queued call on the current render target, under the clip the caller has set. `fans`
// must be the vertex list that the call's fanStart was counted in.
void SceneRenderer::Execute(const Op& op, const std::vector<SDL_Vertex>& fans) {
  if (!op.texture) {
    const SDL_Rect r{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y), static_cast<int>(op.dst.w), static_cast<int>(op.dst.h)};
    // With blending off the fill overwrites colour and alpha alike, so nothing of an earlier
    // picture shows through.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
    SDL_RenderFillRect(renderer_, &r);
    return;
  }
  // These settings belong to the texture, and several calls may share one texture with other
  // tints, so they are set again before each copy.
  SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
  SDL_SetTextureAlphaMod(op.texture, op.color.a);
  SDL_SetTextureBlendMode(op.texture, op.blend);
  if (op.fanCount > 0) {
    SDL_RenderGeometry(renderer_, op.texture, fans.data() + op.fanStart, op.fanCount, nullptr, 0);
  } else if (op.flip == 0) {
    SDL_RenderCopyF(renderer_, op.texture, op.wholeSource ? nullptr : &op.src, &op.dst);
  } else {
    SDL_RenderCopyExF(renderer_, op.texture, op.wholeSource ? nullptr : &op.src, &op.dst, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(op.flip));
  }
}

// Decides whether two calls leave the same pixels. The `picture` serial is compared besides the
// pointer because a new texture can get the address of a destroyed one. Bounds and `whole` are not
// compared, as they follow from the other values.
bool SceneRenderer::Same(const Op& a, const std::vector<SDL_Vertex>& fansA, const Op& b, const std::vector<SDL_Vertex>& fansB) {
  if (a.texture != b.texture || a.picture != b.picture || a.wholeSource != b.wholeSource || !SameRect(a.dst, b.dst) ||
      !SameColor(a.color, b.color) || a.blend != b.blend || a.flip != b.flip || a.fanCount != b.fanCount) {
    return false;
  }
  if (!a.wholeSource && !SameRect(a.src, b.src)) return false;
  for (int i = 0; i < a.fanCount; ++i) {
    // Vertices are compared by their offset from each call's own start: an added or removed fan
    // earlier in the list shifts fanStart without changing this one.
    const SDL_Vertex& u = fansA[a.fanStart + i];
    const SDL_Vertex& v = fansB[b.fanStart + i];
    if (u.position.x != v.position.x || u.position.y != v.position.y || u.tex_coord.x != v.tex_coord.x ||
        u.tex_coord.y != v.tex_coord.y || !SameColor(u.color, v.color)) {
      return false;
    }
  }
  return true;
}

// Leaves out fanStart and the vertices, so two different fans can share a hash. It narrows the
// search in FindChanges, and Same makes the decision.
uint64_t SceneRenderer::Hash(const Op& op) {
  uint64_t h = Mix(reinterpret_cast<uintptr_t>(op.texture), op.picture);
  h = Mix(h, Bits(op.dst.x) | Bits(op.dst.y) << 32);
  h = Mix(h, Bits(op.dst.w) | Bits(op.dst.h) << 32);
  h = Mix(h, static_cast<uint64_t>(op.color.r) | op.color.g << 8 | op.color.b << 16 | static_cast<uint64_t>(op.color.a) << 24 |
                 static_cast<uint64_t>(op.blend) << 32 | static_cast<uint64_t>(op.flip) << 40);
  if (!op.wholeSource) h = Mix(h, static_cast<uint64_t>(op.src.x) << 32 ^ static_cast<uint64_t>(op.src.y) ^ static_cast<uint64_t>(op.src.w) << 16 ^ static_cast<uint64_t>(op.src.h) << 48);
  return Mix(h, static_cast<uint64_t>(op.fanCount));
}

// Appends to `dirty` the bounds of calls that differ between the two frames, in renderer pixels.
// The rectangles may overlap and reach outside the viewport; DrawCached sorts that out. If both
// lists are equal, nothing is added.
void SceneRenderer::FindChanges(std::vector<SDL_Rect>& dirty) const {
  const size_t n = ops_.size(), m = prevOps_.size();
  // Most frames change a few calls: the common start and end are skipped first.
  size_t head = 0;
  while (head < n && head < m && Same(ops_[head], fans_, prevOps_[head], prevFans_)) ++head;
  // The tail may not reach into the head, or a call would be counted twice. With A last frame and
  // A A now, the head takes one, the tail finds no old call left, and one new call remains as
  // changed.
  size_t tail = 0;
  while (tail < n - head && tail < m - head && Same(ops_[n - 1 - tail], fans_, prevOps_[m - 1 - tail], prevFans_)) ++tail;
  const size_t newCount = n - head - tail, oldCount = m - head - tail;
  if (newCount == 0 && oldCount == 0) return;

  // Each call of this frame is paired with an equal one of the last frame; the pairs kept are the longest
  // run in which both frames draw them in the same order. Every other call changed what its pixels show.
  std::vector<std::pair<uint64_t, int>> old;
  old.reserve(oldCount);
  // Sorting by hash and then by index offers equal calls in their old drawing order, which helps
  // repeated pictures pair up without crossing.
  for (size_t j = 0; j < oldCount; ++j) old.emplace_back(Hash(prevOps_[head + j]), static_cast<int>(j));
  std::sort(old.begin(), old.end());
  std::vector<char> used(oldCount, 0);
  std::vector<int> match(newCount, -1);
  for (size_t i = 0; i < newCount; ++i) {
    const Op& op = ops_[head + i];
    const uint64_t h = Hash(op);
    // The -1 sorts before every real index, so the search starts at the first entry with this
    // hash.
    for (auto it = std::lower_bound(old.begin(), old.end(), std::make_pair(h, -1)); it != old.end() && it->first == h; ++it) {
      if (!used[it->second] && Same(op, fans_, prevOps_[head + it->second], prevFans_)) {
        // An old call can be paired once. If a picture was drawn once and is now drawn twice, the
        // second copy stays unmatched and its place is redrawn.
        used[it->second] = 1;
        match[i] = it->second;
        break;
      }
    }
  }
  // The longest increasing run of matched positions (patience sorting).
  std::vector<int> tails, tailAt, before(newCount, -1);
  // tails[k] is the smallest old position that ends a run of k + 1 calls, tailAt[k] is the new
  // call at that end, and `before` links each call to its predecessor. For old B C and new C B the
  // matches are 1, 0: B replaces C as the end of the one-call run, so B is kept and C counts as
  // moved, since swapping overlapping pictures changes what is seen.
  for (size_t i = 0; i < newCount; ++i) {
    if (match[i] < 0) continue;
    const auto at = std::lower_bound(tails.begin(), tails.end(), match[i]) - tails.begin();
    if (at > 0) before[i] = tailAt[at - 1];
    if (static_cast<size_t>(at) == tails.size()) {
      tails.push_back(match[i]);
      tailAt.push_back(static_cast<int>(i));
    } else {
      tails[at] = match[i];
      tailAt[at] = static_cast<int>(i);
    }
  }
  std::vector<char> keepNew(newCount, 0), keepOld(oldCount, 0);
  // Walks the links back from the end of the longest run, marking both partners of each pair.
  for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = before[i]) {
    keepNew[i] = 1;
    keepOld[match[i]] = 1;
  }
  // A moved call is unkept on both sides, so its new place is redrawn to show it and its old place
  // to uncover what was beneath.
  for (size_t i = 0; i < newCount; ++i) {
    if (!keepNew[i]) dirty.push_back(ops_[head + i].bounds);
  }
  for (size_t j = 0; j < oldCount; ++j) {
    if (!keepOld[j]) dirty.push_back(prevOps_[head + j].bounds);
  }
}

// Brings canvas_ up to date with ops_ and copies it to the screen. Returns false, with the cache
// switched off, if no canvas can be created; nothing has been drawn then and Draw falls back to
// direct drawing.
bool SceneRenderer::DrawCached() {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // The canvas has the size of the whole output, so renderer pixels and canvas pixels share
  // coordinates and no call needs shifting.
  if (!canvas_ || canvasW_ != ow || canvasH_ != oh) {
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvas_ = SDL_CreateTexture(renderer_, cacheFormat_, SDL_TEXTUREACCESS_TARGET, ow, oh);
    if (!canvas_) {
      cache_ = false;
      return false;
    }
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    canvasW_ = ow;
    canvasH_ = oh;
    // A new texture has no defined content. The empty rectangle differs from a real viewport,
    // which forces the full redraw below.
    canvasViewport_ = {};
  }
  std::vector<SDL_Rect> dirty;
  // Once the viewport has moved or changed size, the kept pixels no longer line up with the calls,
  // so comparing the lists would be of no use.
  if (!SameRect(canvasViewport_, viewport_)) {
    dirty.push_back(viewport_);
  } else {
    FindChanges(dirty);
  }
  canvasViewport_ = viewport_;

  // Only the part inside the viewport is drawn; places that overlap become one, since a pixel drawn twice
  // would be blended twice; a place through a call that must be drawn whole grows to hold it.
  std::vector<SDL_Rect> places;
  for (const SDL_Rect& r : dirty) {
    SDL_Rect in;
    if (SDL_IntersectRect(&r, &viewport_, &in)) places.push_back(in);
  }
  // Merges overlapping places until they are disjoint. Above 24 places it settles for their common
  // bounding box, which bounds the pairwise search at the price of more pixels.
  auto unite = [&] {
    if (places.size() > 24) {
      SDL_Rect all = places[0];
      for (const SDL_Rect& r : places) SDL_UnionRect(&all, &r, &all);
      places.assign(1, all);
      return;
    }
    for (bool again = true; again;) {
      again = false;
      for (size_t i = 0; i < places.size() && !again; ++i) {
        for (size_t j = i + 1; j < places.size(); ++j) {
          if (SDL_HasIntersection(&places[i], &places[j])) {
            SDL_UnionRect(&places[i], &places[j], &places[i]);
            places.erase(places.begin() + static_cast<std::ptrdiff_t>(j));
            // The search starts over after a merge, because the larger rectangle may now overlap
            // places that were already passed.
            again = true;
            break;
          }
        }
      }
    }
  };
  // Growing a place can make it overlap another one or cut through a further whole call, so both
  // steps repeat until a pass changes nothing. Places only grow and stay inside the viewport, so
  // this ends.
  for (bool grew = !places.empty(); grew;) {
    unite();
    grew = false;
    for (const Op& op : ops_) {
      SDL_Rect in;
      if (!op.whole || !SDL_IntersectRect(&op.bounds, &viewport_, &in)) continue;
      for (SDL_Rect& r : places) {
        if (SDL_HasIntersection(&in, &r) && !Contains(r, in)) {
          SDL_UnionRect(&r, &in, &r);
          grew = true;
        }
      }
    }
  }
  int64_t area = 0;
  for (const SDL_Rect& r : places) area += static_cast<int64_t>(r.w) * r.h;
  // Above 60 percent of the viewport one full pass replaces the separate ones: in a 100 by 100
  // viewport, 6000 pixels stay split and 6001 do not.
  if (area * 10 > static_cast<int64_t>(viewport_.w) * viewport_.h * 6) places.assign(1, viewport_);

  redrawn_ = 0;
  if (!places.empty()) {
    SDL_SetRenderTarget(renderer_, canvas_);
    // For each place the whole list is walked from the backdrop up, since blended pictures need
    // what lies beneath them repainted first. The clip is set after switching targets because SDL
    // keeps it with the target.
    for (const SDL_Rect& r : places) {
      SDL_RenderSetClipRect(renderer_, &r);
      for (const Op& op : ops_) {
        if (SDL_HasIntersection(&op.bounds, &r)) Execute(op, fans_);
      }
      redrawn_ += static_cast<int64_t>(r.w) * r.h;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetTextureColorMod(canvas_, 255, 255, 255);
  SDL_SetTextureAlphaMod(canvas_, 255);
  // Copied even when nothing was redrawn: SDL does not promise that the screen's back buffer
  // survives a present.
  SDL_RenderCopy(renderer_, canvas_, &viewport_, &viewport_);
  return true;
}

// World y grows upward and pixel y downward, hence the subtraction from the view's top. With a
// view of 20 by 10 at the origin and a viewport 200 wide at 0, 0, ppu_ is 10 and the point 5, 8
// lands on pixel 50, 20.
Vec2 SceneRenderer::WorldToPixel(Vec2 world) const {
  return {static_cast<float>(viewport_.x) + (world.x - view_.x) * ppu_,
          static_cast<float>(viewport_.y) + (view_.y + view_.height - world.y) * ppu_};
}

// The upward axis and negative scales swap corners, so the result is put in order with a positive
// size. The mirroring is lost here; DrawSprite recovers it from the signs in `xf`.
SDL_FRect SceneRenderer::ToPixels(const Rect& world, const Xf& xf) const {
  const Vec2 a = WorldToPixel(xf.Apply({world.x, world.y}));
  const Vec2 b = WorldToPixel(xf.Apply({world.x + world.width, world.y + world.height}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Walks the tree depth first and lists what is to be drawn, the parent before its children.
// `parent` carries the combined effect of the ancestors, and an inactive object ends the walk for
// its whole subtree.
void SceneRenderer::Collect(GameObject& object, const Xf& parent) {
  if (!object.ActiveInHierarchy()) return;
  Xf xf = parent;
  if (const Animator* anim = PlayingAnimator(object)) {
    const Vec2 pivot = object.Position();
    const Vec2 parentScale = object.Parent() ? object.Parent()->WorldScale() : Vec2{1.0f, 1.0f};
    const Vec2 offset = anim->CurrentOffset() * parentScale;
    const Vec2 scale = anim->CurrentScale();
    // Scales around the object's own position and then applies the parent's transform. With pivot
    // 10, scale 2 and no offset under an identity parent, tx is -10: the pivot stays at 10 and a
    // point at 12 goes to 14.
    xf.tx = parent.sx * (pivot.x + offset.x - scale.x * pivot.x) + parent.tx;
    xf.ty = parent.sy * (pivot.y + offset.y - scale.y * pivot.y) + parent.ty;
    xf.sx = parent.sx * scale.x;
    xf.sy = parent.sy * scale.y;
    xf.alpha *= std::clamp(anim->CurrentAlpha(), 0.0f, 1.0f);
  }
  if (const Button* button = object.GetComponent<Button>(); button && button->IsActiveAndEnabled()) {
    if (button->Pressed()) {
      // Pressed: a little smaller around the button's centre, and darker.
      const auto* rect = object.GetComponent<RectTransform>();
      const Vec2 c = rect ? rect->WorldRect().Center() : object.Position();
      constexpr float k = 0.93f;
      // The move is worked out from the scale before it shrinks, so these lines must precede the
      // `*= k` ones. With a centre at 100 and no other effect, 7 is added: 100 stays at 100 and
      // 110 comes to 109.3.
      xf.tx = xf.sx * (c.x - k * c.x) + xf.tx;
      xf.ty = xf.sy * (c.y - k * c.y) + xf.ty;
      xf.sx *= k;
      xf.sy *= k;
      xf.tint *= 0.8f;
    } else if (!button->Interactable()) {
      xf.tint *= 0.62f;
    }
  }
  // A fully transparent object lists nothing, and its children follow, because alpha is multiplied
  // down the tree and stays 0.
  if (xf.alpha > 0.0f) {
    for (const auto& c : object.Components()) {
      if (!c->Enabled()) continue;
      Component* component = c.get();
      if (auto* sprite = ComponentCast<SpriteRenderer>(component)) {
        if (sprite->Visible() && !sprite->Sprite().empty()) {
          // The list's size serves as the sequence number, recording the order of the walk for the
          // sort in Draw.
          items_.push_back({sprite->SortingOrder(), static_cast<int>(items_.size()), Kind::Sprite, component, xf});
        }
      } else if (auto* image = ComponentCast<Image>(component)) {
        items_.push_back({image->SortingOrder(), static_cast<int>(items_.size()), Kind::Image, component, xf});
      } else if (auto* text = ComponentCast<Text>(component)) {
        if (!text->GetText().empty()) {
          items_.push_back({text->SortingOrder(), static_cast<int>(items_.size()), Kind::Text, component, xf});
        }
      }
    }
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) Collect(object.Child(i), xf);
}

// Queues a frame and then shows it. The viewport, view and scale have to be set first, since the
// drawing methods convert world positions with them.
void SceneRenderer::Draw(Engine& engine, const SDL_Rect& viewport) {
  ++frame_;
  sprites_.BeginFrame();
  const Camera& camera = Camera::Of(engine);
  viewport_ = viewport;
  view_ = camera.ViewRect();
  // One scale, taken from the width, serves both axes. An empty view gives 1 instead of a division
  // by zero.
  ppu_ = view_.width > 0.0f ? static_cast<float>(viewport.w) / view_.width : 1.0f;

  ops_.clear();
  fans_.clear();
  // The backdrop or, without a picture for it, the plain fill is the first call in the list, so
  // the redraw of a changed place starts from it.
  const SpriteFactory::Sprite* backdrop = backdrop_.empty() ? nullptr : sprites_.Get(backdrop_, viewport.w, viewport.h);
  if (backdrop) {
    QueueCopy(*backdrop, nullptr,
              {static_cast<float>(viewport.x), static_cast<float>(viewport.y), static_cast<float>(viewport.w), static_cast<float>(viewport.h)},
              {255, 255, 255, 255});
  } else {
    Op fill;
    fill.dst = {static_cast<float>(viewport.x), static_cast<float>(viewport.y), static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    fill.color = kClear;
    fill.blend = SDL_BLENDMODE_NONE;
    Queue(fill);
  }

  items_.clear();
  const Xf identity;
  if (Scene* scene = engine.ActiveScene()) {
    for (size_t i = 0; i < scene->RootCount(); ++i) Collect(scene->Root(i), identity);
  }
  Scene& persistent = engine.PersistentScene();
  for (size_t i = 0; i < persistent.RootCount(); ++i) Collect(persistent.Root(i), identity);
  // std::sort does not keep equal elements in order; the sequence settles ties. At the same
  // sorting order, later siblings and the persistent scene therefore end up on top.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  drawn_ = 0;
  for (const Item& item : items_) {
    switch (item.kind) {
      case Kind::Sprite: DrawSprite(*static_cast<SpriteRenderer*>(item.component), item.xf); break;
      case Kind::Image: DrawImage(*static_cast<Image*>(item.component), item.xf); break;
      case Kind::Text: DrawText(*static_cast<Text*>(item.component), item.xf); break;
    }
  }
  if (!cache_ || !DrawCached()) {
    SDL_RenderSetClipRect(renderer_, &viewport_);
    for (const Op& op : ops_) Execute(op, fans_);
    SDL_RenderSetClipRect(renderer_, nullptr);
    redrawn_ = static_cast<int64_t>(viewport_.w) * viewport_.h;
    // No cached picture belongs to this frame, so there is no list to compare the next one with.
    prevOps_.clear();
  } else {
    // Swapped after DrawCached has read both lists. The vertices must go along with the calls,
    // whose fanStart counts into them. Textures named in prevOps_ may be destroyed later; those
    // pointers are compared, not drawn with.
    std::swap(ops_, prevOps_);
    std::swap(fans_, prevFans_);
  }
  // Trimming comes after the drawing, because the queued calls still point to the text textures
  // until then.
  if (frame_ % 60 == 0 || texts_.size() > 600) TrimTexts();
}

void SceneRenderer::DrawSprite(const SpriteRenderer& sprite, const Xf& xf) {
  const SDL_FRect dst = ToPixels(sprite.WorldBounds(), xf);
  // Less than half a pixel in either direction would round to a picture size of 0.
  if (dst.w < 0.5f || dst.h < 0.5f) return;
  if (dst.x > static_cast<float>(viewport_.x + viewport_.w) || dst.y > static_cast<float>(viewport_.y + viewport_.h) ||
      dst.x + dst.w < static_cast<float>(viewport_.x) || dst.y + dst.h < static_cast<float>(viewport_.y)) {
    return;
  }
  // Sprites are painted at their size without the animators' scale, so a pulse does not repaint them.
  const float sx = std::fabs(xf.sx) > 1e-6f ? std::fabs(xf.sx) : 1.0f, sy = std::fabs(xf.sy) > 1e-6f ? std::fabs(xf.sy) : 1.0f;
  // Dividing by the scale asks for the resting size: a 64 pixel sprite swollen to 80 by a scale of
  // 1.25 still requests 64, and the copy does the stretching.
  const auto* picture = sprites_.Get(sprite.Sprite(), static_cast<int>(std::lround(dst.w / sx)), static_cast<int>(std::lround(dst.h / sy)));
  if (!picture) return;
  const SDL_Color c = Tinted(sprite.GetColor(), xf.tint, xf.alpha);
  int flip = SDL_FLIP_NONE;
  // A negative scale mirrors too, so the two cancel out: a flipped sprite under a negative scale
  // is drawn unflipped.
  if (sprite.FlipX() != (xf.sx < 0.0f)) flip |= SDL_FLIP_HORIZONTAL;
  if (sprite.FlipY() != (xf.sy < 0.0f)) flip |= SDL_FLIP_VERTICAL;
  QueueCopy(*picture, nullptr, dst, c, flip);
  ++drawn_;
}

void SceneRenderer::DrawImage(const Image& image, const Xf& xf) {
  const Rect world = image.WorldRect();
  if (world.width <= 0.0f || world.height <= 0.0f) return;
  SDL_FRect dst = ToPixels(world, xf);
  if (dst.w < 0.5f || dst.h < 0.5f) return;
  float fill = image.FillAmount();
  // The animated fill is read from the image's own object; unlike offset, scale and alpha it is
  // not part of `xf`, so children are unaffected.
  if (const Animator* anim = PlayingAnimator(image.gameObject())) fill *= std::clamp(anim->CurrentFill(), 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const SDL_Color c = Tinted(image.GetColor(), xf.tint, xf.alpha);
  if (c.a == 0) return;
  // An image without a sprite gets the picture named "shade", tinted with the image's colour.
  const std::string& name = image.Sprite().empty() ? std::string("shade") : image.Sprite();
  const float sx = std::fabs(xf.sx) > 1e-6f ? std::fabs(xf.sx) : 1.0f, sy = std::fabs(xf.sy) > 1e-6f ? std::fabs(xf.sy) : 1.0f;
  const auto* picture = sprites_.Get(name, static_cast<int>(std::lround(dst.w / sx)), static_cast<int>(std::lround(dst.h / sy)));
  if (!picture) return;
  // A full image takes the plain copy whatever its fill method, which spares a radial one its
  // triangles.
  const FillMethod method = fill < 1.0f ? image.GetFillMethod() : FillMethod::None;
  SDL_Rect src{0, 0, picture->width, picture->height};
  if (method == FillMethod::Horizontal) {
    const float keep = dst.w * fill;
    // The source is cut in the same proportion as the target, so the picture is uncovered and not
    // squeezed. For a 100 pixel picture shown 200 wide at fill 0.25, 25 source columns go to 50
    // pixels; with origin 1 they start at column 75 and 150 pixels further right. At least one
    // column is kept so that the source is not empty.
    const int keepSrc = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.w) * fill)));
    if (image.FillOrigin() == 1) {
      dst.x += dst.w - keep;
      src.x = src.w - keepSrc;
    }
    dst.w = keep;
    src.w = keepSrc;
  } else if (method == FillMethod::Vertical) {
    const float keep = dst.h * fill;
    const int keepSrc = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.h) * fill)));
    if (image.FillOrigin() != 1) {  // from the bottom: the lower part stays
      // Pixel y grows downward, so keeping the lower part moves the top edge: at height 40 and
      // fill 0.25, 10 pixels remain and start 30 lower.
      dst.y += dst.h - keep;
      src.y = src.h - keepSrc;
    }
    dst.h = keep;
    src.h = keepSrc;
  } else if (method == FillMethod::Radial360) {
    DrawRadial(*picture, dst, c, fill, image.FillOrigin(), image.FillClockwise());
    ++drawn_;
    return;
  }
  QueueCopy(*picture, &src, dst, c);
  ++drawn_;
}

// Appends the triangles to fans_ and queues one call that refers to them by index, as the vector
// may move its storage while it grows. `box` must have a size above 0, which DrawImage has
// checked.
void SceneRenderer::DrawRadial(const SpriteFactory::Sprite& picture, const SDL_FRect& box, SDL_Color color, float fill, int origin, bool clockwise) {
  // A fan of triangles from the centre to the border, sweeping `fill` of a turn from the origin side.
  static const float kStart[4] = {kPi, kPi / 2, 0.0f, -kPi / 2};  // bottom, right, top, left; 0 is up
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = fill * 2.0f * kPi * (clockwise ? 1.0f : -1.0f);
  // A full turn takes 64 segments and a quarter 16, so the steps stay near 5.6 degrees; tiny fills
  // still get two.
  const int segments = std::max(2, static_cast<int>(std::ceil(64.0f * fill)));
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2, hw = box.w / 2, hh = box.h / 2;
  auto vertex = [&](float x, float y) {
    SDL_Vertex v;
    v.position = {x, y};
    // SDL_RenderGeometry ignores the texture's colour and alpha modulation, so the tint has to
    // travel in the vertices.
    v.color = color;
    // Texture coordinates follow the position in the box, so a vertex shows the same picture point
    // at every fill amount and the sweep only uncovers.
    v.tex_coord = {(x - box.x) / box.w, (y - box.y) / box.h};
    return v;
  };
  auto border = [&](float angle) {
    const float dx = std::sin(angle), dy = -std::cos(angle);
    // The ray from the centre stops at the nearer of the two edges it heads for. With half sizes
    // 50 and 20 at 45 degrees the distances are about 70.7 and 28.3, so it ends on the top edge,
    // 20 to the right. The 1e9 stands in when the ray runs parallel to an edge pair.
    const float k = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
    return vertex(cx + dx * k, cy + dy * k);
  };
  Op op;
  op.texture = picture.texture;
  op.picture = picture.serial;
  op.color = color;
  op.blend = SDL_BLENDMODE_BLEND;
  op.fanStart = static_cast<int>(fans_.size());
  for (int i = 0; i < segments; ++i) {
    const float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(segments);
    // The same formula gives the next segment's a0, so neighbouring triangles share their border
    // point exactly and leave no gap.
    const float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
    fans_.push_back(vertex(cx, cy));
    fans_.push_back(border(a0));
    fans_.push_back(border(a1));
  }
  op.fanCount = static_cast<int>(fans_.size()) - op.fanStart;
  Queue(op);
}

// Draws a text from a cached picture, rendering it on first use. Colour and size are baked into
// the picture, while animator alpha, tint and scale are applied to the copy, so fading or pulsing
// does not render the text again.
void SceneRenderer::DrawText(const Text& text, const Xf& xf) {
  const auto* rect = text.gameObject().GetComponent<RectTransform>();
  // A text on a world object (damage numbers) is centred on it, unwrapped.
  const Vec2 at = text.gameObject().Position();
  const Rect world = rect ? rect->WorldRect() : Rect{at.x - 50.0f, at.y - 50.0f, 100.0f, 100.0f};
  int px = static_cast<int>(std::lround(text.WorldFontSize() * ppu_));  // before fitting: part of the cache key
  if (px < 3 || world.width <= 0.0f) return;
  const Color color = text.GetColor();
  const TextAlignment alignment = text.Alignment();
  // The alignment counts row by row: 5 gives column 2 and row 1, which is right and middle.
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
  const int wrap = rect ? static_cast<int>(std::lround(world.width * ppu_)) + 2 : 0;
  std::string key = text.GetText();
  key += '\x1f';
  // The key holds what shapes the pixels. Row and alpha are left out because they affect only the
  // placement and the copy.
  key += std::to_string(px) + ',' + std::to_string(wrap) + ',' + std::to_string(column) + ',' +
         std::to_string(Byte(color.r)) + ',' + std::to_string(Byte(color.g)) + ',' + std::to_string(Byte(color.b));
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // The width offered is nine tenths of the wrap width less a margin that grows with the size:
    // for wrap 202 and size 28 it is 181 - 4 = 177. Fitting runs on a cache miss alone, which is
    // why the key uses the unfitted size.
    if (wrap > 0) px = text_.FittedSize(text.GetText(), px, wrap * 9 / 10 - 2 * std::max(1, px / 14));
    TextRenderer::Style style;
    style.pixelSize = px;
    style.fill = {Byte(color.r), Byte(color.g), Byte(color.b), 255};
    // Green weighs the most: pure red comes to 0.3 and gets the light outline, yellow comes to
    // 0.89 and gets the dark one.
    const float luminance = 0.3f * color.r + 0.59f * color.g + 0.11f * color.b;
    // An outline of the opposite brightness keeps every text readable on any background.
    if (luminance < 0.5f) {
      style.outline = {255, 250, 240, 150};
      style.outlinePixels = std::max(1, px / 16);
    } else {
      style.outline = {20, 16, 28, 220};
      style.outlinePixels = std::max(1, px / 11);
    }
    style.wrapPixels = wrap;
    style.align = column;
    TextPicture picture;
    if (SDL_Surface* surface = text_.Render(text.GetText(), style)) {
      picture.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      picture.w = surface->w;
      picture.h = surface->h;
      SDL_FreeSurface(surface);
      // A fresh number for each rendered picture lets Same tell it from an older one whose texture
      // had the same address.
      picture.serial = ++textSerial_;
      if (picture.texture) {
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
      }
    }
    // Stored even when rendering failed. The null texture then skips the drawing, and the text is
    // not tried again every frame while it stays in use.
    it = texts_.emplace(std::move(key), picture).first;
  }
  TextPicture& picture = it->second;
  picture.lastUsed = frame_;
  if (!picture.texture) return;
  // Placed in the element's rectangle without the animators, then moved and scaled with them.
  const float w = static_cast<float>(picture.w) / ppu_, h = static_cast<float>(picture.h) / ppu_;
  const float x = column == 0 ? world.x : column == 2 ? world.x + world.width - w : world.x + (world.width - w) / 2;
  // World y is the lower edge, so the upper row hangs from world.y + world.height and the lower
  // row rests on world.y.
  const float y = row == 0 ? world.y + world.height - h : row == 2 ? world.y : world.y + (world.height - h) / 2;
  SDL_FRect dst = ToPixels({x, y, w, h}, xf);
  // Near its natural width, the text is put on whole pixels at its exact size: 120.4 becomes 120.
  // That keeps it sharp, and Queue does not mark it as one that must be drawn whole.
  if (std::fabs(dst.w - static_cast<float>(picture.w)) < 1.0f) {
    dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(picture.w), static_cast<float>(picture.h)};
  }
  // The picture already carries the text's colour, so the tint goes in as a grey that darkens fill
  // and outline together.
  const Uint8 t = Byte(xf.tint);
  Op op;
  op.texture = picture.texture;
  op.picture = picture.serial;
  op.dst = dst;
  op.color = {t, t, t, Byte(color.a * xf.alpha)};
  op.blend = SDL_BLENDMODE_BLEND;
  op.sourceW = picture.w;
  op.sourceH = picture.h;
  Queue(op);
  ++drawn_;
}

// Drops pictures unused for more than 120 frames, or for more than 2 when over 600 are held. At
// frame 1000 with few texts, one last used at 879 goes and one from 880 stays. Those drawn in the
// current frame survive either way.
void SceneRenderer::TrimTexts() {
  const uint64_t keepFrames = texts_.size() > 600 ? 2 : 120;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.lastUsed + keepFrames < frame_) {
      SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace anvil
