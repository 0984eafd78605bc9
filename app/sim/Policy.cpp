#include "app/sim/Policy.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "board/EquipKind.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "combat/Generator.h"
#include "combat/StageManager.h"

namespace anvil {
namespace {

// The tab buttons above the board, by kind.
constexpr std::array<const char*, KIND_COUNT> kTabButtons = {"WeaponTab", "ShieldTab", "HelmTab", "PetTab"};

// What a person presses on a popup that offers something: take it. Popups not listed are closed with
// the back key.
constexpr std::array<std::pair<const char*, const char*>, 3> kPopupAnswers = {{
    {"EquipPopUp", "EquipPopUpBtn"},
    {"FirstRewardPopUp", "FirstRewardBtn"},
    {"BookRewardPop", "BookRewardBtn"},
}};

// How long the effect of a press is watched before the next gesture.
constexpr double kWatchSeconds = 0.25;
// A popup seen open this many looks in a row with nothing to press is closed with the back key.
constexpr int kPopupLooksBeforeBack = 2;

}  // namespace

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
  if (!hands.Press(name)) return false;
  hands.Game().Advance(kWatchSeconds);
  return true;
}

bool Policy::AnswerPopups(Hands& hands) {
  const std::vector<std::string> open = hands.OpenPopups();
  if (open.empty()) {
    popupLooks_ = 0;
    return false;
  }
  for (const std::string& popup : open) {
    for (const auto& [name, button] : kPopupAnswers) {
      if (popup == name && PressAndWatch(hands, button)) {
        popupLooks_ = 0;
        return true;
      }
    }
  }
  // Nothing to press: it may still be opening or closing. Seen again, it is closed with the back key.
  if (++popupLooks_ >= kPopupLooksBeforeBack) {
    hands.Back();
    popupLooks_ = 0;
  }
  return true;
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

bool Policy::GoToNewChapter(Hands& hands) {
  Generator& fight = hands.Fight();
  StageManager& stages = hands.Stages();
  if (fight._special || stages._chapNum <= fight._curChapter) return false;
  if (!chapterRetry_.Due(hands.Game().GetEngine().FrameCount(), RETRY_FRAMES)) return false;
  if (!PressAndWatch(hands, "MoreBtn")) return false;
  if (!PressAndWatch(hands, "MapBtn")) {
    PressAndWatch(hands, "MoreBtnOpen");
    return true;
  }
  PressAndWatch(hands, "Chapter" + std::to_string(stages._chapNum) + "Btn");
  PressAndWatch(hands, "ChapterStartBtn");
  PressAndWatch(hands, "Canvas/Panels/MapPanel/BackBtn");
  return true;
}

}  // namespace anvil
