// The service manager's online services beyond the cloud save: the access reply, the postbox and its
// rewards, coupons, news, forum and help, the VIP steps, the ranking requests and the service-info steps.
#include <algorithm>
#include <cmath>
#include <utility>

#include "BuildSettings.h"
#include "backend/Configure.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "board/MouseEventEquip.h"
#include "board/ObjectPool.h"
#include "online/Mail.h"
#include "online/ORVIKGames.h"
#include "online/OrvikManager.h"
#include "online/RankingManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/AddressOpener.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/PreferenceStore.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/UiInputField.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "rewards/AdManager.h"
#include "shop/ShopBuff.h"
#include "shop/ShopManager.h"
#include "ui/PopUpManager.h"

namespace anvil {

using PlayORVIK::ResultDictionary;
using PlayORVIK::ResultType;
using PlayORVIK::StatusOf;

namespace {

// Days a coupon's gift waits in the postbox, and the limit of the news request.
constexpr std::int32_t kCouponGiftDays = 99;
// Matches the three lines of _newsTitleText and the first three slots of url; url[3] belongs to
// the event banner.
constexpr std::int16_t kNewsThreads = 3;
// Rows of the ranking panel asked for.
constexpr std::int32_t kRankingRows = 50;

bool Succeeded(const ResultDictionary& dic) { return StatusOf(dic) == ResultType::SUCCESS; }

}  // namespace

bool OrvikManager::Reachable() {
  auto* network = GetEngine().Service<INetworkReachability>();
  // Without a reachability service the network counts as reachable, and a lost connection shows up
  // later as an INTERNET reply.
  if (network && !network->Reachable()) {
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_NO_NETWORK);
    return false;
  }
  return true;
}

std::pair<std::string, std::string> OrvikManager::LanguageCodes(int langNum) {
  static const std::array<std::pair<const char*, const char*>, 15> kCodes = {{{"US", "en_US"},
                                                                              {"KR", "ko_KR"},
                                                                              {"FR", "fr_FR"},
                                                                              {"DE", "de_DE"},
                                                                              {"ID", "id_ID"},
                                                                              {"IT", "it_IT"},
                                                                              {"JP", "ja_JP"},
                                                                              {"BR", "pt_BR"},
                                                                              {"RU", "ru_RU"},
                                                                              {"ES", "es_ES"},
                                                                              {"TR", "tr_TR"},
                                                                              {"CN", "zh_CN"},
                                                                              {"TW", "zh_TW"},
                                                                              {"TH", "th_TH"},
                                                                              {"VN", "vi_VN"}}};
  // The table has rows 0 to 14. Number 1 gives KR and ko_KR, 6 gives JP and ja_JP; 0, a negative
  // number or 15 falls back to row 0, US. The range is checked before the cast, which would turn a
  // negative number into a huge index.
  const auto& [nation, language] = langNum >= 1 && langNum <= 14 ? kCodes[static_cast<std::size_t>(langNum)] : kCodes[0];
  return {nation, language};
}

void OrvikManager::StartAccess() {
  auto* config = GetEngine().Service<PlayORVIK::BackendConfig>();
  // Checked here and not through PrepareRequest, which would show failure 4: a start without a
  // backend or an identity passes silently, and Load has already run Init by then.
  if (!config || !config->Online() || !gameUUID || !gameNickname || !_playORVIK) return;
  _playORVIK->SetInfo(*gameUUID, *gameNickname, versionCode);
  if (_playORVIK->HasAccessToken()) {
    // The stored token serves on: no new one is asked for, and the start-up steps go on at once (the VIP
    // days the access reply would list are those the save already holds).
    OnInit(PlayORVIK::MakeResult(ResultType::SUCCESS, ""));
    return;
  }
  // The reply comes through this callback, while the stored-token path above runs OnInit before
  // StartAccess, and so Load, returns.
  _playORVIK->Init(false, [this](const ResultDictionary& dic) { OnInit(dic); });
}

