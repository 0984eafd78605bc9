#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace anvil {

// What a run of kills found: every kill lands at a random moment of a burst of play (forging, merging,
// tab changes, a periodic save), and the next start is checked against the last state that was on disk.
struct KillFigures {
  int kills = 0;          // driver processes ended by SIGKILL
  int savesLost = 0;      // starts that found less than the last state on disk (coins, pieces' power)
  int damaged = 0;        // starts that found a damaged save (kept aside, restored from the backup)
  int countsBroken = 0;   // starts whose piece counts disagree with the pieces on the board
  std::vector<std::string> faults;  // what each of those was, for the test's message
};

// Plays `kills` rounds on the save folder `data` with anvil-cli: start (checked), pause to put the state on
// disk, a burst of commands written at once, SIGKILL after a random delay. Each start's clock is ten
// minutes after the one before. `seed` makes the bursts and the delays.
KillFigures RandomKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills, uint32_t seed);

// What a run of kills around the collection of offline earnings found.
struct OfflineKillFigures {
  int kills = 0;        // driver processes ended by SIGKILL
  int offered = 0;      // starts that offered earnings
  int told = 0;         // collections the driver answered before the kill (the player saw them paid)
  int landed = 0;       // collections on disk after the kill
  int lost = 0;         // collections told of, or whose exit time moved, that are not on disk
  int doubled = 0;      // collections on disk with the exit time left behind: offered again
  int backgrounded = 0; // kills in the background with the offer open, not collected
  std::vector<std::string> faults;
};

// Plays `kills` rounds on `data`: each start comes an hour after the one before, the earnings offered are
// collected (plainly, or doubled through the advert) and the driver is killed a random moment later. The
// disk must then hold the coins with the exit time moved, or neither (the same hours offered again),
// and every collection the player was told of. In about a quarter of the rounds the game goes to the
// background with the offer open instead and is killed there: the exit time may move only with the offer
// kept beside it. `data` is seeded with a game past the first-play guide.
OfflineKillFigures OfflineKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills,
                                uint32_t seed);

// What a run of kills on a board of more than a thousand objects found.
struct BoardKillFigures {
  int kills = 0;
  int piecesLost = 0;   // starts that found less piece power than was last on disk
  int starsLost = 0;    // starts that found fewer stars (on the board and in reserve) than were last on disk
  int damaged = 0;      // starts without a readable save
  std::vector<std::string> faults;
};

// Seeds `data` with a weapon tab of `stars` stars and a few pieces, then plays `kills` rounds of a burst
// and a SIGKILL, as RandomKills does, checking that every piece and every star comes back.
BoardKillFigures BigBoardKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills,
                               int stars, uint32_t seed);

// What a run of kills around purchases found.
struct PurchaseKillFigures {
  int kills = 0;
  int paid = 0;         // purchases the channel took payment for over the run (its record's count)
  int redelivered = 0;  // starts that found a purchase paid and not acknowledged: delivered again
  int lost = 0;         // starts whose diamonds were fewer than the purchases paid for give
  int doubled = 0;      // starts whose diamonds were more: a purchase granted twice
  int damaged = 0;      // starts without a readable save
  std::vector<std::string> faults;
};

// Plays `kills` rounds on `data` with an approving channel: a start, a few purchases of the 200-diamond
// pack with frames between them, a SIGKILL after a random delay. Each start must hold exactly 200
// diamonds for every purchase the channel's record says was paid, once it has delivered what it kept.
PurchaseKillFigures PurchaseKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills,
                                  uint32_t seed);

// What a run of kills around cloud loads found.
struct CloudLoadKillFigures {
  int kills = 0;
  int loaded = 0;    // starts that found the loaded game
  int kept = 0;      // starts that found the game from before the load
  int noSave = 0;    // starts without a readable save
  int mixed = 0;     // starts whose save was neither game whole (one game's coins with the other's identity)
  std::vector<std::string> faults;
};

// Starts an identity provider and anvil-server on loopback in `scratch`, puts a cloud save of one game
// there, then plays `kills` rounds on `data`: the other game is set up and paused to disk, the cloud copy
// is loaded, and the driver is killed a random moment later. Each start must find a readable save holding
// one of the two games whole.
CloudLoadKillFigures CloudLoadKills(const std::filesystem::path& data, const std::filesystem::path& scratch, int kills,
                                    uint32_t seed);

}  // namespace anvil
