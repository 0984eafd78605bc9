/*
 * Builds the story scene: a canvas with a cut-scene of four captioned pictures, a next button and
 * a loading screen, all wired into one Story component. BuildStoryScene creates the Story first,
 * because BuildStoryPictures fills its pointers and hands its address to the animation relay and
 * the button. The image and caption lists grow together, so one index names a picture and its
 * caption.
 */
#include <array>

#include "platform/AnimationEventRelay.h"
#include "scenes/FirstRunKit.h"
#include "scenes/Scenes.h"
#include "ui/Story.h"

namespace anvil::scenes {

void BuildStoryPictures(GameObject& parent, Story& story) {
  GameObject& cut = MakeStretch(parent, "CutScene");
  cut.AddComponent<Image>("shade", Color{0.04f, 0.03f, 0.05f, 1});
  story._storyAni = &cut.AddComponent<Animator>(StoryController());
  cut.AddComponent<AnimationEventRelay>(&story);
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    GameObject& picture = MakeStretch(cut, "StoryImage" + n);
    static const std::array<const char*, 4> kPictures = {"background_1_dusk", "monster_2_3", "anvil", "warrior_0"};
    MakeImage(picture, "Picture", kPictures[static_cast<size_t>(i)], Color{}, {0.5f, 0.5f}, {0, 260}, {1000, 1000});
    story._captions.push_back(
        &MakeLocalLabel(picture, "Text", "story." + n, {0.5f, 0.5f}, {0, -620}, {960, 300}, 50.0f).gameObject());
    picture.SetActive(i == 0);
    story._storyImages.push_back(&picture);
  }
  // The click handler keeps this pointer, so the Story component must outlive the button and stay
  // at its address.
  Story* storyPtr = &story;
  Button& next = MakeLocalButton(cut, "StoryNextBtn", "story.next", {0.5f, 0}, {0, 180}, {420, 150}, &story,
                                 [storyPtr] { storyPtr->ClickNextBtn(); });
  next.gameObject().SetActive(false);
  story._nextBtn = &next.gameObject();
  story._cutScene = &cut;
}

void BuildStoryScene(Scene& scene) {
  GameObject& canvas = MakeCanvas(scene, "Canvas", 10);
  auto& story = canvas.CreateChild("Story").AddComponent<Story>();
  MakeSceneSound(canvas, "story");
  BuildStoryPictures(canvas, story);
  story._load = &BuildLoadingScreen(MakeStretch(canvas, "Load"));
  MakeSafeAreaController(scene);
}

}  // namespace anvil::scenes