void OrvikManager::OnInit(const ResultDictionary& dic) {
  Log::Info(std::string("backend access ") + (Succeeded(dic) ? "succeeded" : "failed"));
  if (!Succeeded(dic)) {
    // Without access none of the online steps below run; only the step that needs no backend does.
    Init();
    return;
  }
  // Refreshes the list without opening the panel or showing the loading popup.
  PostboxItem(false);
  const auto [nation, language] = LanguageCodes(_langNum);
  _nationCode = nation;
  // The identity, the language and the delegate are set before Init, since the service-info steps
  // in ORVIKGamesInfo start from that delegate.
  if (_orvikGames) {
    _orvikGames->gameUUID = gameUUID.value_or("");
    _orvikGames->gameNickname = gameNickname.value_or("");
    _orvikGames->versionCode = versionCode;
    _orvikGames->_gameLanguage = language;
    _orvikGames->OnORVIKGamesDelegate = [this] { ORVIKGamesInfo(); };
    _orvikGames->Init();
  }
  if (auto subscriptions = dic.find("postbox_subscription"); subscriptions != dic.end() && _shopManager) {
    for (const auto& entry : *subscriptions) _shopManager->SetVip(false, static_cast<float>(entry.value("ttl", 0.0)));
  }
  // The own rank is asked for once the record is in: asked together, it could answer before the record.
  if (_rankingManager) {
    _rankingManager->RankingMyRecord([this] { RankingMy(0); });
  } else {
    RankingMy(0);
  }
}

// Postbox.

void OrvikManager::PostboxItem(bool click) {
  if (!Reachable()) return;
  if (!PrepareRequest()) return;
  // The panel opens with the list its reply brings, so that a failure shows alone and never under an empty
  // postbox; the loading popup stands between the tap and the reply.
  if (click) {
    // Set only after both checks have passed: a refused tap must not leave the flag behind, or a
    // later silent refresh would open the panel.
    _openPostboxOnReply = true;
    if (_popUpManager) _popUpManager->ShowLoadingPopUp(true);
  }
  _playORVIKHandler->OnPostboxDelegate = [this](const ResultDictionary& dic) { OnPostboxItem(dic); };
  _playORVIK->PostboxItem();
}

const PrefabRef* OrvikManager::MailTemplate(const std::string& code) const {
  // Each code maps to a template group and an index inside it. "SPEED_X3" is {2, 1}, so it gives
  // _buffMail[1]; "Ach_P" is {7, 3}, so it gives _achMail[3]. Groups 0, 1, 4 and 6 have a single
  // template and ignore the index. A new code needs a row here and a branch in Reward.
  static const std::map<std::string, std::pair<int, std::size_t>, std::less<>> kTable = {
      {"GOLD", {0, 0}},        {"GEM", {1, 0}},         {"CRAFT_X2", {2, 5}},   {"GOLD_X2", {2, 3}},
      {"SPEED_X2", {2, 4}},    {"CRAFT_X3", {2, 2}},    {"GOLD_X3", {2, 0}},    {"SPEED_X3", {2, 1}},
      {"WP", {3, 0}},          {"SD", {3, 1}},          {"HM", {3, 2}},         {"PT", {3, 3}},
      {"STORK", {4, 0}},       {"STARTERPACK", {5, 0}}, {"MASTERPACK", {5, 1}}, {"VIP30", {5, 2}},
      {"MONKEYPACK", {5, 3}},  {"NOADS", {6, 0}},       {"Ach_W", {7, 0}},      {"Ach_S", {7, 1}},
      {"Ach_H", {7, 2}},       {"Ach_P", {7, 3}}};
  auto it = kTable.find(code);
  if (it == kTable.end()) return nullptr;
  const auto [group, i] = it->second;
  switch (group) {
    case 0: return &_coinMail;
    case 1: return &_diaMail;
    case 2: return &_buffMail[i];
    case 3: return &_goblinMail[i];
    case 4: return &_storkMail;
    case 5: return &_packMail[i];
    case 6: return &_noAdsMail;
    default: return &_achMail[i];
  }
}

