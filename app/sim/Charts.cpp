/*
 * Draws the progress of simulated runs as charts by way of gnuplot. DrawCharts writes two data
 * files and a script into one folder, runs gnuplot on the script and then looks for the images.
 * The first failure comes back as a message, and an empty string means success. The script picks
 * columns by number, so the column order in WriteProgress and WriteChapters has to change together
 * with the plot commands in Script.
 */
#include "app/sim/Charts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/sim/ChildProcess.h"
#include "app/sim/Summary.h"

namespace anvil {
namespace {

// The median, lowest and highest of one figure over the runs at row `i`.
Spread At(const std::vector<std::vector<PlayMinute>>& runs, size_t i, double (*figure)(const PlayMinute&)) {
  std::vector<double> values;
  // The index is not checked here; WriteProgress keeps it below the length of the shortest run.
  for (const auto& rows : runs) values.push_back(figure(rows[i]));
  return SpreadOf(std::move(values));
}

double Chapter(const PlayMinute& r) { return r.chapter; }
// Coins on a logarithmic axis: nothing is drawn as 1.
double Coins(const PlayMinute& r) { return std::max(1.0, r.coin); }

void WriteProgress(const std::vector<std::vector<PlayMinute>>& runs, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::trunc);
  out << "# days chapter_median chapter_min chapter_max coin_median coin_min coin_max\n";
  size_t rows = runs.empty() ? 0 : runs.front().size();
  // Only rows that every run has are drawn: runs of 120 and 118 rows give 118. Without runs the
  // file holds just its heading.
  for (const auto& r : runs) rows = std::min(rows, r.size());
  for (size_t i = 0; i < rows; ++i) {
    const Spread chapter = At(runs, i, Chapter);
    const Spread coin = At(runs, i, Coins);
    // Rows are matched by index and placed at the first run's day, so the runs have to follow the
    // same schedule.
    out << runs.front()[i].days << ' ' << chapter.median << ' ' << chapter.min << ' ' << chapter.max << ' '
        << coin.median << ' ' << coin.min << ' ' << coin.max << '\n';
  }
}

// Returns how many chapters some run reached.
int WriteChapters(const nlohmann::json& summary, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::trunc);
  out << "# chapter days_median days_p25 days_p75 days_min days_max runs_reaching\n";
  int lines = 0;
  for (const auto& c : summary.at("chapters")) {
    const auto& reached = c.at("reached");
    // A chapter that no run reached gets no line, and its day figures are not looked up.
    if (reached.at("runs_reaching").get<int>() == 0) continue;
    const auto& d = reached.at("days");
    out << c.at("chapter").get<int>() << ' ' << d.at("median").get<double>() << ' ' << d.at("p25").get<double>() << ' '
        << d.at("p75").get<double>() << ' ' << d.at("min").get<double>() << ' ' << d.at("max").get<double>() << ' '
        << reached.at("runs_reaching").get<int>() << '\n';
    ++lines;
  }
  return lines;
}

