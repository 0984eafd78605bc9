/*
 * Runs the command-line game in rounds of start, check, burst and kill, and tallies what was lost,
 * doubled or damaged. A round waits for answers while it sets up or reads a known state, then
 * writes its last commands without waiting, so that the kill after a random delay lands somewhere
 * inside them. RandomKills and BigBoardKills carry the paused state into the next round's check;
 * the other runs compare the save or the purchase record on disk. Findings go into counters and
 * into fault texts that name the round, and a run goes on after most of them.
 */
#include "tests/cli/KillHarness.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "BuildSettings.h"
#include "platform/Clock.h"
#include "platform/DateTimeText.h"
#include "platform/PurchaseLedger.h"
#include "platform/SaveFileStore.h"
#include "tests/ServerProcess.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What is compared between the state on disk before a kill and the next start.
struct Held {
  double coin = 0.0;
  double power = 0.0;  // the pieces' summed power, 2^(tier-1) each, stars and bags left out
};

// Reduces a state answer to two sums that can be compared across a restart, where the ids and
// places of pieces need not match.
Held HeldIn(const json& state) {
  Held h;
  h.coin = state.value("coin", 0.0);
  for (const json& p : state["pieces"]) {
    // Stars have no part in the power sum; StarsHeld counts them separately for the big board.
    if (p.value("star", false) || p.value("bag", false)) continue;
    // Doubling per tier keeps the sum unchanged by a merge: two tier 3 pieces give 4 + 4 = 8, the
    // same as one tier 4 piece. A merge saved after the pause therefore does not look like a loss.
    h.power += std::pow(2.0, p.value("tier", 1) - 1);
  }
  return h;
}

// Commands a player might give in a few seconds, merges of the equal pieces in `state` among them.
std::string Burst(const json& state, std::mt19937& rng) {
  std::vector<std::string> lines;
  // Pieces can merge when kind, tier and pocket all agree, so the three together are the key. A
  // null pocket is skipped above because it has no number to put in the key.
  std::map<std::tuple<int, int, int>, std::vector<int>> equal;
  for (const json& p : state["pieces"]) {
    if (p.value("star", false) || p.value("bag", false) || p["pocket"].is_null()) continue;
    equal[{p["kind"].get<int>(), p["tier"].get<int>(), p["pocket"].get<int>()}].push_back(p["id"].get<int>());
  }
  for (const auto& [key, ids] : equal) {
    // Steps through the ids two at a time so that no piece is named in two drags: ids 4, 7 and 9
    // give "drag 7 4" and leave 9 alone.
    for (size_t i = 0; i + 1 < ids.size(); i += 2) lines.push_back("drag " + std::to_string(ids[i + 1]) + " " + std::to_string(ids[i]));
  }
  const char* tabs[] = {"WeaponTab", "ShieldTab", "HelmTab", "PetTab"};
  // Of the ten equally likely values, one changes the tab, two advance the clock and the remaining
  // seven forge, so a burst is mostly new pieces.
  std::uniform_int_distribution<int> pick(0, 9);
  for (int i = 0; i < 12; ++i) {
    switch (pick(rng)) {
      // The remainder maps 0 to 9 onto the four tabs unevenly: the first two are reached by three
      // values each, the last two by two each.
      case 0: lines.push_back(std::string("tap ") + tabs[pick(rng) % 4]); break;
      case 1: lines.push_back("advance 320"); break;  // across a periodic save
      case 2: lines.push_back("advance 0.3"); break;
      default: lines.push_back("tap MakeBtn"); break;
    }
  }
  // Mixes the merges in among the taps and clock steps, so a kill can fall before, between or
  // after them. The vector holds the drags first and would otherwise run them all at the start.
  std::shuffle(lines.begin(), lines.end(), rng);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text + "advance 5\n";
}