void OrvikManager::OnPostboxItem(const ResultDictionary& dic) {
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
  // Read and cleared before the status is looked at, so a failed reply does not leave the flag set
  // for the next refresh.
  const bool open = std::exchange(_openPostboxOnReply, false);
  if (!Succeeded(dic)) {
    FailReply(dic, FAIL_BACKEND);
    return;
  }
  if (open && _postboxPanel) {
    _postboxPanel->SetActive(true);
    if (auto* animator = _postboxPanel->GetComponent<Animator>()) animator->SetTrigger("Open");
    if (_popUpManager) _popUpManager->Record("PostboxPanel");
  }
  if (!_mailTr) return;
  // Counts down, so the indexes still to visit stay right even if a destroyed child leaves the
  // list at once. With three children it visits 2, 1, 0, and the test before the decrement keeps
  // the unsigned index from wrapping.
  for (std::size_t i = _mailTr->ChildCount(); i-- > 0;) GetEngine().Destroy(_mailTr->Child(i));
  auto items = dic.find("item");
  // A reply without an item list leaves the postbox empty, and the list sizer is not called.
  if (items == dic.end()) return;
  int made = 0;
  for (const auto& item : *items) {
    const std::string code = item.value("item_code", "");
    const PrefabRef* templ = MailTemplate(code);
    if (!templ || !*templ) {
      // An item the game does not know: the entries so far stay and the list is not resized.
      Log::Warning("a postbox item with the unknown code \"" + code + "\" was not shown");
      if (_popUpManager) _popUpManager->FailPopUp(FAIL_BACKEND);
      return;
    }
    GameObject& entry = gameObject().GetScene().Instantiate(**templ, _mailTr);
    entry.SetLocalScale({1.0f, 1.0f});
    if (auto* rect = entry.GetComponent<RectTransform>(); rect && _mailSpacing > 0) {
      // Places the middle of each entry in its own slot: with a spacing of 100 the entries sit at
      // -50, -150 and -250. A spacing of 0 leaves the positions as instantiated.
      rect->SetAnchoredPosition({0.0f, -_mailSpacing * (static_cast<float>(made) + 0.5f)});
    }
    entry.SetActive(true);
    if (auto* mail = entry.GetComponent<Mail>()) {
      mail->Init(this, item.value("uid", ""), item.value("item_count", 0), item.value("expire_sec", 0),
                 item.value("message", "null"));
    }
    ++made;
  }
  if (_rectOffset) _rectOffset->MailCount(made);
}

void OrvikManager::PostboxItemUse(const std::string& itemUID, Mail* entry) {
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(true);
  if (!PrepareRequest()) return;
  // Remembered only once the request can be sent; the reply carries no entry, so OnPostboxItemUse
  // and DelPostboxItem find it through this field.
  _delMail = entry;
  _playORVIKHandler->OnPostboxDelegate = [this](const ResultDictionary& dic) { OnPostboxItemUse(dic); };
  _playORVIK->PostboxItemUse(itemUID);
}

void OrvikManager::OnPostboxItemUse(const ResultDictionary& dic) {
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
  if (!Succeeded(dic)) {
    FailReply(dic, FAIL_BACKEND);
    // The item was not used, so its entry stays in the list and only the reference to it is given
    // up.
    _delMail = nullptr;
    return;
  }
  Reward(dic.value("item_code", ""), dic.value("item_count", 0));
  // The result of Reward is not looked at: the backend has already used the item, so its entry
  // goes even when the code is unknown to the game.
  DelPostboxItem();
}

void OrvikManager::DelPostboxItem() {
  if (!_delMail) return;
  GetEngine().Destroy(_delMail->gameObject());
  _delMail = nullptr;
  // Lists again with the open flag unset, so the reply rebuilds the entries without opening the
  // panel a second time. The end event below does not wait for that reply.
  PostboxItem(false);
  OrvikMailEventEnd.Raise();
}

void OrvikManager::MailEventStart() { OrvikMailEventStart.Raise(); }

