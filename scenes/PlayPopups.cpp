// The popups every part of the main scene may open: cautions, failures, rewards, the map's chapter and
// dungeon, the cloud save questions, the online waits, the review, and the question before leaving.
#include <array>
#include <string>

#include "board/GameManager.h"
#include "combat/AniEvent.h"
#include "platform/Engine.h"
#include "platform/LocalizedText.h"
#include "scenes/PlayParts.h"
#include "scenes/PlayUiKit.h"
#include "scenes/SceneKit.h"
#include "ui/BtnAni.h"
#include "ui/OnEnableLoading.h"
#include "ui/PopUpManager.h"

namespace anvil::scenes {
namespace {

// Builds the popups on one layer of the popup canvas and leaves PopUpManager the handles it needs
// to fill and open them. A builder typically makes a modal, fills its plate, stores the changing
// texts and pictures in the manager and returns the popup. Buttons either raise a ButtonEvent
// through the hub, passing their popup along, or act directly, mostly by playing the closing clip.
// BuildPopups calls the builders and finally lists the results in the order the back key uses.
// Later popups are drawn over earlier ones, so the order of the calls also decides what covers
// what.
constexpr Color kLight{1.0f, 0.97f, 0.9f, 1};

// Closes a popup with its closing clip.
void Close(GameObject* popup) {
  // This just starts the clip: the popup is still active when the call returns. A popup without an
  // Animator is left as it is.
  if (auto* a = popup->GetComponent<Animator>()) a->SetTrigger("Close");
}


// A caution strip: light text on a dark plate, above everything, fading by itself and letting touches
// through. It crosses the middle of the board, clear of the kind tabs and their figures.
constexpr Vec2 kCautionAt{0.0f, -150.0f};

// Hands back two things: the strip itself as the result and, through `texts`, its messages. The
// messages lie in the same place, one for each number below `count`, so the caller shows the one
// it wants by index. Whatever `texts` held before is replaced.
GameObject& BuildCautionStrip(GameObject& layer, const std::string& name, const std::string& key, int count,
                              std::vector<GameObject*>& texts) {
  GameObject& caution = MakeRect(layer, name, kCenter, kCautionAt, {940.0f, 170.0f});
  Image& plate = caution.AddComponent<Image>("panel_dark", Color{0.08f, 0.06f, 0.05f, 0.95f});
  // The strip crosses the board, so its plate must let touches through or play would stop while it
  // fades.
  plate.SetRaycastTarget(false);
  caution.AddComponent<Animator>(CautionController());
  caution.AddComponent<AniEvent>();
  texts = Variants(caution, "Caution", key, count, {}, {880.0f, 150.0f}, 48.0f, Color{1.0f, 0.9f, 0.55f, 1});
  caution.SetActive(false);
  return caution;
}

// One popup serves every kind of failure: _failKind holds one text per kind, indexed by the
// failure's number, so the "fail." keys must follow that numbering up to FAIL_COUNT.
GameObject& BuildFailure(GameObject& layer, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& fail = MakeModal(layer, "FailPopUp", {900.0f, 620.0f}, "fail.title");
  GameObject& plate = PlateOf(fail);
  popups._failKind = Variants(plate, "Fail", "fail.", FAIL_COUNT, {0, 40}, {820, 220}, 48.0f, kInk);
  GameObject* failPtr = &fail;
  // The OK button and the sign-in button below stand at the same spot and replace each other, so
  // one has to be hidden whenever the other is shown.
  Button& ok = MakeLocalButton(plate, "FailCloseBtn", "popup.ok", kBottom, {0, 100}, {360, 130}, &popups,
                               [failPtr] { Close(failPtr); });
  // After a failed sign-in the button offers the achievements screen again, which signs in first.
  BtnAni& again = MakeEventButton(plate, "FailSignInBtn", "fail.signin", kBottom, {0, 100}, {420, 130}, ButtonEvent::Achievements, refs.hub, &fail);
  again.gameObject().SetActive(false);
  // Slot 0 is OK and slot 1 the sign-in button; OK is the one visible from the start.
  popups._failSocial = {&ok.gameObject(), &again.gameObject()};
  popups._failPopUp = &fail;
  return fail;
}

// The reward is not given here: the button raises FirstBossReward and passes the popup along,
// leaving both the diamonds and the closing to the event's handling.
GameObject& BuildFirstReward(GameObject& layer, PlayRefs& refs) {
  GameObject& first = MakeModal(layer, "FirstRewardPopUp", {900.0f, 700.0f}, "popup.first.title");
  GameObject& plate = PlateOf(first);
  MakeImage(plate, "Diamond", "diamond", Color{}, kCenter, {0, 90}, {150, 150}).SetRaycastTarget(false);
  MakeLocalLabel(plate, "Reward", "popup.first.reward", kCenter, {0, -40}, {800, 100}, 52.0f, kInk);
  MakeEventButton(plate, "FirstRewardBtn", "popup.collect", kBottom, {0, 100}, {400, 130}, ButtonEvent::FirstBossReward, refs.hub, &first);
  refs.popUpManager->_firstRewardPopUp = &first;
  return first;
}

// The two answers take different ways: leaving asks the engine to exit and does not close the
// popup, while staying plays the closing clip and touches nothing else.
GameObject& BuildExit(GameObject& layer, PopUpManager& popups) {
  GameObject& exit = MakeModal(layer, "ExitPopUp", {860.0f, 520.0f}, "popup.exit.title");
  GameObject& plate = PlateOf(exit);
  MakeLocalLabel(plate, "Question", "popup.exit.question", kCenter, {0, 20}, {780, 120}, 52.0f, kInk);
  GameObject* exitPtr = &exit;
  PopUpManager* popupsPtr = &popups;
  MakeLocalButton(plate, "ExitQuitBtn", "popup.exit.quit", kBottom, {-190, 110}, {320, 130}, &popups,
                  [popupsPtr] { popupsPtr->GetEngine().RequestExit(); });
  MakeLocalButton(plate, "ExitStayBtn", "popup.exit.stay", kBottom, {190, 110}, {320, 130}, &popups,
                  [exitPtr] { Close(exitPtr); });
  popups._exitPopUp = &exit;
  return exit;
}

// One popup carries the whole cloud conversation, from the question through the confirmation to
// the result. Texts and buttons are stacked in place, and the manager shows the ones that fit the
// current step.
GameObject& BuildSaveLoad(GameObject& layer, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& popup = MakeModal(layer, "SaveLoadPopUp", {920.0f, 700.0f}, "popup.saveload.title");
  GameObject& plate = PlateOf(popup);
  popups._saveLoadExplain = Variants(plate, "Explain", "popup.saveload.explain", 5, {0, 40}, {840, 260}, 44.0f, kInk);
  // Shares its place with the five explanations, so it starts hidden and empty; whoever shows it
  // must write its text and hide the explanation, or the two overlap.
  popups._loadConfirmText = &MakeLabel(plate, "Confirm", "", kCenter, {0, 40}, {840, 300}, 40.0f);
  popups._loadConfirmText->SetColor(kInk);
  popups._loadConfirmText->gameObject().SetActive(false);
  // One button at a time: the question's own, or OK under a result.
  GameObject* popupPtr = &popup;
  // The slots are 0 save, 1 load, 2 OK and 3 confirm the load, all at one spot. Slots 1 and 3
  // carry the same caption but raise different events, CloudLoad and ConfirmCloudLoad, so mixing
  // them up would not show on the screen.
  popups._saveLoadButtons = {
      &MakeEventButton(plate, "CloudSaveBtn", "popup.saveload.save", kBottom, {0, 100}, {340, 130}, ButtonEvent::CloudSave, refs.hub, &popup).gameObject(),
      &MakeEventButton(plate, "CloudLoadBtn", "popup.saveload.load", kBottom, {0, 100}, {340, 130}, ButtonEvent::CloudLoad, refs.hub, &popup).gameObject(),
      &MakeLocalButton(plate, "CloudOkBtn", "popup.ok", kBottom, {0, 100}, {340, 130}, &popups, [popupPtr] { Close(popupPtr); })
           .gameObject(),
      &MakeEventButton(plate, "CloudConfirmLoadBtn", "popup.saveload.load", kBottom, {0, 100}, {340, 130}, ButtonEvent::ConfirmCloudLoad, refs.hub, &popup)
           .gameObject()};
  popups._saveLoadPopUp = &popup;
  return popup;
}

// A bare shade with a text, without any button: the player cannot dismiss it. It is also absent
// from the back key's list, so it has to be closed by the code that opened it.
void BuildLoading(GameObject& layer, PopUpManager& popups) {
  GameObject& loading = MakeStretch(layer, "LoadingPopUp");
  loading.AddComponent<Image>("shade", Color{0, 0, 0, 0.6f});
  MakeLocalLabel(loading, "Text", "popup.loading", kCenter, {}, {900, 140}, 60.0f, kLight);
  // The component gets its manager while the popup is being built, before the popup is first
  // opened in play.
  loading.AddComponent<OnEnableLoading>()._popUpManager = &popups;
  loading.SetActive(false);
  popups._loadingPopUp = &loading;
}

// Makes two popups that share the manager's arrays: index 0 is the plain reward and index 1 the
// advert offer in _rewardText, _vipBuff and _rewardPopUp alike. Only the first is returned;
// BuildPopups takes the second from _rewardPopUp[1]. The reward layer declared in PlayParts.h has
// the same name, and the first parameter, a GameObject here and a Scene there, keeps the two
// overloads apart.
GameObject& BuildRewards(GameObject& layer, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& free = MakeModal(layer, "RewardPopUp", {880.0f, 720.0f}, "popup.reward.title");
  GameObject& freePlate = PlateOf(free);
  popups._rewardText[0] = &MakeLabel(freePlate, "Amount", "", kCenter, {0, -60}, {700, 100}, 56.0f);
  // Coin and diamond lie on the same spot and are both switched off below, so one must be shown
  // each time the popup opens, 0 for coins and 1 for diamonds.
  popups._rewardKindNom = {&MakeImage(freePlate, "Coin", "coin", Color{}, kCenter, {0, 90}, {150, 150}).gameObject(),
                           &MakeImage(freePlate, "Diamond", "diamond", Color{}, kCenter, {0, 90}, {150, 150}).gameObject()};
  popups._vipBuff[0] = &MakeLocalLabel(freePlate, "Vip", "popup.vip", kCenter, {0, -150}, {600, 70}, 40.0f, kInk).gameObject();
  popups._rewardPopUpBtn = &MakeEventButton(freePlate, "RewardBtn", "popup.reward.take", kBottom, {0, 100}, {360, 130}, ButtonEvent::Close,
                                            refs.hub, &free).gameObject();
  GameObject& offer = MakeModal(layer, "AdPopUp", {880.0f, 760.0f}, "popup.ad.title");
  GameObject& offerPlate = PlateOf(offer);
  popups._rewardText[1] = &MakeLabel(offerPlate, "Explain", "", kCenter, {0, -60}, {760, 100}, 50.0f);
  // The five offers also share a place; the index in this list is the number in the key.
  popups._rewardKindAd = Variants(offerPlate, "Kind", "popup.ad.kind", 5, {0, 90}, {780, 160}, 46.0f, kInk);
  popups._vipBuff[1] = &MakeLocalLabel(offerPlate, "Vip", "popup.vip", kCenter, {0, -150}, {600, 70}, 40.0f, kInk).gameObject();
  MakeEventButton(offerPlate, "AdYesBtn", "popup.ad.watch", kBottom, {0, 100}, {360, 130}, ButtonEvent::AdvertOfferYes, refs.hub, &offer);
  popups._rewardPopUp = {&free, &offer};
  for (GameObject* o : popups._rewardKindNom) o->SetActive(false);
  popups._vipBuff[0]->SetActive(false);
  popups._vipBuff[1]->SetActive(false);
  return free;
}

// The upper part of the plate, with title, picture and coin rate, is common to every chapter.
// Below it lie two full-size groups, one for an open chapter and one for a locked one, of which
// one is to be shown at a time.
GameObject& BuildStage(GameObject& layer, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  // The title key is empty because the chapter's name is written into _chapterTitleText when the
  // popup is filled.
  GameObject& stage = MakeModal(layer, "StagePopUp", {900.0f, 1000.0f}, "");
  GameObject& plate = PlateOf(stage);
  popups._chapterTitleText = &MakeLabel(plate, "Title", "", kTop, {0, -90}, {740, 110}, 58.0f);
  popups._chapterTitleImge = &MakeImage(plate, "Picture", "", Color{}, kCenter, {0, 200}, {220, 220});
  popups._chapterTitleImge->SetRaycastTarget(false);
  MakeLocalLabel(plate, "CoinLabel", "popup.stage.coin", kCenter, {-160, 40}, {400, 80}, 42.0f, kInk);
  popups._coinGetRateText = &MakeLabel(plate, "CoinRate", "", kCenter, {200, 40}, {300, 80}, 46.0f);
  GameObject& open = MakeStretch(plate, "UnLocked");
  MakeLocalLabel(open, "BestLabel", "popup.stage.best", kCenter, {-160, -50}, {400, 80}, 42.0f, kInk);
  popups._curChapMaxStageText = &MakeLabel(open, "Best", "", kCenter, {200, -50}, {300, 80}, 46.0f);
  MakeLocalLabel(open, "PowerLabel", "popup.stage.power", kCenter, {-160, -140}, {400, 80}, 42.0f, kInk);
  popups._powerRateText = &MakeLabel(open, "PowerRate", "", kCenter, {200, -140}, {300, 80}, 46.0f);
  popups._recommendedPowerText = &MakeLabel(open, "Recommended", "", kCenter, {0, -240}, {840, 70}, 34.0f);
  popups._farBelowHits = 10.0;  // more hits than this for the chapter's first monster reads as too weak
  // The two colours belong to the power figures: the usual ink, and a red for when the threshold
  // above is passed.
  popups._powerColor = kInk;
  popups._farBelowColor = Color{0.80f, 0.10f, 0.08f, 1};
  // It belongs to the open group, so hiding that group takes the start button away from a locked
  // chapter as well.
  MakeEventButton(open, "StageStartBtn", "popup.stage.start", kBottom, {0, 100}, {380, 130}, ButtonEvent::StartStage, refs.hub, &stage);
  GameObject& locked = MakeStretch(plate, "Locked");
  MakeLocalLabel(locked, "Text", "popup.stage.locked", kCenter, {0, -50}, {800, 110}, 40.0f, kInk);
  // What the chapter asks for: a weapon, a shield and a helm of a tier, and a warrior level.
  for (size_t i = 0; i < 3; ++i) {
    // The pieces stand at x = -270, 0 and 270. Each caption is 30 to the left of its piece and the
    // tier number 55 to the right: for the first, at -300 and -215.
    const float x = -270.0f + 270.0f * static_cast<float>(i);
    Image& piece = MakeImage(locked, "Piece" + std::to_string(i), "", Color{}, kCenter, {x, -170}, {130, 130});
    piece.SetRaycastTarget(false);
    popups._stageUnLockBoxImage[i] = &piece;
    MakeLocalLabel(locked, "TierLabel" + std::to_string(i), "popup.stage.tier", kCenter, {x - 30, -265}, {140, 60}, 34.0f, kInk);
    popups._stageLockBoxText[i] = &MakeLabel(locked, "Tier" + std::to_string(i), "", kCenter, {x + 55, -265}, {90, 60}, 40.0f);
  }
  MakeLocalLabel(locked, "LevelLabel", "popup.stage.level", kCenter, {-90, -345}, {460, 60}, 36.0f, kInk);
  // Slots 0 to 2 hold the tiers of the pieces in the loop's order; slot 3 is the warrior level.
  popups._stageLockBoxText[3] = &MakeLabel(locked, "Level", "", kCenter, {200, -345}, {120, 60}, 40.0f);
  // Index 0 is the locked group and 1 the open one; swapping them would offer the start button on
  // locked chapters.
  popups.unLock = {&locked, &open};
  popups._stagePopUp = &stage;
  return stage;
}

// Makes one box for each state of the dungeon, all hidden, with the state's number as its index in
// _specialBox and in its text key. The DUNGEON_ constants must therefore lie between 0 and 2, or a
// box would be left without its button.
GameObject& BuildSpecial(GameObject& layer, PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& special = MakeModal(layer, "SpecialStagePopUp", {900.0f, 760.0f}, "popup.special.title");
  GameObject& plate = PlateOf(special);
  for (int i = 0; i < 3; ++i) {
    GameObject& box = MakeStretch(plate, "SpecialBox" + std::to_string(i));
    MakeLocalLabel(box, "Text", "popup.special.box" + std::to_string(i), kCenter, {0, 90}, {800, 160}, 46.0f, kInk);
    if (i == DUNGEON_OPEN) {
      MakeEventButton(box, "DungeonEnterBtn", "popup.special.enter", kBottom, {0, 100}, {380, 130}, ButtonEvent::EnterDungeon, refs.hub, &special);
    }
    // The closed state alone has a running text, the time, which starts empty, and it offers
    // PassStage where the open state offers the entrance.
    if (i == DUNGEON_CLOSED) {
      popups._specialTimeText = &MakeLabel(box, "Time", "", kCenter, {0, -20}, {600, 100}, 56.0f);
      MakeEventButton(box, "DungeonPassBtn", "popup.special.pass", kBottom, {0, 100}, {560, 130}, ButtonEvent::PassStage, refs.hub, &special);
    }
    box.SetActive(false);
    popups._specialBox.push_back(&box);
  }
  popups._specialPopUp = &special;
  return special;
}

// Makes a popup with one text and an OK button that closes it. The popup is not stored in any
// manager here, so the caller has to keep the returned reference.
GameObject& BuildSimple(GameObject& layer, const std::string& name, const std::string& titleKey,
                        const std::string& textKey, Vec2 size) {
  GameObject& popup = MakeModal(layer, name, size, titleKey);
  GameObject& plate = PlateOf(popup);
  // The text box is the popup less 100 in width and 360 in height, the latter for title and
  // button: {900, 900} leaves 800 by 540. A popup with a text must thus be higher than 360. An
  // empty key leaves the middle free, as the ranking popup needs for its own labels.
  if (!textKey.empty()) MakeLocalLabel(plate, "Text", textKey, kCenter, {0, 20}, {size.x - 100, size.y - 360}, 44.0f, kInk);
  GameObject* popupPtr = &popup;
  MakeLocalButton(plate, "OkBtn", "popup.ok", kBottom, {0, 100}, {340, 130}, nullptr, [popupPtr] { Close(popupPtr); });
  return popup;
}

}  // namespace

// Needs the popup canvas, the hub and the popup manager in refs, and puts the new layer there for
// later parts.
void BuildPopups(PlayRefs& refs) {
  PopUpManager& popups = *refs.popUpManager;
  GameObject& layer = MakeStretch(*refs.overlay, "PopUps");
  refs.popupLayer = &layer;
  popups._generator = refs.generator;

  GameObject& first = BuildFirstReward(layer, refs);
  GameObject& reward = BuildRewards(layer, refs);
  GameObject& stage = BuildStage(layer, refs);
  GameObject& special = BuildSpecial(layer, refs);
  GameObject& saveLoad = BuildSaveLoad(layer, refs);
  GameObject& news = BuildSimple(layer, "NewsPopUp", "popup.news.title", "popup.news.text", {900, 900});
  GameObject& review = MakeModal(layer, "ReviewPopUp", {880, 640}, "popup.review.title");
  MakeLocalLabel(PlateOf(review), "Text", "popup.review.text", kCenter, {0, 40}, {780, 200}, 44.0f, kInk);
  MakeEventButton(PlateOf(review), "LikeBtn", "popup.review.like", kBottom, {-190, 100}, {330, 130}, ButtonEvent::ReviewLiked, refs.hub, &review);
  MakeEventButton(PlateOf(review), "DislikeBtn", "popup.review.dislike", kBottom, {190, 100}, {330, 130}, ButtonEvent::ReviewDisliked, refs.hub, &review);
  GameObject& boss = MakeModal(layer, "BossRewardPop", {880, 700}, "popup.boss.title");
  popups._bossRewardNum = &MakeLabel(PlateOf(boss), "Amount", "", kCenter, {0, 60}, {600, 100}, 60.0f);
  MakeLocalLabel(PlateOf(boss), "Text", "popup.boss.text", kCenter, {0, -60}, {780, 120}, 42.0f, kInk);
  // Two ways out of the boss reward: taking it raises DiamondGift, watching an advert raises
  // BossRewardAdvert. At x = -200 and 200 and 360 wide, the buttons leave a gap of 40 between
  // them.
  MakeEventButton(PlateOf(boss), "BossTakeBtn", "popup.reward.take", kBottom, {-200, 100}, {360, 130}, ButtonEvent::DiamondGift, refs.hub, &boss);
  MakeEventButton(PlateOf(boss), "BossAdBtn", "popup.ad.watch", kBottom, {200, 100}, {360, 130}, ButtonEvent::BossRewardAdvert, refs.hub, &boss);
  popups._bossRewardPop = &boss;
  GameObject& vip = MakeModal(layer, "VipRewardPopUp", {880, 640}, "popup.vipreward.title");
  MakeLocalLabel(PlateOf(vip), "Text", "popup.vipreward.text", kCenter, {0, 30}, {780, 200}, 44.0f, kInk);
  MakeEventButton(PlateOf(vip), "VipTakeBtn", "popup.reward.take", kBottom, {0, 100}, {360, 130}, ButtonEvent::VipDailyReward, refs.hub, &vip);
  popups._vipRewardPopUp = &vip;
  GameObject& buffMail = MakeModal(layer, "BuffMailPopUp", {880, 640}, "popup.buffmail.title");
  // The count of 2 matches the two entries copied on the next line; with fewer variants the second
  // index would be out of range.
  auto explains = Variants(PlateOf(buffMail), "Explain", "popup.buffmail.", 2, {0, 30}, {780, 220}, 44.0f, kInk);
  popups._buffMailExplain = {explains[0], explains[1]};
  GameObject& coupon = BuildSimple(layer, "CouponMailPopUp", "popup.coupon.title", "popup.coupon.text", {880, 600});
  GameObject& ranking = BuildSimple(layer, "RankingPopUp", "popup.ranking.title", "", {880, 640});
  MakeLocalLabel(PlateOf(ranking), "RankLabel", "popup.ranking.rank", kCenter, {-160, 60}, {400, 80}, 44.0f, kInk);
  // Slot 0 is the rank and slot 1 the count. Both are empty until the manager writes them.
  popups._rankingText[0] = &MakeLabel(PlateOf(ranking), "Rank", "", kCenter, {200, 60}, {300, 80}, 50.0f);
  MakeLocalLabel(PlateOf(ranking), "CountLabel", "popup.ranking.count", kCenter, {-160, -40}, {400, 80}, 44.0f, kInk);
  popups._rankingText[1] = &MakeLabel(PlateOf(ranking), "Count", "", kCenter, {200, -40}, {300, 80}, 50.0f);
  // Takes the ranking popup's title with a text of its own, so a change to that title's
  // translation shows in both.
  GameObject& crack = BuildSimple(layer, "RankCrackPopUp", "popup.ranking.title", "popup.crack.text", {880, 560});
  // An entry of the equipment book: the piece, its name and its tier.
  GameObject& book = MakeModal(layer, "BookPopUp", {860, 820}, "");
  popups._bookTitleText = &MakeLabel(PlateOf(book), "Name", "", kTop, {0, -90}, {700, 110}, 56.0f);
  popups._bookImage = &MakeImage(PlateOf(book), "Picture", "", Color{}, kCenter, {0, 60}, {340, 340});
  popups._bookImage->SetRaycastTarget(false);
  // Uses the stage popup's tier caption again, so the two stay worded alike.
  MakeLocalLabel(PlateOf(book), "TierLabel", "popup.stage.tier", kBottom, {-50, 150}, {200, 80}, 44.0f, kInk);
  popups._bookLvText = &MakeLabel(PlateOf(book), "Tier", "", kBottom, {80, 150}, {140, 80}, 52.0f);
  popups._bookPopUp = &book;
  popups._newsPopUp = &news;
  popups._reviewPopUp = &review;
  popups._buffMailPopUp = &buffMail;
  popups._couponMailPopUp = &coupon;
  popups._rankingPopUp = &ranking;
  popups._crackPopUp = &crack;
  // Failure and exit are made after the ordinary popups, so that they appear over one that is
  // still open.
  GameObject& fail = BuildFailure(layer, refs);
  GameObject& exit = BuildExit(layer, popups);
  BuildLoading(layer, popups);
  // The strips come last, so a caution can be read over any popup of this layer. Despite its name,
  // the field receives the strip's object and not its Animator.
  popups._cautionPopUpAni = &BuildCautionStrip(layer, "CautionPopUp", "caution.", CAUTION_COUNT, popups._cautionText);
  popups._goblineCautionPopUpAni =
      &BuildCautionStrip(layer, "GoblineCautionPopUp", "caution.goblin.", 2, popups._goblineCautionText);
  // The back key closes the first open one in this order.
  popups._popUpTotal = {&first, &reward, popups._rewardPopUp[1], &stage, &special, &saveLoad, &news, &review, &boss,
                        &vip, &buffMail, &coupon, &ranking, &crack, &book, &fail, &exit};
}

}  // namespace anvil::scenes
