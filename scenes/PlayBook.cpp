// The equipment book: one page per kind on the book panel, an entry per tier, the page tabs and the
// badges that show a reward waiting.
#include <array>
#include <string>

#include "board/BookCurTap.h"
#include "board/EquipStar.h"
#include "board/EquipWeapon.h"
#include "board/FxObjPool.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "combat/AniEvent.h"
#include "persistence/EquipmentTable.h"
#include "platform/Engine.h"
#include "scenes/PlayParts.h"
#include "scenes/SceneKit.h"
#include "ui/ClickPannel.h"
#include "ui/PopUpManager.h"

namespace anvil::scenes {
namespace {

constexpr std::array<const char*, KIND_COUNT> kPageNames = {"weapon", "shield", "helm", "pet"};
// Entries per row of a page.
constexpr int kEntriesPerRow = 8;

// The page of one kind, with an entry per tier; its logic object stays awake under the managers while
// the book panel is closed, since it keeps the rewards and saves them.
WeaponBook& BuildPage(PlayRefs& refs, GameObject& pages, int k, int entries) {
  const std::string pageName = kPageNames[static_cast<size_t>(k)];
  GameObject& page = MakeStretch(pages, "BookPage" + pageName);
  page.SetActive(k == 0);
  auto& book = refs.main->CreateChild("WeaponBook" + std::to_string(k)).AddComponent<WeaponBook>();
  book._bookNum = k;
  book._countSaveName = "BookC" + std::to_string(k);
  book._saveName = "Book" + std::to_string(k) + "_";
  book._rewardState.assign(static_cast<size_t>(entries), WeaponBook::NO_REWARD);
  WeaponBook* bookPtr = &book;
  for (int t = 1; t <= entries; ++t) {
    const int col = (t - 1) % kEntriesPerRow, row = (t - 1) / kEntriesPerRow;
    const Vec2 at{-455.0f + 130.0f * static_cast<float>(col), 450.0f - 100.0f * static_cast<float>(row)};
    GameObject& cell = MakeRect(page, "Entry" + std::to_string(t), kCenter, at, {120.0f, 100.0f});
    Button& picture = MakeButton(cell, "Picture", pageName + "_" + std::to_string(t), kCenter, {}, {90.0f, 90.0f}, "",
                                 &book, [bookPtr, t] { bookPtr->ClickBookBtn(t); });
    Image* image = picture.gameObject().GetComponent<Image>();
    image->SetColor({0.0f, 0.0f, 0.0f, 1.0f});
    picture.SetInteractable(false);
    book._image.push_back(image);
    GameObject& cover = MakeImage(cell, "Cover", "book_cover", Color{0.25f, 0.2f, 0.18f, 1.0f}, kCenter, {},
                                  {110.0f, 96.0f})
                            .gameObject();
    book._hideBox.push_back(&cover);
    Button& reward = MakeButton(cell, "Reward", "diamond", kTopRight, {-18.0f, -18.0f}, {40.0f, 40.0f}, "", &book,
                                [bookPtr, t] { bookPtr->ClickRewardBtn(t); });
    reward.gameObject().SetActive(false);
    book._reward.push_back(&reward.gameObject());
  }
  return book;
}

// The collect effect: a burst that grows and fades where a reward was taken, then hides itself.
AnimatorControllerRef CollectFxController() {
  static const AnimatorControllerRef controller = [] {
    auto c = std::make_shared<AnimatorController>();
    AnimationClip play = Clip("Play", 0.6f);
    play.scale = {{0.0f, {0.4f, 0.4f}}, {0.5f, {1.3f, 1.3f}}, {1.0f, {1.6f, 1.6f}}};
    play.alpha = {{0.0f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}};
    play.events = {{1.0f, "SetActiveFalse"}};
    c->states = {{"Idle", Clip("Idle", 1.0f, true), 1.0f}, {"Play", play, 1.0f}};
    c->defaultState = "Idle";
    AnimatorTransition start = AnimatorTransition::OnTrigger(std::string(kAnyState), "Play", "Start");
    start.canTransitionToSelf = true;
    c->transitions = {start};
    return AnimatorControllerRef(c);
  }();
  return controller;
}

// The pool of collect effects the pages share.
FxObjPool& BuildCollectEffects(GameObject& panel) {
  GameObject& holder = MakeStretch(panel, "CollectFx");
  auto& pool = holder.AddComponent<FxObjPool>();
  for (int i = 0; i < FxObjPool::EFFECT_COUNT; ++i) {
    Image& fx = MakeImage(holder, "Fx" + std::to_string(i), "bonus_star", Color{1.0f, 0.95f, 0.6f, 1.0f}, kCenter,
                          {}, {110.0f, 110.0f});
    fx.SetRaycastTarget(false);
    pool._fxAni.push_back(&fx.gameObject().AddComponent<Animator>(CollectFxController()));
    fx.gameObject().AddComponent<AniEvent>();
    fx.gameObject().SetActive(false);
  }
  return pool;
}

// The tabs that turn the pages, through the panel switcher: the tab of the page shown loses its cover.
void BuildPageTabs(GameObject& panel, GameObject& pages, ClickPannel& switcher) {
  ClickPannel* switcherPtr = &switcher;
  for (int k = 0; k < KIND_COUNT; ++k) {
    Button& tab = MakeButton(panel, std::string("BookTab") + kPageNames[static_cast<size_t>(k)], "tab", kTop,
                             {-390.0f + 260.0f * static_cast<float>(k), -150.0f}, {240.0f, 80.0f},
                             kPageNames[static_cast<size_t>(k)], &switcher, [switcherPtr, k] { switcherPtr->ClickPanelBtn(k); });
    GameObject& cover = MakeImage(tab.gameObject(), "Cover", "tab", Color{0.0f, 0.0f, 0.0f, 0.4f}, kCenter, {},
                                  {240.0f, 80.0f})
                            .gameObject();
    cover.GetComponent<Image>()->SetRaycastTarget(false);
    cover.SetActive(k != 0);
    switcher._panels.push_back(&pages.Child(static_cast<size_t>(k)));
    switcher._images.push_back(&cover);
  }
}

// Each page lights a badge on its tab and one on the menu button that opens the book, while a reward of
// that page waits.
void BuildRewardBadges(PlayRefs& refs, GameObject& panel) {
  GameObject* bookButton = refs.canvas->Find("Hud/UpBtnPanel/MoreMenu/BookBtn");
  for (int k = 0; k < KIND_COUNT; ++k) {
    WeaponBook& book = *refs.books[static_cast<size_t>(k)];
    if (GameObject* tab = panel.Find(std::string("BookTab") + kPageNames[static_cast<size_t>(k)])) {
      book._bookMark = &MakeBadge(*tab);
    }
    if (bookButton) book._btnMark = &MakeBadge(*bookButton, "Mark" + std::to_string(k));
  }
}

}  // namespace

void BuildEquipmentBook(PlayRefs& refs) {
  GameManager& gm = *refs.gameManager;
  const EquipmentTable& table = *refs.scene->GetEngine().Service<EquipmentTable>();
  GameObject& panel = *gm._panel[PANEL_BOOK];
  GameObject& pages = MakeRect(panel, "BookPages", kCenter, {0.0f, -110.0f}, {1040.0f, 1100.0f});
  for (int k = 0; k < KIND_COUNT; ++k) {
    WeaponBook& book = BuildPage(refs, pages, k, table.TopTier(k));
    refs.books[static_cast<size_t>(k)] = &book;
    refs.hub->_weaponBook[static_cast<size_t>(k)] = &book;
  }
  auto& switcher = panel.AddComponent<ClickPannel>();
  BuildPageTabs(panel, pages, switcher);
  // Opening the book turns to the page of the tab shown.
  auto& curTap = panel.AddComponent<BookCurTap>();
  curTap._gameManager = &gm;
  curTap._clickPannel = &switcher;
  BuildRewardBadges(refs, panel);
  FxObjPool& collectFx = BuildCollectEffects(panel);
  for (size_t k = 0; k < KIND_COUNT; ++k) {
    refs.equips[k]->_weaponBook = refs.books[k];
    refs.books[k]->_equipWeapon = refs.equips[k];
    refs.equipStar->_wBook[k] = refs.books[k];
    refs.popUpManager->_weaponBooks[k] = refs.books[k];
    refs.books[k]->_fxObjPool = &collectFx;
  }
}

}  // namespace anvil::scenes
