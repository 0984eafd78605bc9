/*
 * Plays one seeded campaign from an emptied save folder and streams its rows into a partial CSV
 * that gets its final name only after a good close, while an exception on the way ends in one
 * handler that deletes the partial file.
 */
#include "app/sim/Worker.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/sim/Campaign.h"
#include "app/sim/OutputFolder.h"

namespace anvil {

int RunWorker(const SimOptions& options, uint64_t seed) {
  const OutputFolder out(options.outDir);
  const auto partial = out.PartialCsv(seed);
  try {
    std::error_code ec;
    std::filesystem::remove_all(out.Save(seed), ec);
    if (ec) throw std::runtime_error("cannot clear the save folder " + out.Save(seed).string() + ": " + ec.message());
    std::ofstream csv(partial, std::ios::trunc);
    if (!csv) throw std::runtime_error("cannot write " + partial.string());
    csv << PlayMinuteHeader() << '\n';
    Campaign campaign(options, seed, out.Save(seed));
    campaign.Play([&csv](const PlayMinute& row) { csv << PlayMinuteLine(row) << '\n'; },
                  [] { std::cout << "session" << std::endl; });
    // Closing writes out the rows still buffered, so a late failure, such as a full disk, shows in
    // the stream before the rename.
    csv.close();
    if (!csv) throw std::runtime_error("cannot write " + partial.string());
    std::filesystem::rename(partial, out.Csv(seed));
  } catch (const std::exception& e) {
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    // The runner reports the last line of a worker's standard error.
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace anvil
