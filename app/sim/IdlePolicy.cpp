/*
 * Answers popups first, and leaves after SESSION_SECONDS only when none is open.
 */
#include "app/sim/IdlePolicy.h"

namespace anvil {

Turn IdlePolicy::Play(Hands& hands) {
  if (AnswerPopups(hands)) return Turn::Acted;
  return SessionSeconds(hands) >= SESSION_SECONDS ? Turn::Leave : Turn::Waited;
}

}  // namespace anvil
