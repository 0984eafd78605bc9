/*
 * Shows the popups of the main scene and answers the back key. A popup method typically records
 * its request, fills in texts and pictures, and calls Open, which plays a sound if asked,
 * activates the object and fires its animator trigger. OnCreate makes this manager the target of
 * the caution relay, OnStart begins the back key routine and OnDestroy gives the relay up again.
 * Other managers are reached through the ParentComponent on the parent object, looked up at each
 * use and skipped when absent. Closing runs through CheckPopUp, which shares _popUpOpen with
 * BackKey.
 */
#include "ui/PopUpManager.h"

#include "board/BigNumberText.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "ui/OptionManager.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/Generator.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/LocalizedText.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/RecentNames.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "ui/BtnAni.h"
#include "rewards/AdvertAllowance.h"
#include "rewards/SlotMachineView.h"
#include "ui/SoundManager.h"

namespace anvil {
namespace {
// The service is registered under its interface, while SetTarget and Target belong to the relay
// class. The result is null when there is no such service or another implementation stands in its
// place, so callers must check it.
CautionPopupsRelay* Relay(Engine& engine) { return dynamic_cast<CautionPopupsRelay*>(engine.Service<ICautionPopups>()); }

// Binds a text of a popup to another entry of the language table.
void ShowKey(Text* text, const char* key) {
  if (!text) return;
  if (auto* local = text->gameObject().GetComponent<LocalizedText>()) {
    // The key goes to the LocalizedText component where there is one, which leaves the choice of
    // language to it; a plain text has no such help and gets the key itself as its words.
    local->SetKey(key);
  } else {
    text->SetText(key);
  }
}

// An index that matches no entry hides the whole list; LoadConfirmPopUp passes -1 for just that.
void ShowOnly(std::vector<GameObject*>& items, int index) {
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]) items[i]->SetActive(static_cast<int>(i) == index);
  }
}
}  // namespace

void PopUpManager::OnCreate() {
  if (auto* relay = Relay(GetEngine())) relay->SetTarget(this);
  if (GameObject* parent = gameObject().Parent()) {
    // A generator that is already set is kept; the hub's is only the fallback.
    if (auto* hub = parent->GetComponent<ParentComponent>(); hub && !_generator) _generator = hub->_generator;
  }
}

void PopUpManager::OnStart() { StartRoutine(WatchBackKey()); }

Routine PopUpManager::WatchBackKey() {
  for (;;) {
    // The wait hands control back to the engine on every round; without it this endless loop would
    // never let a frame finish.
    co_await NextFrame();
    if (GetEngine().Touch().BackPressed()) BackKey();
  }
}

void PopUpManager::BackKey() {
  // CheckPopUp leaves its answer in _popUpOpen. The flag is cleared again below, so it stands for
  // this one press and does not swallow the next.
  CheckPopUp();
  if (_popUpOpen) {
    _popUpOpen = false;
    return;
  }
  GameManager* gm = nullptr;
  OptionManager* options = nullptr;
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      gm = hub->_gameManager;
      options = hub->_optionManager;
    }
  }
  // An open option panel uses up the press even when no option manager is found, so the exit
  // question cannot appear on top of it.
  for (GameObject* panel : _options) {
    if (panel && panel->ActiveInHierarchy()) {
      if (options) options->SetOption();
      return;
    }
  }
  if (gm && gm->_panelBacks[0] && gm->_panelBacks[0]->ActiveSelf()) {
    gm->ClickBackBtn();
    return;
  }
  Record("ExitPopUp");
  Open(_exitPopUp, "Open", true);
}

void PopUpManager::OnDestroy() {
  // Clears the relay only while it still points here. If another manager has registered itself in
  // the meantime, its registration must survive the end of this one.
  if (auto* relay = Relay(GetEngine()); relay && relay->Target() == this) relay->SetTarget(nullptr);
}

void PopUpManager::Record(std::string name, int number) {
  requests_.push_back({std::move(name), number});
  KeepRecent(requests_);
}

