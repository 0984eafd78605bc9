/*
 * Builds the intro scene: title, caution text, permission and consent popups, and loading screen,
 * all under one canvas. IntroManager is the centre: the builders store their objects in its
 * fields, and the buttons call back into its methods through a captured pointer. The title and the
 * popups start hidden, so what the player sees first is decided by the manager and not by the
 * layout. The manager has to exist before the builders run, and the safe-area step comes last.
 */
#include "scenes/FirstRunKit.h"
#include "scenes/Scenes.h"
#include "ui/IntroManager.h"
#include "ui/Languages.h"
#include "ui/PlayOneShot.h"

namespace anvil::scenes {
namespace {

constexpr Vec2 kCenter{0.5f, 0.5f};
constexpr Color kInk{0.12f, 0.09f, 0.06f, 1};

// The Animator sits on the full-screen popup, so its clips move the shade together with the plate.
// Callers fetch the child by the name "Plate" and use it unchecked, so the name has to stay the
// same in all three places.
GameObject& BuildPopupPlate(GameObject& parent, const std::string& name, Vec2 size) {
  GameObject& popup = MakeStretch(parent, name);
  popup.AddComponent<Image>("shade", Color{0, 0, 0, 0.55f});
  GameObject& plate = MakeRect(popup, "Plate", kCenter, {}, size);
  plate.AddComponent<Image>("panel", Color{});
  popup.AddComponent<Animator>(PopupController());
  popup.SetActive(false);
  return popup;
}

void BuildTitle(GameObject& canvas, IntroManager& intro) {
  GameObject& title = MakeStretch(canvas, "TitleImageAni");
  Text& name = MakeLocalLabel(title, "Title", "intro.title", kCenter, {0, 520}, {1000, 260}, 200.0f,
                              Color{1.0f, 0.84f, 0.35f, 1});
  (void)name;
  MakeLocalLabel(title, "Tagline", "intro.tagline", kCenter, {0, 330}, {1000, 100}, 54.0f);
  // The click handlers run long after this function has returned, so they hold a copied pointer to
  // the manager, which must outlive the buttons.
  IntroManager* introPtr = &intro;
  Button& start = MakeLocalButton(title, "StartBtn", "intro.start", kCenter, {0, -560}, {560, 170}, &intro,
                                  [introPtr] { introPtr->ClickPlayBtn(); });
  // The terms stay readable from the title: the consent popup with its link to the policy.
  MakeLocalButton(title, "ConsentBtn", "intro.terms", kCenter, {0, -760}, {420, 110}, &intro,
                  [introPtr] { introPtr->CheckGDRP(); });
  title.SetActive(false);
  intro._titleImageAni = &title;
  intro._startBtn = &start.gameObject();
}

void BuildPermission(GameObject& canvas, IntroManager& intro) {
  GameObject& popup = BuildPopupPlate(canvas, "PermissionPopUp", {900, 760});
  GameObject& plate = *popup.Find("Plate");
  MakeLocalLabel(plate, "Title", "intro.permission.title", {0.5f, 1}, {0, -100}, {840, 110}, 64.0f, kInk);
  MakeLocalLabel(plate, "Text", "intro.permission.text", kCenter, {0, 30}, {820, 300}, 44.0f, kInk);
  IntroManager* introPtr = &intro;
  MakeLocalButton(plate, "PermissionBtn", "intro.permission.allow", {0.5f, 0}, {0, 120}, {460, 140}, &intro,
                  [introPtr] { introPtr->RequestPermission(); });
  intro._permissionPopUp = &popup;
}

void BuildConsent(GameObject& canvas, IntroManager& intro) {
  GameObject& popup = BuildPopupPlate(canvas, "GDRPPopUp", {940, 1100});
  GameObject& plate = *popup.Find("Plate");
  IntroManager* introPtr = &intro;
  MakeLocalLabel(plate, "Title", "consent.title", {0.5f, 1}, {0, -100}, {860, 110}, 64.0f, kInk);
  MakeLocalLabel(plate, "Text", "consent.text", kCenter, {0, 180}, {840, 380}, 42.0f, kInk);
  for (int i = 0; i < 2; ++i) {
    // The rows go downwards: y is -90 for the terms and -240 for the privacy row. The box and its
    // text share this value and stay level.
    const float y = -90.0f - 150.0f * static_cast<float>(i);
    // Both boxes call the same handler, which is not told the row.
    Button& box = MakeButton(plate, "AgreeBtn" + std::to_string(i), "pocket", kCenter, {-330, y}, {110, 110}, "",
                             &intro, [introPtr] { introPtr->ClickAgreeBtn(); });
    GameObject& mark =
        MakeImage(box.gameObject(), "Mark", "tab_selected", Color{0.2f, 0.7f, 0.25f, 1}, kCenter, {}, {80, 80})
            .gameObject();
    mark.SetActive(false);
    // The mark's index is its row, 0 for the terms and 1 for privacy, the same order that picks
    // the text key below.
    intro._gDRPMark[static_cast<size_t>(i)] = &mark;
    MakeLocalLabel(plate, "AgreeText" + std::to_string(i), i == 0 ? "consent.agree.terms" : "consent.agree.privacy",
                   kCenter, {80, y}, {640, 110}, 40.0f, kInk);
  }
  MakeLocalButton(plate, "ReadBtn", "consent.read", {0.5f, 0}, {-210, 130}, {380, 130}, &intro,
                  [introPtr] { introPtr->ClickReadBtn(); });
  MakeLocalButton(plate, "AgreeOKBtn", "consent.ok", {0.5f, 0}, {210, 130}, {380, 130}, &intro,
                  [introPtr] { introPtr->ClickAgreeOKBtn(); });
  intro._gDRPPopUp = &popup;
}

}  // namespace

void BuildIntroScene(Scene& scene) {
  GameObject& canvas = MakeCanvas(scene, "Canvas", 10);
  MakeStretch(canvas, "Back").AddComponent<Image>("backdrop", Color{});
  GameObject& manager = canvas.CreateChild("IntroManager");
  auto& intro = manager.AddComponent<IntroManager>();
  for (const char* language : LANGUAGE_NAMES) intro._setLanguage.push_back(language);
  GameObject& fx = MakeSceneSound(canvas, "main");
  // MakeOneShot needs the effects object, so the scene's sound is built first.
  intro._btn = &MakeOneShot(fx, "btn");

  BuildTitle(canvas, intro);
  Text& caution = MakeLocalLabel(canvas, "Caution", "intro.caution", {0.5f, 0}, {0, 220}, {960, 140}, 40.0f);
  intro._caution = &caution.gameObject();
  BuildPermission(canvas, intro);
  BuildConsent(canvas, intro);
  // The loading screen gets a rectangle of its own as parent, which carries the Load component and
  // stays active while the screen below it is hidden.
  intro._load = &BuildLoadingScreen(MakeStretch(canvas, "Load"));
  // This collects the canvas scalers that exist now, so it has to follow the creation of the
  // canvas.
  MakeSafeAreaController(scene);
}

}  // namespace anvil::scenes
