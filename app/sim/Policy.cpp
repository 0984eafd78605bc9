#include "app/sim/Policy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "board/EquipKind.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "combat/Generator.h"
#include "combat/BossTimer.h"
#include "combat/CombatLimits.h"
#include "combat/PlayerState.h"
#include "combat/StageManager.h"
#include "board/MainPanels.h"
#include "rewards/AdvertAllowance.h"
#include "platform/UiText.h"
#include "upgrades/UpgradeCurrency.h"
#include "upgrades/WarriorUpgrade.h"
#include "upgrades/WarriorUpgrade_Level.h"

namespace anvil {
namespace {

// The tab buttons above the board, by kind.
constexpr std::array<const char*, KIND_COUNT> kTabButtons = {"WeaponTab", "ShieldTab", "HelmTab", "PetTab"};

// What a person presses on a popup: the button that watches its advert (for a player who watches them),
// the one that takes what it gives, and the one that closes it. Popups not listed, or without the
// button wanted, are closed with their close button or the back key.
struct PopupAnswer {
  const char* popup;
  const char* advert;
  const char* take;
  const char* close;
};
constexpr std::array<PopupAnswer, 13> kPopupAnswers = {{
    {"EquipPopUp", nullptr, "EquipPopUpBtn", nullptr},
    {"FirstRewardPopUp", nullptr, "FirstRewardBtn", nullptr},
    {"BookRewardPop", nullptr, "BookRewardBtn", nullptr},
    {"RewardPopUp", nullptr, "RewardBtn", nullptr},
    {"VipRewardPopUp", nullptr, "VipTakeBtn", nullptr},
    {"ArtifactPopUp", nullptr, "ArtifactPopUpOkBtn", nullptr},
    {"FirstSkillPopUp", nullptr, "FirstSkillOkBtn", nullptr},
    {"OffLineRewardPopUp", "OffLineAdBtn", "OffLineGetBtn", nullptr},
    {"AdsUpLevelPopUp", "AdsUpLevelWatchBtn", nullptr, "AdsUpLevelCloseBtn"},
    {"AdsResetSkillPopUp", "AdsResetSkillWatchBtn", nullptr, "AdsResetSkillCloseBtn"},
    {"AdPopUp", "AdYesBtn", nullptr, nullptr},
    {"BossRewardPop", "BossAdBtn", "BossTakeBtn", nullptr},
    {"StagePopUp", nullptr, nullptr, nullptr},
}};

// The popups with a game of their own: the gift cards, and the offline earnings with the slot machine.
constexpr const char* kGiftCardView = "GiftCardViewPop";
constexpr const char* kOfflinePopup = "OffLineRewardPopUp";

// Upgrades bought in one visit of a panel at most.
constexpr int kBuysPerVisit = 20;

// How long the effect of a press is watched before the next gesture.
constexpr double kWatchSeconds = 0.25;
// A popup seen open this many looks in a row with nothing to press is closed with the back key.
constexpr int kPopupLooksBeforeBack = 2;

}  // namespace

const char* Policy::PanelButton(int panel) {
  switch (panel) {
    case PANEL_WARRIOR_UPGRADE: return "WarriorBtn";
    case PANEL_FORGE_UPGRADE: return "ForgeBtn";
    case PANEL_SKILL: return "SkillBtn";
    default: return nullptr;
  }
}

Policy::Policy() {
  // What a player sees as the failure animation after a lost boss fight.
  bossLostHandler_ = BossTimer::StageBack.Add(nullptr, [this] { ++lostBossFights_; });
}

Policy::~Policy() { BossTimer::StageBack.Remove(bossLostHandler_); }

bool Retry::Due(uint64_t now, uint64_t frames) {
  if (tried_ && now - at_ < frames) return false;
  tried_ = true;
  at_ = now;
  return true;
}

double Policy::SessionSeconds(Hands& hands) const {
  return static_cast<double>(hands.Game().GetEngine().FrameCount() - sessionStart_) * GameSession::STEP;
}

bool Policy::WaitUntil(Hands& hands, const std::function<bool()>& done, double seconds) {
  constexpr int kChunk = 5;
  for (double waited = 0.0; waited < seconds; waited += kChunk * GameSession::STEP) {
    if (done()) return true;
    hands.Game().Frames(kChunk);
  }
  return done();
}

bool Policy::PressAndWatch(Hands& hands, const std::string& name) {
  GameObject* button = hands.Find(name);
  return button && PressAndWatch(hands, *button);
}

bool Policy::PressAndWatch(Hands& hands, GameObject& button) {
  // The session is over: what was under way stays as it is until the next one.
  if (SecondsLeft(hands) < kWatchSeconds || !hands.Press(button)) return false;
  hands.Game().Advance(kWatchSeconds);
  return true;
}

bool Policy::AnswerPopups(Hands& hands) {
  const std::vector<std::string> open = hands.OpenPopups();
  if (open.empty()) {
    popupLooks_ = 0;
    advertPopup_.clear();
    return false;
  }
  const std::string& popup = open.front();
  // The reward layer's views are played, not just pressed through.
  if (GameObject* shown = hands.Find(popup)) {
    const bool played = (popup == kGiftCardView && TakeGiftCard(hands, *shown)) ||
                        (popup == kOfflinePopup && WatchesAdverts() && PlaySlotMachine(hands, *shown));
    if (played) {
      popupLooks_ = 0;
      return true;
    }
  }
  const PopupAnswer* answer = nullptr;
  for (const PopupAnswer& a : kPopupAnswers) {
    if (popup == a.popup) answer = &a;
  }
  // An advert is watched once per offer: an offer still open afterwards is taken or closed.
  if (answer && answer->advert && WatchesAdverts() && advertPopup_ != popup && hands.CanPress(answer->advert)) {
    advertPopup_ = popup;
    return WatchAdvert(hands, answer->advert);
  }
  for (const char* button : {answer ? answer->take : nullptr, answer ? answer->close : nullptr}) {
    if (button && PressAndWatch(hands, button)) {
      popupLooks_ = 0;
      return true;
    }
  }
  if (GameObject* shown = hands.Find(popup)) {
    if (GameObject* close = shown->Find("Plate/CloseBtn"); close && PressAndWatch(hands, *close)) return true;
  }
  // Nothing to press: it may still be opening or closing. Seen again, it is closed with the back key.
  if (++popupLooks_ >= kPopupLooksBeforeBack) {
    hands.Back();
    popupLooks_ = 0;
  }
  return true;
}

bool Policy::WatchAdvert(Hands& hands, const std::string& name) {
  GameObject* button = hands.Find(name);
  return button && WatchAdvert(hands, *button);
}

bool Policy::WatchAdvert(Hands& hands, GameObject& button) {
  // Not begun when the session ends before it would.
  if (SecondsLeft(hands) < ADVERT_SECONDS + 1.0 || !hands.Press(button)) return false;
  hands.Game().Advance(ADVERT_SECONDS);
  return true;
}

void Policy::StartSession(Hands& hands, double seconds) {
  sessionStart_ = hands.Game().GetEngine().FrameCount();
  sessionEnd_ = sessionStart_ + static_cast<uint64_t>(std::llround(seconds / GameSession::STEP));
  fightMovedAt_ = sessionStart_;
  outOfReach_.clear();
}

double Policy::SecondsLeft(Hands& hands) const {
  const uint64_t now = hands.Game().GetEngine().FrameCount();
  return now >= sessionEnd_ ? 0.0 : static_cast<double>(sessionEnd_ - now) * GameSession::STEP;
}

bool Policy::ClaimDoublings(Hands& hands) {
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    auto* level = dynamic_cast<WarriorUpgrade_Level*>(row.row);
    if (!level || !level->ClaimPending()) continue;
    const char* bar = PanelButton(row.panel);
    if (!bar || !PressAndWatch(hands, bar)) return false;
    const bool claimed = PressAndWatch(hands, row.key + "BonusBtn");
    ClosePanel(hands);
    return claimed;
  }
  return false;
}