std::string Script(const SimOptions& options, size_t runs, bool anyChapter) {
  // Gives, for example, "casual player, 3 runs, 4 x 30 min a day, adverts".
  const std::string who = options.policy + " player, " + std::to_string(runs) + (runs == 1 ? " run, " : " runs, ") +
                          std::to_string(options.sessionsPerDay) + " x " + std::to_string(options.sessionMinutes) +
                          " min a day" + (options.adverts ? ", adverts" : "");
  const std::string days = std::to_string(options.days);
  std::string s;
  s += "set terminal pngcairo size 960,540 font 'DejaVu Sans,11'\n";
  s += "set grid\nset key top left\nset xlabel 'days'\nset xrange [0:" + days + "]\n";
  s += "set output 'chapter.png'\n";
  s += "set title 'Chapter fought in (" + who + ")'\n";
  // Chapters 1 to 8 fit with half a step of margin on both sides.
  s += "set ylabel 'chapter'\nset yrange [0.5:8.5]\nset ytics 1\n";
  // Columns 3 and 4 are the lowest and highest run and column 2 is the median. The band comes
  // first so that the line is drawn over it; the empty file name repeats the one before.
  s += "plot 'progress.dat' using 1:3:4 with filledcurves lc rgb '#c6dbef' title 'lowest to highest run', \\\n"
       "     '' using 1:2 with lines lw 2 lc rgb '#08519c' title 'median'\n";
  s += "set output 'coins.png'\n";
  s += "set title 'Coins held (" + who + ")'\n";
  // A logarithmic axis cannot start at 0, so it starts at 1, the floor that Coins gives its
  // values.
  s += "set ylabel 'coins'\nset yrange [1:*]\nset ytics auto\nset logscale y\nset format y '10^{%T}'\n";
  s += "plot 'progress.dat' using 1:6:7 with filledcurves lc rgb '#fdd0a2' title 'lowest to highest run', \\\n"
       "     '' using 1:5 with lines lw 2 lc rgb '#a63603' title 'median'\n";
  // Settings last from one plot to the next, and the days chart below needs a linear axis because
  // its range starts at 0.
  s += "unset logscale y\nset format y '%g'\n";
  s += "set output 'time-to-chapter.png'\n";
  s += "set title 'Days to clear the first stage of each chapter (" + who + ")'\n";
  s += "set xlabel 'chapter'\nset ylabel 'days'\nset xrange [0.5:8.5]\nset xtics 1\nset yrange [0:" + days + "]\n";
  if (anyChapter) {
    // The wide bars use columns 5 and 6, lowest and highest, and the thick ones over them columns
    // 3 and 4, the quartiles.
    s += "plot 'chapters.dat' using 1:2:5:6 with yerrorbars pt 7 ps 1.5 lc rgb '#08519c' title 'median, lowest to "
         "highest run', \\\n     '' using 1:2:3:4 with yerrorbars lw 3 pt 7 lc rgb '#6baed6' title 'middle half'\n";
  } else {
    // With no data lines there is nothing to plot, so a label on an empty plot stands in and the
    // third image is still made.
    s += "set label 1 'no run cleared the first stage of a chapter' at graph 0.5, graph 0.5 center\nplot NaN notitle\n";
  }
  return s;
}

}  // namespace

const std::vector<std::string>& ChartFiles() {
  // The same names as in the script's output lines; DrawCharts reports any that is not there
  // afterwards.
  static const std::vector<std::string> files = {"chapter.png", "coins.png", "time-to-chapter.png"};
  return files;
}

std::string DrawCharts(const SimOptions& options, const std::vector<std::vector<PlayMinute>>& runs,
                       const nlohmann::json& summary, const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot make " + dir.string() + ": " + ec.message();
  WriteProgress(runs, dir / "progress.dat");
  const bool anyChapter = WriteChapters(summary, dir / "chapters.dat") > 0;
  {
    // The inner block closes the stream, which writes out its buffer before gnuplot opens the
    // script.
    std::ofstream script(dir / "charts.gp", std::ios::trunc);
    script << Script(options, runs.size(), anyChapter);
    if (!script) return "cannot write " + (dir / "charts.gp").string();
  }
  const auto logPath = dir / "gnuplot.log";
  // Opened here so that gnuplot's own messages land in a file the error texts can point to.
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (log < 0) return "cannot write " + logPath.string() + ": " + std::strerror(errno);
  std::string error;
  const pid_t pid = StartChild({"gnuplot", {"charts.gp"}, dir, log, log, true}, error);
  ::close(log);
  if (pid < 0) return error + " (the charts are drawn by gnuplot, Debian package gnuplot-nox)";
  const int status = WaitChild(pid);
  if (!EndedWell(status)) return "gnuplot " + DescribeStatus(status) + "; see " + logPath.string();
  // A good exit status is not enough: each expected image has to exist as well.
  for (const std::string& chart : ChartFiles()) {
    if (!std::filesystem::exists(dir / chart)) return "gnuplot drew no " + chart + "; see " + logPath.string();
  }
  return {};
}

}  // namespace anvil
