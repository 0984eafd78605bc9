/*
 * Puts each press through two percentage draws, the service's rate first and then one that grows
 * with the player's best stage in the first chapter.
 */
#include "ui/ClickBtnCount.h"

#include <algorithm>

#include "combat/Generator.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace anvil {
namespace {
constexpr int kFullRate = 50;
int BestStageOfChapterOne(const Generator* g) { return g && !g->_chapterMaxStage.empty() ? g->_chapterMaxStage[0] : 0; }
}  // namespace

void ClickBtnCount::OnStart() {
  if (BestStageOfChapterOne(_generator) >= kFullRate) _adPopUpRate = kFullRate;
}

void ClickBtnCount::ConutAdNum() {
  // The rate is read again on each press until it reaches 50, so best stage 30 gives 30.
  if (_adPopUpRate < kFullRate) _adPopUpRate = BestStageOfChapterOne(_generator);
  Random& random = GetEngine().Rand();
  const int r = random.Range(0, 100);
  if (r >= _interstitialRate || _pay) return;
  if (random.Range(0, 100) >= _adPopUpRate) return;
  if (_showInterstitial) {
    _showInterstitial();
  } else {
    Log::Info("an interstitial advert would show here; the ad networks are not built yet");
  }
}

}  // namespace anvil
