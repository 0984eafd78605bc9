#pragma once
#include <functional>
#include <array>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace anvil {

class AdManager;
class EquipPet;
class EquipWeapon;
class GameManager;
class Generator;
class Image;
class OrvikManager;
class PlayerState;
class PopUpManager;
class ShopManager;
class Text;
class WeaponBook;

// One row of the ranking panel: a listed player's name, chapter and stage, warrior portrait, the pictures
// of the best weapon, shield and helm, and the pets.
class RankInfo : public Component {
 public:
  RankInfo() { SetPhases(0); }

  Text* _nickNameText = nullptr;
  Text* _chapText = nullptr;
  Text* _stageCountText = nullptr;
  Image* _idImage = nullptr;
  Image* wp = nullptr;
  Image* sd = nullptr;
  Image* hm = nullptr;
  std::vector<Image*> _petImage;

  // The pictures of the three pieces (sprite names).
  void SetEquipImage(const std::string& wpSprite, const std::string& sdSprite, const std::string& hmSprite);
  // Where the three pictures sit in the row (anchored positions).
  void SetEquipPos(Vec2 wpPos, Vec2 sdPos, Vec2 hmPos);
  // The sizes of the three pictures.
  void SetEquipScale(Vec2 wpScale, Vec2 sdScale, Vec2 hmScale);
};

// The ranking: builds the player's record at every cleared stage and draws the ranking panel, one row per
// listed player, and the player's own rank.
class RankingManager : public Component {
 public:
  RankingManager() { SetPhases(0); }

  // Builds the record (score and player description) and sends it; run when a stage is cleared.
  void RankingMyRecord(std::function<void()> answered = {});
  // Refreshes the own rank; the rank shown is the one received by the refresh before.
  void CheckMyRankingScore();
  // True when the player is kept out of the ranking: not a payer, and either 10,000 diamonds or more, or at
  // most 100 adverts watched with the sixth chapter reached.
  bool CheckUser() const;
  // (stage × 10) to the power `num`.
  static double RootCalculate(int stage, int num);
  // The score of the best stages of the chapters.
  static double Score(const std::vector<int>& chapterMaxStage);
  // The player description: a flat JSON object of texts (warrior, chapter and stage, tiers, pets).
  std::string PlayerData() const;
  // The own-rank line.
  void MyRankingView(const std::string& nickname);
  // Draws the rows of the listed players (at most as many rows as the panel has); every value read from a
  // listed player's description is held within the tables it indexes.
  void RankingView(const std::vector<std::string>& rankNickName, const std::vector<std::string>& userData, int orderCount);
  // The scale of pet picture index k.
  Vec2 PetScale(int k) const;

  PlayerState* _playerState = nullptr;
  Generator* _generator = nullptr;
  PopUpManager* _popUpManager = nullptr;
  GameManager* _gameManager = nullptr;
  AdManager* _adManager = nullptr;
  ShopManager* _shopManager = nullptr;
  std::array<WeaponBook*, 4> _weaponBook{};
  std::array<EquipWeapon*, 3> _equipWeapon{};
  EquipPet* _equipPet = nullptr;
  OrvikManager* _orvikManager = nullptr;
  // The chapter names and the warrior portraits (sprite names) of the panel (scene).
  std::vector<Text*> _chapLang;
  std::vector<std::string> _idImage;
  // Per tier (entry t - 1 for tier t): where the weapon, shield and helm pictures sit in a row (two helm
  // tables: male and female warriors) and their sizes (scene). A tier past a table's end keeps the row's place.
  std::vector<Vec2> wpPos, sdPos, _hmPos_Man, _hmPos_Girl;
  std::vector<Vec2> wpScale, sdScale, hmScale;
  std::vector<RankInfo*> _rankInfo;
  Text* _curRankText = nullptr;
  Text* _nickNameText = nullptr;
  std::array<Text*, 2> _stageText{};
  int _curRanking = 0;
  int _newRanking = 0;
  Vec2 _oriSize{1.0f, 1.0f};
  std::array<Vec2, 5> _size{Vec2{0.8f, 0.8f}, Vec2{1.1f, 1.1f}, Vec2{1.2f, 1.2f}, Vec2{1.3f, 1.3f}, Vec2{1.7f, 1.7f}};

 protected:
  void OnCreate() override;
};

}  // namespace anvil
