/*
 * Holds the player's coins and diamonds, counts the pieces on each equipment tab, and drives the
 * tabs, pockets, panels and badges of the main screen. Amounts live in fields: grants and
 * purchases change them, ShowCount prints them, and SaveTag writes them out one tag at a time.
 * OnCreate finds the collaborators and sets the caps, then OnEnable subscribes to the save and
 * cloud events. Load turns saved tags into live state and relies on those caps. OrvikSave builds
 * the cloud copy from the live fields, while OrvikLoad writes save tags only, so its values take
 * effect through Load.
 */
#include "board/GameManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/BigNumber.h"
#include "board/BigNumberText.h"
#include "board/MainPanels.h"
#include "board/ObjectPool.h"
#include "board/ParentComponent.h"
#include "combat/AniEvent.h"
#include "combat/Generator.h"
#include "combat/PlayerState.h"
#include "online/OrvikManager.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/UiText.h"
#include "persistence/SaveLoadData.h"
#include "shop/ChannelBoot.h"
#include "ui/OptionManager.h"
#include "ui/PopUpManager.h"
#include "ui/SoundManager.h"
#include "upgrades/CheckPriceColor.h"
#include "upgrades/Upgrade_MaxPut.h"

namespace anvil {
namespace {

// A stored amount held within 0..max, as every grant keeps it; a value that is not a number keeps `current`.
double LoadedAmount(const SaveData& data, const char* tag, double current, double max) {
  // A missing tag keeps `current`. NaN is tested before the clamp because it fails every
  // comparison and would pass through std::clamp unchanged. With a cap of 1000, a stored 1200
  // becomes 1000 and a stored -5 becomes 0, each with a warning.
  const auto stored = data.GetDouble(tag);
  if (!stored) return current;
  if (std::isnan(*stored)) {
    Log::Warning(std::string("save tag ") + tag + " is not a number; kept " + std::to_string(current));
    return current;
  }
  const double held = std::clamp(*stored, 0.0, max);
  if (held != *stored) Log::Warning(std::string("save tag ") + tag + " was out of range; held within 0.." + FormatBigNumber(max));
  return held;
}

void Trigger(Animator* animator, const char* name) {
  if (animator) animator->SetTrigger(name);
}


bool Shown(const GameObject* object) { return object && object->ActiveSelf(); }

// The warrior flags kept both as save tags and as cloud keys, with the warrior each one owns.
constexpr const char* kWarriorTags[] = {"Mk", "Orc", "Elf", "Monk", "Robot", "Cat"};
// FK marks the first boss reward as given and MG marks both default warriors as owned; the rest
// repeat kWarriorTags. Only the presence of a flag counts when it is read, not its value.
constexpr const char* kFlagKeys[] = {"FK", "MG", "Mk", "Orc", "Elf", "Monk", "Robot", "Cat"};

}  // namespace

// The collaborators come from the parent object's ParentComponent. The other methods test these
// pointers before use, so a scene without some of them still runs with less feedback.
void GameManager::OnCreate() {
  GameObject* parent = gameObject().Parent();
  if (parent) {
    if (auto* hub = parent->GetComponent<ParentComponent>()) {
      _playerState = hub->_playerState;
      _generator = hub->_generator;
      _soundManager = hub->_soundManager;
      _popUpManager = hub->_popUpManager;
      _optionManager = hub->_optionManager;
    }
    _bigNumber = parent->GetComponent<BigNumber>();
    _checkPriceColor = parent->GetComponent<CheckPriceColor>();
  }
  // Load clamps the stored amounts to these caps, so they have to be set before a load event
  // arrives.
  _coinMax = COIN_MAX;
  _diaMax = DIAMOND_MAX;
  InitialiseChannel(GetEngine());
}

// TimeLoadEvent and PauseOnLoadEvent both end in PauseOnLoad, with the same data and time away.
void GameManager::OnEnable() {
  SaveLoadData::CoroutineSaveEvent.Add(this, [this] { Save(); });
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& data) { Load(data); });
  SaveLoadData::TimeLoadEvent.Add(this, [this](const SaveData& data, float away) { PauseOnLoad(data, away); });
  SaveLoadData::PauseOnLoadEvent.Add(this, [this](const SaveData& data, float away) { PauseOnLoad(data, away); });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& data, CloudDictionary& dic) { OrvikSave(data, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

// A failed write is only logged. The caller is not told, and the value in memory stays as it is
// until a later save writes it again.
void GameManager::SaveTag(const std::string& tag, SaveValue value) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) {
    Log::Warning("no save store: tag " + tag + " not saved");
    return;
  }
  const IoStatus status = store->Write(_saveFileName + tag, std::move(value));
  if (!status.ok()) Log::Warning("saving tag " + tag + " failed: " + status.message);
}