bool HasDamagedFile(const fs::path& data) {
  // The iterator throws if the folder does not exist, so callers ask only after a driver has
  // started on it and answered.
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

KillFigures RandomKills(const fs::path& data, const fs::path& scratch, int kills, uint32_t seed) {
  KillFigures figures;
  // The seed fixes the commands and the delays drawn, but where a kill lands still depends on how
  // fast the driver runs, so two runs with one seed can differ.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 60000);
  const DateTime start = *ParseIso8601("2024-03-01T12:00:00");
  // Carried from one round's pause to the next round's check; it means nothing until `first` is
  // cleared.
  Held onDisk;
  bool first = true;
  for (int round = 0; round < kills; ++round) {
    const std::string now = FormatIso8601(start.Plus(600.0 * round));
    CliProcess cli(StandardCliArgs(data, {"--now", now}), scratch / "kill-err.txt");
    // Waiting for this answer means the save has been loaded, and any damaged file put aside,
    // before the folder and the error output are examined.
    const json state = cli.Send("state");
    const std::string where = "round " + std::to_string(round) + ": ";
    if (HasDamagedFile(data) || cli.ErrorOutput().find("damaged") != std::string::npos) {
      ++figures.damaged;
      figures.faults.push_back(where + "the save was damaged: " + cli.ErrorOutput().substr(0, 300));
      // A restored backup may be older than the last pause, so later comparisons would say little.
      // The run stops with `kills` below the number asked for.
      break;
    }
    const Held found = HeldIn(state);
    // Only a fall counts. The burst after the pause may earn coins or forge pieces that reach the
    // disk before the kill, so finding more is normal.
    if (!first && (found.coin < onDisk.coin || found.power < onDisk.power)) {
      ++figures.savesLost;
      figures.faults.push_back(where + "coins " + std::to_string(onDisk.coin) + " -> " + std::to_string(found.coin) +
                               ", power " + std::to_string(onDisk.power) + " -> " + std::to_string(found.power));
    }
    // Stars are counted here, unlike in the power sum, and only bags are left out: the game's own
    // count per kind has to match this one.
    std::map<int, int> perKind;
    for (const json& p : state["pieces"]) {
      if (!p.value("bag", false)) ++perKind[p["kind"].get<int>()];
    }
    for (int kind = 0; kind < 4; ++kind) {
      // A kind without pieces has no entry yet, and the map's operator[] then supplies 0, so an
      // empty tab must count 0.
      if (state["curPutNum"][kind].get<int>() != perKind[kind]) {
        ++figures.countsBroken;
        figures.faults.push_back(where + "kind " + std::to_string(kind) + " counts " +
                                 std::to_string(state["curPutNum"][kind].get<int>()) + " with " +
                                 std::to_string(perKind[kind]) + " on the board");
      }
    }
    if (round == 0) {
      // A new game plays the first-play guide before anything else opens.
      cli.Send("tap MakeFirstBtn");
      cli.Send("advance 2");
    }
    // Pausing puts the whole state on disk: nothing of it may be missing after the kill.
    cli.Send("pause");
    // Read between pause and resume, so that no play after the save slips into the figures the
    // next start is held to.
    const json paused = cli.Send("state");
    cli.Send("resume");
    onDisk = HeldIn(paused);
    first = false;
    // Written without reading the answers; waiting for them would put the kill after the burst
    // instead of inside it.
    cli.Write(Burst(paused, rng));
    // From 0 to 60 ms: a short delay can kill the driver before it has read the first command, a
    // long one well into the burst.
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
  }
  return figures;
}

namespace {

// Every line the driver wrote before it ended.
std::vector<std::string> RemainingLines(CliProcess& cli) {
  std::vector<std::string> lines;
  // A read that throws ends the collection, and the lines gathered before it are still returned.
  try {
    while (auto line = cli.ReadLine()) lines.push_back(*line);
  } catch (const std::exception&) {
  }
  return lines;
}

// Stars of a tab: those on its board and those in its reserve.
int StarsHeld(const json& state, int kind) {
  // Adding the reserve to the board means a star moved from one to the other does not look lost. A
  // state without a reserve counts as 0 there.
  int stars = state.contains("starReserve") ? state["starReserve"][kind].get<int>() : 0;
  for (const json& p : state["pieces"]) stars += p.value("star", false) && p["kind"].get<int>() == kind ? 1 : 0;
  return stars;
}

}  // namespace

OfflineKillFigures OfflineKills(const fs::path& data, const fs::path& scratch, int kills, uint32_t seed) {
  // The disk is read directly before each start and after each kill, so each round is judged by
  // itself and needs no following start.
  OfflineKillFigures figures;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 40000);
  std::uniform_int_distribution<int> way(0, 3);
  const DateTime start = *ParseIso8601("2024-03-01T12:00:00");
  {
    // The exit time is seeded as the start time, so round 0, an hour later, already has an hour of
    // earnings to offer. The block ends the store before a driver opens the same folder.
    SaveFileStore seedStore(data);
    (void)seedStore.Write("Save.txt?tag=PFir", true);
    (void)seedStore.Write("Save.txt?tag=ET", FormatDateTimeText(start));
    (void)seedStore.Flush();
  }
  // The coins and the exit time on disk: what a start finds.
  auto onDisk = [&data] {
    // A new store for each call reads the files as the last process left them.
    const LoadResult loaded = SaveFileStore(data).Load("Save.txt");
    return std::pair{loaded.data.GetDouble("Coin").value_or(0.0), loaded.data.GetString("ET").value_or("")};
  };
  auto waitingOnDisk = [&data] { return SaveFileStore(data).Load("Save.txt").data.GetDouble("OffW").value_or(0.0); };
  for (int round = 0; round < kills; ++round) {
    const std::string where = "round " + std::to_string(round) + ": ";
    // Must be read before the driver starts, since the driver may write to the same save.
    const auto [coinBefore, exitBefore] = onDisk();
    // Round 0 starts at 13:00, round 1 at 14:00 and so on. If a kill left the exit time behind,
    // the next start is simply away for longer.
    const std::string now = FormatIso8601(start.Plus(3600.0 * (round + 1)));
    CliProcess cli(StandardCliArgs(data, {"--now", now}), scratch / "offline-kill-err.txt");
    const json state = cli.Send("state");
    const double offer = state["offline"].value("total", 0.0);
    if (!(offer > 0.0) || !state["offline"].value("open", false)) {
      figures.faults.push_back(where + "no earnings offered after an hour away or more");
      cli.Kill();
      ++figures.kills;
      continue;
    }
    ++figures.offered;
    // Of the four values, 0 and 2 collect plainly, 1 collects through the advert and 3 goes to the
    // background.
    const int chosen = way(rng);
    if (chosen == 3) {
      // The game goes to the background with the offer open and is killed there: the offer stays, on
      // disk beside the moved exit time, or the exit time has not moved.
      cli.Write("pause\nadvance 0.1\n");
      std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
      cli.Kill();
      ++figures.kills;
      ++figures.backgrounded;
      const auto [coinAfter, exitAfter] = onDisk();
      const double waiting = waitingOnDisk();
      // Both numbers come from the save without arithmetic in between, so they can be compared
      // exactly.
      if (coinAfter != coinBefore) {
        figures.faults.push_back(where + "coins moved in the background without a collection");
      }
      // With the exit time moved, those hours are not offered again, so the offer has to be
      // waiting on disk. The factor forgives rounding: for an offer of 1000, a shortfall of up to
      // 0.000001 passes.
      if (exitAfter != exitBefore && waiting < offer * (1.0 - 1e-9)) {
        ++figures.lost;
        figures.faults.push_back(where + "the exit time moved in the background and " + std::to_string(offer) +
                                 " offered became " + std::to_string(waiting) + " waiting");
      }
      continue;
    }
    const bool doubledByAdvert = chosen == 1;
    const double paid = doubledByAdvert ? 2.0 * offer : offer;
    // The collection, then frames, then the state the counter shows: the player is told of the coins
    // once a state answer holds them.
    cli.Write(std::string(doubledByAdvert ? "tap OffLineAdBtn\n" : "tap OffLineGetBtn\n") +
              "advance 0.1\nstate\nadvance 1\nstate\nadvance 5\n");
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
    bool told = false;
    for (const std::string& line : RemainingLines(cli)) {
      // With exceptions turned off, text that is not JSON becomes a value that is no object, so it
      // is recorded as a fault instead of ending the run.
      const json answer = json::parse(line, nullptr, false);
      if (!answer.is_object() || !answer.value("ok", false)) {
        figures.faults.push_back(where + "the collection was refused: " + line);
        continue;
      }
      // With 100 coins before and an offer of 50 doubled, an answer showing about 200 or more
      // counts as told. Coins earned by play meanwhile may take it higher.
      if (answer.contains("coin") && answer["coin"].get<double>() >= coinBefore + paid * (1.0 - 1e-9)) told = true;
    }
    figures.told += told ? 1 : 0;
    const auto [coinAfter, exitAfter] = onDisk();
    // Uses the same threshold as `told`, so that the answer and the disk are judged alike.
    const bool landed = coinAfter >= coinBefore + paid * (1.0 - 1e-9);
    const bool moved = exitAfter != exitBefore;
    figures.landed += landed ? 1 : 0;
    // Coins on disk with the exit time moved is a full collection, and neither of them is a
    // collection that did not happen; both are fine if the player was not told otherwise. The
    // `else if` keeps one missing payment from being counted as lost twice.
    if (told && !landed) {
      ++figures.lost;
      const std::string err = cli.ErrorOutput();
      figures.faults.push_back(where + "told of " + std::to_string(paid) + " but the disk holds " + std::to_string(coinAfter) +
                               " from " + std::to_string(coinBefore) + "; the driver said: " + err.substr(0, 400));
    } else if (moved && !landed) {
      ++figures.lost;
      figures.faults.push_back(where + "the exit time moved without the " + std::to_string(paid) + " coins");
    }
    // Coins saved without the new exit time would let the same hours be paid a second time.
    if (landed && !moved) {
      ++figures.doubled;
      figures.faults.push_back(where + "paid " + std::to_string(paid) + " with the exit time left at " + exitBefore +
                               ": offered again at the next start");
    }
  }
  return figures;
}

