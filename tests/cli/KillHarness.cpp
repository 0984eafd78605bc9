/*
 * Starts the game's driver process again and again on one save folder, ends it by force during a
 * burst of commands, and checks at the next start that nothing already on disk has gone. The state
 * read during a pause is reduced to two sums and carried into the next round as the least that
 * start must find. The check opens a round and the kill closes it, so what the last kill leaves
 * behind is not examined.
 */
#include "tests/cli/KillHarness.h"

#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <thread>

#include "platform/Clock.h"
#include "platform/DateTimeText.h"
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

// Summing 2^(tier-1) keeps merges from looking like losses: two tier 3 pieces give 4 + 4 = 8, and
// one tier 4 piece gives 8 as well.
Held HeldIn(const json& state) {
  Held h;
  h.coin = state.value("coin", 0.0);
  for (const json& p : state["pieces"]) {
    if (p.value("star", false) || p.value("bag", false)) continue;
    h.power += std::pow(2.0, p.value("tier", 1) - 1);
  }
  return h;
}

// Commands a player might give in a few seconds, merges of the equal pieces in `state` among them.
std::string Burst(const json& state, std::mt19937& rng) {
  std::vector<std::string> lines;
  std::map<std::tuple<int, int, int>, std::vector<int>> equal;
  for (const json& p : state["pieces"]) {
    if (p.value("star", false) || p.value("bag", false) || p["pocket"].is_null()) continue;
    equal[{p["kind"].get<int>(), p["tier"].get<int>(), p["pocket"].get<int>()}].push_back(p["id"].get<int>());
  }
  for (const auto& [key, ids] : equal) {
    // Each id goes into one drag at most, so no merge depends on another after the shuffle. Equal
    // pieces 5, 8 and 9 give "drag 8 5" and leave 9 alone.
    for (size_t i = 0; i + 1 < ids.size(); i += 2) lines.push_back("drag " + std::to_string(ids[i + 1]) + " " + std::to_string(ids[i]));
  }
  const char* tabs[] = {"WeaponTab", "ShieldTab", "HelmTab", "PetTab"};
  std::uniform_int_distribution<int> pick(0, 9);
  for (int i = 0; i < 12; ++i) {
    switch (pick(rng)) {
      case 0: lines.push_back(std::string("tap ") + tabs[pick(rng) % 4]); break;
      case 1: lines.push_back("advance 320"); break;  // across a periodic save
      case 2: lines.push_back("advance 0.3"); break;
      default: lines.push_back("tap MakeBtn"); break;
    }
  }
  std::shuffle(lines.begin(), lines.end(), rng);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text + "advance 5\n";
}

// Looks at the folder's own entries only, not at subfolders, and throws if the folder does not
// exist.
bool HasDamagedFile(const fs::path& data) {
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

KillFigures RandomKills(const fs::path& data, const fs::path& scratch, int kills, uint32_t seed) {
  KillFigures figures;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayMicros(0, 60000);
  const DateTime start = *ParseIso8601("2024-03-01T12:00:00");
  Held onDisk;
  bool first = true;
  for (int round = 0; round < kills; ++round) {
    const std::string now = FormatIso8601(start.Plus(600.0 * round));
    CliProcess cli(StandardCliArgs(data, {"--now", now}), scratch / "kill-err.txt");
    const json state = cli.Send("state");
    const std::string where = "round " + std::to_string(round) + ": ";
    // The run stops here because a file set aside would stay in the folder and be reported again
    // at each later start. `kills` then ends below the number asked for.
    if (HasDamagedFile(data) || cli.ErrorOutput().find("damaged") != std::string::npos) {
      ++figures.damaged;
      figures.faults.push_back(where + "the save was damaged: " + cli.ErrorOutput().substr(0, 300));
      break;
    }
    const Held found = HeldIn(state);
    // Finding more than `onDisk` is no fault: part of the burst may have been saved before the
    // kill.
    if (!first && (found.coin < onDisk.coin || found.power < onDisk.power)) {
      ++figures.savesLost;
      figures.faults.push_back(where + "coins " + std::to_string(onDisk.coin) + " -> " + std::to_string(found.coin) +
                               ", power " + std::to_string(onDisk.power) + " -> " + std::to_string(found.power));
    }
    // Stars count here, although HeldIn leaves them out. A kind with no pieces reads as 0 from the
    // map.
    std::map<int, int> perKind;
    for (const json& p : state["pieces"]) {
      if (!p.value("bag", false)) ++perKind[p["kind"].get<int>()];
    }
    for (int kind = 0; kind < 4; ++kind) {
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
    // Read before the resume, so that play going on cannot raise the figures above what the pause
    // wrote.
    const json paused = cli.Send("state");
    cli.Send("resume");
    onDisk = HeldIn(paused);
    first = false;
    // No answers are awaited, so the kill 0 to 60 ms later can fall anywhere in the burst. The
    // seed fixes the commands and the delay, but not how far the driver has got by then.
    cli.Write(Burst(paused, rng));
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
    cli.Kill();
    ++figures.kills;
  }
  return figures;
}

}  // namespace anvil
