#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

namespace anvil {

class Animator;
class BigNumber;
class Button;
class GameManager;
class GameObject;
class Image;
class Text;

// The number a slot symbol stands for: its image's name is a decimal number, or ends in "_" and one
// ("slot_7" is 7); nullopt for any other name.
std::optional<int> SlotSymbolNumber(const std::string& imageName);

// The multiplier of the symbols the reels stopped on: the sum of their numbers (names without one count 0).
int SlotMultiplier(const std::vector<std::string>& rewardNames);

// The slot machine on the offline earnings popup. A spin runs the reels, which stop one after another on
// symbols whose numbers, summed, multiply the offline coins; the coins are collected with a rewarded
// advert, or without it at the plain amount. The reels move by frame time, so the outcome does not
// depend on the frame rate; the collect pays once, after the advert's answer.
class SlotMachineView : public Component {
 public:
  // One reel: the strip that moves up and its two symbol images.
  struct ItemInfo {
    GameObject* itemPosition = nullptr;
    Image* item_1 = nullptr;
    Image* item_2 = nullptr;
  };
  // Height of one symbol on the strip; the strip wraps when it has moved this far.
  static constexpr float SYMBOL_HEIGHT = 112.0f;
  // Top speed of a reel, in strip units per frame at 60 frames per second.
  static constexpr float TOP_SPEED = 25.0f;
  // The advert position of the collect.
  static constexpr int ADVERT_POSITION = 1;

  SlotMachineView() { SetPhases(0); }

  // Opens the machine with the offline coins `gold`: ready for one spin, the collect hidden.
  void OpenView(double gold);
  // The spin button: one spin per opening.
  void Machine();
  // The collect button, after the spin: asks for the advert and pays by its answer.
  void GetReward();
  // Pays the coins: the multiplied amount when the advert was watched, else the plain amount; once.
  void AdsReward_2(bool adtrue);
  // An advert listener that allows another spin when watched.
  void AdsReward_1(bool adTrue);

  // True while the reels move.
  bool Spinning() const { return spinning_; }
  // True once the coins were paid in this opening.
  bool Paid() const { return paid_; }
  // True while the collect waits for the advert's answer.
  bool AdvertPending() const { return advertPending_; }
  // The multiplier of the last spin (0 before one).
  int Multiplier() const { return multiplier_; }

  BigNumber* _bigNumber = nullptr;
  Animator* _animator = nullptr;
  GameManager* _gameManager = nullptr;
  // The symbol images, in the order the reels show them (scene; names as SlotSymbolNumber reads them).
  std::vector<std::string> _spriteItems;
  std::vector<ItemInfo> itemInfo;
  Text* GoldText = nullptr;
  GameObject* GetButtom = nullptr;
  // The spin button: dimmed and disabled while no spin is left (scene).
  Button* _spinBtn = nullptr;
  double GoldNum = 0.0;
  double CommonNum = 0.0;
  std::vector<std::string> RewardName;
  std::vector<float> Speed;
  // The reels' acceleration (drawn at each opening from the scene's `_baseAccSpeed`).
  float AccSpeed = 20.0f;
  float _baseAccSpeed = 20.0f;
  bool Stopped = true;
  bool CanMove = true;
  bool HaveMove = false;
  int NowNum = 0;
  // Seconds between two reels starting, and between two reels stopping; the slide to the symbol.
  float startGap = 0.2f;
  float stopGap = 0.5f;
  float slideTime = 0.5f;
  // Flying coins with the advert and without.
  int adFlyCoins = 5;
  int flyCoins = 3;
  // Called once the coins are paid, so the offline earnings are not paid a second time.
  std::function<void()> _onPaid;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Spin();
  Routine RunReel(size_t reel);
  // Moves a reel's strip up by `distance`, wrapping to the next symbol at each symbol height.
  void Advance(size_t reel, float distance);
  void Pay(double coins, int copies);
  // The spin button works only while a spin may start.
  void ShowSpinLeft();

  bool spinning_ = false;
  bool paid_ = false;
  bool advertPending_ = false;
  bool stopping_ = false;
  int multiplier_ = 0;
  std::vector<float> strip_;
  std::vector<bool> stopped_;
  Handle<GameManager> gameManagerAlive_;
};

}  // namespace anvil