// Falls back to FormatBigNumber when the parent has no BigNumber component, so a counter is filled
// in either way.
void GameManager::ShowCount(Text* text, double value) {
  if (text) text->SetText(_bigNumber ? _bigNumber->ChangeBigNumber(value) : FormatBigNumber(value));
}

void GameManager::ShowPowertext(bool coinSound, Text* text, double data, Animator* animator) {
  if (coinSound && _soundManager) _soundManager->PlaySound("coin");
  ShowCount(text, data);
  Trigger(animator, "Btn");
}

// Any amount that is not finite, NaN included, becomes the largest double. This keeps an
// overflowing sum in the reserve a number that can still be compared, moved and saved.
double GameManager::Finite(double amount) {
  return std::isfinite(amount) ? amount : std::numeric_limits<double>::max();
}

// Credits, shows and saves in one step, for diamonds that arrive without flying items; with those,
// GetItem does the showing and saving.
void GameManager::GrantDiamond(double amount) {
  AddDiamond(amount);
  ShowPowertext(true, _diamondText, _diamond, _diamondScaleAni);
  SaveDiamond();
}

// Diamonds that were paid for are not lost to the cap: what does not fit goes to the reserve. With
// a cap of 100 and a balance of 95, a payment of 20 credits 5 and leaves 15 waiting.
void GameManager::AddPaidDiamond(double amount) {
  // Written as a negated comparison so that NaN is turned away together with zero and negative
  // amounts.
  if (!(amount > 0.0)) return;
  // The floor of zero keeps a balance already above the cap from producing negative room, which
  // would take diamonds away.
  const double room = std::max(0.0, _diaMax - _diamond);
  const double credited = std::min(amount, room);
  _diamond += credited;
  _diamondReserve = Finite(_diamondReserve + (amount - credited));
  if (credited < amount) {
    Log::Info("the diamond cap leaves room for " + FormatBigNumber(credited) + " of " + FormatBigNumber(amount) +
              " diamonds paid; the rest waits for room");
  }
  SaveDiamond();
}

// Moves as much of the reserve as fits under the cap and returns whether anything moved, so the
// caller knows that both amounts need saving. With a cap of 100, a balance of 70 and 15 waiting,
// the balance becomes 85 and the reserve 0.
bool GameManager::RefillFromReserve() {
  if (_diamondReserve <= 0.0 || _diamond >= _diaMax) return false;
  const double moved = std::min(_diamondReserve, _diaMax - _diamond);
  _diamond += moved;
  _diamondReserve -= moved;
  return true;
}

// Returns false and changes nothing when the coins do not cover the price. The new balance is not
// written here; it reaches the save with SaveCoin, which Save calls.
bool GameManager::SpendCoin(double price) {
  if (_coin < price) return false;
  _coin -= price;
  ShowCount(_coinText, _coin);
  return true;
}

// Spending makes room under the cap, so waiting diamonds move in right after the price is taken.
// The balance is saved here only when that happens; otherwise the caller must call SaveDiamond, as
// BuyWarriorBtn does.
bool GameManager::SpendDiamond(double price) {
  if (_diamond < price) return false;
  _diamond -= price;
  // What moves out of the reserve is written with the balance at once: never on disk in both places.
  if (RefillFromReserve()) SaveDiamond();
  ShowCount(_diamondText, _diamond);
  return true;
}

void GameManager::SaveCoin() { SaveTag("Coin", _coin); }
void GameManager::SaveDiamond() {
  SaveTag("Dia", _diamond);
  auto* store = GetEngine().Service<SaveFileStore>();
  // DiaW is also written when the reserve is empty but the tag already exists. Otherwise the old
  // amount would stay on disk and be credited again after the next load. A player who never had a
  // reserve gets no such tag.
  if (_diamondReserve > 0.0 || (store && store->Exists(_saveFileName + "DiaW"))) SaveTag("DiaW", _diamondReserve);
}