void OrvikManager::StartObjPool(int typeNum, int lv) {
  // `typeNum` indexes _tapForder, so it is checked against both ends before the cast further down.
  if (!_gameManager || !_gameManager->_goblineBagPrefab || !CObjectPool::current || typeNum < 0 ||
      typeNum >= static_cast<int>(_gameManager->_tapForder.size())) {
    Log::Warning("postbox: no goblin bag to place");
    return;
  }
  GameObject* bag = CObjectPool::current->GetObject(*_gameManager->_goblineBagPrefab);
  if (!bag) return;
  // Tiers start at 1, so an item with a count of 0 still gives a bag of tier 1.
  if (auto* gob = bag->GetComponent<MouseEventGobline>()) gob->SetTier(std::max(lv, 1));
  const Vec2 at = _gameManager->RandomLandingPoint();
  bag->SetParent(_gameManager->_tapForder[static_cast<std::size_t>(typeNum)]);
  bag->SetPosition(at);
  // Activated last, when the tier, the tab and the place are set.
  bag->SetActive(true);
}

bool OrvikManager::Reward(const std::string& code, double count) {
  // The count comes from a reply: NaN, infinity and negative numbers become 0, so a grant never
  // takes coins or diamonds away.
  if (!std::isfinite(count) || count < 0) count = 0;
  // The cap of 1e6 applies to the boost and stork times; GOLD and GEM below add the uncapped
  // count.
  const float minutes = static_cast<float>(std::min(count, 1e6));
  // The X2 codes go to the advert boosts and the X3 codes to the shop boosts, both in the order
  // craft, gold, speed. The _buffMail indexes in MailTemplate follow another order, so the two
  // must not be mixed up.
  auto adBoost = [&](std::size_t k) {
    if (_adManager && _adManager->_ad_MakeDouble[k]) _adManager->_ad_MakeDouble[k]->MailUpgrade(minutes);
  };
  auto shopBoost = [&](std::size_t k) {
    if (_shopManager && _shopManager->_shopBuffs[k]) _shopManager->_shopBuffs[k]->MailUpgrade(minutes);
  };
  if (code == "GOLD" || code == "GEM") {
    // Left before anything is added or saved, so false here means that nothing was granted.
    if (!_gameManager) return false;
    const bool gold = code == "GOLD";
    if (gold) {
      _gameManager->AddCoin(count);
    } else {
      _gameManager->AddDiamond(count);
    }
    const auto& prefabs = gold ? _gameManager->_boxCoinPrefab : _gameManager->_diamondPrefab;
    const std::size_t n = static_cast<std::size_t>(std::max(_gameManager->_PrefabNum, 0));
    // The flying item is decoration: a _PrefabNum past the list or an empty slot skips it, and the
    // amount already added stands.
    if (n < prefabs.size() && prefabs[n]) {
      _gameManager->StartItemMoveAniCoroutine(3, prefabs[n], prefabs[n]->position.x, prefabs[n]->position.y, "Move", "LastMove");
    }
    // The new amount is saved right away, because the backend will not give a used item out again.
    if (gold) {
      _gameManager->SaveCoin();
    } else {
      _gameManager->SaveDiamond();
    }
  } else if (code == "CRAFT_X2") {
    adBoost(0);
  } else if (code == "GOLD_X2") {
    adBoost(1);
  } else if (code == "SPEED_X2") {
    adBoost(2);
  } else if (code == "CRAFT_X3") {
    shopBoost(0);
  } else if (code == "GOLD_X3") {
    shopBoost(1);
  } else if (code == "SPEED_X3") {
    shopBoost(2);
  } else if (code == "WP" || code == "SD" || code == "HM" || code == "PT") {
    // The number is the tab's index, in the same order as the _goblinMail templates.
    const int kind = code == "WP" ? 0 : code == "SD" ? 1 : code == "HM" ? 2 : 3;
    // The count is the bag's tier, not a number of bags: "SD" with a count of 5 places one tier 5
    // bag in tab 1. The cap comes before the cast, since a double outside the range of int has no
    // defined conversion.
    StartObjPool(kind, static_cast<int>(std::min(count, 1e6)));
  } else if (code == "STORK") {
    if (_shopManager) _shopManager->MailStorkReward(minutes);
  } else if (code == "STARTERPACK") {
    if (_shopManager) _shopManager->GetSpecial("starterpack_tier8");
  } else if (code == "MASTERPACK") {
    if (_shopManager) _shopManager->GetSpecial("masterpack_tier15");
  } else if (code == "VIP30") {
    if (_gameManager) _gameManager->ClickBackBtn();
    // The routine waits a second after the back press, so the pack itself is granted after this
    // method has returned.
    StartRoutine(Vip30AfterBack());
  } else if (code == "MONKEYPACK") {
    if (_shopManager) _shopManager->GetSpecial("limited_warrior_pack_tier15");
  } else if (code == "NOADS") {
    if (_shopManager) _shopManager->PayCheck();
  } else if (code == "Ach_W" || code == "Ach_S" || code == "Ach_H" || code == "Ach_P") {
    Log::Info("postbox: an achievement gift was taken; it grants nothing");
  } else {
    Log::Warning("postbox: the unknown item code \"" + code + "\" granted nothing");
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_BACKEND);
    return false;
  }
  // Reached by the known codes only; the unknown code and a missing game manager have returned
  // above.
  if (_shopManager) _shopManager->SaveGrant();
  return true;
}

