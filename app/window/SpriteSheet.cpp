/*
 * Lays sprites out ten to a row on a surface in memory and saves it as a PNG. A software renderer
 * draws directly into that surface, so WriteSpriteSheet can use a SpriteFactory and a TextRenderer
 * of its own without a window. SampleSpriteNames builds a fixed list of names that can be given to
 * it.
 */
#include "app/window/SpriteSheet.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "app/window/SpriteArt.h"
#include "app/window/SpriteFactory.h"
#include "app/window/TextRenderer.h"

namespace anvil {

std::vector<std::string> SampleSpriteNames() {
  std::vector<std::string> n;
  for (const char* kind : {"weapon", "shield", "helm", "pet"}) {
    for (int tier : {1, 2, 3, 4, 6, 11, 16, 24, 31, 40, 52, 64, 72, 80}) n.push_back(std::string(kind) + "_" + std::to_string(tier));
  }
  for (int w = 0; w < 8; ++w) n.push_back("warrior_" + std::to_string(w));
  n.push_back("warrior_0_rage");
  n.push_back("pet_4_attack");
  // For c = 2 this adds monster_2_1 to monster_2_3, then boss_2 and greatboss_2.
  for (int c = 1; c <= 8; ++c) {
    for (int m = 1; m <= 3; ++m) n.push_back("monster_" + std::to_string(c) + "_" + std::to_string(m));
    n.push_back("boss_" + std::to_string(c));
    n.push_back("greatboss_" + std::to_string(c));
  }
  for (const char* s : {"star", "goblin_bag", "hammer", "anvil", "coin", "diamond", "panel", "panel_dark", "button", "button_close", "tab",
                        "tab_selected", "pocket", "pocket_selected", "badge", "boom", "hit", "lightning", "cri_lightning", "skull",
                        "die_smoke", "fire", "black_fire", "dmg_text", "cri_dmg_text", "hp_bar", "bar_boss", "timer_ring", "level_up",
                        "double_rate", "make_fast_3", "make_star", "hand", "highlight_circle", "lock", "book_cover", "chapter_3", "skill_rage",
                        "skill_lightning", "arrow_left", "pet_shot", "pet_strike", "make_full", "unknown_name"}) {
    n.push_back(s);
  }
  return n;
}

bool WriteSpriteSheet(const std::filesystem::path& file, const std::vector<std::string>& names, int cell) {
  const int columns = 10;
  // Rounds up so that a part-filled last row gets its space: 21 names need 3 rows.
  const int rows = static_cast<int>((names.size() + columns - 1) / columns);
  const int labelHeight = 18;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, columns * cell, rows * (cell + labelHeight), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!sheet) return false;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sheet);
  TextRenderer text;
  bool ok = renderer != nullptr;
  if (ok) {
    SpriteFactory sprites(renderer, text, {});
    SDL_SetRenderDrawColor(renderer, 44, 40, 52, 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < names.size(); ++i) {
      // With cells of 120, index 23 falls in column 3 of row 2, at x = 360 and y = 276, since each
      // row also holds the label strip.
      const int x = static_cast<int>(i % columns) * cell, y = static_cast<int>(i / columns) * (cell + labelHeight);
      const float aspect = art::NaturalAspect(art::ParseSpriteName(names[i]));
      int w = cell - 8, h = cell - 8;
      // The longer side keeps the full cell less its margin and the other follows the aspect: 112
      // x 112 becomes 112 x 56 at an aspect of 2. The minimum of 4 keeps very thin sprites
      // visible.
      if (aspect > 1.0f) h = std::max(4, static_cast<int>(static_cast<float>(w) / aspect));
      if (aspect < 1.0f) w = std::max(4, static_cast<int>(static_cast<float>(h) * aspect));
      // A sprite without a texture leaves its place empty, but its name is still printed.
      if (const auto* s = sprites.Get(names[i], w, h)) {
        // The target uses the wanted size, not the texture's, so a file picture or a reused near
        // size is scaled to fit.
        SDL_Rect dst{x + (cell - w) / 2, y + (cell - h) / 2, w, h};
        SDL_RenderCopy(renderer, s->texture, nullptr, &dst);
      }
      TextRenderer::Style style;
      style.pixelSize = 11;
      style.fill = {230, 230, 230, 255};
      if (SDL_Surface* label = text.Render(names[i], style)) {
        if (SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, label)) {
          SDL_Rect dst{x + (cell - label->w) / 2, y + cell, label->w, label->h};
          SDL_RenderCopy(renderer, t, nullptr, &dst);
          SDL_DestroyTexture(t);
        }
        SDL_FreeSurface(label);
      }
    }
    // The renderer may hold back queued drawing, so it is presented before the surface's pixels
    // are saved.
    SDL_RenderPresent(renderer);
    ok = IMG_SavePNG(sheet, file.string().c_str()) == 0;
    SDL_DestroyRenderer(renderer);
  }
  SDL_FreeSurface(sheet);
  return ok;
}

}  // namespace anvil