int GameManager::PutNum(int kind) const { return IsKind(kind) ? _curPutNum[static_cast<size_t>(kind)] : 0; }

// Asks whether `pieces` more would fit: with 15 pieces and a limit of 16, one fits and two do not.
bool GameManager::HasRoom(int kind, int pieces) const { return PutNum(kind) + pieces <= _maxPutNum; }

// Neither caps the count nor stops it at zero, so callers ask HasRoom before they add and remove
// only what was counted.
void GameManager::AddPieces(int kind, int pieces) {
  if (!IsKind(kind)) return;
  _curPutNum[static_cast<size_t>(kind)] += pieces;
  PutNumCalcul(kind);
}

void GameManager::RemovePieces(int kind, int pieces) { AddPieces(kind, -pieces); }

void GameManager::SetPieceCount(int kind, int pieces) {
  if (!IsKind(kind)) return;
  _curPutNum[static_cast<size_t>(kind)] = pieces;
  PutNumCalcul(kind);
}

void GameManager::SetMakeCount(int makes) {
  _curMakeNum = makes;
  ShowMakeCount();
}

// Both ends of the range are included, and it is cut off at the end of the panel list.
bool GameManager::PanelOpen(int from, int to) const {
  for (int i = from; i <= to && i < static_cast<int>(_panel.size()); ++i) {
    if (Shown(_panel[i])) return true;
  }
  return false;
}

// Type 0 is coins, any other type diamonds. The amount was credited when the reward was given;
// this step holds it to the cap and brings the counter up to date. Diamonds are saved here, while
// coins wait for Save.
void GameManager::GetItem(int typeNum) {
  if (typeNum == 0) {
    if (_coin > _coinMax) _coin = _coinMax;
    ShowPowertext(true, _coinText, _coin, _coinScaleAni);
  } else {
    if (_diamond > _diaMax) _diamond = _diaMax;
    ShowPowertext(true, _diamondText, _diamond, _diamondScaleAni);
    SaveDiamond();
  }
  // Prices need recolouring only while a panel that shows them is open, since the new balance may
  // make something affordable.
  if (PanelOpen(PANEL_FORGE_UPGRADE, PANEL_SHOP) && _checkPriceColor) {
    _checkPriceColor->CheckColor(_checkPriceColor->_buyColor, _checkPriceColor->_notBuyColor);
  }
}

void GameManager::StartItemMoveAniCoroutine(int num, const PrefabRef& prefab, float x, float y,
                                            const std::string& aniName, const std::string& lastAniName) {
  if (num <= 0 || !prefab) return;
  StartRoutine(ItemMoveAni(num, prefab, x, y, aniName, lastAniName));
}

// The prefab and both names are taken by value because the routine outlives the call that started
// it; references could dangle after the first wait. Each item follows the one before by
// itemMoveTime, and only the last uses `lastAniName`: five items play "Move" four times, then
// "LastMove" once.
Routine GameManager::ItemMoveAni(int num, PrefabRef prefab, float x, float y, std::string aniName,
                                 std::string lastAniName) {
  for (int placed = 1; placed <= num; ++placed) {
    co_await Wait(itemMoveTime);
    StartObjPool(prefab, x, y, nullptr, placed == num ? lastAniName : aniName);
  }
}

// Returns nullptr when there is no pool, no template or no object to hand out. The object gets its
// parent and position before it is activated, and its trigger fires after that.
GameObject* GameManager::StartObjPool(const PrefabRef& prefab, float x, float y, GameObject* parent,
                                      const std::string& aniName) {
  CObjectPool* pool = CObjectPool::current;
  if (!pool || !prefab) {
    Log::Warning("no general pool for " + (prefab ? prefab->name : std::string("a missing template")));
    return nullptr;
  }
  GameObject* object = pool->GetObject(*prefab);
  if (!object) return nullptr;
  if (parent) object->SetParent(parent);
  object->SetPosition({x, y});
  object->SetActive(true);
  if (!aniName.empty()) {
    if (auto* animator = object->GetComponent<Animator>()) animator->SetTrigger(aniName);
  }
  return object;
}

// Gives the object back to the general pool instead of destroying it, so it can be handed out
// again by StartObjPool.
void GameManager::Destroyer(GameObject* object) {
  if (object && CObjectPool::current) CObjectPool::current->PoolObject(*object);
}

