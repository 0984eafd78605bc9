#include "app/sim/CasualPolicy.h"

namespace anvil {

Turn CasualPolicy::Play(Hands& hands) {
  const bool acted = AnswerPopups(hands) || FollowGuide(hands) || GoToNewChapter(hands) || MergeAPair(hands) ||
                     OpenABag(hands) || ChangeTab(hands) || Forge(hands);
  return acted ? Turn::Acted : Turn::Waited;
}

}  // namespace anvil
