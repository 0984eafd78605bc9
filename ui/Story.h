#pragma once
#include <string_view>
#include <vector>

#include "platform/Component.h"

namespace anvil {

class Animator;
class GameObject;
class Load;
class OptionManager;

// The story: four pictures shown one after another, each with its clip. In the scene "Story" it starts by
// itself and ends by opening the warrior selection; replayed from the options of the main scene it ends by
// putting the pictures away, with the story music in place of the game music while it plays.
class Story : public Component {
 public:
  Story() { SetPhases(0); }

  // Shows the cut scene from its first picture.
  void StartStory();
  // The next button: the next picture, or the end after the fourth.
  void ClickNextBtn();
  // The clip of a picture ended: the next button comes back.
  void OnAnimationEvent(std::string_view name) override;

  // Scene values.
  GameObject* _cutScene = nullptr;
  Animator* _storyAni = nullptr;
  std::vector<GameObject*> _storyImages;  // four pictures, the first always shown under the others
  std::vector<GameObject*> _captions;     // the text of each picture; only the current page's is shown
  GameObject* _nextBtn = nullptr;
  Load* _load = nullptr;                  // in the scene "Story"
  OptionManager* _optionManager = nullptr;  // in the main scene: the sound switches
  GameObject* _storyMusic = nullptr;      // in the main scene

  // State.
  int _btnNum = 0;

 protected:
  void OnStart() override;

 private:
  void SwapSound(bool story);
  void ShowCaption(int page);
};

}  // namespace anvil