void GameManager::SetActiveFalse(GameObject* object) { SetActiveIf(object, false); }

// Makes every active hammer in the tab's folder strike now instead of at the end of its animation.
// Objects without the ObjPool tag or an AniEvent are passed over.
void GameManager::StrikeHammers(int kind) {
  GameObject* folder = IsKind(kind) ? _tapForder[static_cast<size_t>(kind)] : nullptr;
  if (!folder) return;
  std::vector<AniEvent*> hammers;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    GameObject& child = folder->Child(i);
    if (!child.ActiveSelf() || !child.CompareTag("ObjPool")) continue;
    if (auto* relay = child.GetComponent<AniEvent>()) hammers.push_back(relay);
  }
  // Collected first: a strike returns its hammer to the pool, which takes it out of the folder.
  for (AniEvent* hammer : hammers) hammer->StrikeNow();
}

// A boss pays five times the normal coins: with _totalCoin at 200 that is 1000, shown as five
// flying coins. The balance is credited at once, whatever the animation does.
void GameManager::MonsterDieEvent(bool boss) {
  // An index past the list gives an empty prefab. StartItemMoveAniCoroutine then shows nothing,
  // but the coins are still credited.
  const PrefabRef coin = _PrefabNum < static_cast<int>(_coinPrefab.size()) ? _coinPrefab[_PrefabNum] : nullptr;
  const Vec2 at = coin ? coin->position : Vec2{};
  if (boss) {
    StartItemMoveAniCoroutine(5, coin, at.x, at.y, "Move", "LastMove");
    AddCoin(_totalCoin * 5);
    if (_generator) _generator->Save(WriteWhen::WithNextRewrite);
  } else {
    StartItemMoveAniCoroutine(1, coin, at.x, at.y, "Move", "LastMove");
    AddCoin(_totalCoin);
  }
}

// Shows the reward popup once per player: the flag is saved at once, and Load sets it again from
// the FK tag. The diamonds themselves are granted by FirstBossKill.
void GameManager::CheckFirstBossKill() {
  if (_firstBossKill) return;
  if (_popUpManager) _popUpManager->FirstRewardPopUp();
  _firstBossKill = true;
  SaveTag("FK", true);
}

// The five flying items are only a picture of the reward; the ten diamonds are credited in one sum
// before they start.
void GameManager::FirstBossKill() {
  AddDiamond(10);
  const PrefabRef dia =
      _PrefabNum < static_cast<int>(_diamondPrefab.size()) ? _diamondPrefab[_PrefabNum] : nullptr;
  const Vec2 at = dia ? dia->position : Vec2{};
  StartItemMoveAniCoroutine(5, dia, at.x, at.y, "Move", "LastMove");
}

void GameManager::CheatCoin() {
  AddCoin(1e78);
  const PrefabRef coin = _PrefabNum < static_cast<int>(_coinPrefab.size()) ? _coinPrefab[_PrefabNum] : nullptr;
  const Vec2 at = coin ? coin->position : Vec2{};
  StartItemMoveAniCoroutine(3, coin, at.x, at.y, "Move", "LastMove");
}

void GameManager::CheatGem() {
  AddDiamond(1e78);
  const PrefabRef dia =
      _PrefabNum < static_cast<int>(_diamondPrefab.size()) ? _diamondPrefab[_PrefabNum] : nullptr;
  const Vec2 at = dia ? dia->position : Vec2{};
  StartItemMoveAniCoroutine(3, dia, at.x, at.y, "Move", "LastMove");
}

void GameManager::ClickEquipBtn(int num) {
  if (!IsKind(num)) {
    Log::Warning("tab " + std::to_string(num) + " does not exist");
    return;
  }
  // Must run before _curTap changes and the old folder is hidden, while the hammers of the tab
  // being left can still be found there.
  if (num != _curTap) StrikeHammers(_curTap);
  _curTap = num;
  // A tab switch goes back to the first pocket without delay, so the new tab does not open on the
  // pocket last used in the old one.
  if (_maxPut && _maxPut->_pocketCount > 1) {
    _curPocket = 1;
    StartRoutine(SwitchPocket(1, -1.0f));
  }
  for (int i = 0; i < KIND_COUNT; ++i) {
    SetActiveIf(_tapForder[i], i == num);
    SetActiveIf(_tapIcon[i], i == num);
  }
  if (_curPutNumText[num]) _curPutNumText[num]->SetText(std::to_string(_curPutNum[num]));
  if (_maxPutNumText[num]) _maxPutNumText[num]->SetText(std::to_string(_maxPutNum));
}