BoardKillFigures BigBoardKills(const fs::path& data, const fs::path& scratch, int kills, int stars, uint32_t seed) {
  BoardKillFigures figures;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 60000);
  const DateTime start = *ParseIso8601("2024-03-01T12:00:00");
  {
    SaveFileStore seedStore(data);
    // Two equal pairs, the 3s and the 4s, stand among the six.
    const int pieces[] = {3, 3, 4, 4, 5, 6};
    (void)seedStore.Write("Save.txt?tag=PFir", true);
    (void)seedStore.Write("Save.txt?tag=MMTLv0", 9);
    (void)seedStore.Write("Save.txt?tag=LC0", stars + 6);
    (void)seedStore.Write("Save.txt?tag=CurPN0", 6);
    // Stars fill the first entries and the six pieces follow: with 1120 stars they take 0FLv0 to
    // 0FLv1119 and 0FLv1120 to 0FLv1125, which matches the 1126 written to LC0.
    for (int i = 0; i < stars; ++i) (void)seedStore.Write("Save.txt?tag=0FLv" + std::to_string(i), 0);
    for (int i = 0; i < 6; ++i) (void)seedStore.Write("Save.txt?tag=0FLv" + std::to_string(stars + i), pieces[i]);
    (void)seedStore.Flush();
  }
  Held onDisk;
  int starsOnDisk = stars;
  bool first = true;
  for (int round = 0; round < kills; ++round) {
    const std::string where = "round " + std::to_string(round) + ": ";
    CliProcess cli(StandardCliArgs(data, {"--now", FormatIso8601(start.Plus(600.0 * round))}), scratch / "board-kill-err.txt");
    const json state = cli.Send("state");
    if (HasDamagedFile(data) || !fs::exists(data / "Save.txt")) {
      ++figures.damaged;
      figures.faults.push_back(where + "no readable save: " + cli.ErrorOutput().substr(0, 300));
      break;
    }
    const Held found = HeldIn(state);
    const int starsFound = StarsHeld(state, 0);
    // No pause has happened yet, so the first start is held to the seeded number, and exactly,
    // since nothing has been played.
    if (round == 0 && starsFound != stars) {
      ++figures.starsLost;
      figures.faults.push_back(where + "the seeded " + std::to_string(stars) + " stars came back as " + std::to_string(starsFound));
    }
    if (!first && found.power < onDisk.power) {
      ++figures.piecesLost;
      figures.faults.push_back(where + "power " + std::to_string(onDisk.power) + " -> " + std::to_string(found.power));
    }
    // From the second start on, stars may have been gained after the pause, so only fewer than
    // before is a loss.
    if (!first && starsFound < starsOnDisk) {
      ++figures.starsLost;
      figures.faults.push_back(where + "stars " + std::to_string(starsOnDisk) + " -> " + std::to_string(starsFound));
    }
    cli.Send("pause");
    const json paused = cli.Send("state");
    cli.Send("resume");
    onDisk = HeldIn(paused);
    // Taken from the same paused answer as the power, so both describe one saved moment.
    starsOnDisk = StarsHeld(paused, 0);
    first = false;
    cli.Write(Burst(paused, rng));
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
  }
  return figures;
}

