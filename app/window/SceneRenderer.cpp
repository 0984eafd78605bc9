#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>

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

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color Tinted(Color c, float tint, float alpha) {
  return {Byte(c.r * tint), Byte(c.g * tint), Byte(c.b * tint), Byte(c.a * alpha)};
}

// The animator of an object when it is playing.
const Animator* PlayingAnimator(const GameObject& object) {
  const Animator* a = object.GetComponent<Animator>();
  return a && a->IsActiveAndEnabled() && a->Controller() ? a : nullptr;
}

// Copies a picture into a rectangle; when the rectangle is the picture's own size (within a pixel) it is
// placed on whole pixels, so the software renderer copies it without scaling.
void Copy(SDL_Renderer* r, const SpriteFactory::Sprite& s, const SDL_Rect* src, SDL_FRect dst, Uint8 alpha, int flip = 0) {
  const int sw = src ? src->w : s.width, sh = src ? src->h : s.height;
  SDL_SetTextureBlendMode(s.texture, s.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (std::fabs(dst.w - static_cast<float>(sw)) < 1.0f && std::fabs(dst.h - static_cast<float>(sh)) < 1.0f) {
    dst.x = std::round(dst.x + (dst.w - static_cast<float>(sw)) / 2);
    dst.y = std::round(dst.y + (dst.h - static_cast<float>(sh)) / 2);
    dst.w = static_cast<float>(sw);
    dst.h = static_cast<float>(sh);
  }
  if (flip == 0) {
    SDL_RenderCopyF(r, s.texture, src, &dst);
  } else {
    SDL_RenderCopyExF(r, s.texture, src, &dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
  }
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, SpriteFactory& sprites, TextRenderer& text)
    : renderer_(renderer), sprites_(sprites), text_(text) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [key, picture] : texts_) SDL_DestroyTexture(picture.texture);
}

Vec2 SceneRenderer::WorldToPixel(Vec2 world) const {
  return {static_cast<float>(viewport_.x) + (world.x - view_.x) * ppu_,
          static_cast<float>(viewport_.y) + (view_.y + view_.height - world.y) * ppu_};
}

