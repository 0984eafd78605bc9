// Twenty-four hours of game time on a busy board, at full speed: the automatic maker and combine forging
// and merging, every upgrade row at a middle level, the make-full skill, rage and lightning used often and
// the anvil once an hour, its stars merged, the advert boosts watched every hour, a pause and return every
// two hours. Prints, at every simulated hour, the
// resident memory of the process, the number of scene objects, the stars among them on the board and
// those waiting in the tabs' reserves, the size of the save and the real time the hour took; memory, the
// objects (stars included: a board shows a bounded number of them, the rest wait in the reserve) and the
// save must stay flat. Exits 1 when one grows by more than its allowance after the fourth hour (the first
// hours fill the pools).
//   anvil_soak_bench [HOURS]   (24 by default)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/session/GameSession.h"
#include "board/EquipStar.h"
#include "board/GameManager.h"
#include "board/MouseEventEquip.h"
#include "combat/PlayerState.h"
#include "combat/PlayerWpState.h"
#include "platform/DateTimeText.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SaveFileStore.h"
#include "rewards/Ad_MakeDouble.h"
#include "rewards/AdManager.h"
#include "upgrades/Artifacts.h"
#include "upgrades/WarriorUpgrade.h"

namespace anvil {
namespace {

constexpr long long kFramesPerHour = 3600LL * 60;

// Resident memory of this process in MiB.
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

size_t SceneObjects(Engine& engine) {
  size_t count = 0;
  engine.ForEachObject([&](GameObject&) { ++count; });
  return count;
}

// Scene objects by path, for telling what grows.
std::map<std::string, int> ObjectsByPath(Engine& engine) {
  std::map<std::string, int> count;
  engine.ForEachObject([&](GameObject& o) {
    std::string path = o.Name();
    for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    ++count[path + (o.ActiveSelf() ? "" : " (inactive)")];
  });
  return count;
}

template <typename T>
T* Find(Engine& engine) {
  T* found = nullptr;
  engine.ForEachObject([&](GameObject& o) {
    if (!found) found = o.GetComponent<T>();
  });
  return found;
}

// A game past its guide with every upgrade row and artifact at a middle level (the automatic maker and
// combine among them), on a save folder of its own.
std::unique_ptr<GameSession> BusyGame() {
  SessionOptions options;
  options.saveDir = std::filesystem::temp_directory_path() / ("anvil-soak-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(options.saveDir);
  options.tablesDir = ANVIL_SOURCE_DATA_DIR;
  options.now = ParseIso8601("2026-12-22T10:00:00");
  options.seed = 24;
  options.channel = "approve";
  options.network = "off";
  {
    FakeClock clock(*options.now);
    SaveFileStore store(options.saveDir, &clock);
    (void)store.Write("Save.txt?tag=PFir", true);
    (void)store.Write("Save.txt?tag=ScPro", 3);
    (void)store.Flush();
  }
  auto session = std::make_unique<GameSession>(options);
  session->Start();
  session->Frames(2);
  Engine& engine = session->GetEngine();
  if (GameObject* holders = engine.ActiveScene()->Find("Main/Upgrades")) {
    for (size_t i = 0; i < holders->ChildCount(); ++i) {
      GameObject& h = holders->Child(i);
      if (auto* row = h.GetComponent<WarriorUpgrade>()) {
        const int top = row->MaxLevel() > 1000000 ? 1 : row->MaxLevel();
        row->SetLevel(std::max(1, top / 2));
      } else if (auto* artifact = h.GetComponent<Artifact_03>()) {
        artifact->SetLevel(artifact->_maxLevel / 2);
      }
    }
  }
  session->Frames(2);
  return session;
}

// The player merges the stars of every tab in pairs while the tab has room for the piece they make.
void MergeStars(GameSession& session) {
  Engine& engine = session.GetEngine();
  GameManager* gm = Find<GameManager>(engine);
  EquipStar* stars = Find<EquipStar>(engine);
  if (!gm || !stars) return;
  for (int kind = 0; kind < 4; ++kind) {
    std::vector<GameObject*> found;
    GameObject* folder = gm->_tapForder[static_cast<size_t>(kind)];
    for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
      GameObject& c = folder->Child(i);
      auto* star = c.GetComponent<MouseEventStar>();
      if (star && c.ActiveSelf() && !c.CompareTag("ObjPool") && star->tearLevel == 0) found.push_back(&c);
    }
    for (size_t i = 0; i + 1 < found.size() && gm->HasRoom(kind); i += 2) {
      const Vec2 at = found[i + 1]->Position();
      stars->DeleteObject(kind, 0, found[i], found[i + 1], at.x, at.y, false);
      session.Frames(30);
    }
  }
}

// What a player does now and then: the skills when they are ready, an advert boost each hour.
void PlayHour(GameSession& session, int hour) {
  Engine& engine = session.GetEngine();
  GameManager* gm = Find<GameManager>(engine);
  PlayerState* player = Find<PlayerState>(engine);
  AdManager* ads = Find<AdManager>(engine);
  if (ads) {
    for (Ad_MakeDouble* boost : ads->_ad_MakeDouble) {
      if (boost) boost->StartTimerCountCoroutine(600.0f);
    }
  }
  for (int minute = 0; minute < 55; ++minute) {
    if (minute % 10 == 0 && gm) gm->MakeFullStart();
    if (minute % 15 == 0 && player) {
      player->CrazyAttackStart(false);
      player->LightningCriStart();
    }
    session.Frames(60 * 60);
  }
  // Once an hour, as its cooldown allows, the anvil; then the stars it and the merges left are merged in
  // pairs on every tab with room, as the player drags one onto another.
  if (gm) gm->AnvilSkillStart();
  session.Frames(5 * 60 * 60);
  MergeStars(session);
  if (hour % 2 == 1) {
    engine.SetPaused(true);
    if (FakeClock* clock = session.Clock()) clock->Advance(600.0);
    engine.SetPaused(false);
  }
}

}  // namespace
}  // namespace anvil

