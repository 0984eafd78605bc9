/*
 * Runs a whole balance simulation: it readies the output folder, starts the game once to prove
 * that the tables load, plays the seeds through RunSeeds, then reads each run's CSV back and turns
 * the rows into charts, a summary and a short recap. The steps hand results on through files in
 * the output folder, so their order is fixed: the folder comes before the table check, and the
 * runs must be finished before they are read. The first step that fails ends the command with
 * status 1.
 */
#include "app/sim/SimRun.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <thread>

#include "app/session/GameSession.h"
#include "app/sim/Charts.h"
#include "app/sim/OutputFolder.h"
#include "app/sim/Runner.h"
#include "app/sim/Summary.h"
#include "platform/AtomicFile.h"

namespace anvil {
namespace {

namespace fs = std::filesystem;

// Marks a folder as one anvil-sim writes into, so that its old results may be cleared.
constexpr const char* kMarker = ".anvil-sim";

int Fail(const std::string& message) {
  std::cerr << "anvil-sim: " << message << "\n";
  return 1;
}

// Makes the folder ready: new, empty, or one this program wrote before (whose old results go). Empty
// string, or what is wrong.
std::string PrepareFolder(const OutputFolder& out) {
  std::error_code ec;
  const fs::path& root = out.Root();
  if (fs::exists(root, ec) && !fs::is_directory(root, ec)) return root.string() + " is not a folder";
  fs::create_directories(root, ec);
  if (ec) return "cannot make the output folder " + root.string() + ": " + ec.message();
  // Asked before the marker is written below; asked later, any folder would look like one of this
  // program's.
  const bool ours = fs::exists(root / kMarker, ec);
  // is_empty gives false on an error, so a folder that cannot be listed is refused too.
  if (!ours && !fs::is_empty(root, ec)) {
    return "the output folder " + root.string() + " holds other files; give a new or empty folder";
  }
  {
    std::ofstream marker(root / kMarker, std::ios::trunc);
    marker << "written by anvil-sim\n";
    if (!marker) return "cannot write to the output folder " + root.string();
  }
  // The summary goes first: from here on the folder does not claim to be complete.
  for (const fs::path& old : {out.Summary(), out.Runs(), out.Saves(), out.Charts()}) {
    // Removing a path that does not exist is no error, so a new folder passes through this loop.
    fs::remove_all(old, ec);
    if (ec) return "cannot clear " + old.string() + ": " + ec.message();
  }
  for (const fs::path& folder : {out.Runs(), out.Saves()}) {
    fs::create_directories(folder, ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
  }
  return {};
}

// Starts the game once on a scratch save folder, so that broken tables are reported before any run.
std::string CheckTables(const SimOptions& options, const OutputFolder& out) {
  // Lies in the saves folder that PrepareFolder has just emptied, so the check meets no earlier
  // save.
  const fs::path scratch = out.Saves() / "table-check";
  std::string error;
  try {
    SessionOptions session;
    session.saveDir = scratch;
    session.tablesDir = options.tablesDir;
    GameSession game(session);
    game.Start();
    game.Frames(1);
  } catch (const std::exception& e) {
    error = e.what();
  }
  std::error_code ec;
  // The game is already destroyed here, whether it ran or threw. A failed removal is ignored and
  // does not hide the error of the tables.
  fs::remove_all(scratch, ec);
  return error;
}

// Only tidies up after a failed run, so errors are ignored: a folder that cannot be opened gives
// an empty loop. Finished CSVs stay.
void RemovePartials(const OutputFolder& out) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(out.Runs(), ec)) {
    if (entry.path().extension() == ".partial") fs::remove(entry.path(), ec);
  }
}

// One line per chapter: when the map opened it and when its first stage was cleared, in days.
void Recap(const nlohmann::json& summary, std::ostream& out) {
  // The keys are those Summarize writes; at() throws when one is missing, so both must change
  // together.
  const int runs = summary.at("runs").get<int>();
  out << runs << (runs == 1 ? " run of " : " runs of ") << summary.at("days").get<int>() << " days ("
      << summary.at("policy").get<std::string>() << ")\n";
  for (const auto& c : summary.at("chapters")) {
    out << "  chapter " << c.at("chapter").get<int>();
    for (const char* what : {"opened", "reached"}) {
      const auto& m = c.at(what);
      const int runs = m.at("runs_reaching").get<int>();
      out << (what[0] == 'o' ? ": " : ", ") << what << " ";
      // With no runs the median is null, and reading it as a double would throw.
      if (runs == 0) {
        out << "never";
      } else {
        out << "on day " << std::fixed << std::setprecision(1) << m.at("days").at("median").get<double>()
            << std::defaultfloat << " (median of " << runs << ")";
      }
    }
    out << "\n";
  }
}

}  // namespace

int RunSimulation(const SimOptions& options, const fs::path& self, bool terminal) {
  const OutputFolder out(options.outDir);
  if (std::string error = PrepareFolder(out); !error.empty()) return Fail(error);
  if (std::string error = CheckTables(options, out); !error.empty()) return Fail(error);

  // hardware_concurrency may return 0 when it cannot tell, hence at least one job.
  const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Widening the first factor makes the whole product a long long: 100 runs of 30 days with 4
  // sessions a day are 12000.
  const long long sessions = static_cast<long long>(options.runs) * options.days * options.sessionsPerDay;
  ProgressBar progress(sessions, options.runs, stderr, terminal);
  const std::vector<RunFailure> failures = RunSeeds(options, self, jobs, progress);
  if (!failures.empty()) {
    RemovePartials(out);
    for (const RunFailure& f : failures) {
      std::cerr << "anvil-sim: seed " << f.seed << ": " << f.message << " (see " << out.Log(f.seed).string() << ")\n";
    }
    return 1;
  }

  std::vector<std::vector<PlayMinute>> runs;
  try {
    // Seeds follow on from the first: seed 10 with 3 runs reads the files of 10, 11 and 12.
    for (int i = 0; i < options.runs; ++i) runs.push_back(ReadPlayMinutes(out.Csv(options.seed + static_cast<uint64_t>(i))));
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  const nlohmann::json summary = Summarize(options, runs);
  if (std::string error = DrawCharts(options, runs, summary, out.Charts()); !error.empty()) return Fail(error);
  const std::string text = summary.dump(2) + "\n";
  // Reached only when the charts are drawn; a failure before this leaves no summary, as the old
  // one was removed at the start.
  if (const IoStatus written = AtomicWriter().Replace(out.Summary(), text); !written.ok()) {
    return Fail("cannot write " + out.Summary().string() + ": " + written.message);
  }
  Recap(summary, std::cout);
  return 0;
}

}  // namespace anvil