PurchaseKillFigures PurchaseKills(const fs::path& data, const fs::path& scratch, int kills, uint32_t seed) {
  constexpr double kPack = 200.0;  // shop button 1
  PurchaseKillFigures figures;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 40000);
  std::uniform_int_distribution<int> buys(1, 3);
  const DateTime start = *ParseIso8601("2024-03-01T12:00:00");
  {
    SaveFileStore seedStore(data);
    (void)seedStore.Write("Save.txt?tag=PFir", true);
    (void)seedStore.Write("Save.txt?tag=Dia", 0.0);
    (void)seedStore.Flush();
  }
  // Purchases the channel was ever paid for: its record counts them in its header.
  auto paidSoFar = [&data] {
    // Reads a header of the form "purchases X next N", skipping X whatever it is. N is the number
    // the next purchase would get, so "next 4" means 3 were paid. Without the file the result is
    // 0.
    std::ifstream in(data / "Purchases.txt");
    std::string word;
    int next = 1;
    if (in >> word && word == "purchases" && in >> word && in >> word && word == "next") in >> next;
    return next - 1;
  };
  // One start more than there are kills, so that the last kill is checked too: 12 kills take 13
  // starts.
  for (int round = 0; round <= kills; ++round) {
    const std::string where = "round " + std::to_string(round) + ": ";
    PurchaseLedger kept;
    // The ledger has to be opened before the driver starts, because the driver delivers what is
    // waiting and the redelivery would no longer show.
    kept.Open(data / "Purchases.txt");
    if (!kept.Waiting().empty()) ++figures.redelivered;
    CliProcess cli(StandardCliArgs(data, {"--now", FormatIso8601(start.Plus(600.0 * round)), "--channel", "approve"}),
                   scratch / "purchase-kill-err.txt");
    cli.Send("advance 0.1");  // what the channel kept is delivered at the end of the first frame
    const json state = cli.Send("state");
    if (HasDamagedFile(data) || !fs::exists(data / "Save.txt")) {
      ++figures.damaged;
      figures.faults.push_back(where + "no readable save: " + cli.ErrorOutput().substr(0, 300));
      break;
    }
    const int paid = paidSoFar();
    // The record counts from the beginning of the run, so the total is replaced each round and not
    // added up.
    figures.paid = paid;
    const double diamonds = state.value("diamond", 0.0);
    // Three paid purchases must give exactly 600. The seed sets the diamonds to 0, and whole
    // multiples of 200 are exact in a double, so no tolerance is needed.
    if (diamonds != kPack * paid) {
      // The conditional picks the counter itself, and the increment applies to the one picked.
      ++(diamonds < kPack * paid ? figures.lost : figures.doubled);
      figures.faults.push_back(where + std::to_string(paid) + " purchases paid, " + std::to_string(diamonds) +
                               " diamonds held");
    }
    if (round == kills) break;  // the last start only checks
    std::string burst;
    // The number of purchases, 1 to 3, is drawn once when the loop begins. The short advance after
    // each puts frames between purchases, so a kill can fall between payment and delivery.
    for (int i = buys(rng); i > 0; --i) burst += "buy 1\nadvance 0.05\n";
    cli.Write(burst + "advance 1\n");
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
  }
  return figures;
}

