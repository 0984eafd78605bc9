// The habits a player has with diamonds and the rows of both currencies: weighing a coin row against a
// diamond row, saving diamonds for a row, opening the artifact chest with what is spare, and keeping the
// automatic forge and merge switched on.
#include <algorithm>
#include <string>

#include "app/sim/Policy.h"
#include "board/GameManager.h"
#include "board/MainPanels.h"
#include "platform/GameObject.h"
#include "platform/UiText.h"
#include "upgrades/ArtifactManager.h"
#include "upgrades/Upgrade_Auto.h"
#include "upgrades/UpgradeCurrency.h"
#include "upgrades/WarriorUpgrade.h"
#include "upgrades/WarriorUpgrade_CrazyMode.h"

namespace anvil {
namespace {

constexpr double kDay = 1.0;
constexpr double kMicrosPerDay = 86'400'000'000.0;
// Chests opened in one visit of the artifact panel at most.
constexpr int kChestsPerVisit = 20;
// Looks at the popup a chest's draw opens before the next press.
constexpr int kPopupLooks = 3;

double DayOnClock(Hands& hands) {
  const FakeClock* clock = hands.Game().Clock();
  return clock ? static_cast<double>(clock->Now().micros) / kMicrosPerDay : 0.0;
}

ArtifactManager* Chest(Hands& hands) {
  GameObject* holder = hands.Find("ArtifactManager");
  return holder ? holder->GetComponent<ArtifactManager>() : nullptr;
}

}  // namespace

void DiamondIncome::Note(double balance, double day) {
  if (seen_ && balance > last_) earned_ += balance - last_;
  seen_ = true;
  last_ = balance;
  notes_.emplace_back(day, earned_);
  // One note from before the last day stays, to count the day from.
  while (notes_.size() > 2 && notes_[1].first <= day - kDay) notes_.pop_front();
}

double DiamondIncome::LastDay(double day) const {
  if (notes_.empty()) return 0.0;
  const auto from = std::find_if(notes_.begin(), notes_.end(), [day](const auto& n) { return n.first >= day - kDay; });
  const double base = from == notes_.begin() || from == notes_.end() ? notes_.front().second : std::prev(from)->second;
  return earned_ - base;
}

UpgradeChoice Policy::ChooseUpgrade(Hands& hands, bool adverts) {
  if (adverts) return {};
  return Weigh(hands, Pick(hands, UpgradeCurrency::Coin), Pick(hands, UpgradeCurrency::Diamond));
}

UpgradeChoice Policy::Weigh(Hands& hands, const UpgradeRow* coin, const UpgradeRow* diamond) const {
  auto worth = [&](const UpgradeRow* row) {
    if (!row) return -1.0;
    const double balance = Balance(&hands.Manager(), row->row->Currency());
    const double share = balance > 0.0 ? row->row->_price / balance : 1.0;
    return share > 0.0 ? LevelValue(row->key) / share : LevelValue(row->key) * 1e300;
  };
  const UpgradeRow* pick = worth(diamond) > worth(coin) ? diamond : coin;
  return {pick, false};
}

void Policy::NoteDiamondsSpent(Hands& hands) { diamondIncome_.Spent(hands.Manager().Diamond()); }

double Policy::SpareDiamonds(Hands& hands) {
  const double diamonds = hands.Manager().Diamond();
  const double day = DayOnClock(hands);
  diamondIncome_.Note(diamonds, day);
  const UpgradeRow* goal = DiamondGoal(hands);
  if (!goal) return diamonds;
  // The goal is bought first; one that a day's income does not bring within reach waits for nothing.
  if (CanPay(hands, *goal)) return 0.0;
  return goal->row->_price > diamonds + diamondIncome_.LastDay(day) ? diamonds : 0.0;
}

bool Policy::OpenFromMore(Hands& hands, const std::string& button) {
  if (!PressAndWatch(hands, "MoreBtn")) return false;
  if (PressAndWatch(hands, button)) return true;
  PressAndWatch(hands, "MoreBtnOpen");
  return false;
}

bool Policy::OpenChest(Hands& hands) {
  ArtifactManager* chest = Chest(hands);
  // The chest shows "Max", or asks for a higher warrior level, when it has nothing to draw.
  if (!chest || chest->Candidates().empty() || SpareDiamonds(hands) < chest->_initPrice) return false;
  if (!chestVisits_.Due(hands.Game().GetEngine().FrameCount(), SHOPPING_FRAMES)) return false;
  if (!OpenFromMore(hands, "ArtifactsBtn")) return false;
  for (int opened = 0; opened < kChestsPerVisit && !chest->Candidates().empty() && SpareDiamonds(hands) >= chest->_initPrice;
       ++opened) {
    const double before = hands.Manager().Diamond();
    if (!PressAndWatch(hands, "ChestBtn")) break;
    NoteDiamondsSpent(hands);
    if (hands.Manager().Diamond() < before) ++tally_.chestsOpened;
    // The draw shows the artifact it raised.
    for (int looks = 0; looks < kPopupLooks && AnswerPopups(hands); ++looks) {
    }
  }
  ClosePanel(hands);
  return true;
}

bool Policy::SwitchOnAutomatic(Hands& hands) {
  for (const UpgradeRow& row : hands.UpgradeRows()) {
    auto* automatic = dynamic_cast<Upgrade_Auto*>(row.row);
    if (!automatic || dynamic_cast<WarriorUpgrade_CrazyMode*>(row.row) || automatic->_curLevel < 1) continue;
    // The switch's caption says what the player would see on the row.
    const Text* caption = automatic->_onOffText;
    if (!caption || caption->GetText() != "Off") continue;
    const char* bar = PanelButton(row.panel);
    if (!bar || !PressAndWatch(hands, bar)) return false;
    const bool switched = PressAndWatch(hands, row.key + "OnOffBtn");
    ClosePanel(hands);
    return switched;
  }
  return false;
}

}  // namespace anvil