bool Policy::FollowGuide(Hands& hands) {
  GameObject* guide = hands.Find("MakeFirstBtn");
  if (!guide || !guide->ActiveInHierarchy()) return false;
  GameManager& gm = hands.Manager();
  const int tab = ClampKind(gm._curTap);
  const int before = gm.PutNum(tab);
  if (!PressAndWatch(hands, "MakeFirstBtn")) return false;
  if (gm.PutNum(tab) > before) ++tally_.makesSpent;
  return true;
}

bool Policy::MergeAPair(Hands& hands) {
  GameManager& gm = hands.Manager();
  const int tab = ClampKind(gm._curTap);
  const int topTier = hands.Category(tab)._maxTearLevel;
  std::map<int, std::vector<MouseEventEquip*>> byTier;
  for (MouseEventEquip* piece : hands.PiecesOnScreen()) byTier[piece->tearLevel].push_back(piece);
  bool buried = false;
  for (auto& [tier, pieces] : byTier) {
    if (pieces.size() < 2) continue;
    // Top-tier pieces never merge; two stars make a new piece, which needs room.
    if (tier >= topTier || (tier == 0 && !gm.HasRoom(tab))) continue;
    for (MouseEventEquip* piece : pieces) {
      MouseEventEquip* partner = pieces.front() == piece ? pieces[1] : pieces.front();
      const Drop drop = hands.DragOnto(*piece, *partner);
      if (drop == Drop::Missed) continue;
      if (drop == Drop::Merged) ++tally_.merges;
      return true;
    }
    buried = true;
  }
  // Every pair lies under other pieces: the sort button lays the board out.
  return buried && PressAndWatch(hands, "ArrayBtn");
}

