#pragma once
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class Artifact_03;
class BigNumber;
class Button;
class GameManager;
class Image;
class PopUpManager;
class Text;
class WarriorUpgrade_Level;

// The treasure chest: for a fixed number of diamonds it raises one artifact, drawn at random among those
// the warrior level admits and that are below their maximum. The first three artifacts of the list are
// admitted only from warrior level 25 (the second and third) and 75 (the first).
class ArtifactManager : public Component {
 public:
  // Warrior levels from which the second and third, and the first artifact of the list come out.
  static constexpr int SECOND_TIER_LEVEL = 25;
  static constexpr int FIRST_TIER_LEVEL = 75;
  // The lowest index drawn below those levels.
  static constexpr int LOWEST_BELOW_SECOND = 3;
  static constexpr int LOWEST_BELOW_FIRST = 1;

  ArtifactManager() { SetPhases(0); }

  // The chest's buy button: pays and draws, or refuses (caution 1 when short; nothing is paid when no
  // admitted artifact can rise). Logs the press.
  void CheckPrice();
  // Draws one admitted artifact below its maximum and raises it.
  void Check();
  // Raises artifact `n` if it is below its maximum.
  void Upgrade(int n);
  // Shows the artifact popup and raises artifact `n`.
  void ArtifactActive(int n);
  // "Max" on a chest that has nothing left to give, whatever the warrior level becomes.
  void MaxLevelCheck();
  // Recolours the chest's buy button by whether the diamonds cover the price.
  void CheckColor(Color buyColor, Color notBuyColor);
  // The lowest index the warrior level admits; at a given warrior level.
  int LowestIndex() const;
  static int LowestIndexAt(int warriorLevel);
  // Indexes of the admitted artifacts below their maximum.
  std::vector<int> Candidates() const;
  // True when no artifact below its maximum is admitted even at the warrior level's maximum.
  bool NothingEverDrawn() const;
  // True when every artifact is at its maximum.
  bool AllMax() const;

  BigNumber* _bigNumber = nullptr;
  GameManager* _gameManager = nullptr;
  PopUpManager* _popUpManager = nullptr;
  WarriorUpgrade_Level* _warriorUpgrade_Level = nullptr;
  std::vector<Artifact_03*> _artifacts;
  Image* _buyBtnImage = nullptr;
  Text* _priceText = nullptr;
  Button* _priceBtn = nullptr;
  double _initPrice = 15.0;
  std::string _savefileName = "Save.txt?tag=";

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  // Indexes from `lowest` of the artifacts below their maximum.
  std::vector<int> CandidatesFrom(int lowest) const;
};

}  // namespace anvil
