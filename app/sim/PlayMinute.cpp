/*
 * Turns the per-minute records of a run into CSV text and back. The header and row writers share
 * one column order, and the reader fetches fields by position in that same order, so a column
 * added, moved or dropped has to change in all three. The reader takes a file only when its first
 * line equals the current header exactly, and it stops at the first bad row instead of skipping
 * it.
 */
#include "app/sim/PlayMinute.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/ParseNumber.h"

namespace anvil {
namespace {

// The shortest text that reads back as the same number.
std::string Number(double value) {
  // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters.
  // to_chars writes no terminating zero, so the string is built from the range.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Rounds, unlike Number: days kept to 6 decimals read back to within about 0.04 seconds.
std::string Fixed(double value, int decimals) {
  char text[48];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return std::string(text, end);
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // getline yields nothing after a final comma, so "a,b," would give two fields; the empty third
  // is added here to keep the column count true.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

}  // namespace

// Columns before the best stage of each chapter, which end the row.
constexpr size_t kFixedColumns = 21;

std::string PlayMinuteHeader() {
  std::string header =
      "minute,days,day,session,clock,coin,diamond,chapter,stage,chapters_open,best_weapon,best_shield,"
      "best_helm,best_pet,warrior_level,makes_spent,merges,upgrades_bought,adverts_watched,coin_from_kills,"
      "coin_from_other";
  for (int chapter = 1; chapter <= CHAPTER_COUNT; ++chapter) header += ",best_stage_" + std::to_string(chapter);
  return header;
}

// The clock text goes in unquoted, and Fields splits at every comma, so a comma inside it would
// shift the later columns.
std::string PlayMinuteLine(const PlayMinute& r) {
  std::string line = std::to_string(r.minute) + "," + Fixed(r.days, 6) + "," + std::to_string(r.day) + "," +
                     std::to_string(r.session) + "," + r.clock + "," + Number(r.coin) + "," + Number(r.diamond) +
                     "," + std::to_string(r.chapter) + "," + std::to_string(r.stage) + "," +
                     std::to_string(r.chaptersOpen);
  for (int tier : r.bestTier) line += "," + std::to_string(tier);
  line += "," + std::to_string(r.warriorLevel) + "," + std::to_string(r.makesSpent) + "," + std::to_string(r.merges) +
          "," + std::to_string(r.upgradesBought) + "," + std::to_string(r.advertsWatched) + "," + Number(r.coinFromKills) +
          "," + Number(r.coinFromOther);
  for (int stage : r.bestStage) line += "," + std::to_string(stage);
  return line;
}

std::vector<PlayMinute> ReadPlayMinutes(const std::filesystem::path& csv) {
  std::ifstream in(csv);
  if (!in) throw std::runtime_error("cannot read " + csv.string());
  std::string line;
  if (!std::getline(in, line) || line != PlayMinuteHeader()) {
    throw std::runtime_error(csv.string() + ": line 1 is not the header of a run");
  }
  std::vector<PlayMinute> rows;
  for (int number = 2; std::getline(in, line); ++number) {
    const std::vector<std::string> f = Fields(line);
    auto fail = [&]() { return std::runtime_error(csv.string() + ": line " + std::to_string(number) + " is not a row"); };
    // Checked before any field is read, since the indexes below rely on it. An empty line has no
    // fields and fails here too.
    if (f.size() != kFixedColumns + CHAPTER_COUNT) throw fail();
    auto whole = [&](size_t i) {
      const auto v = ParseNumber<long long>(f[i]);
      if (!v) throw fail();
      return *v;
    };
    auto real = [&](size_t i) {
      const auto v = ParseNumber<double>(f[i]);
      if (!v) throw fail();
      return *v;
    };
    PlayMinute r;
    r.minute = whole(0);
    r.days = real(1);
    r.day = static_cast<int>(whole(2));
    r.session = static_cast<int>(whole(3));
    r.clock = f[4];
    r.coin = real(5);
    r.diamond = real(6);
    r.chapter = static_cast<int>(whole(7));
    r.stage = static_cast<int>(whole(8));
    r.chaptersOpen = static_cast<int>(whole(9));
    // Tiers fill columns 10 to 13, one per kind, which is why the warrior level is at 14.
    for (size_t k = 0; k < r.bestTier.size(); ++k) r.bestTier[k] = static_cast<int>(whole(10 + k));
    r.warriorLevel = static_cast<int>(whole(14));
    r.makesSpent = whole(15);
    r.merges = whole(16);
    r.upgradesBought = whole(17);
    r.advertsWatched = whole(18);
    r.coinFromKills = real(19);
    r.coinFromOther = real(20);
    // Index c holds chapter c + 1, so chapter 3 is read from column 21 + 2 = 23.
    for (size_t c = 0; c < r.bestStage.size(); ++c) r.bestStage[c] = static_cast<int>(whole(kFixedColumns + c));
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace anvil
