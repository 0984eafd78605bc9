#pragma once
#include <array>

#include "board/EquipKind.h"
#include "board/EquipWeapon.h"

namespace anvil {

class SaveLoadData;
class StarTable;

// The star maker: creates stars, turns two merged stars into a piece drawn from the star table, and opens
// goblin bags. Its first template is the star.
//
// A tab shows at most _maxBoardStars stars. A star earned beyond them waits in the tab's reserve (saved
// with the board) and comes onto the board when a star there is used, so every star earned can still be
// merged or turned into gift cards, while the objects on a tab, the frame cost and the save stay bounded
// however long the player keeps earning stars without using them.
class EquipStar : public EquipWeapon {
 public:
  // Makes a star on tab `kind`; `skill` 1 shows the make-star effect, 2 the combine-star effect, 0 neither.
  void CreateDefultEquip(int kind, int skill);
  // Two stars merged: both go, a piece of a tier drawn from the star table comes.
  void DeleteObject(int kind, int lv, GameObject* obj, GameObject* colObj, float x, float y, bool autoMerge) override;
  // Opens a goblin bag into a piece of its tier.
  void ClickGoblineBag(int kind, int tier, GameObject* bag, float x, float y);

  // Stars standing on the board of `kind` now, landed or on their way.
  int StarsOnBoard(int kind) const;
  // Brings stars from the reserve of `kind` onto its board until the board holds _maxBoardStars or the
  // reserve is empty; called whenever stars leave the board.
  void TopUpStars(int kind);
  // The stars of `kind` waiting in its reserve.
  int Reserve(int kind) const { return IsKind(kind) ? _starReserve[static_cast<size_t>(kind)] : 0; }
  // Sets the reserve of `kind` (from a save or a cloud load); below 0 counts 0.
  void SetReserve(int kind, int stars);

  const StarTable* _starTable = nullptr;
  // The most stars one tab's board shows; the rest wait in the reserve.
  int _maxBoardStars = 64;
  std::array<WeaponBook*, KIND_COUNT> _wBook{};
  std::array<EquipWeapon*, KIND_COUNT> _equipWeapon{};
  // The bonus-star rate of the upgrade row (source 0) and the artifact (source 1).
  void SetBonusStar(size_t source, int rate) { _bonusStar.at(source) = rate; }
  std::array<int, 2> _bonusStar{};
  SaveLoadData* _saveLoadData = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override {}

 private:
  void LandStar(const Landing& landing) override;
  // Stars standing on the board of `kind`, those on their way not counted.
  int StarsLanded(int kind) const;
  // Puts a star on the board of `kind` at `at` in the current pocket.
  void PlaceStar(int kind, Vec2 at);
  Routine SoundYeah();
  std::array<int, KIND_COUNT> _starReserve{};
};

}  // namespace anvil
