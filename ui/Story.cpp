/*
 * Pages through a stack of story pictures: each page turns on its picture and caption and fires
 * the clip trigger, while the next button stays hidden until an animation event brings it back. A
 * press then moves one page on or ends the story. The ending depends on the scene: "Story" saves
 * the progress and loads the selection, any other closes the cut scene and gives the game its
 * sound back.
 */
#include "ui/Story.h"

#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"
#include "ui/Load.h"
#include "ui/OptionManager.h"
#include "ui/SceneNames.h"

namespace anvil {
namespace {
bool InScene(const Component& c, const char* name) { return c.gameObject().GetScene().Name() == name; }
}  // namespace

void Story::OnStart() {
  if (InScene(*this, SCENE_STORY)) StartStory();
}

void Story::StartStory() {
  _btnNum = 0;
  for (size_t i = 1; i < _storyImages.size(); ++i) SetActiveIf(_storyImages[i], false);
  SetActiveIf(_cutScene, true);
  SetActiveIf(_nextBtn, false);
  if (!_storyImages.empty()) SetActiveIf(_storyImages[0], true);
  ShowCaption(0);
  if (InScene(*this, SCENE_PLAY)) SwapSound(true);
  if (_storyAni) _storyAni->SetTrigger("Story");
}

void Story::OnAnimationEvent(std::string_view name) {
  if (name == "ShowClickNextBtn") SetActiveIf(_nextBtn, true);
}

void Story::ClickNextBtn() {
  SetActiveIf(_nextBtn, false);
  // With four pictures this is 3, so presses on pages 0 to 2 advance and the press on page 3 ends
  // the story. An empty list gives -1, and the first press ends it.
  const int last = static_cast<int>(_storyImages.size()) - 1;
  if (_btnNum < last) {
    ++_btnNum;
    // Back to the default state first, so that the trigger below plays the clip from its beginning
    // for the new picture.
    if (_storyAni && _storyAni->Controller()) {
      const AnimatorController& c = *_storyAni->Controller();
      if (int i = c.DefaultStateIndex(); i >= 0) _storyAni->Play(c.states[static_cast<size_t>(i)].name);
    }
    SetActiveIf(_storyImages[static_cast<size_t>(_btnNum)], true);
    ShowCaption(_btnNum);
    if (_storyAni) _storyAni->SetTrigger("Story");
    return;
  }
  if (InScene(*this, SCENE_STORY)) {
    if (auto* store = GetEngine().Service<SaveFileStore>()) {
      // A failed write is only logged; the selection still opens.
      if (IoStatus s = store->Write("Save.txt?tag=ScPro", PROGRESS_STORY_DONE); !s.ok()) Log::Warning("ScPro not saved: " + s.message);
    }
    if (_load) _load->LoadStart(SCENE_SELECT);
    return;
  }
  for (size_t i = 1; i < _storyImages.size(); ++i) SetActiveIf(_storyImages[i], false);
  SwapSound(false);
  SetActiveIf(_cutScene, false);
}

// The pictures stay stacked, each over the ones before; their captions would pile up, so one shows.
void Story::ShowCaption(int page) {
  for (size_t i = 0; i < _captions.size(); ++i) SetActiveIf(_captions[i], static_cast<int>(i) == page);
}

void Story::SwapSound(bool story) {
  if (!_optionManager) return;
  // Each switched-off part stays off: the swap touches only what the player left on.
  if (!_optionManager->_xBtnOn[0]) {
    // `_xBtnOn` is true for a part switched off. The story music follows the music switch alone,
    // not the effects switch.
    SetActiveIf(_optionManager->_music[0], !story);
    SetActiveIf(_storyMusic, story);
  }
  if (!_optionManager->_xBtnOn[1]) SetActiveIf(_optionManager->_music[1], !story);
}

}  // namespace anvil