bool Policy::OpenABag(Hands& hands) {
  if (!hands.Manager().HasRoom(ClampKind(hands.Manager()._curTap))) return false;
  for (GameObject* bag : hands.BagsOnScreen()) {
    if (hands.Touch(*bag)) return true;
  }
  return false;
}

bool Policy::Forge(Hands& hands) {
  GameManager& gm = hands.Manager();
  const int tab = ClampKind(gm._curTap);
  if (gm.CurMakeNum() <= 0 || !gm.HasRoom(tab)) return false;
  const int before = gm.PutNum(tab);
  const int makes = gm.CurMakeNum();
  if (!hands.Press("MakeBtn")) return false;
  if (gm.PutNum(tab) > before || gm.CurMakeNum() < makes) ++tally_.makesSpent;
  return true;
}

bool Policy::ChangeTab(Hands& hands) {
  GameManager& gm = hands.Manager();
  if (gm.CurMakeNum() <= 0) return false;
  const int current = ClampKind(gm._curTap);
  int want = -1;
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    if (!gm.HasRoom(kind)) continue;
    const int best = hands.Category(kind)._maxMakeTearLevel;
    const int wantBest = want < 0 ? 0 : hands.Category(want)._maxMakeTearLevel;
    // The current tab wins a tie: no change for nothing.
    if (want < 0 || best < wantBest || (best == wantBest && kind == current)) want = kind;
  }
  if (want < 0 || want == current) return false;
  return PressAndWatch(hands, kTabButtons[static_cast<size_t>(want)]);
}

bool Policy::ChangePocket(Hands& hands) {
  GameManager& gm = hands.Manager();
  GameObject* folder = gm._tapForder[static_cast<size_t>(ClampKind(gm._curTap))];
  if (!folder) return false;
  // The tiers lying in each pocket; a pocket with two of one tier (below the top) has a pair.
  std::map<std::pair<int, int>, int> count;
  const int topTier = hands.Category(gm._curTap)._maxTearLevel;
  for (size_t i = 0; i < folder->ChildCount(); ++i) {
    auto* piece = folder->Child(i).GetComponent<MouseEventEquip>();
    if (!piece || folder->Child(i).CompareTag("ObjPool") || !folder->Child(i).ActiveSelf()) continue;
    if (piece->pocketNum == gm._curPocket || piece->tearLevel <= 0 || piece->tearLevel >= topTier) continue;
    if (++count[{piece->pocketNum, piece->tearLevel}] == 2) {
      return PressAndWatch(hands, "Pocket" + std::to_string(piece->pocketNum));
    }
  }
  return false;
}

bool Policy::CanPay(Hands& hands, const UpgradeRow& row) {
  return row.row->_price <= Balance(&hands.Manager(), row.row->Currency());
}

bool Policy::Available(const UpgradeRow& row) const { return row.row->Buyable() && !outOfReach_.count(row.key); }

void Policy::ClosePanel(Hands& hands) {
  const int panel = hands.OpenPanel();
  if (panel < 0) return;
  if (GameObject* back = hands.Manager()._panel[static_cast<size_t>(panel)]->Find("BackBtn")) PressAndWatch(hands, *back);
}