// The exchange leaves an empty list behind, so each request is handed out once.
std::vector<PopupRequest> PopUpManager::TakeRequests() { return std::exchange(requests_, {}); }

// The sound comes before the null check, so a scene without this popup is still heard. The object
// is activated before its animator gets the trigger, and a popup without an animator is simply
// switched on.
void PopUpManager::Open(GameObject* popup, const char* trigger, bool sound) {
  if (sound) {
    if (GameObject* parent = gameObject().Parent()) {
      if (auto* hub = parent->GetComponent<ParentComponent>(); hub && hub->_soundManager) {
        // Building a std::string makes this compare the characters; two const char pointers would
        // be compared by address.
        hub->_soundManager->PlaySound(trigger == std::string("Caution") ? "error" : "popUp");
      }
    }
  }
  if (!popup) return;
  popup->SetActive(true);
  if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger(trigger);
}

void PopUpManager::CautionPopUp(int num) {
  Record("CautionPopUp", num);
  // An unknown number is only logged. The popup still opens, and with a number such as -1 ShowOnly
  // hides every message in it.
  if (num < 0 || num >= CAUTION_COUNT) Log::Warning("caution popup " + std::to_string(num) + " does not exist");
  Open(_cautionPopUpAni, "Caution", true);
  ShowOnly(_cautionText, num);
}

void PopUpManager::FailPopUp(int num) {
  Record("FailPopUp", num);
  if (num < 0 || num >= FAIL_COUNT) Log::Warning("failure popup " + std::to_string(num) + " does not exist");
  Open(_failPopUp, "Open", false);
  ShowOnly(_failKind, num);
  // A failed sign-in offers to sign in again in place of the plain OK.
  SetActiveIf(_failSocial[0], num != FAIL_SOCIAL_LOGIN);
  SetActiveIf(_failSocial[1], num == FAIL_SOCIAL_LOGIN);
}

void PopUpManager::FirstRewardPopUp() {
  Record("FirstRewardPopUp");
  Open(_firstRewardPopUp, "Open", true);
}

void PopUpManager::LoadPopUp(int num) {
  // The connection is checked before anything is recorded, so an offline request appears in the
  // list as a FailPopUp only. When no reachability service exists, the connection is taken to be
  // there.
  if (auto* network = GetEngine().Service<INetworkReachability>(); network && !network->Reachable()) {
    FailPopUp(FAIL_NO_NETWORK);
    return;
  }
  Record("LoadPopUp", num);
  Open(_saveLoadPopUp, "Open", false);
  ShowOnly(_saveLoadExplain, num);
  // Number 0 is the load question; any other number gets the save button.
  ShowSaveLoadButton(num == 0 ? SAVE_LOAD_LOAD : SAVE_LOAD_SAVE);
}

void PopUpManager::SaveLoadSuccess(bool save) {
  Record("SaveLoadSuccess", save ? 1 : 0);
  Open(_saveLoadPopUp, "Open", false);
  // Entries 1 and 2 of the explanation list are the results of a load and a save; LoadPopUp picks
  // its questions and reminder from the same list.
  ShowOnly(_saveLoadExplain, save ? 2 : 1);
  ShowSaveLoadButton(SAVE_LOAD_OK);
}