void GameManager::CheckPocket(int num) {
  if (num == _curPocket) return;
  StartRoutine(SwitchPocket(num, 0.0f));
}

void GameManager::PocketActiveBtn(int num) {
  if (num == _curPocket) return;
  StartRoutine(SwitchPocket(num, 0.3f));
}

// Pockets count from 1 while _backPos counts from 0, so pocket 2 uses _backPos[1]. An unknown
// pocket leaves the current one in place. MoveEvent is raised last, so its listeners already see
// the new _curPocket.
Routine GameManager::SwitchPocket(int num, float delay) {
  // A negative delay switches at once (the tab switch); otherwise wait first (0 s is one frame).
  if (delay >= 0.0f) co_await Wait(delay);
  if (num < 1 || num > static_cast<int>(_backPos.size())) {
    Log::Warning("pocket " + std::to_string(num) + " does not exist");
    co_return;
  }
  _curPocket = num;
  if (_pocketBack && _backPos[num - 1]) _pocketBack->SetLocalPosition(_backPos[num - 1]->LocalPosition());
  MoveEvent.Raise();
}

// Opens one panel and closes the rest; asking for the panel already shown does nothing.
void GameManager::ClickMainBtn(int num) {
  if (num < 0 || num >= static_cast<int>(_panel.size())) {
    Log::Warning("panel " + std::to_string(num) + " does not exist");
    return;
  }
  if (Shown(_panel[num])) return;
  for (GameObject* p : _panel) SetActiveIf(p, false);
  SetActiveIf(_panel[num], true);
  for (GameObject* back : _panelBacks) SetActiveIf(back, true);
  SetActiveIf(_upBtnPanel, false);
  // Puts the more menu back to its closed look directly, without its animation. _moreOn has to
  // follow, or the next ClickMoreBtn would close a menu that is not open.
  SetActiveIf(_moreBtn[0], true);
  SetActiveIf(_moreBtn[1], false);
  SetActiveIf(_moreBtn[2], false);
  _moreOn = false;
  // Leaving the options by opening a panel also calls SetOption, just as ClickBackBtn does.
  if (Shown(_optionBackBtn)) {
    SetActiveIf(_optionBackBtn, false);
    if (_optionManager) _optionManager->SetOption();
  }
  if (_popUpManager) {
    for (GameObject* popup : _popUpManager->_popUpTotal) {
      if (popup && popup->ActiveSelf()) {
        if (auto* animator = popup->GetComponent<Animator>()) animator->SetTrigger("Close");
        return;
      }
    }
  }
  if (num == PANEL_WARRIOR && _markOn.size() > BADGE_WARRIOR && _markOn[BADGE_WARRIOR]) SetBadge(BADGE_WARRIOR, false);
}

void GameManager::ClickBackBtn() {
  for (GameObject* p : _panel) SetActiveIf(p, false);
  for (GameObject* back : _panelBacks) SetActiveIf(back, false);
  SetActiveIf(_upBtnPanel, true);
  if (Shown(_optionBackBtn)) {
    SetActiveIf(_optionBackBtn, false);
    if (_optionManager) _optionManager->SetOption();
  }
}

// Closing leaves _moreBtn[2] active and only fires its "Close" trigger; ClickMainBtn switches that
// object off directly.
void GameManager::ClickMoreBtn() {
  if (_moreOn) {
    SetActiveIf(_moreBtn[0], true);
    SetActiveIf(_moreBtn[1], false);
    Trigger(_moreBtnClose, "Close");
    _moreOn = false;
  } else {
    SetActiveIf(_moreBtn[0], false);
    SetActiveIf(_moreBtn[1], true);
    SetActiveIf(_moreBtn[2], true);
    Trigger(_moreBtnClose, "Open");
    _moreOn = true;
  }
}