bool Policy::BuyUpgrades(Hands& hands, bool adverts) {
  // The free levels of today are used up: the offer would open with its advert button disabled.
  const FakeClock* clock = hands.Game().Clock();
  const int today = clock ? AdvertAllowance::DayOf(clock->Now()) : 0;
  if (adverts && freeLevelsGoneDay_ == today) return false;
  const UpgradeChoice choice = ChooseUpgrade(hands, adverts);
  if (!choice.row || choice.advert != adverts) return false;
  if (!(adverts ? freeLevels_ : shopping_).Due(hands.Game().GetEngine().FrameCount(), SHOPPING_FRAMES)) return false;
  // Opens the panel of `row` unless it is open; false when it could not be.
  auto openPanelOf = [&](const UpgradeRow& row) {
    if (hands.OpenPanel() == row.panel) return true;
    ClosePanel(hands);
    const char* bar = PanelButton(row.panel);
    if (bar && PressAndWatch(hands, bar)) return true;
    outOfReach_.insert(row.key);
    return false;
  };
  if (adverts) {
    if (!openPanelOf(*choice.row)) return false;
    // Short of the price, the row offers a free level for an advert; the offer says how many are left
    // today, and the last one watched leaves none until tomorrow.
    if (!PressAndWatch(hands, *choice.row->buyButton)) {
      outOfReach_.insert(choice.row->key);
    } else {
      if (FreeLevelsLeft(hands) <= 1) freeLevelsGoneDay_ = today;
      AnswerPopups(hands);
    }
  } else {
    // The weighed row's currency first, then the other: one trip spends both balances.
    const UpgradeCurrency first = choice.row->row->Currency();
    const UpgradeCurrency second = first == UpgradeCurrency::Coin ? UpgradeCurrency::Diamond : UpgradeCurrency::Coin;
    int buys = 0;
    for (const UpgradeCurrency currency : {first, second}) {
      for (const UpgradeRow* row = Pick(hands, currency); row && buys < kBuysPerVisit; row = Pick(hands, currency)) {
        if (!openPanelOf(*row)) continue;
        WarriorUpgrade& upgrade = *row->row;
        const int before = upgrade._curLevel;
        const double balance = Balance(&hands.Manager(), currency);
        ++buys;
        if (!PressAndWatch(hands, *row->buyButton)) {
          outOfReach_.insert(row->key);
          continue;
        }
        if (currency == UpgradeCurrency::Diamond) NoteDiamondsSpent(hands);
        if (upgrade._curLevel > before) {
          ++tally_.upgradesBought;
        } else if (Balance(&hands.Manager(), currency) >= balance) {
          // Nothing was bought: not tried again this session.
          outOfReach_.insert(row->key);
        }
      }
    }
  }
  // A popup the purchase opened (the first skill) is answered before the panel is closed.
  for (int tries = 0; tries < kPopupLooksBeforeBack + 1 && AnswerPopups(hands); ++tries) {
  }
  ClosePanel(hands);
  return true;
}

int Policy::FreeLevelsLeft(Hands& hands) {
  GameObject* left = hands.Find("AdsUpLevelLeft");
  const Text* text = left && left->ActiveInHierarchy() ? left->GetComponent<Text>() : nullptr;
  // "3 left today": the only number of the line, in every language the game has.
  if (!text) return 0;
  const std::string& line = text->GetText();
  const size_t from = line.find_first_of("0123456789");
  if (from == std::string::npos) return 0;
  const size_t to = line.find_first_not_of("0123456789", from);
  return std::stoi(line.substr(from, to == std::string::npos ? std::string::npos : to - from));
}

bool Policy::CloseStrayPanel(Hands& hands) {
  if (hands.OpenPanel() < 0) return false;
  ClosePanel(hands);
  return true;
}

bool Policy::StartChapter(Hands& hands, int chapter) {
  if (!OpenMap(hands)) return false;
  // The chapter's popup starts it; without one, the map's own start button does.
  if (PressAndWatch(hands, "Chapter" + std::to_string(chapter) + "Btn") && !PressAndWatch(hands, "StageStartBtn")) {
    PressAndWatch(hands, "ChapterStartBtn");
  }
  for (int tries = 0; tries < kPopupLooksBeforeBack + 1 && AnswerPopups(hands); ++tries) {
  }
  ClosePanel(hands);
  return true;
}

bool Policy::PickChapter(Hands& hands) {
  Generator& fight = hands.Fight();
  if (fight._special) return false;
  const uint64_t now = hands.Game().GetEngine().FrameCount();
  const std::array<int, 3> seen = {fight._curChapter, fight._curStage, fight._curMonKillCount};
  if (seen[0] != fightSeen_[0] || seen[1] != fightSeen_[1]) lostBossFights_ = 0;
  if (seen != fightSeen_) {
    fightSeen_ = seen;
    fightMovedAt_ = now;
  }
  const int current = std::clamp(fight._curChapter, 1, CHAPTER_COUNT);
  const double damage = hands.Warrior()._totalDamage;
  // A boss that keeps winning, or a chapter where nothing dies: back to the chapter before, to farm there.
  const bool beaten = lostBossFights_ >= LOST_BOSS_FIGHTS;
  if (beaten) lostBossFights_ = 0;
  if (current > 1 && (beaten || now - fightMovedAt_ >= STUCK_FRAMES)) {
    givenUpAt_[static_cast<size_t>(current)] = damage;
    fightMovedAt_ = now;
    return StartChapter(hands, current - 1);
  }
  int target = current;
  for (int chapter = std::min(hands.Stages()._chapNum, CHAPTER_COUNT); chapter > current; --chapter) {
    const double givenUp = givenUpAt_[static_cast<size_t>(chapter)];
    if (givenUp <= 0.0 || damage >= 2.0 * givenUp) {
      target = chapter;
      break;
    }
  }
  if (target == current || !chapterRetry_.Due(now, RETRY_FRAMES)) return false;
  fightMovedAt_ = now;
  return StartChapter(hands, target);
}

}  // namespace anvil
