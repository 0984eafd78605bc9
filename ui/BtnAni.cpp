/*
 * Turns the press of a scene button into a game action. A press runs from OnClick through the
 * press clip to AniEndEvent and then Dispatch, which picks the manager to call by event number.
 * Adverts take a longer path: RequestAdvert leaves a callback with the shared advert receiver, and
 * AdvertWatched pays when the result comes in. Signing in for the social screens and the cloud
 * save also continues in a callback. OnCreate copies the manager pointers from the hub and so must
 * run before a press; an action whose manager is missing is skipped or answered with a failure
 * popup.
 */
#include "ui/BtnAni.h"

#include "ui/ButtonEvent.h"

#include "online/OrvikManager.h"

#include "BuildSettings.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "online/OrvikManager.h"
#include "platform/AddressOpener.h"
#include "platform/Animator.h"
#include "platform/ChannelSdk.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/SocialLogin.h"
#include "platform/UiButton.h"
#include "rewards/AdManager.h"
#include "rewards/AdvertAllowance.h"
#include "rewards/PrefabMove.h"
#include "shop/AdVedioCallBack.h"
#include "shop/GoblineShop.h"
#include "shop/ShopBuff.h"
#include "shop/ShopManager.h"
#include "ui/CautionPopups.h"
#include "ui/ClickPannel.h"
#include "ui/DiamondReward.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"
#include "ui/Story.h"
#include "upgrades/UpgradeAdverts.h"
#include "upgrades/WarriorUpgrade_OffAddCoin.h"