Routine OrvikManager::Vip30AfterBack() {
  co_await Wait(1.0f);
  if (_shopManager) _shopManager->GetSpecial("vip30_tier25");
}

// Coupons.

void OrvikManager::CouponCheck() {
  // Redeeming takes two requests: this one checks the code, and OnCouponCheck then sends the item
  // it names through PostboxItemSend. The player sees the gift popup only after the second reply.
  if (!Reachable()) return;
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(true);
  if (!PrepareRequest()) return;
  _playORVIKHandler->OnCouponDelegate = [this](const ResultDictionary& dic) { OnCouponCheck(dic); };
  _playORVIK->CouponCheck(_couponInputField ? _couponInputField->GetText() : std::string());
}

void OrvikManager::OnCouponCheck(const ResultDictionary& dic) {
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
  if (!Succeeded(dic)) {
    FailReply(dic, FAIL_COUPON);
    return;
  }
  // Emptied only on success; a refused code stays in the box, so the player can correct it.
  if (_couponInputField) _couponInputField->SetText("");
  PostboxItemSend(dic.value("item_code", ""), dic.value("item_count", 0), kCouponGiftDays, std::nullopt);
}

void OrvikManager::PostboxItemSend(const std::string& itemCode, std::int32_t itemCount, std::int32_t itemExpireDay,
                                   const std::optional<std::string>& itemMessage) {
  if (!PrepareRequest()) return;
  _playORVIKHandler->OnPostboxDelegate = [this](const ResultDictionary& dic) { OnPostboxItemSend(dic); };
  // The client takes a 16-bit day count. Clamping before the cast keeps a large value from
  // wrapping: 40000 becomes 32767, while the coupon's 99 passes unchanged.
  _playORVIK->PostboxItemSend(itemCode, itemCount, static_cast<std::int16_t>(std::clamp(itemExpireDay, -32768, 32767)),
                              itemMessage);
}

void OrvikManager::OnPostboxItemSend(const ResultDictionary& dic) {
  if (Succeeded(dic)) {
    if (_popUpManager) _popUpManager->CouponMailPopUp();
    return;
  }
  FailReply(dic, FAIL_BACKEND);
}

// News, forum and help.

void OrvikManager::ForumThread(bool click) {
  // Only a tap is checked here; the start-up steps go straight on to the request.
  if (click && !Reachable()) return;
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(true);
  if (!PrepareRequest()) return;
  if (click) {
    if (auto* store = GetEngine().Service<SaveFileStore>()) {
      // A tap reads the language from the save again, as it may have changed since Load; the
      // start-up call uses the number already held.
      if (auto lang = store->Load("Save.txt").data.GetInt("LangNum")) _langNum = *lang;
    }
  } else if (_orvikGames && !_orvikGames->GetBanner().empty()) {
    // The mark is lit before the picture is asked for, and GetTextureEvent puts it out when the
    // picture arrives.
    if (_imageLoading[1]) _imageLoading[1]->SetActive(true);
    for (const auto& banner : _orvikGames->GetBanner()) {
      auto image = banner.find("image");
      GetTextureEvent(image != banner.end() ? image->second : std::string());
      auto link = banner.find("url");
      if (link != banner.end()) url[3] = link->second;
    }
  }
  // Only Korean (1) and Japanese (6) ask for their own threads; the other numbers get the English
  // ones, so 2, French in LanguageCodes, asks for en_US here.
  const std::string language = _langNum == 1 ? "ko_KR" : _langNum == 6 ? "ja_JP" : "en_US";
  _playORVIKHandler->OnForumDelegate = [this](const ResultDictionary& dic) { OnForumThread(dic); };
  _playORVIK->ForumThread(language, "sticky", kNewsThreads);
}

