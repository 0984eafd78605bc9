// The options panel: switches, languages, the account screen (cloud save and load, the social screens),
// the review, the community pages with their first-visit rewards, the story and the maker's other games;
// and the story that the options replay over the main scene.
#include <string>

#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/LocalizedText.h"
#include "platform/MusicSource.h"
#include "platform/RectTransform.h"
#include "platform/AnimationEventRelay.h"
#include "scenes/PlayParts.h"
#include "scenes/PlayUiKit.h"
#include "ui/BtnAni.h"
#include "ui/ClickPannel.h"
#include "ui/Languages.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"
#include "ui/SavedSwitch.h"
#include "ui/SoundManager.h"
#include "ui/Story.h"

namespace anvil::scenes {
namespace {

// Fills the option panel with three pages and hands their widgets to the managers that run them.
// BuildOptionScreen drives the rest: it adapts the menu made by earlier parts, creates the empty
// pages, lets one builder fill each, and then gives every button of the panel the shared page
// switcher. The story replay and the sound objects come last, since they hang on what the pages
// have made. Most buttons raise a ButtonEvent through the hub; the others call a manager directly
// from a lambda. The order matters: a button added after the sweep would have no switcher.
constexpr Vec2 kSize{440, 120};

// The row number ties everything together: it picks the caption, is the argument of SetOnOff and
// is the slot in _xBtn, so the three must keep one order. Rows go down by 140, which puts them at
// y = -220, -360 and -500. The lambda runs long after this call, so it takes the manager's pointer
// and the row by value; the manager has to outlive the buttons.
void BuildSwitches(GameObject& main, OptionManager& options) {
  static const std::array<const char*, 3> kKeys = {"options.music", "options.sound", "options.alarm"};
  OptionManager* optionsPtr = &options;
  for (int i = 0; i < 3; ++i) {
    const float y = -220.0f - 140.0f * static_cast<float>(i);
    MakeLocalLabel(main, std::string("SwitchLabel") + std::to_string(i), kKeys[static_cast<size_t>(i)], kTop, {-200, y},
                   {420, 110}, 50.0f, kInk);
    Button& toggle = MakeLocalButton(main, "Switch" + std::to_string(i), "options.on", kTop, {230, y},
                                     {300, 110}, &options, [optionsPtr, i] { optionsPtr->SetOnOff(i); });
    toggle.gameObject().GetComponent<Image>()->SetColor(Color{0.55f, 0.85f, 0.45f, 1});
    // The "off" look is a plate of the button's own size laid over its green "on" face, so showing
    // or hiding this one object flips the whole switch.
    GameObject& off = MakeImage(toggle.gameObject(), "Off", "panel_dark", Color{}, kCenter, {}, {300, 110}).gameObject();
    // The plate covers the button completely, so it must not take the touch meant for the switch
    // beneath it.
    off.GetComponent<Image>()->SetRaycastTarget(false);
    MakeLocalLabel(off, "Text", "options.off", kCenter, {}, {300, 110}, 46.0f, Color{1, 0.5f, 0.45f, 1});
    // Hidden at first, so a switch reads as on until its _xBtn object is activated.
    off.SetActive(false);
    options._xBtn[static_cast<size_t>(i)] = &off;
  }
}

void BuildMain(GameObject& main, PlayRefs& refs) {
  OptionManager& options = *refs.optionManager;
  BuildSwitches(main, options);
  ParentComponent* hub = refs.hub;
  // The pairs of buttons stand at x = -240 and 240. With kSize 440 wide, the right one spans 20 to
  // 460 and the left one mirrors it, leaving a gap of 40 between them.
  MakeEventButton(main, "LanguagesBtn", "options.languages", kTop, {-240, -680}, kSize, ButtonEvent::OptionPanel0, hub, nullptr);
  MakeEventButton(main, "AccountBtn", "options.account", kTop, {240, -680}, kSize, ButtonEvent::OptionPanel1, hub, nullptr);
  PopUpManager* popups = refs.popUpManager;
  MakeLocalButton(main, "ReviewBtn", "options.review", kTop, {-240, -820}, kSize, popups, [popups] { popups->ReviewPopUp(); });
  MakeEventButton(main, "StoryBtn", "options.story", kTop, {240, -820}, kSize, ButtonEvent::ReplayStory, hub, nullptr);
  MakeLocalLabel(main, "Community", "options.community", kTop, {0, -950}, {900, 90}, 46.0f, kInk);
  // The event is found by adding i to the number of SocialPage0, so the events of the three pages
  // must stay consecutive in ButtonEvent and in the order of the captions "options.page0" to
  // "options.page2".
  for (int i = 0; i < 3; ++i) {
    BtnAni& page = MakeEventButton(main, "PageBtn" + std::to_string(i), "options.page" + std::to_string(i), kTop,
                                   {-320.0f + 320.0f * static_cast<float>(i), -1060}, {290, 110},
                                   static_cast<ButtonEvent>(EventNumber(ButtonEvent::SocialPage0) + i), hub, nullptr);
    // The badge is a child of its page button and is visible from the start; _visitReward keeps it
    // under the page's number so that it can be switched off on its own.
    GameObject& mark = MakeImage(page.gameObject(), "Reward", "badge", Color{1, 0.25f, 0.2f, 1}, kTopRight, {-10, -10},
                                 {70, 70})
                           .gameObject();
    MakeLabel(mark, "Text", "+10", kCenter, {}, {70, 70}, 26.0f).SetColor(Color{1, 1, 1, 1});
    options._visitReward[static_cast<size_t>(i)] = &mark;
  }
  MakeEventButton(main, "MoreGamesBtn", "options.more", kTop, {0, -1190}, {500, 110}, ButtonEvent::MakerStorePage, hub, nullptr);
}

// Lays the languages out in rows of three. For n = 4, n % 3 = 1 gives x = 0 and n / 3 = 1 gives y
// = -350. The same n selects the caption, the entry of LANGUAGE_NAMES and the button's image, so
// the order of that table decides all of them. A sixth row, from n = 15, would stand at y = -870
// and run into the label at -900.
void BuildLanguages(GameObject& sub, PlayRefs& refs) {
  OptionManager& options = *refs.optionManager;
  OptionManager* optionsPtr = &options;
  for (int n = 0; n < static_cast<int>(LANGUAGE_NAMES.size()); ++n) {
    const float x = -330.0f + 330.0f * static_cast<float>(n % 3);
    const float y = -220.0f - 130.0f * static_cast<float>(n / 3);
    Button& button = MakeLocalButton(sub, "LanguageBtn" + std::to_string(n), "lang." + std::to_string(n), kTop, {x, y},
                                     {310, 110}, &options, [optionsPtr, n] {
                                       // The language is changed first, so LanguageOnOff already
                                       // runs with the new one current. Without a Localization
                                       // service the change is skipped, but LanguageOnOff is still
                                       // called.
                                       if (auto* texts = optionsPtr->GetEngine().Service<Localization>()) {
                                         texts->SetCurrentLanguage(LANGUAGE_NAMES[static_cast<size_t>(n)]);
                                       }
                                       optionsPtr->LanguageOnOff(n);
                                     });
    // Appended in button order, so the index in this list equals the n passed to LanguageOnOff.
    options._languageBtnColor.push_back(button.gameObject().GetComponent<Image>());
  }
  GameObject& promise = MakeLocalLabel(sub, "PromiseKor", "options.korean", kTop, {0, -900}, {900, 90}, 40.0f, kInk).gameObject();
  promise.SetActive(false);
  options._promiseKor = &promise;
}

// The two cloud buttons raise the question events; CloudSave and CloudLoad themselves are raised
// by the buttons of the save and load popup. Nothing is stored in the OptionManager here, as all
// four buttons work through the hub.
void BuildAccount(GameObject& sub, PlayRefs& refs) {
  ParentComponent* hub = refs.hub;
  MakeEventButton(sub, "CloudSaveQuestionBtn", "options.cloudsave", kTop, {-240, -260}, kSize, ButtonEvent::CloudSaveQuestion, hub, nullptr);
  MakeEventButton(sub, "CloudLoadQuestionBtn", "options.cloudload", kTop, {240, -260}, kSize, ButtonEvent::CloudLoadQuestion, hub, nullptr);
  MakeEventButton(sub, "AchievementsBtn", "options.achievements", kTop, {-240, -420}, kSize, ButtonEvent::Achievements, hub, nullptr);
  MakeEventButton(sub, "LeaderboardBtn", "options.leaderboard", kTop, {240, -420}, kSize, ButtonEvent::Leaderboard, hub, nullptr);
}

// The story, replayed from the options over the whole screen.
void BuildStoryReplay(PlayRefs& refs, BtnAni& storyButton) {
  // The Story component sits on an object of its own under main, not on the cut scene, so it stays
  // active while the cut scene is switched off.
  auto& story = refs.main->CreateChild("Story").AddComponent<Story>();
  story._optionManager = refs.optionManager;
  GameObject& cut = MakeStretch(*refs.overlay, "CutScene");
  cut.AddComponent<Image>("shade", Color{0.04f, 0.03f, 0.05f, 1});
  story._storyAni = &cut.AddComponent<Animator>(StoryController());
  // The animator is on the cut scene and Story on another object; the relay stands beside the
  // animator and is given the Story that its clip events are meant for.
  cut.AddComponent<AnimationEventRelay>(&story);
  static const std::array<const char*, 4> kPictures = {"background_1_dusk", "monster_2_3", "anvil", "warrior_0"};
  for (int i = 0; i < 4; ++i) {
    // The pictures count from 0 but their names and texts from 1: the first is "StoryImage1" with
    // the text "story.1".
    const std::string n = std::to_string(i + 1);
    GameObject& picture = MakeStretch(cut, "StoryImage" + n);
    MakeImage(picture, "Picture", kPictures[static_cast<size_t>(i)], Color{}, kCenter, {0, 260}, {1000, 1000});
    MakeLocalLabel(picture, "Text", "story." + n, kCenter, {0, -620}, {960, 300}, 50.0f);
    // One picture shows at the start; the list pushed below keeps them in story order.
    picture.SetActive(i == 0);
    story._storyImages.push_back(&picture);
  }
  Story* storyPtr = &story;
  // Made after the pictures, so that it is drawn over them as a later sibling.
  Button& next = MakeLocalButton(cut, "StoryNextBtn", "story.next", kBottom, {0, 180}, {420, 150}, &story,
                                 [storyPtr] { storyPtr->ClickNextBtn(); });
  next.gameObject().SetActive(false);
  story._nextBtn = &next.gameObject();
  story._cutScene = &cut;
  cut.SetActive(false);
  // BuildOptionScreen later copies this pointer to the dispatcher, so it has to be set before
  // that.
  storyButton._story = &story;
}

// The menu's captions and the panel titles follow the language too.
void LocalizeMenu(PlayRefs& refs) {
  static const std::array<const char*, 12> kButtons = {"Warrior", "Forge",  "Skill", "Shop",    "Heroes",  "More",
                                                       "MoreBtnOpen", "Artifacts", "Map", "Book", "Ranking", "Options"};
  for (const char* name : kButtons) {
    // Turns a caption name into an object name: "Forge" becomes "ForgeBtn", while "MoreBtnOpen" is
    // already complete and takes the key "menu.Less" instead of one made from its name.
    const std::string object = std::string(name) == "MoreBtnOpen" ? name : std::string(name) + "Btn";
    // A missing button or caption gives null and is passed over, so a menu without one of the
    // entries still gets the others translated.
    GameObject* button = refs.canvas->Find("Hud") ? refs.scene->FindAnywhere(object) : nullptr;
    GameObject* caption = button ? button->Find("Caption") : nullptr;
    if (caption) caption->AddComponent<LocalizedText>(std::string("menu.") + (object == "MoreBtnOpen" ? "Less" : name));
  }
  for (const char* kind : {"Weapon", "Shield", "Helm", "Pet"}) {
    GameObject* tab = refs.scene->FindAnywhere(std::string(kind) + "Tab");
    if (GameObject* caption = tab ? tab->Find("Caption") : nullptr) caption->AddComponent<LocalizedText>(std::string("tab.") + kind);
  }
  // The key follows the panel's index, "panel.0" for the first, so the order in which BuildPanels
  // fills _panel also decides which title each panel gets.
  for (size_t i = 0; i < refs.gameManager->_panel.size(); ++i) {
    if (GameObject* title = refs.gameManager->_panel[i] ? refs.gameManager->_panel[i]->Find("Title") : nullptr) {
      title->AddComponent<LocalizedText>("panel." + std::to_string(i));
    }
  }
}

// The "more" menu opens over everything on the main canvas but the panels, so that the buttons beside the
// anvil never cover its entries.
void RaiseMoreMenu(PlayRefs& refs) {
  GameObject* menu = refs.gameManager->_moreBtn[2];
  auto* rect = menu ? menu->GetComponent<RectTransform>() : nullptr;
  GameObject* bar = refs.gameManager->_upBtnPanel;
  auto* barRect = bar ? bar->GetComponent<RectTransform>() : nullptr;
  // Without both rectangles there is nothing to measure from, and the menu stays where it was
  // built.
  if (!rect || !barRect) return;
  // The same place, measured from the canvas's lower right corner instead of the bar's upper right one.
  const Vec2 barTop{0.0f, barRect->AnchoredPosition().y + barRect->SizeDelta().y * 0.5f};
  rect->SetAnchors({1.0f, 0.0f}, {1.0f, 0.0f});
  // The bar's top is its y plus half its height: a bar at y = 90 that is 180 high ends at 180, so
  // a menu at 200 above it moves to 380. The offset is added to the current position, so a second
  // call would shift the menu again.
  rect->SetAnchoredPosition(rect->AnchoredPosition() + barTop);
  menu->SetParent(refs.canvas);
  // The menu has just joined the canvas's children, so the panels go back to the end to be drawn
  // after it.
  if (GameObject* panels = refs.canvas->Find("Panels")) panels->SetAsLastSibling();
}

}  // namespace

// Needs the managers, the hub, the canvases and the panels of BuildPanels in place, since it
// dereferences them unchecked. It is meant to run once, as each call appends pages to the lists.
void BuildOptionScreen(PlayRefs& refs) {
  LocalizeMenu(refs);
  RaiseMoreMenu(refs);
  GameManager& gm = *refs.gameManager;
  OptionManager& options = *refs.optionManager;
  GameObject& optionPanel = *gm._panel[PANEL_OPTION];
  auto& pannel = optionPanel.AddComponent<ClickPannel>();
  options._clickPannel = &pannel;
  for (int i = 0; i < 3; ++i) {
    // 0 the languages, 1 the account, 2 the main option screen.
    GameObject& sub = MakeStretch(optionPanel, "OptionSub" + std::to_string(i));
    sub.SetActive(i == 2);
    // Both lists receive the pages in the same order, so one page number means the same page to
    // the OptionManager and to the switcher.
    options._optionPanel.push_back(&sub);
    pannel._panels.push_back(&sub);
  }
  // The popup manager is given the two inner pages and not the main one.
  refs.popUpManager->_options = {options._optionPanel[0], options._optionPanel[1]};
  BuildLanguages(*options._optionPanel[0], refs);
  BuildAccount(*options._optionPanel[1], refs);
  BuildMain(*options._optionPanel[2], refs);
  // A child of the panel rather than of a page, so it survives the change of pages. It raises
  // OptionPanel2, the main page, and starts hidden because that page is the one shown first.
  BtnAni& back = MakeEventButton(optionPanel, "OptionBackBtn", "options.back", kTop, {-440, -70}, {110, 110}, ButtonEvent::OptionPanel2, refs.hub, nullptr);
  back.gameObject().SetActive(false);
  pannel._backBtn = &back.gameObject();
  gm._optionBackBtn = &back.gameObject();
  // Every button of the panel reaches the option panels through the same switcher.
  std::vector<BtnAni*> buttons;
  // The flag includes inactive objects: two of the pages and the back button are off at this
  // point, and their buttons would otherwise be left without a switcher.
  optionPanel.GetComponentsInChildren(buttons, true);
  for (BtnAni* b : buttons) b->_clickPannel = &pannel;
  if (GameObject* story = optionPanel.Find("OptionSub2/StoryBtn")) BuildStoryReplay(refs, *story->GetComponent<BtnAni>());
  // The dispatcher that runs events asked for by name rather than by a button (the driver's `press`).
  auto& dispatcher = refs.main->CreateChild("BtnAni").AddComponent<BtnAni>();
  dispatcher._hub = refs.hub;
  dispatcher._clickPannel = &pannel;
  if (GameObject* story = optionPanel.Find("OptionSub2/StoryBtn")) dispatcher._story = story->GetComponent<BtnAni>()->_story;

  // The sound switches: the effects are silent while their object is off.
  GameObject& sound = refs.main->CreateChild("Sound");
  GameObject& music = sound.CreateChild("Music");
  // Numbers 0 and 1 match the music and sound rows of BuildSwitches and the places in _music
  // below.
  music.AddComponent<SavedSwitch>(0);
  music.AddComponent<MusicSource>("main");
  GameObject& fx = sound.CreateChild("Fx");
  fx.AddComponent<SavedSwitch>(1);
  options._music = {&music, &fx};
  if (refs.soundManager) refs.soundManager->_fx = options._music[1];
  // The story replayed from the options plays its own music in place of the main one.
  if (Story* story = dispatcher._story) {
    GameObject& storyMusic = sound.CreateChild("StoryMusic");
    storyMusic.AddComponent<MusicSource>("story");
    // Off until the story turns it on. It hangs under Sound and not under Music, so switching the
    // main music off does not take it along.
    storyMusic.SetActive(false);
    story->_storyMusic = &storyMusic;
  }
  // A fallback for when there is no Localization service. With one, the three texts are read from
  // the English table, whatever language is current.
  options._title = "Anvil";
  if (auto* texts = refs.scene->GetEngine().Service<Localization>()) {
    options._title = texts->Get("English", "notify.title");
    options._message = texts->Get("English", "notify.message");
    options._spMessage = texts->Get("English", "notify.dungeon");
  }
}

}  // namespace anvil::scenes