SDL_FRect SceneRenderer::ToPixels(const Rect& world, const Xf& xf) const {
  const Vec2 a = WorldToPixel(xf.Apply({world.x, world.y}));
  const Vec2 b = WorldToPixel(xf.Apply({world.x + world.width, world.y + world.height}));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void SceneRenderer::Collect(GameObject& object, const Xf& parent) {
  if (!object.ActiveInHierarchy()) return;
  Xf xf = parent;
  if (const Animator* anim = PlayingAnimator(object)) {
    const Vec2 pivot = object.Position();
    const Vec2 parentScale = object.Parent() ? object.Parent()->WorldScale() : Vec2{1.0f, 1.0f};
    const Vec2 offset = anim->CurrentOffset() * parentScale;
    const Vec2 scale = anim->CurrentScale();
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
      xf.tx = xf.sx * (c.x - k * c.x) + xf.tx;
      xf.ty = xf.sy * (c.y - k * c.y) + xf.ty;
      xf.sx *= k;
      xf.sy *= k;
      xf.tint *= 0.8f;
    } else if (!button->Interactable()) {
      xf.tint *= 0.62f;
    }
  }
  if (xf.alpha > 0.0f) {
    for (const auto& c : object.Components()) {
      if (!c->Enabled()) continue;
      Component* component = c.get();
      if (auto* sprite = ComponentCast<SpriteRenderer>(component)) {
        if (sprite->Visible() && !sprite->Sprite().empty()) {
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

void SceneRenderer::Draw(Engine& engine, const SDL_Rect& viewport) {
  ++frame_;
  sprites_.BeginFrame();
  const Camera& camera = Camera::Of(engine);
  viewport_ = viewport;
  view_ = camera.ViewRect();
  ppu_ = view_.width > 0.0f ? static_cast<float>(viewport.w) / view_.width : 1.0f;

  SDL_RenderSetClipRect(renderer_, &viewport_);
  const SpriteFactory::Sprite* backdrop = backdrop_.empty() ? nullptr : sprites_.Get(backdrop_, viewport.w, viewport.h);
  if (backdrop) {
    SDL_SetTextureColorMod(backdrop->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(backdrop->texture, 255);
    Copy(renderer_, *backdrop, nullptr,
         {static_cast<float>(viewport.x), static_cast<float>(viewport.y), static_cast<float>(viewport.w), static_cast<float>(viewport.h)}, 255);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, kClear.r, kClear.g, kClear.b, kClear.a);
    SDL_RenderFillRect(renderer_, &viewport_);
  }

  items_.clear();
  const Xf identity;
  if (Scene* scene = engine.ActiveScene()) {
    for (size_t i = 0; i < scene->RootCount(); ++i) Collect(scene->Root(i), identity);
  }
  Scene& persistent = engine.PersistentScene();
  for (size_t i = 0; i < persistent.RootCount(); ++i) Collect(persistent.Root(i), identity);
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
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (frame_ % 60 == 0 || texts_.size() > 600) TrimTexts();
}

void SceneRenderer::DrawSprite(const SpriteRenderer& sprite, const Xf& xf) {
  const SDL_FRect dst = ToPixels(sprite.WorldBounds(), xf);
  if (dst.w < 0.5f || dst.h < 0.5f) return;
  if (dst.x > static_cast<float>(viewport_.x + viewport_.w) || dst.y > static_cast<float>(viewport_.y + viewport_.h) ||
      dst.x + dst.w < static_cast<float>(viewport_.x) || dst.y + dst.h < static_cast<float>(viewport_.y)) {
    return;
  }
  // Sprites are painted at their size without the animators' scale, so a pulse does not repaint them.
  const float sx = std::fabs(xf.sx) > 1e-6f ? std::fabs(xf.sx) : 1.0f, sy = std::fabs(xf.sy) > 1e-6f ? std::fabs(xf.sy) : 1.0f;
  const auto* picture = sprites_.Get(sprite.Sprite(), static_cast<int>(std::lround(dst.w / sx)), static_cast<int>(std::lround(dst.h / sy)));
  if (!picture) return;
  const SDL_Color c = Tinted(sprite.GetColor(), xf.tint, xf.alpha);
  SDL_SetTextureColorMod(picture->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(picture->texture, c.a);
  int flip = SDL_FLIP_NONE;
  if (sprite.FlipX() != (xf.sx < 0.0f)) flip |= SDL_FLIP_HORIZONTAL;
  if (sprite.FlipY() != (xf.sy < 0.0f)) flip |= SDL_FLIP_VERTICAL;
  Copy(renderer_, *picture, nullptr, dst, c.a, flip);
  ++drawn_;
}

void SceneRenderer::DrawImage(const Image& image, const Xf& xf) {
  const Rect world = image.WorldRect();
  if (world.width <= 0.0f || world.height <= 0.0f) return;
  SDL_FRect dst = ToPixels(world, xf);
  if (dst.w < 0.5f || dst.h < 0.5f) return;
  float fill = image.FillAmount();
  if (const Animator* anim = PlayingAnimator(image.gameObject())) fill *= std::clamp(anim->CurrentFill(), 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const SDL_Color c = Tinted(image.GetColor(), xf.tint, xf.alpha);
  if (c.a == 0) return;
  const std::string& name = image.Sprite().empty() ? std::string("shade") : image.Sprite();
  const float sx = std::fabs(xf.sx) > 1e-6f ? std::fabs(xf.sx) : 1.0f, sy = std::fabs(xf.sy) > 1e-6f ? std::fabs(xf.sy) : 1.0f;
  const auto* picture = sprites_.Get(name, static_cast<int>(std::lround(dst.w / sx)), static_cast<int>(std::lround(dst.h / sy)));
  if (!picture) return;
  SDL_SetTextureColorMod(picture->texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(picture->texture, c.a);
  const FillMethod method = fill < 1.0f ? image.GetFillMethod() : FillMethod::None;
  SDL_Rect src{0, 0, picture->width, picture->height};
  if (method == FillMethod::Horizontal) {
    const float keep = dst.w * fill;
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
      dst.y += dst.h - keep;
      src.y = src.h - keepSrc;
    }
    dst.h = keep;
    src.h = keepSrc;
  } else if (method == FillMethod::Radial360) {
    SDL_SetTextureBlendMode(picture->texture, SDL_BLENDMODE_BLEND);
    DrawRadial(picture->texture, dst, c, fill, image.FillOrigin(), image.FillClockwise());
    ++drawn_;
    return;
  }
  Copy(renderer_, *picture, &src, dst, c.a);
  ++drawn_;
}

void SceneRenderer::DrawRadial(SDL_Texture* texture, const SDL_FRect& box, SDL_Color color, float fill, int origin, bool clockwise) {
  // A fan of triangles from the centre to the border, sweeping `fill` of a turn from the origin side.
  static const float kStart[4] = {kPi, kPi / 2, 0.0f, -kPi / 2};  // bottom, right, top, left; 0 is up
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = fill * 2.0f * kPi * (clockwise ? 1.0f : -1.0f);
  const int segments = std::max(2, static_cast<int>(std::ceil(64.0f * fill)));
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2, hw = box.w / 2, hh = box.h / 2;
  auto vertex = [&](float x, float y) {
    SDL_Vertex v;
    v.position = {x, y};
    v.color = color;
    v.tex_coord = {(x - box.x) / box.w, (y - box.y) / box.h};
    return v;
  };
  auto border = [&](float angle) {
    const float dx = std::sin(angle), dy = -std::cos(angle);
    const float k = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f, std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
    return vertex(cx + dx * k, cy + dy * k);
  };
  fan_.clear();
  for (int i = 0; i < segments; ++i) {
    const float a0 = start + sweep * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = start + sweep * static_cast<float>(i + 1) / static_cast<float>(segments);
    fan_.push_back(vertex(cx, cy));
    fan_.push_back(border(a0));
    fan_.push_back(border(a1));
  }
  SDL_RenderGeometry(renderer_, texture, fan_.data(), static_cast<int>(fan_.size()), nullptr, 0);
}

void SceneRenderer::DrawText(const Text& text, const Xf& xf) {
  const auto* rect = text.gameObject().GetComponent<RectTransform>();
  // A text on a world object (damage numbers) is centred on it, unwrapped.
  const Vec2 at = text.gameObject().Position();
  const Rect world = rect ? rect->WorldRect() : Rect{at.x - 50.0f, at.y - 50.0f, 100.0f, 100.0f};
  int px = static_cast<int>(std::lround(text.WorldFontSize() * ppu_));  // before fitting: part of the cache key
  if (px < 3 || world.width <= 0.0f) return;
  const Color color = text.GetColor();
  const TextAlignment alignment = text.Alignment();
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
  const int wrap = rect ? static_cast<int>(std::lround(world.width * ppu_)) + 2 : 0;
  std::string key = text.GetText();
  key += '\x1f';
  key += std::to_string(px) + ',' + std::to_string(wrap) + ',' + std::to_string(column) + ',' +
         std::to_string(Byte(color.r)) + ',' + std::to_string(Byte(color.g)) + ',' + std::to_string(Byte(color.b));
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    if (wrap > 0) px = text_.FittedSize(text.GetText(), px, wrap * 9 / 10 - 2 * std::max(1, px / 14));
    TextRenderer::Style style;
    style.pixelSize = px;
    style.fill = {Byte(color.r), Byte(color.g), Byte(color.b), 255};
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
      if (picture.texture) {
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
      }
    }
    it = texts_.emplace(std::move(key), picture).first;
  }
  TextPicture& picture = it->second;
  picture.lastUsed = frame_;
  if (!picture.texture) return;
  // Placed in the element's rectangle without the animators, then moved and scaled with them.
  const float w = static_cast<float>(picture.w) / ppu_, h = static_cast<float>(picture.h) / ppu_;
  const float x = column == 0 ? world.x : column == 2 ? world.x + world.width - w : world.x + (world.width - w) / 2;
  const float y = row == 0 ? world.y + world.height - h : row == 2 ? world.y : world.y + (world.height - h) / 2;
  SDL_FRect dst = ToPixels({x, y, w, h}, xf);
  if (std::fabs(dst.w - static_cast<float>(picture.w)) < 1.0f) {
    dst = {std::round(dst.x), std::round(dst.y), static_cast<float>(picture.w), static_cast<float>(picture.h)};
  }
  SDL_SetTextureAlphaMod(picture.texture, Byte(color.a * xf.alpha));
  const Uint8 t = Byte(xf.tint);
  SDL_SetTextureColorMod(picture.texture, t, t, t);
  SDL_RenderCopyF(renderer_, picture.texture, nullptr, &dst);
  ++drawn_;
}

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