void OrvikManager::OnForumThread(const ResultDictionary& dic) {
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
  if (!Succeeded(dic)) {
    FailReply(dic, FAIL_BACKEND);
    return;
  }
  if (_popUpManager) _popUpManager->NewsPopUp();
  auto threads = dic.find("thread");
  const bool listed = threads != dic.end() && threads->is_array();
  // Only the threads there are have a row; without any, the popup's general line stands in their place.
  bool any = false;
  for (std::size_t i = 0; i < _newsTitleText.size(); ++i) {
    // With two threads listed, rows 0 and 1 show, row 2 is hidden with its url cleared, and the
    // general line stays off. An entry that is not an object, or has no title, hides its row too.
    const bool has = listed && i < threads->size() && (*threads)[i].is_object();
    const std::string title = has ? (*threads)[i].value("title", "") : std::string();
    const std::string link = has ? (*threads)[i].value("url", "") : std::string();
    // Set before the check for a missing text, so that a link from an earlier reply never outlives
    // its thread.
    url[i] = link;
    if (!_newsTitleText[i]) continue;
    _newsTitleText[i]->SetText(title.substr(0, 120));
    const bool shown = !title.empty();
    any = any || shown;
    if (GameObject* row = _newsTitleText[i]->gameObject().Parent()) row->SetActive(shown);
  }
  if (_newsEmptyLine) _newsEmptyLine->SetActive(!any);
}

void OrvikManager::OpenForum() {
  if (!PrepareRequest()) return;
  _playORVIK->OpenForum();
  // The client call above is made either way; an empty page only means that nothing is opened
  // afterwards.
  if (_forumPage.empty()) {
    Log::Info("the forum has no page to open");
    return;
  }
  if (auto* opener = GetEngine().Service<IAddressOpener>()) opener->Open(_forumPage);
}

void OrvikManager::FacebookFanPage() { StartRoutine(FanPage(0)); }

void OrvikManager::TwitterFanPage() { StartRoutine(FanPage(1)); }

Routine OrvikManager::FanPage(int page) {
  if (_orvikGames) {
    if (page == 0) {
      _orvikGames->FacebookFanPage();
    } else {
      _orvikGames->TwitterFanPage();
    }
  }
  co_await NextFrame();
}

void OrvikManager::OpenForumView(int num) {
  if (!Reachable()) return;
  if (!PrepareRequest()) return;
  // Numbers 0 to 2 are the news threads and 3 is the event banner; a number outside the array
  // passes an empty address instead of reading past its end.
  _playORVIK->OpenForumView(num >= 0 && num < static_cast<int>(url.size()) ? url[static_cast<std::size_t>(num)] : "");
}