void PopUpManager::LoadConfirmPopUp(const CloudRecordSummary& record) {
  Record("LoadConfirmPopUp");
  Open(_saveLoadPopUp, "Open", false);
  // This question has its own text, so all the fixed explanations are hidden.
  ShowOnly(_saveLoadExplain, -1);
  ShowSaveLoadButton(SAVE_LOAD_CONFIRM);
  if (!_loadConfirmText) return;
  std::string line = "{0}: {1}, {2}-{3} / {4}, {5}-{6}";
  if (auto* texts = GetEngine().Service<Localization>()) line = texts->Get("popup.saveload.confirm");
  GameManager* gm = nullptr;
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) gm = hub->_gameManager;
  }
  // Without a game manager or generator, this game is shown with 0 coins at chapter 1, stage 1.
  const double coins = gm ? gm->Coin() : 0.0;
  const int chapter = _generator ? _generator->_curChapter : 1;
  const int stage = _generator ? _generator->_curStage : 1;
  // The position in the array is the number of the mark: 0 to 3 describe the cloud record, 4 to 6
  // this game. In the built-in line, a record without a time at chapter 2, stage 7 begins with
  // "?:" and shows 2-7 before the slash.
  const std::array<std::string, 7> figures = {record.savedAt.empty() ? std::string("?") : record.savedAt,
                                              FormatBigNumber(record.coins), std::to_string(record.chapter),
                                              std::to_string(record.stage), FormatBigNumber(coins),
                                              std::to_string(chapter), std::to_string(stage)};
  for (size_t i = 0; i < figures.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    if (size_t at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), figures[i]);
  }
  _loadConfirmText->SetText(line);
}

// The values of SaveLoadButton are the indexes of _saveLoadButtons, so both must keep the same
// order. The confirm text is switched here too, because the questions and results share one popup
// and it would otherwise remain under the next one.
void PopUpManager::ShowSaveLoadButton(SaveLoadButton shown) {
  for (size_t i = 0; i < _saveLoadButtons.size(); ++i) SetActiveIf(_saveLoadButtons[i], static_cast<int>(i) == shown);
  SetActiveIf(_loadConfirmText ? &_loadConfirmText->gameObject() : nullptr, shown == SAVE_LOAD_CONFIRM);
}

void PopUpManager::AdsUpLevel(int num) {
  Record("AdsUpLevel", num);
  _adsUpLevelNum = num;
  // The button is shared by all these offers, so it must be given the event of the present one
  // before the popup opens.
  if (_adsUpLevelBtn) _adsUpLevelBtn->num = num;
  // Events 80 to 89 are the free levels; 90 is already the empty forge.
  const bool freeLevel = num >= 80 && num < 90;
  if (_adsUpLevelLeft) _adsUpLevelLeft->SetActive(freeLevel && _advertAllowance);
  if (Button* watch = _adsUpLevelBtn ? _adsUpLevelBtn->gameObject().GetComponent<Button>() : nullptr) {
    // Only a free level with a known allowance can disable the button, once none are left. The
    // value is set on every opening, so an offer such as 90 enables it again after a used-up free
    // level had turned it off.
    watch->SetInteractable(!freeLevel || !_advertAllowance || _advertAllowance->Left(FreeAdvert::Levels) > 0);
  }
  // The empty forge has an offer of its own; the upgrade rows share theirs.
  if (freeLevel) {
    ShowKey(_adsUpLevelText, "upgrade.free.text");
    ShowKey(_adsUpLevelTitle, "upgrade.free.title");
  } else if (num == 90) {
    ShowKey(_adsUpLevelText, "forge.empty.text");
    ShowKey(_adsUpLevelTitle, "forge.empty.title");
  }
  Open(_adsUpLevelPopUp, "Open", true);
}

void PopUpManager::AdsResetSkill(int num) {
  Record("AdsResetSkill", num);
  _adsResetSkillNum = num;
  if (_adsResetSkillBtn) _adsResetSkillBtn->num = num;
  ShowKey(_adsResetSkillText, "upgrade.refill.text");
  Open(_adsResetSkillPopUp, "Open", true);
}

void PopUpManager::ArtifactPopUp(const std::string& sprite, const std::string& name) {
  Record("ArtifactPopUp");
  if (_artifactImage) _artifactImage->SetSprite(sprite);
  if (_artifactTitleText) _artifactTitleText->SetText(name);
  if (GameObject* parent = gameObject().Parent()) {
    // This popup has a sound of its own, which is why Open is called below with sound off.
    if (auto* hub = parent->GetComponent<ParentComponent>(); hub && hub->_soundManager) hub->_soundManager->PlaySound("yeah");
  }
  Open(_artifactPopUp, "Open", false);
}

