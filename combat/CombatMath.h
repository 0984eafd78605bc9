#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "board/CurrencyCaps.h"

namespace anvil::combat {

// The rounding of every combat, coin and price formula: nearest whole number, halves to the even neighbour
// (the default floating-point rounding mode).
inline double R(double x) { return std::nearbyint(x); }

// The big figures of the fight stop at the coin cap: at very high stages 1.5^(level / 10) and 1.048^level
// leave the double range, and a figure past the cap could only show as infinite.
inline double Capped(double figure) { return std::isnan(figure) ? COIN_CAP : std::min(figure, COIN_CAP); }

// Overall difficulty of stage `stage` of chapter `chapter`: 100 × i summed over the earlier chapters, plus
// chapter × stage, i.e. 50·c·(c − 1) + c·s.
inline int StageLevel(int chapter, int stage) { return 50 * chapter * (chapter - 1) + chapter * stage; }

// 1.5 raised to the whole part of stageLevel / diviNum (integer division).
inline double RootCalculate(int stageLevel, int diviNum) {
  if (diviNum == 0) return 1.0;
  return std::pow(1.5, stageLevel / diviNum);
}

// Hit points of a normal monster at a stage level, at most the coin cap. The product stageLevel × 300 is
// formed in double precision: as a 32-bit integer it wraps to a negative number above level 7,158,278.
inline double MonsterHp(int stageLevel) {
  const double product = static_cast<double>(stageLevel) * 300.0;
  return Capped(R(RootCalculate(stageLevel, 10) * product));
}

// Coins of one normal kill at a stage level in `chapter`, with `bonusPercent` the summed coin bonuses, at
// most the coin cap.
inline double KillCoin(int stageLevel, int chapter, int bonusPercent) {
  const double base = R(std::pow(1.048, stageLevel - 1) * 30.0 * chapter);
  return Capped(R(base * (bonusPercent * 0.01 + 1.0)));
}

// Bonus on all equipment power, in percent: i × best stage of chapter i, summed over the chapters.
inline double StageBonus(const std::vector<int>& chapterMaxStage) {
  double sum = 0.0;
  for (size_t i = 0; i < chapterMaxStage.size(); ++i) sum += static_cast<double>(i + 1) * chapterMaxStage[i];
  return sum;
}

// Damage per second of a boss: the level term reduced by the artifact bonus, sped up by the timed speed
// bonuses (single precision factor), never below warriorHp / 30, then rounded; at most the coin cap.
inline double BossDamage(int stageLevel, float artifactBonus, int starterSpeed, int masterSpeed, int rewardSpeed,
                         double warriorHp) {
  const double a = RootCalculate(stageLevel, 10) * stageLevel / (artifactBonus * 0.01 + 1.0) + 101.0;
  const float f = static_cast<float>(starterSpeed + masterSpeed + rewardSpeed) * 0.01f + 1.0f;
  double damage = a * f;
  if (damage < warriorHp / 30.0) damage = warriorHp / 30.0;
  return Capped(R(damage));
}

// Seconds before the next monster at a move bonus (percent): 1.6 s at 0, never below 0.7 s.
inline float RegenDelay(float moveSpeedTotal) {
  const float delay = 1.6f / (moveSpeedTotal * 0.01f + 1.0f);
  return delay < 0.7f ? 0.7f : delay;
}

// Strikes per swing and the animator speed of the attack for an attack-speed total (1 = base).
struct AttackFigures {
  int strikes = 1;
  float animatorSpeed = 0.6f;
};
inline AttackFigures AttackSpeedFigures(float total) {
  if (total <= 3.0f) return {1, total * 0.6f};
  if (total < 4.0f) return {2, 1.8f};
  if (total < 5.0f) return {3, 1.8f};
  return {4, 1.8f};
}

// Animator speed of the warrior's walk at a move bonus (percent).
inline float MoveAnimatorSpeed(float moveSpeedTotal) {
  if (moveSpeedTotal >= 200.0f) return 1.5f;
  if (moveSpeedTotal >= 100.0f) return 1.25f;
  return 1.0f;
}

// 3^n, the factor of owning n extra warriors.
inline double WarriorFactor(int warriorBuyCount) { return std::pow(3.0, warriorBuyCount); }

// Base power of a combat pet: 2^(tier − 1), slow pets (2.76 s) × 1.2 and fast pets (1.84 s) × 0.8, plus 98.
inline double PetBasePower(int tearLevel, float delayTime) {
  double p = std::pow(2.0, tearLevel - 1);
  if (delayTime == 2.76f) {
    p = R(p * 1.2);
  } else if (delayTime == 1.84f) {
    p = R(p * 0.8);
  }
  return p + 98.0;
}

// Damage of one pet attack from its base power, the board artifact's power and the pet bonus product; a
// product of 0 falls back to the base power; × 3^n for n extra warriors.
inline double PetDamage(double power, double artifactPower, double bonus, int warriorBuyCount) {
  double damage = R((power + artifactPower) * bonus);
  if (damage == 0.0) damage = power;
  if (warriorBuyCount > 0) damage *= WarriorFactor(warriorBuyCount);
  return damage;
}

// The product of every percent bonus of an equipment figure: 2^roots × (1 + level bonus) × (1 + twin bonus)
// × (1 + artifact bonus) × (1 + stage bonus) × (1 + combine bonus); percentages as given (100 = +100 %).
inline double BonusProduct(double totalRoot, double warriorBonus0, double warriorBonus1, double artifactBonus0,
                           double stageBonus, double combineBonus) {
  return totalRoot * (1.0 + warriorBonus0 / 100.0) * (1.0 + warriorBonus1 / 100.0) * (1.0 + artifactBonus0 / 100.0) *
         (1.0 + stageBonus / 100.0) * (1.0 + combineBonus / 100.0);
}

// The board artifact's term: the power of the board beyond the best piece, × 0.001 × the artifact percent.
inline double BoardTerm(double boardPowerWithoutBest, double artifactPercent) {
  return artifactPercent > 0.0 ? boardPowerWithoutBest * 0.001 * artifactPercent : 0.0;
}

// Damage of a normal and of a critical hit from the best weapon's power P, the bonus product B, the board
// term T, the critical extra percent (artifact + upgrade) and n extra warriors.
struct WeaponTotals {
  double damage = 0.0;
  double critical = 0.0;
};
inline WeaponTotals WeaponFigures(double power, double bonus, double boardTerm, double criticalExtra, int n) {
  WeaponTotals t;
  t.damage = R((power + 98.0 + boardTerm) * bonus);
  t.critical = R(t.damage * (criticalExtra / 100.0 + 1.0));
  if (n > 0) {
    t.damage *= WarriorFactor(n);
    t.critical *= WarriorFactor(n);
  }
  return t;
}

// The warrior's hit points and the figure shown for them (without the base 1500).
struct ShieldTotals {
  double hp = 0.0;
  double shown = 0.0;
};
inline ShieldTotals ShieldFigures(double power, double bonus, double boardTerm, int n) {
  const double h = R((power + 98.0 + boardTerm) * bonus);
  return {(h + 1500.0) * WarriorFactor(n), h * WarriorFactor(n)};
}

// Damage of a lightning strike and of the critical-lightning skill (the latter not rounded).
struct HelmTotals {
  double lightning = 0.0;
  double critical = 0.0;
};
inline HelmTotals HelmFigures(double power, double bonus, double boardTerm, int upGradeBonus, double artifactBonus1,
                              int n) {
  HelmTotals t;
  t.lightning = R((power + 98.0 + boardTerm) * bonus * (1.0 + upGradeBonus / 100.0));
  t.critical = t.lightning * 20.0 * (1.0 + artifactBonus1 / 100.0);
  if (n > 0) {
    t.lightning *= WarriorFactor(n);
    t.critical *= WarriorFactor(n);
  }
  return t;
}

}  // namespace anvil::combat