void OrvikManager::OpenHelp() {
  if (!Reachable()) return;
  if (!PrepareRequest()) return;
  _playORVIK->OpenHelp();
  // The help view of this platform: the service's help threads, in the help popup.
  const std::string language = _langNum == 1 ? "ko_KR" : _langNum == 6 ? "ja_JP" : "en_US";
  if (_popUpManager) _popUpManager->ShowLoadingPopUp(true);
  // The reply has its own callback and leaves OnForumDelegate alone; through the delegate it would
  // reach OnForumThread and fill the news popup. One thread is asked for per help line, five in
  // all.
  _playORVIK->ForumThread(language, "help", static_cast<std::int16_t>(_helpText.size()), [this](const ResultDictionary& dic) {
    if (_popUpManager) _popUpManager->ShowLoadingPopUp(false);
    if (!Succeeded(dic)) {
      FailReply(dic, FAIL_BACKEND);
      return;
    }
    const auto threads = dic.value("thread", nlohmann::json::array());
    for (std::size_t i = 0; i < _helpText.size(); ++i) {
      const bool has = i < threads.size() && threads[i].is_object();
      // Lines without a thread are set to empty text, so titles from an earlier opening do not
      // remain.
      if (_helpText[i]) _helpText[i]->SetText(has ? threads[i].value("title", "").substr(0, 160) : std::string());
    }
    if (_helpPopUp) {
      if (_popUpManager) _popUpManager->Record("HelpPopUp");
      _helpPopUp->SetActive(true);
      if (auto* animator = _helpPopUp->GetComponent<Animator>()) animator->SetTrigger("Open");
    }
  });
}

// VIP.

void OrvikManager::PostboxSubscriptionRegister(const std::string&) { StartRoutine(VipAfterPack()); }

Routine OrvikManager::VipAfterPack() {
  co_await Wait(0.2f);
  if (_shopManager) _shopManager->SetVip(true, 30);
}

void OrvikManager::GetVipReward() {
  if (_shopManager) _shopManager->ClaimVipReward();
}

// Ranking.

void OrvikManager::RankingRecord(double score, const std::string& jsonData, std::function<void()> answered) {
  if (_test || !gameUUID || !gameNickname || !_playORVIK) {
    // Still run when nothing is sent, so that a step chained on the record, such as asking for the
    // rank, is not lost.
    if (answered) answered();
    return;
  }
  // The identity is set directly, here and in RankingMy, because PrepareRequest would show failure
  // 4 for a request the player did not ask for.
  _playORVIK->SetInfo(*gameUUID, *gameNickname, versionCode);
  // The result itself is ignored; `answered` learns that the record was taken (or failed).
  _playORVIK->RankingRecord(_ranking_uid, _nationCode, score, jsonData,
                            [answered = std::move(answered)](const ResultDictionary&) {
                              if (answered) answered();
                            });
}

void OrvikManager::RankingMy(int num) {
  if (!gameUUID || !gameNickname || !_playORVIK) return;
  _playORVIK->SetInfo(*gameUUID, *gameNickname, versionCode);
  _playORVIK->RankingMy(_ranking_uid, [this, num](const ResultDictionary& dic) {
    // A failed reply is dropped without a popup, and the ranks shown so far stay.
    if (!Succeeded(dic) || !_rankingManager) return;
    const int ranking = dic.value("ranking", 0);
    // 0 sets both ranks to the same value, while 1 moves only _newRanking and leaves _curRanking
    // at the earlier rank, so the two can differ.
    if (num == 0) {
      _rankingManager->_newRanking = ranking;
      _rankingManager->_curRanking = ranking;
    } else if (num == 1) {
      _rankingManager->_newRanking = ranking;
    } else if (num == 2) {
      _rankingManager->MyRankingView(dic.value("nickname", gameNickname.value_or("")));
    }
  });
}

void OrvikManager::ViewRanking() {
  if (_rankingManager && _rankingManager->CheckUser()) return;
  if (!gameUUID || !gameNickname || !_playORVIK || !_rankingManager) {
    if (_popUpManager) _popUpManager->FailPopUp(FAIL_BACKEND);
    return;
  }
  if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", true);
  // The own line and the table are two requests with a callback each, so their replies may come in
  // either order. The waiting popup follows the table alone.
  RankingMy(2);
  _playORVIK->Ranking(_ranking_uid, kRankingRows, [this](const ResultDictionary& dic) {
    if (Succeeded(dic)) {
      if (_gameManager) _gameManager->ClickMainBtn(PANEL_RANKING);
      auto order = dic.find("order");
      if (order != dic.end() && !order->empty()) {
        std::vector<std::string> names;
        std::vector<std::string> data;
        // Both lists get one element per row, with an empty text for a missing field, so that
        // names and data keep the same index.
        for (const auto& row : *order) {
          names.push_back(row.value("nickname", ""));
          data.push_back(row.value("player_data", ""));
        }
        _rankingManager->RankingView(names, data, static_cast<int>(order->size()));
      }
    } else {
      FailReply(dic, FAIL_BACKEND);
    }
    if (_popUpManager) ShowWaiting(_popUpManager->_loadPopUp, "CloudLoadPopUp", false);
  });
}