// Redraws each badge from _markOn and lights the mark on the more button when at least one is on.
// A mark with no entry in _markOn stays off.
void GameManager::CheckMark() {
  bool any = false;
  for (size_t j = 0; j < _marks.size(); ++j) {
    const bool on = j < _markOn.size() && _markOn[j];
    SetActiveIf(_marks[j], on);
    any = any || on;
  }
  SetActiveIf(_moreMark, any);
}

void GameManager::SetBadge(int badge, bool on) {
  if (badge < 0 || badge >= static_cast<int>(_markOn.size())) return;
  _markOn[static_cast<size_t>(badge)] = on;
  CheckMark();
}

void GameManager::PutNumCalcul(int kind) {
  if (!IsKind(kind)) return;
  if (_curPutNumText[kind]) _curPutNumText[kind]->SetText(std::to_string(_curPutNum[kind]));
}

void GameManager::BuyWarriorBtn(bool warriorPannel) {
  if (!SpendDiamond(WARRIOR_PRICE)) {
    if (_popUpManager) _popUpManager->CautionPopUp(CAUTION_NOT_ENOUGH_DIAMONDS);
    return;
  }
  // SpendDiamond writes the balance only when the reserve moved, so the payment is saved here.
  SaveDiamond();
  if (!_playerState) return;
  const int selected = _playerState->_selectWarrior;
  // Warriors 2 to 7 are bought one by one, and their tags start at index 0: warrior 4 is saved as
  // "Elf". Any other selection buys the second default warrior, saved as MG.
  if (selected >= 2 && selected <= 7) {
    _playerState->OwnWarrior(selected);
    _playerState->CheckPriceBox();
    SaveTag(kWarriorTags[selected - 2], true);
  } else {
    _playerState->SetDefaultWarrior(true, true);
    if (warriorPannel) SetBadge(BADGE_WARRIOR, true);
    SaveTag("MG", true);
  }
  SetLimitedWarrior(false);
}

// Recounts the extra warriors for the player state. Owning 0, 1, 3 and 5 gives 3: one for the
// default pair and one each for 3 and 5. `first` is true during Load, which skips the stage bonus
// calculation.
void GameManager::SetLimitedWarrior(bool first) {
  if (!_playerState) return;
  int count = 0;
  for (int i = 2; i <= 7; ++i) count += _playerState->_warriorBuy[i] ? 1 : 0;
  if (_playerState->_warriorBuy[0] && _playerState->_warriorBuy[1]) ++count;
  // The two default warriors count as one extra when both are owned: seven extras at most.
  _playerState->SetWarriorBuyCount(std::min(count, WARRIOR_COUNT - 1));
  if (!first && _generator) _generator->StageBonusCalculate();
}

void GameManager::Save() {
  SaveTag("CurMN", _curMakeNum);
  SaveCoin();
}

// Restores money first, then make count, piece counts and warriors. Tags that are missing leave
// the matching state at its present or default value.
void GameManager::Load(const SaveData& data) {
  _coin = LoadedAmount(data, "Coin", _coin, _coinMax);
  _diamond = LoadedAmount(data, "Dia", _diamond, _diaMax);
  // A missing DiaW means that nothing waits, so the fallback is 0 and not the present reserve.
  _diamondReserve = LoadedAmount(data, "DiaW", 0.0, _diaMax);
  ShowCount(_coinText, _coin);
  ShowCount(_diamondText, _diamond);
  if (auto made = data.GetInt("CurMN")) {
    _curMakeNum = std::max(*made, 0);
    if (_curMakeNumText) _curMakeNumText->SetText(std::to_string(_curMakeNum));
  }
  if (data.Exists("FK")) _firstBossKill = true;
  MakeSpeedCalculate();
  StartMakeRefill();
  // The pieces were created by the equipment load, which runs before this one.
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    ArrangeLoaded(kind);
    PutNumCalcul(kind);
    if (_maxPutNumText[static_cast<size_t>(kind)]) _maxPutNumText[static_cast<size_t>(kind)]->SetText(std::to_string(_maxPutNum));
  }

  // OID records which default warrior the player began with. When MG is there too, both defaults
  // are owned and the id is not needed. A save without OID takes the start warrior from ID, or 0
  // if that is also missing, and writes OID at once so that the next load finds it.
  if (_playerState) {
    bool bothBought = false;
    if (auto oid = data.GetInt("OID")) {
      if (!data.Exists("MG")) {
        _playerState->SetOriId(*oid);
      } else {
        bothBought = true;
      }
    } else {
      const int id = data.GetInt("ID").value_or(0);
      _playerState->SetOriginalWarrior(PlayerState::ClampWarrior(id));
      SaveTag("OID", _playerState->_oriId);
    }
    _playerState->SetDefaultWarrior(bothBought, false);
    for (int i = 0; i < 6; ++i) {
      if (data.Exists(kWarriorTags[i])) _playerState->OwnWarrior(i + 2);
    }
  }
  SetLimitedWarrior(true);
}