int main(int argc, char** argv) {
  using namespace anvil;
  const int hours = argc > 1 ? std::max(3, std::atoi(argv[1])) : 24;
  Log::SetThreshold(LogLevel::Error);
  auto session = BusyGame();
  Engine& engine = session->GetEngine();
  struct Row {
    int hour;
    double mib;
    size_t objects;
    size_t stars;    // stars on the board
    int reserve;     // stars waiting in the tabs' reserves
    double saveKiB;  // the size of Save.txt
    double seconds;  // real time the hour took
    double coin;
    size_t pieces;
  };
  auto lastSample = std::chrono::steady_clock::now();
  std::vector<Row> rows;
  auto sample = [&](int hour) {
    GameManager* gm = Find<GameManager>(engine);
    size_t pieces = 0;
    if (gm) {
      for (int kind = 0; kind < 4; ++kind) pieces += static_cast<size_t>(gm->PutNum(kind));
    }
    size_t stars = 0;
    for (int kind = 0; gm && kind < 4; ++kind) {
      GameObject* folder = gm->_tapForder[static_cast<size_t>(kind)];
      for (size_t i = 0; folder && i < folder->ChildCount(); ++i) {
        const GameObject& c = folder->Child(i);
        const auto* star = c.GetComponent<MouseEventStar>();
        stars += star && c.ActiveSelf() && star->tearLevel == 0 ? 1 : 0;
      }
    }
    int reserve = 0;
    for (int kind = 0; gm && gm->_equipStar && kind < 4; ++kind) reserve += gm->_equipStar->Reserve(kind);
    std::error_code noFile;
    const auto saveBytes = std::filesystem::file_size(session->Options().saveDir / "Save.txt", noFile);
    const auto now = std::chrono::steady_clock::now();
    const double took = std::chrono::duration<double>(now - lastSample).count();
    lastSample = now;
    rows.push_back({hour, ResidentMiB(), SceneObjects(engine), stars, reserve, noFile ? 0.0 : saveBytes / 1024.0, took,
                    gm ? gm->Coin() : 0.0, pieces});
    const Row& r = rows.back();
    std::printf("%5d %12.1f %14zu %12zu %8d %9.1f %8.2f %14.3g %8zu\n", r.hour, r.mib, r.objects, r.stars, r.reserve,
                r.saveKiB, r.seconds, r.coin, r.pieces);
    std::fflush(stdout);
  };
  std::printf("anvil soak benchmark: %d hours of game time on a busy board (automatic maker and combine, upgrades, skills, advert boosts)\n",
              hours);
  std::printf("%5s %12s %14s %12s %8s %9s %8s %14s %8s\n", "hour", "resident MiB", "scene objects", "board stars",
              "reserve", "save KiB", "real s", "coins", "pieces");
  const auto begin = std::chrono::steady_clock::now();
  sample(0);
  std::map<std::string, int> settledObjects;
  for (int hour = 1; hour <= hours; ++hour) {
    PlayHour(*session, hour);
    sample(hour);
    if (hour == 4) settledObjects = ObjectsByPath(engine);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  // Flat: from the end of the fourth hour (pools and caches filled) to the end, the scene objects, the
  // board's stars among them, grow by at most 2 %, the save by at most 5 % and memory by less than 4 MiB.
  const Row& settled = rows[std::min<size_t>(4, rows.size() - 1)];
  double mibGrowth = 0.0, objectGrowth = 0.0, saveGrowth = 0.0;
  for (size_t i = 4; i < rows.size(); ++i) {
    mibGrowth = std::max(mibGrowth, rows[i].mib - settled.mib);
    objectGrowth = std::max(objectGrowth, static_cast<double>(rows[i].objects) - static_cast<double>(settled.objects));
    saveGrowth = std::max(saveGrowth, rows[i].saveKiB - settled.saveKiB);
  }
  const bool flat = mibGrowth < 4.0 && objectGrowth <= 0.02 * static_cast<double>(settled.objects) &&
                    saveGrowth <= 0.05 * settled.saveKiB;
  std::printf("%d hours in %.1f s (%.0fx real time); after hour 4: memory %+.1f MiB, scene objects %+.0f, save %+.1f KiB, "
              "stars in reserve %+d: %s\n",
              hours, seconds, hours * 3600.0 / seconds, mibGrowth, objectGrowth, saveGrowth,
              rows.back().reserve - settled.reserve, flat ? "flat" : "GROWING");
  if (!flat) {
    // What grew since the fourth hour, the most first.
    std::vector<std::pair<int, std::string>> grown;
    for (const auto& [path, n] : ObjectsByPath(engine)) {
      const int before = settledObjects.count(path) ? settledObjects[path] : 0;
      if (n > before) grown.emplace_back(n - before, path);
    }
    std::sort(grown.rbegin(), grown.rend());
    for (size_t i = 0; i < grown.size() && i < 8; ++i) std::printf("  +%d %s\n", grown[i].first, grown[i].second.c_str());
  }
  std::filesystem::remove_all(session->Options().saveDir);
  return flat ? 0 : 1;
}
