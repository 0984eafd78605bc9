#pragma once

namespace anvil {

class GameManager;

// Gives the player `amount` diamonds, with `flying` diamonds flying to the counter; the interface's
// rewards (a first visit, the boss advert, a VIP gift) all pay this way.
void PayDiamonds(GameManager& gm, double amount, int flying);

}  // namespace anvil
