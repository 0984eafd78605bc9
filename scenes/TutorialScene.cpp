/*
 * Builds the tutorial as full-screen pages stacked on one canvas, with only the first active, and
 * gives the Tuto component the pages, a click sound and the loading screen.
 */
#include "scenes/FirstRunKit.h"
#include "scenes/Scenes.h"
#include "ui/Tuto.h"

namespace anvil::scenes {

void BuildTutorialScene(Scene& scene) {
  constexpr Vec2 kCenter{0.5f, 0.5f};
  GameObject& canvas = MakeCanvas(scene, "Canvas", 10);
  MakeStretch(canvas, "Back").AddComponent<Image>("backdrop", Color{});
  auto& tuto = canvas.CreateChild("Tuto").AddComponent<Tuto>();
  GameObject& fx = MakeSceneSound(canvas, "main");
  tuto._btn = &MakeOneShot(fx, "btn");
  Tuto* tutoPtr = &tuto;
  for (int p = 0; p < 2; ++p) {
    const std::string n = std::to_string(p + 1);
    GameObject& page = MakeStretch(canvas, "P_" + n);
    MakeLocalLabel(page, "Title", "tuto.title" + n, {0.5f, 1}, {0, -260}, {1000, 140}, 76.0f, Color{1.0f, 0.84f, 0.35f, 1});
    MakeImage(page, "Picture", p == 0 ? "anvil" : "weapon_6", Color{}, kCenter, {0, 220}, {800, 800});
    MakeLocalLabel(page, "Text", "tuto.text" + n, kCenter, {0, -420}, {960, 320}, 48.0f);
    // Both pages call the same handler, and only the caption differs, so the component itself has
    // to know which page is showing.
    MakeLocalButton(page, "TutoNextBtn" + n, p == 0 ? "tuto.next" : "tuto.start", {0.5f, 0}, {0, 260}, {520, 170}, &tuto,
                    [tutoPtr] { tutoPtr->ClickNextBtn(); });
    page.SetActive(p == 0);
    // The slot in _pages is the page index from 0, while object names and text keys count from 1.
    tuto._pages[static_cast<size_t>(p)] = &page;
  }
  tuto._load = &BuildLoadingScreen(MakeStretch(canvas, "Load"));
  MakeSafeAreaController(scene);
}

}  // namespace anvil::scenes