namespace anvil {
namespace {

// Each row is event number, log name and advert position. Rows may share a name and position, as
// 96 and 98 do, so the event number is the only key. A number without a row, such as 91, can't
// request an advert.
constexpr std::array<AdvertEvent, 18> kAdverts = {{
    {76, "violent_ads", 3},           {77, "forging_ads", 3},           {78, "lightning_ads", 3},
    {79, "auto_forging_ads", 3},      {80, "no_gold_uplv_ads", 5},      {81, "no_gold_light_ads", 6},
    {82, "no_gold_crit1_ads", 7},     {83, "no_gold_crit2_ads", 8},     {84, "no_gold_ATKspeed_ads", 9},
    {85, "no_gold_moveSpeed_ads", 10}, {86, "no_gold_violentCD_ads", 11}, {87, "no_gold_refreshCD_ads", 12},
    {88, "no_gold_lightCD_ads", 13},  {89, "no_gold_forgingCD_ads", 14}, {90, "no_forging_ads", 4},
    {94, "BossKillReward_ads", 16},   {96, "new_equip_ads", 17},        {98, "new_equip_ads", 17},
}};

// The failure shown for anything online: no network, else the request failed.
constexpr int kBossAdvertDiamonds = 30;
// Paid at once by the DiamondGift button, with no advert.
constexpr int kDiamondGift = 10;
constexpr int kBookReward = 10;
// Paid in place of kBookReward when the player watches the advert: 30 instead of 10.
constexpr int kBookAdvertReward = 30;

}  // namespace

// Dispatch passes the result straight to the shop, so its list of shop cases and the two tables
// here have to cover the same events.
int BtnAni::ShopButtonOf(int event) {
  // Events 29..36 press shop buttons 15, 0..6; 56, 58, 59, 63, 65, 67, 68, 75 press 7..14.
  static constexpr std::array<int, 8> kFirst = {15, 0, 1, 2, 3, 4, 5, 6};
  static constexpr std::array<int, 8> kSecond = {56, 58, 59, 63, 65, 67, 68, 75};
  // The range test comes first so that the index stays within 0..7: event 29 gives entry 0, button
  // 15, and event 36 gives entry 7, button 6.
  if (event >= 29 && event <= 36) return kFirst[static_cast<size_t>(event - 29)];
  for (size_t i = 0; i < kSecond.size(); ++i) {
    // The place in the table is the offset from button 7: event 63 is at index 3 and presses
    // button 10.
    if (kSecond[i] == event) return 7 + static_cast<int>(i);
  }
  return -1;
}

std::optional<AdvertEvent> BtnAni::AdvertOf(int event) {
  for (const AdvertEvent& a : kAdverts) {
    if (a.event == event) return a;
  }
  return std::nullopt;
}

// A hub set by the scene is kept; otherwise the search starts at the parent object. The pointers
// are copied once, so a manager the hub receives later is not seen here. The advert and shop
// managers are not copied: Dispatch reads them from the hub at each press.
void BtnAni::OnCreate() {
  if (!_hub) {
    if (GameObject* parent = gameObject().Parent()) _hub = parent->GetComponentInParent<ParentComponent>();
  }
  if (!_hub) return;
  _gameManager = _hub->_gameManager;
  _popUpManager = _hub->_popUpManager;
  _stageManager = _hub->_stageManager;
  _playerState = _hub->_playerState;
  _optionManager = _hub->_optionManager;
  _weaponBook = _hub->_weaponBook;
  _orvikManager = _hub->_orvikManager;
  _upgradeAdverts = _hub->_upgradeAdverts;
  _offAddCoin = _hub->_offAddCoin;
}

// The animator looked up here belongs to the button itself, while _animator is that of the popup
// to close. Without a press clip no end event would arrive, so the action runs at once.
void BtnAni::OnClick() {
  auto* press = gameObject().GetComponent<Animator>();
  if (!press) {
    AniEndEvent();
    return;
  }
  press->SetTrigger("BtnAni");
}

void BtnAni::OnAnimationEvent(std::string_view name) {
  if (name == "AniEndEvent") AniEndEvent();
}

void BtnAni::AniEndEvent() { Dispatch(num); }

// Only sets a trigger, so code after a Close() call still runs straight away. A button with no
// popup attached can call it without effect.
void BtnAni::Close() {
  if (_animator) _animator->SetTrigger("Close");
}

// A missing reachability service counts as online; only a service that reports no connection
// blocks the network actions.
bool BtnAni::Online() const {
  auto* network = GetEngine().Service<INetworkReachability>();
  return !network || network->Reachable();
}

void BtnAni::NotBuilt(const char* what, int event) {
  Log::Info(std::string("button event ") + std::to_string(event) + ": " + what + " is not built yet");
  if (_popUpManager) _popUpManager->FailPopUp(Online() ? FAIL_BACKEND : FAIL_NO_NETWORK);
}

void BtnAni::OpenAddress(const char* address) {
  if (auto* opener = GetEngine().Service<IAddressOpener>()) opener->Open(address);
}

// Runs in two stages: the block of advert events is handled first and returns, then the switch
// covers the rest. Managers are tested for null case by case, because a button may sit in a scene
// that lacks some of them.
void BtnAni::Dispatch(int event) {
  GameManager* gm = _gameManager;
  PopUpManager* popups = _popUpManager;
  auto* channel = GetEngine().Service<IChannelSdk>();
  const auto named = static_cast<ButtonEvent>(event);
  // This test relies on the numeric order of ButtonEvent: an event added between these two names
  // would be treated as an advert.
  if (named >= ButtonEvent::RefillRageAdvert && named <= ButtonEvent::EmptyForgeAdvert) {
    // The empty forge advert lies above FreeLevelAdvert9 and passes this test, since the game
    // manager pays it and the upgrade rows are not needed.
    if (named <= ButtonEvent::FreeLevelAdvert9 && !_upgradeAdverts) {
      // The skill restarts and the free upgrade levels belong to the upgrade rows.
      NotBuilt("the advert reward of skills and upgrades", event);
      Close();
      return;
    }
    RequestAdvert(event);
    // The popup closes as soon as the request is made, whether or not an advert comes; the reward
    // follows in AdvertWatched.
    Close();
    return;
  }
  switch (named) {
    case ButtonEvent::MainTab:
    case ButtonEvent::MainTabAgain:
      if (gm) gm->ClickMainBtn(0);
      break;
    case ButtonEvent::MoreMenu:
      if (gm) gm->ClickMoreBtn();
      break;
    case ButtonEvent::MapTab:
      if (gm) gm->ClickMainBtn(5);
      if (channel) channel->LogEvent("map", "");
      break;
    case ButtonEvent::Postbox:
      if (_orvikManager) _orvikManager->PostboxItem(true);
      break;
    // Closes its popup first, then falls through to open the same forum threads as the next case.
    case ButtonEvent::ForumThreadsClosing:
      Close();
      [[fallthrough]];
    case ButtonEvent::ForumThreads:
      if (_orvikManager) _orvikManager->ForumThread(true);
      break;
    case ButtonEvent::BookTab:
      if (gm) gm->ClickMainBtn(6);
      break;
    case ButtonEvent::Back:
      if (gm) gm->ClickBackBtn();
      break;
    case ButtonEvent::Close:
    case ButtonEvent::CloseAgain:
      Close();
      break;
    case ButtonEvent::StartStage:
      if (_stageManager) _stageManager->ClickStart();
      Close();
      if (_gameManager) _gameManager->ClickBackBtn();  // the map makes way for the fight just started
      break;
    case ButtonEvent::Dungeon:
      if (_stageManager) _stageManager->ClickDungenBtn();
      break;
    case ButtonEvent::Chapter1:
    case ButtonEvent::Chapter2:
    case ButtonEvent::Chapter3:
    case ButtonEvent::Chapter4:
    case ButtonEvent::Chapter5:
      // The first five chapters have consecutive event numbers, so the distance from Chapter1 plus
      // one is the chapter: Chapter3 gives 2 + 1 = 3. The later chapters pass their number
      // directly and do not depend on that order.
      if (_stageManager) _stageManager->ClickChapterBtn(event - EventNumber(ButtonEvent::Chapter1) + 1);
      break;
    case ButtonEvent::Chapter6:
      if (_stageManager) _stageManager->ClickChapterBtn(6);
      break;
    case ButtonEvent::Chapter7:
      if (_stageManager) _stageManager->ClickChapterBtn(7);
      break;
    case ButtonEvent::Chapter8:
      if (_stageManager) _stageManager->ClickChapterBtn(8);
      break;
    case ButtonEvent::EnterDungeon:
      if (_stageManager) _stageManager->ClickStartDungen();
      Close();
      if (_gameManager) _gameManager->ClickBackBtn();
      break;
    case ButtonEvent::PassStage:
      if (_stageManager) _stageManager->PassCheck();
      Close();
      break;
    case ButtonEvent::AdvertOfferYes:
      if (channel) channel->LogEvent(AdManager::STORK_ADVERT_EVENT, "");
      if (AdManager* ads = _hub ? _hub->_adManager : nullptr) ads->TreasureClickYes(true);
      Close();
      // Leaves the button pressable for the next offer, even if it was switched off in the
      // meantime.
      if (_button) _button->SetInteractable(true);
      break;
    case ButtonEvent::TapFlyer:
      // The flyer on screen, stork or goblin, answers the tap.
      if (AdManager* ads = _hub ? _hub->_adManager : nullptr) {
        // Empty and inactive entries are skipped, and the loop stops at the first flyer that takes
        // the click, so one tap never counts for two.
        for (GameObject* flyer : ads->_stork) {
          auto* move = flyer && flyer->ActiveInHierarchy() ? flyer->GetComponent<StorkMove>() : nullptr;
          if (move) {
            move->ClickBtn();
            break;
          }
        }
      }
      break;
    case ButtonEvent::ReviewLiked:
    case ButtonEvent::ReviewDisliked:
      if (_optionManager) _optionManager->ClickReviewBtn(named == ButtonEvent::ReviewLiked);
      break;
    case ButtonEvent::GameStorePage:
      OpenAddress(settings::GAME_STORE_URL);
      Close();
      break;
    case ButtonEvent::FirstBossReward:
      if (popups) popups->GetRewardAlramPopUp();
      Close();
      break;
    case ButtonEvent::Quit:
      GetEngine().RequestExit();
      break;
    case ButtonEvent::OfflineEarnings:
    case ButtonEvent::OfflineEarningsAdvert:
      if (!_offAddCoin) {
        NotBuilt("the offline earnings", event);
      } else if (named == ButtonEvent::OfflineEarnings) {
        _offAddCoin->ClickGet(false);
      } else {
        _offAddCoin->ClickGetAd();
      }
      Close();
      break;
    case ButtonEvent::BuyShopItem:
      if (_shopBuff) _shopBuff->CheckPrice();
      break;
    case ButtonEvent::BuyShopBoost:
      // _shopBuff can hold any ShopItem. A ShopBuff is bought through BuyClick, other items
      // through CheckPrice; a null pointer casts to null and neither branch runs.
      if (auto* boost = dynamic_cast<ShopBuff*>(_shopBuff)) {
        boost->BuyClick();
      } else if (_shopBuff) {
        _shopBuff->CheckPrice();
      }
      break;
    case ButtonEvent::ShopButton15: case ButtonEvent::ShopButton0: case ButtonEvent::ShopButton1: case ButtonEvent::ShopButton2: case ButtonEvent::ShopButton3: case ButtonEvent::ShopButton4: case ButtonEvent::ShopButton5: case ButtonEvent::ShopButton6:
    case ButtonEvent::ShopButton7: case ButtonEvent::ShopButton8: case ButtonEvent::ShopButton9: case ButtonEvent::ShopButton10: case ButtonEvent::ShopButton11: case ButtonEvent::ShopButton12: case ButtonEvent::ShopButton13: case ButtonEvent::ShopButton14:
      if (ShopManager* shop = _hub ? _hub->_shopManager : nullptr) shop->ClickBuyBtn(ShopButtonOf(event));
      break;
    case ButtonEvent::GoblinOfferDiamonds:
      if (_goblineShop) _goblineShop->ClickBuyItemDia();
      break;
    case ButtonEvent::GoblinOfferCoins:
      if (_goblineShop) _goblineShop->ClickBuyItemCoin();
      break;
    case ButtonEvent::OptionPanel0:
    case ButtonEvent::OptionPanel1:
    case ButtonEvent::OptionPanel2:
      if (_clickPannel) {
        _clickPannel->OptionClickPanelBtn(event - EventNumber(ButtonEvent::OptionPanel0));
        // The back button is hidden for panel 2 and shown for panels 0 and 1.
        SetActiveIf(_clickPannel->_backBtn, named != ButtonEvent::OptionPanel2);
      }
      break;
    case ButtonEvent::Achievements:
    case ButtonEvent::Leaderboard:
      SocialScreen(event);
      break;
    case ButtonEvent::MakerStorePage:
      if (!Online()) {
        if (popups) popups->FailPopUp(FAIL_NO_NETWORK);
      } else {
        OpenAddress(settings::MAKER_STORE_URL);
      }
      break;
    case ButtonEvent::Help:
      if (_orvikManager) _orvikManager->OpenHelp();
      break;
    case ButtonEvent::CloudSaveQuestion:
      if (popups) popups->LoadPopUp(4);
      break;
    case ButtonEvent::CloudLoadQuestion:
      if (popups) popups->LoadPopUp(0);
      break;
    case ButtonEvent::CloudSave:
      CloudSave();
      break;
    case ButtonEvent::CloudLoad:
      if (!Online()) {
        if (popups) popups->FailPopUp(FAIL_NO_NETWORK);
      } else if (_orvikManager) {
        _orvikManager->StorageLoad();
      }
      break;
    case ButtonEvent::ConfirmCloudLoad:
      if (_orvikManager) _orvikManager->ConfirmLoad();
      break;
    case ButtonEvent::SocialPage0:
    case ButtonEvent::SocialPage1:
    case ButtonEvent::SocialPage2:
      // The connection is tested before CheckFirstVisit, so a press without network does not reach
      // the first visit check.
      if (!Online()) {
        if (popups) popups->FailPopUp(FAIL_NO_NETWORK);
        break;
      }
      if (_optionManager) _optionManager->CheckFirstVisit(event - EventNumber(ButtonEvent::SocialPage0));
      if (!_orvikManager) {
        NotBuilt("the social pages", event);
      } else if (named == ButtonEvent::SocialPage0) {
        _orvikManager->FacebookFanPage();
      } else if (named == ButtonEvent::SocialPage1) {
        _orvikManager->TwitterFanPage();
      } else {
        _orvikManager->OpenForum();
      }
      break;
    case ButtonEvent::ReplayStory:
      if (_story) _story->StartStory();
      break;
    case ButtonEvent::UpdateAndQuit:
      // The popup closes in either case, but without network the game keeps running and shows the
      // failure. The exit is requested only after the store page was asked for.
      Close();
      if (!Online()) {
        if (popups) popups->FailPopUp(FAIL_NO_NETWORK);
        break;
      }
      OpenAddress(settings::GAME_STORE_URL);
      GetEngine().RequestExit();
      break;
    case ButtonEvent::Coupon:
      if (_orvikManager) _orvikManager->CouponCheck();
      break;
    case ButtonEvent::Ranking:
      if (_orvikManager) _orvikManager->ViewRanking();
      break;
    case ButtonEvent::WarriorPanel:
      if (gm) gm->ClickMainBtn(9);
      if (_playerState) _playerState->OpenCharacterPannel();
      break;
    case ButtonEvent::WarriorArrowLeft:
    case ButtonEvent::WarriorArrowRight:
      if (_playerState) _playerState->SelectArrowBtn(named == ButtonEvent::WarriorArrowLeft);
      break;
    case ButtonEvent::SelectWarrior:
      if (_playerState) _playerState->SelectWarriorBtn();
      break;
    case ButtonEvent::BuyWarrior:
      if (gm) gm->BuyWarriorBtn(false);
      break;
    case ButtonEvent::VipDailyReward:
      if (ShopManager* shop = _hub ? _hub->_shopManager : nullptr) shop->ClaimVipReward();
      Close();
      break;
    case ButtonEvent::VipRewardPopup:
      if (popups) popups->VipRewardClick();
      break;
    case ButtonEvent::DiamondGift:
      if (gm) PayDiamonds(*gm, kDiamondGift, 3);
      Close();
      break;
    // These adverts leave the popup open while the advert runs. AdvertWatched closes it after a
    // watched advert, so after a failed one the player can still press again.
    case ButtonEvent::BossRewardAdvert:
    case ButtonEvent::BookRewardAdvert:
    case ButtonEvent::BookRewardQuickAdvert:
      RequestAdvert(event);
      break;
    case ButtonEvent::BookReward:
    case ButtonEvent::BookRewardQuick:
      // The range test guards the array of four books; a negative number cast to size_t would
      // become a huge index. With no matching book nothing is paid, but the popup still closes.
      if (WeaponBook* book = _bookNum >= 0 && _bookNum < 4 ? _weaponBook[static_cast<size_t>(_bookNum)] : nullptr) {
        if (named == ButtonEvent::BookReward) {
          book->CheckMark(kBookReward);
        } else {
          book->CheckMarkQuick(kBookReward);
        }
      }
      Close();
      break;
    case ButtonEvent::CloseDarkScreen:
      Close();
      if (popups) popups->CloseBlackBg();
      break;
    default:
      break;
  }
}

// Returns without a message when the event has no table row or when the channel or the receiver is
// missing. The tests come before the log call, so a refused request is not logged to the channel.
void BtnAni::RequestAdvert(int event) {
  const std::optional<AdvertEvent> advert = AdvertOf(event);
  auto* channel = GetEngine().Service<IChannelSdk>();
  AdVedioCallBack* receiver = AdVedioCallBack::GetInstanceCallBack();
  if (!advert || !channel || !receiver) return;
  // The daily allowance applies to the free level events alone. If the upgrade adverts or their
  // allowance object are absent, this test is passed over.
  if (event >= UpgradeAdverts::FIRST_FREE_LEVEL && event <= UpgradeAdverts::LAST_FREE_LEVEL && _upgradeAdverts &&
      _upgradeAdverts->_allowance && _upgradeAdverts->_allowance->Left(FreeAdvert::Levels) == 0) {
    Log::Info("no free level advert left today");
    return;
  }
  // One advert at a time: a second request while the first is out would let one result pay both.
  if (receiver->AdvertPending()) {
    Log::Info("button event " + std::to_string(event) + ": an advert is already on its way");
    return;
  }
  const auto named = static_cast<ButtonEvent>(event);
  const bool book = named == ButtonEvent::BookRewardAdvert || named == ButtonEvent::BookRewardQuickAdvert;
  // The book adverts are logged in AdvertWatched instead, when their result arrives; logging them
  // here too would count them twice.
  if (!book) channel->LogEvent(advert->logName, "");
  // The callback keeps its own copy of the event number, because the result may arrive after this
  // method has returned.
  receiver->RequestAdvert(this, advert->position, [this, event](bool watched) { AdvertWatched(event, watched); });
}

// Receives the result of an advert started by RequestAdvert. The order of the tests matters:
// logging and the upgrade rewards also handle an unfinished advert, and the rewards below them
// need a watched one.
void BtnAni::AdvertWatched(int event, bool watched) {
  const auto named = static_cast<ButtonEvent>(event);
  if (named == ButtonEvent::BookRewardAdvert || named == ButtonEvent::BookRewardQuickAdvert) {
    if (auto* channel = GetEngine().Service<IChannelSdk>()) channel->LogEvent("new_equip_ads", "");
  }
  if (named >= ButtonEvent::RefillRageAdvert && named <= ButtonEvent::FreeLevelAdvert9) {
    // The result is passed on even when it is false, so UpgradeAdverts decides what an unfinished
    // advert means for its event.
    if (_upgradeAdverts) _upgradeAdverts->Reward(event, watched);
    return;
  }
  if (!watched) return;
  switch (named) {
    case ButtonEvent::EmptyForgeAdvert:
      // The limit is read when the reward is paid, so a limit raised during the advert already
      // counts.
      if (_gameManager) _gameManager->SetMakeCount(_gameManager->_maxPutNum);
      break;
    case ButtonEvent::BossRewardAdvert:
      if (_gameManager) PayDiamonds(*_gameManager, kBossAdvertDiamonds, 3);
      Close();
      break;
    case ButtonEvent::BookRewardAdvert:
    case ButtonEvent::BookRewardQuickAdvert:
      // The book is chosen by _bookNum at the time of payment, not at the time of the request.
      if (WeaponBook* book = _bookNum >= 0 && _bookNum < 4 ? _weaponBook[static_cast<size_t>(_bookNum)] : nullptr) {
        if (named == ButtonEvent::BookRewardAdvert) {
          book->CheckMark(kBookAdvertReward);
        } else {
          book->CheckMarkQuick(kBookAdvertReward);
        }
      }
      Close();
      break;
    default:
      break;
  }
}

void BtnAni::SocialScreen(int event) {
  PopUpManager* popups = _popUpManager;
  if (!Online()) {
    if (popups) popups->FailPopUp(FAIL_NO_NETWORK);
    return;
  }
  const bool achievements = static_cast<ButtonEvent>(event) == ButtonEvent::Achievements;
  const char* screen = achievements ? "achievements" : "leaderboard";
  // Shared by the player who is already signed in and the one who signs in first. It captures by
  // value because the sign-in may answer after this method has ended.
  auto show = [this, achievements, screen] {
    if (achievements) {
      // The book achievements of every tier reached are reported again before the screen opens.
      for (WeaponBook* book : _weaponBook) {
        EquipWeapon* category = book ? book->_equipWeapon : nullptr;
        // Tiers start at 1 and include the highest one made: a level of 3 reports tiers 1, 2 and
        // 3, and a level of 0 reports none. A missing book or category ends the loop before its
        // first round.
        for (int tier = 1; book && category && tier <= category->_maxMakeTearLevel; ++tier) book->CheckAchieveReset(tier);
      }
    }
    if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
    Log::Info(std::string("the social login's ") + screen + " screen would open here");
  };
  // From here on each way out has to hide the loading popup again: show() does so, and so do the
  // branches for a missing login and a refused sign-in.
  if (popups) popups->ShowLoadingPopUp(true);
  auto* login = GetEngine().Service<ISocialLogin>();
  if (!login) {
    if (popups) popups->ShowLoadingPopUp(false);
    if (popups) popups->FailPopUp(FAIL_SOCIAL_LOGIN);
    return;
  }
  if (login->IsSignedIn()) {
    show();
    return;
  }
  login->SignIn(this, [this, show](bool ok) {
    if (ok) {
      show();
      return;
    }
    if (_popUpManager) {
      _popUpManager->ShowLoadingPopUp(false);
      _popUpManager->FailPopUp(FAIL_SOCIAL_LOGIN);
    }
  });
}

// Saves at once for a signed-in player and otherwise signs in first, saving from the callback.
void BtnAni::CloudSave() {
  if (!Online()) {
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_NO_NETWORK);
    return;
  }
  // The callback below uses _orvikManager without testing it, so this return must stay ahead of
  // it.
  if (!_orvikManager) return;
  auto* login = GetEngine().Service<ISocialLogin>();
  if (login && login->IsSignedIn()) {
    _orvikManager->StorageSave();
    return;
  }
  auto signedIn = [this](bool ok) {
    if (ok) {
      _orvikManager->StorageSave();
    } else if (_orvikManager->_test) {
      _orvikManager->StorageSaveCheck();
    } else if (_popUpManager) {
      _popUpManager->FailPopUp(FAIL_SOCIAL_LOGIN);
    }
  };
  if (!login) {
    // A missing login service takes the same path as a refused sign-in.
    signedIn(false);
    return;
  }
  login->SignIn(this, signedIn);
}

}  // namespace anvil
