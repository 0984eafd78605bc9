#pragma once
#include <string>
#include <vector>

#include "app/window/Paint.h"

namespace anvil::art {

// A text printed over a generated picture (tier numbers, initials), in drawing units.
struct Label {
  std::string text;
  float cx = 0.0f, cy = 0.0f;  // centre
  float height = 10.0f;        // letter height
  Rgba fill;
  Rgba outline;
};

// What kind of picture a sprite name asks for.
enum class SpriteKind {
  Weapon, Shield, Helm, Pet, Star, GoblinBag, Hammer, Anvil, Coin, Diamond,
  Panel, PanelDark, Button, ButtonClose, Tab, TabSelected, Pocket, PocketSelected, Badge, Shade,
  Warrior, Monster, Boss, GreatBoss, Background,
  Boom, Hit, Lightning, CriLightning, Skull, DieSmoke,
  BackgroundFront, DungeonTop, Fire, BlackFire, StageChange, DmgText, CriDmgText, HpBar, BarBoss, BarWarrior,
  TimerRing, Burst, MakeFull, Hand, HighlightCircle, BookCover, Chapter, SkillRage, SkillLightning, ArrowLeft,
  ArrowRight, PetShot, PetStrike, Backdrop, Boost, Vip, Lock,
  Unknown,
};

// A sprite name read into its kind and numbers: "weapon_12" is Weapon with a = 12, "monster_3_2" is
// Monster with a = 3 (chapter) and b = 2, "background_2_dusk" is Background with a = 2 and phase 1
// ("background_dungeon_dusk" has a = 0), "warrior_3_rage" and "pet_5_attack" have b = 1, and
// "weapon_7_worn" (a piece as the warrior wears it, without badge or glow) has b = 2; "boost_coin_3" is
// Boost with a = 1 (forge 0, coin 1, speed 2) and b = 3 (the multiplier it shows).
struct SpriteName {
  SpriteKind kind = SpriteKind::Unknown;
  int a = 0;
  int b = 0;
  int phase = 0;  // backgrounds: 0 day, 1 dusk, 2 night
  std::string caption;  // bursts: the word they show
};

// Reads a sprite name; names the art does not know come back as Unknown.
SpriteName ParseSpriteName(const std::string& name);

// The width over height a sprite looks best at when nothing else says (backgrounds are wide).
float NaturalAspect(const SpriteName& sprite);

// Paints a sprite of the reward layer (stork, goblin, gift cards, advert mark, slot machine) and adds its
// texts; false for any other name (SpriteArtRewards.cpp).
bool DrawRewardSprite(const std::string& name, Paint& paint, std::vector<Label>& labels);

// Paints the named sprite over the whole picture and returns the texts to print on it.
std::vector<Label> DrawSprite(const std::string& name, Paint& paint);

}  // namespace anvil::art