void PopUpManager::OffLineRewardPopUp(const std::string& coin, double gold) {
  Record("OffLineRewardPopUp");
  _offLineGold = gold;
  if (_offLineRewardText) _offLineRewardText->SetText(coin);
  SetActiveIf(_offLineBtn, true);
  Open(_offLineRewardPopUp, "Open", false);
  // The slot machine on the popup opens with the same coins.
  if (_offLineRewardPopUp) {
    if (auto* slot = _offLineRewardPopUp->GetComponentInChildren<SlotMachineView>(true)) slot->OpenView(gold);
  }
}

void PopUpManager::EquipPopUp(const std::string& sprite, const std::string& name, int kind, double power,
                              EquipWeapon* ew, int level) {
  Record("EquipPopUp", level);
  if (_equipImage) _equipImage->SetSprite(sprite);
  if (_equipTitleText) _equipTitleText->SetText(name);
  if (_equipPowerText) _equipPowerText->SetText(FormatBigNumber(power));
  // The check keeps kind inside _powerKindText; a kind out of range leaves the label untouched.
  if (kind >= 0 && kind < KIND_COUNT) ShowKey(_equipKindText, _powerKindText[static_cast<size_t>(kind)].c_str());
  Open(_equipPopUp, "Open", true);
  if (!ew) return;
  // The warrior takes the new piece at the popup's middle (its relay's EquipEventMiddle), or at once when the
  // popup has no relay.
  PrefabRef prefab = ew->TierPrefab(level);
  // The name is copied out of the prefab and is empty when the tier has none; both ways of
  // changing the piece below receive it.
  const std::string worn = prefab ? prefab->name : std::string();
  if (auto* relay = _equipPopUp ? _equipPopUp->GetComponent<AniEvent>() : nullptr) {
    relay->EquipEventStart(ew, level, worn);
  } else {
    ew->ChangeEquip(level, worn);
  }
}

void PopUpManager::ShowFirstSkillPop(int skillNum) {
  Record("ShowFirstSkillPop", skillNum);
  // The dark screen is a separate object from the popup, so closing one does not hide the other;
  // CheckPopUp calls CloseBlackBg for this popup.
  SetActiveIf(_blockBg, true);
  Open(_firstOpenSkillPop, "Open", true);
  ShowOnly(_skillView, skillNum);
}

void PopUpManager::CloseBlackBg() { SetActiveIf(_blockBg, false); }

void PopUpManager::ShowBookRewardPop(int bookNum) {
  Record("ShowBookRewardPop", bookNum);
  _bookRewardKind = bookNum;
  Open(_bookRewardPop, "Open", true);
}

void PopUpManager::BookPopUp(const std::string& sprite, const std::string& name, int level) {
  Record("BookPopUp", level);
  if (_bookImage) _bookImage->SetSprite(sprite);
  if (_bookTitleText) _bookTitleText->SetText(name);
  if (_bookLvText) _bookLvText->SetText(std::to_string(level));
  Open(_bookPopUp, "Open", false);
}

// Handles one popup per call, and the order of _popUpTotal decides which when several are open. It
// only fires the "Close" trigger and does not deactivate the object, so the popup still counts as
// open until something else switches it off.
bool PopUpManager::CheckPopUp() {
  for (GameObject* popup : _popUpTotal) {
    if (popup && popup->ActiveSelf()) {
      if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger("Close");
      if (popup == _firstOpenSkillPop) CloseBlackBg();
      _popUpOpen = true;
      return true;
    }
  }
  _popUpOpen = false;
  return false;
}

std::vector<std::string> PopUpManager::OpenPopups() const {
  std::vector<std::string> open;
  for (GameObject* popup : _popUpTotal) {
    // Asks for the whole hierarchy, unlike CheckPopUp: a popup that is on under a switched-off
    // parent is left out here.
    if (popup && popup->ActiveInHierarchy()) open.push_back(popup->Name());
  }
  return open;
}

}  // namespace anvil
