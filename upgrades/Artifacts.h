#pragma once
#include <string>

#include "persistence/CloudDictionary.h"
#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class EquipStar;
class GameManager;
class GameObject;
class Generator;
class Image;
class PlayerState;
class PlayerWpState;
class Text;

// One artifact: a lasting bonus raised one level at a time by the treasure chest. This class is the base
// of every artifact and itself the rage damage artifact: 10 % more damage in rage per level. Its figures
// are whole numbers, level × `_calculNum`.
class Artifact_03 : public Component {
 public:
  Artifact_03() { SetPhases(0); }

  // The save key: the save name followed by the number.
  std::string SaveKey() const { return _saveName + std::to_string(_saveNum); }
  // Texts of the level: current and next figure, or "Max".
  virtual void CheckMaxLevel();
  // One level up (the chest, the developers' button); nothing at the maximum.
  virtual void UpgradePublic();
  // Writes the level's figure into its target; `load` when restoring a save.
  virtual void Upgrade(bool load);
  // Writes the level.
  virtual void Save();
  // Restores the level (artifact-load event), only when it was saved.
  virtual void LoadArtifact(const SaveData& saveData);
  // Adds the level to the cloud payload when it was saved.
  virtual void OrvikSave(const SaveData& saveData, CloudDictionary& dic);
  // Writes the cloud level back to the local tag; memory is not changed.
  virtual void OrvikLoad(const CloudDictionary& dic);
  // Sets the level as a save would restore it, and saves; for tests and designers.
  void SetLevel(int level);
  // True at the maximum level.
  bool AtMax() const { return _curLevel >= _maxLevel; }
  // A level within 0..`_maxLevel`; one outside is logged and brought inside.
  int ClampLevel(int level, const char* from) const;
  // The figure of `level` as the artifact shows it.
  virtual std::string FigureText(int level) const;

  Generator* _generator = nullptr;
  PlayerState* _playerState = nullptr;
  GameManager* _gameManager = nullptr;
  std::string _saveName = "Ar";
  int _saveNum = 0;
  Image* _image = nullptr;
  Text* _name = nullptr;
  int _calculNum = 0;
  int _curLevel = 0;
  Text* _curLevelText = nullptr;
  Text* _curInfoText = nullptr;
  Text* _nextInfoText = nullptr;
  int _maxLevel = 1;
  std::string _savefileName = "Save.txt?tag=";
  GameObject* _cheatBtn = nullptr;
  // Written after the current and next figure.
  std::string _unit;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void SaveTag(const std::string& tag, SaveValue value);
};

// Artifacts whose figure has a fraction: `_initDataFloat` + `_calculNumFloat` × level. This class itself is
// the chance in percent of a free rage when a boss appears.
class Artifact_00 : public Artifact_03 {
 public:
  void Upgrade(bool load) override;
  std::string FigureText(int level) const override;
  double Figure(int level) const {
    return static_cast<double>(_initDataFloat) + static_cast<double>(_calculNumFloat) * level;
  }

  float _initDataFloat = 0.0f;
  float _calculNumFloat = 0.0f;

 protected:
  // Decimals of the figure texts.
  virtual int Decimals() const { return 1; }
};

// A stat component's second artifact bonus, `_calculNumFloat` × level.
class Artifact_01 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
  PlayerWpState* _playerWpState = nullptr;
};

// The length of a skill rage: 15 s plus the level.
class Artifact_02 : public Artifact_00 {
 public:
  static constexpr float BASE_TIME = 15.0f;
  void Upgrade(bool load) override;
};

// A stat component's board bonus of the second slot, 10 % per level; the pieces on the board then count.
class Artifact_04 : public Artifact_03 {
 public:
  void Upgrade(bool load) override;
  PlayerWpState* _playerWpState = nullptr;

 protected:
  // Writes the bonus into its slot and marks the component.
  void SetBonus(int slot, bool mark, bool load);
};

// A stat component's board bonus of the third slot.
class Artifact_05 : public Artifact_04 {
 public:
  void Upgrade(bool load) override;
};

// A stat component's first artifact bonus.
class Artifact_06 : public Artifact_04 {
 public:
  void Upgrade(bool load) override;
};

// Less damage from bosses: `_calculNumFloat` × level percent.
class Artifact_09 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
};

// The warrior's attack speed, percent per level.
class Artifact_10 : public Artifact_03 {
 public:
  void Upgrade(bool load) override;
};

// The coins of every kill, `_calculNum` percent per level.
class Artifact_11 : public Artifact_03 {
 public:
  void Upgrade(bool load) override;
};

// The warrior's move speed, percent per level.
class Artifact_12 : public Artifact_03 {
 public:
  void Upgrade(bool load) override;
};

// The critical chance, `_calculNum` tenths of a percent per level.
class Artifact_13 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
};

// The chance in percent of a double attack.
class Artifact_14 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
};

// The chance per 200 of a bonus tier from a star merge.
class Artifact_15 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
  EquipStar* _equipStar = nullptr;
};

// A merge jump's chance per 2000: slot 0 two tiers, slot 1 three tiers; `_calculNum` per level.
class Artifact_16 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
  int _number = 0;

 protected:
  int Decimals() const override { return 2; }
};

// The lightning chance out of 500: 50 plus the level.
class Artifact_17 : public Artifact_00 {
 public:
  static constexpr int BASE_RATE = 50;
  void Upgrade(bool load) override;
};

// The forge's speed-up, `_calculNumFloat` percent per level.
class Artifact_18 : public Artifact_00 {
 public:
  void Upgrade(bool load) override;
};

// The anvil skill's length: 180 s plus 2.4 s per level.
class Artifact_19 : public Artifact_00 {
 public:
  static constexpr float BASE_TIME = 180.0f;
  static constexpr float TIME_STEP = 2.4f;
  void Upgrade(bool load) override;
};

}  // namespace anvil