CloudLoadKillFigures CloudLoadKills(const fs::path& data, const fs::path& scratch, int kills, uint32_t seed) {
  constexpr const char* kCloudGame = "a0000000-0000-4000-8000-00000000000a";
  constexpr const char* kLocalGame = "b0000000-0000-4000-8000-00000000000b";
  // The two amounts lie far apart so that the coins alone tell which game they came from, even
  // after the local one has earned a little.
  constexpr double kCloudCoins = 1280000000.0;
  constexpr double kLocalCoins = 777.0;
  CloudLoadKillFigures figures;
  // The provider's signing key: fixed here, and no development key, so neither program needs --dev.
  test::WritePrivateFile(scratch / "identity.key", "2b8e1f4a7c0d3e6b9a2c5f8e1d4b7a0c3f6e9d2b5a8c1f4e7d0a3b6c9e2f5a81\n");
  // Port 0 lets the system choose a free port; the address is then taken from the running process.
  // The provider must be up first, because the server's settings need the public key from its
  // start line.
  test::ServerProcess provider(ANVIL_SERVER_PATH,
                               {"identity", "--db", (scratch / "accounts.db").string(), "--signing-key",
                                (scratch / "identity.key").string(), "--audience", settings::CHANNEL_ID, "--port", "0",
                                "--now", "2024-03-01T12:00:00Z"},
                               scratch / "identity.err");
  if (provider.Port() <= 0) {
    figures.faults.push_back("the identity provider did not start: " + provider.ErrorOutput());
    return figures;
  }
  const fs::path settings =
      test::WriteServerSettings(scratch, {"SOCIAL_LOGIN_PUBLIC_KEY=" + provider.StartLine()->value("public_key", "")});
  test::ServerProcess server(ANVIL_SERVER_PATH,
                             {"serve", "--db", (scratch / "anvil.db").string(), "--settings", settings.string(), "--port",
                              "0", "--now", "2024-03-01T12:00:00Z"},
                             scratch / "server.err");
  if (server.Port() <= 0) {
    figures.faults.push_back("the server did not start: " + server.ErrorOutput());
    return figures;
  }
  // Both data folders use one profile file and so sign in as the same account, which is how the
  // second folder finds the copy saved from the first.
  auto args = [&](const fs::path& folder) {
    return StandardCliArgs(folder, {"--profile", (scratch / "account.json").string(), "--identity", provider.Url(),
                                    "--backend", server.Url()});
  };
  {
    // Puts the cloud copy in place from a folder of its own, so `data` never holds that game
    // except through a load. Pressing 47 saves to the cloud and "net wait" lets the requests
    // finish before the quit.
    CliProcess source(args(scratch / "source"), scratch / "source.err");
    for (const std::string& line : {std::string("set identity ") + kCloudGame + " Ada", std::string("set coin 1280000000"),
                                     std::string("press 47"), std::string("net wait")}) {
      const json answer = source.Send(line);
      if (!answer.value("ok", false)) figures.faults.push_back("the cloud save's " + line + ": " + answer.dump());
    }
    source.Send("quit");
  }
  std::mt19937 rng(seed);
  // The range goes up to 400 ms, longer than in the other runs, because the load involves
  // exchanges with two other processes.
  std::uniform_int_distribution<int> delayMicros(0, 400000);
  for (int round = 0; round <= kills; ++round) {
    const std::string where = "round " + std::to_string(round) + ": ";
    CliProcess cli(args(data), scratch / "cloud-kill-err.txt");
    const json state = cli.Send("state");
    if (round > 0) {
      // Read after the state answer, so a repair made while starting is already finished. The
      // fallbacks of -1 and an empty id match neither game.
      const LoadResult disk = SaveFileStore(data).Load("Save.txt");
      const double coins = disk.data.GetDouble("Coin").value_or(-1.0);
      const std::string game = disk.data.GetString("UUID").value_or("");
      if (HasDamagedFile(data) || disk.status != LoadStatus::Ok) {
        ++figures.noSave;
        figures.faults.push_back(where + "no readable save (" + disk.reason + ")");
      } else if (coins == kCloudCoins && game == kCloudGame) {
        ++figures.loaded;
      } else if (coins >= kLocalCoins && coins < kCloudCoins && game == kLocalGame) {  // it plays on after the pause
        ++figures.kept;
      } else {
        ++figures.mixed;
        figures.faults.push_back(where + "the save holds " + std::to_string(coins) + " coins of game \"" + game + "\"");
      }
      // The running game must have started from that same save, whichever of the two games it
      // holds.
      if (state.value("coin", -1.0) != coins) figures.faults.push_back(where + "the start plays other coins than the save holds");
    }
    // The extra start has checked the last kill, and no further one is due.
    if (round == kills) break;
    // The local game, on disk in whole, then the cloud load and a kill somewhere in it.
    for (const std::string& line :
         {std::string("set identity ") + kLocalGame + " Bea", std::string("set coin 777"), std::string("pause")}) {
      // Set up again each round, since the round before may have left the cloud game on disk.
      // Waiting for each answer makes sure the pause is done before the load begins.
      const json answer = cli.Send(line);
      if (!answer.value("ok", false)) figures.faults.push_back(where + line + ": " + answer.dump());
    }
    // Pressing 48 fetches the cloud copy and 100 confirms replacing the game. The wait between
    // them is needed because the question comes only once the copy has arrived.
    cli.Write("resume\npress 48\nnet wait\npress 100\nnet wait\nadvance 1\n");
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
  }
  return figures;
}

}  // namespace anvil