// `data` only decides which optional keys are sent; the numbers come from the live fields, which
// may be newer than the save.
void GameManager::OrvikSave(const SaveData& data, CloudDictionary& dic) {
  // The cloud keeps the unit text; it is formatted from the value itself so that a counter not yet
  // refreshed (rewards still flying) cannot put a stale amount in the cloud.
  auto shown = [this](double v) { return _bigNumber ? _bigNumber->ChangeBigNumber(v) : FormatBigNumber(v); };
  dic["Coin"] = EncodeCloudAmount(_coin, shown(_coin));
  dic["Dia"] = EncodeCloudAmount(_diamond, shown(_diamond));
  // The texts keep three figures; the exact amounts ride beside them for readers that know these keys.
  dic[EXACT_COIN_KEY] = ExactAmountText(_coin);
  dic[EXACT_DIAMOND_KEY] = ExactAmountText(_diamond);
  if (_diamondReserve > 0.0) dic["DiaW"] = ExactAmountText(_diamondReserve);
  if (data.Exists("CurMN")) dic["CurMN"] = std::to_string(_curMakeNum);
  for (const char* key : kFlagKeys) {
    if (data.Exists(key)) dic[key] = "1";
  }
  if (data.Exists("OID") && _playerState) dic["OID"] = std::to_string(_playerState->_oriId);
  // OrvikLoad reads this key to tell ParseCloudAmount which way the amounts were written.
  dic["NewNum"] = "1";
}

double GameManager::OrvikLoadCoin(const std::string& savedCoin) const { return ParseCloudAmount(savedCoin, _newSaved); }

// A missing key gives 0, so OrvikLoad checks for the key first and does not overwrite local money
// with it. Without a usable exact amount the shown text is parsed, which keeps only its few
// figures.
double GameManager::CloudAmount(const CloudDictionary& dic, const char* key, const char* exactKey, bool newSaved) {
  auto found = dic.find(key);
  if (found == dic.end()) return 0.0;
  const std::string& text = found->second;
  if (auto exact = dic.find(exactKey); exact != dic.end()) {
    // Taken only when it is the amount the text shows, so an edited text is never contradicted.
    if (auto value = ReadExactAmount(exact->second); value && EncodeCloudAmount(*value, FormatBigNumber(*value)) == text) {
      return *value;
    }
  }
  return ParseCloudAmount(text, newSaved);
}

void GameManager::OrvikLoad(const CloudDictionary& dic) {
  // Has to come before the amounts, because reading them depends on _newSaved.
  if (dic.count("NewNum")) _newSaved = true;
  if (dic.count("Coin")) SaveTag("Coin", CloudAmount(dic, "Coin", EXACT_COIN_KEY, _newSaved));
  if (dic.count("Dia")) SaveTag("Dia", CloudAmount(dic, "Dia", EXACT_DIAMOND_KEY, _newSaved));
  if (auto it = dic.find("DiaW"); it != dic.end()) {
    // An unreadable reserve is logged and not written, so it cannot replace the local tag.
    if (const auto reserve = ReadExactAmount(it->second)) {
      SaveTag("DiaW", *reserve);
    } else {
      Log::Warning("cloud key DiaW is not a whole amount; nothing waits for room");
    }
  }
  for (const char* key : {"CurMN", "OID"}) {
    auto it = dic.find(key);
    if (it == dic.end()) continue;
    if (auto value = ParseNumber<int>(it->second)) {
      SaveTag(key, *value);
    } else {
      Log::Warning(std::string("cloud key ") + key + " is not a whole number; kept the local value");
    }
  }
  // Flags are only ever added: a key missing from the cloud leaves a local flag set, so a warrior
  // owned on this device is kept.
  for (const char* key : kFlagKeys) {
    if (dic.count(key)) SaveTag(key, true);
  }
}

}  // namespace anvil
