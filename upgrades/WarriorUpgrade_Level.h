#pragma once
#include <array>

#include "upgrades/WarriorUpgrade_Int.h"

namespace anvil {

class WarriorUpgrade_CrazyMode;

// The warrior level ("WUp0"): every equipment figure grows by the level in percent, and every 25 levels
// the row earns a doubling (a root) that the player claims with its bonus button.
class WarriorUpgrade_Level : public WarriorUpgrade_MakeMax {
 public:
  // Levels per root.
  static constexpr int LEVELS_PER_ROOT = 25;
  // The progress bar's step per level (a full bar at 25 levels).
  static constexpr float BAR_STEP = 0.04f;
  // The shop's special pack: the level and root it grants.
  static constexpr int PACK_LEVEL = 1200;
  static constexpr int PACK_ROOT = 48;
  // The designers' button: the level and root it grants.
  static constexpr int WAR_LEVEL = 2000;
  static constexpr int WAR_ROOT = 80;

  void PriceCalculate() override;
  void CheckMaxLevel() override;
  void Upgrade(bool load) override;
  void Save() override;
  void Load(const SaveData& saveData) override;
  void OrvikSave(const SaveData& saveData, CloudDictionary& dic) override;
  void OrvikLoad(const CloudDictionary& dic) override;
  void SetLevel(int level) override;

  // True while a root is earned and not yet claimed.
  bool ClaimPending() const { return _curLevel / LEVELS_PER_ROOT > _curRoot; }
  // The bonus button: claims the pending root.
  void ClickBonus() { GetBonus(true); }
  // Claims the pending root when `adTrue`; nothing otherwise, or when no root is pending.
  void GetBonus(bool adTrue);
  // Opens skill row `num` if it is still locked.
  void HideBtsCheck(int num);
  // The shop's special pack: level 1200 and root 48 when the level is at most that.
  void BuyShopPack();
  // The designers' button: level 2000 and root 80 when the level is below that.
  void ClickWar();
  // The power the row shows for level `level` and root `root`.
  double Power(int level, int root) const;

  std::array<PlayerWpState*, 4> _playerWp{};
  std::array<WarriorUpgrade_CrazyMode*, 4> _modes{};
  GameObject* _bonusBtn = nullptr;
  Image* _bonusProgressBar = nullptr;
  int _curRoot = 0;
  double _Level_num = 0.0;

 protected:
  PurchaseLog LogTable() const override;
  void OnLevelBought() override;
  void LogAttempt(bool bought) override;
  // Which slot of the stat components' warrior bonus and roots this row writes (its save number).
  size_t Slot() const { return static_cast<size_t>(_saveNum == 1 ? 1 : 0); }
  // The progress bar towards the next root.
  void ShowBar();
  // Every stat component recomputes its root (when `roots`) and its totals.
  void RecomputeStats(bool roots);
  // Puts the row at a granted level and root (the pack, the designers' button).
  void Grant(int level, int root);
  // A root within 0..level / 25; one outside is logged and brought inside.
  int ClampRoot(int root, std::string_view from) const;
  std::string RootKey() const { return SaveKey() + "Root"; }
};

// The faster warrior level ("WUp1"): diamonds, ten percent per level, its own root.
class WarriorUpgrade_LvFast : public WarriorUpgrade_Level {
 public:
  UpgradeCurrency Currency() const override { return UpgradeCurrency::Diamond; }
  int AdsNum() const override { return 0; }
  void PriceCalculate() override;
  void Upgrade(bool load) override;
  void Load(const SaveData& saveData) override;

 protected:
  PurchaseLog LogTable() const override;
  void OnLevelBought() override {}
  void LogAttempt(bool bought) override { WarriorUpgrade::LogAttempt(bought); }
};

}  // namespace anvil