// Service info.

void OrvikManager::ORVIKGamesInfo() {
  // An update ends the chain here: neither the cross promotion nor the news step is started from
  // this branch.
  if (_orvikGames && _orvikGames->GetUpdate()) {
    if (_popUpManager && _popUpManager->_updatePopUp) {
      _popUpManager->Record("UpdatePopUp");
      _popUpManager->_updatePopUp->SetActive(true);
      if (auto* animator = _popUpManager->_updatePopUp->GetComponent<Animator>()) animator->SetTrigger("Open");
    }
  } else {
    CheckCrossPromotion();
  }
  // Set on both branches. Without the plugin the rate becomes 0, not the 100 the field starts
  // with.
  _interstitialRate = _orvikGames ? _orvikGames->GetADPercent(_interstitialNetwork) : 0;
}

void OrvikManager::CheckCrossPromotion() {
  if (_orvikGames && _orvikGames->GetBlock()) {
    if (_bts[0] && _bts[1] && _bts[2]) {
      // Both places are read before a button moves. The second button takes the first one's place,
      // the third takes the second's, and the first is hidden. With a button missing, the menu
      // stays as it is.
      const Vec2 first = _bts[0]->Position();
      const Vec2 second = _bts[1]->Position();
      _bts[2]->SetPosition(second);
      _bts[1]->SetPosition(first);
      _bts[0]->SetActive(false);
    }
    Init();
    return;
  }
  const auto offer = _orvikGames ? _orvikGames->GetCrossPromotion() : std::nullopt;
  if (!offer) {
    // With no offer to show, the chain goes straight on to the news.
    ForumThread(false);
    return;
  }
  if (_imageLoading[0]) _imageLoading[0]->SetActive(true);
  auto image = offer->find("image");
  GetTexturePromotion(image != offer->end() ? image->second : std::string());
}

void OrvikManager::GetTextureEvent(const std::string& address) {
  if (!_playORVIK) return;
  _playORVIK->GetPicture(address, [this](const std::optional<std::string>& sprite) {
    if (!sprite) return;
    if (_imageLoading[1]) _imageLoading[1]->SetActive(false);
    if (_eventImg) {
      _eventImg->SetSprite(*sprite);
      _eventImg->gameObject().SetActive(true);
    }
  });
}

void OrvikManager::GetTexturePromotion(const std::string& address) {
  if (!_playORVIK) {
    ForumThread(false);
    return;
  }
  _playORVIK->GetPicture(address, [this](const std::optional<std::string>& sprite) {
    // A missing picture and a missing popup are treated alike: the offer is skipped and the news
    // step runs at once. When the offer does open, the news is held back until
    // ClickCrossPromotion.
    if (!sprite || !_popUpManager || !_popUpManager->_crossProPopUp) {
      ForumThread(false);
      return;
    }
    if (_imageLoading[0]) _imageLoading[0]->SetActive(false);
    if (_crossProImg) {
      _crossProImg->SetSprite(*sprite);
      _crossProImg->gameObject().SetActive(true);
    }
    _popUpManager->Record("CrossProPopUp");
    _popUpManager->_crossProPopUp->SetActive(true);
    if (auto* animator = _popUpManager->_crossProPopUp->GetComponent<Animator>()) animator->SetTrigger("Open");
  });
}

void OrvikManager::ClickCrossPromotion() {
  if (_orvikGames) _orvikGames->OpenCrossPromotion();
  if (_popUpManager && _popUpManager->_crossProPopUp) {
    if (auto* animator = _popUpManager->_crossProPopUp->GetComponent<Animator>()) animator->SetTrigger("Close");
  }
  // Runs the news step that GetTexturePromotion held back while the offer was open.
  ForumThread(false);
}

}  // namespace anvil
