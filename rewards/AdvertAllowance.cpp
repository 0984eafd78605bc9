/*
 * Keeps a daily count of watched adverts per kind and compares it with an allowance read from a
 * table. Reading or taking first rolls the count over to the current day, and a successful take
 * writes it to the save and refreshes labels and buttons. Loading accepts a saved count only when
 * its day is today. The cloud handlers copy the same tags between save and payload without
 * touching the count in memory.
 */
#include "rewards/AdvertAllowance.h"

#include <algorithm>

#include "persistence/CheckedTable.h"
#include "online/OrvikManager.h"
#include "persistence/SaveLoadData.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/ParseNumber.h"
#include "platform/SaveFileStore.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"

namespace anvil {
namespace {

constexpr const char* SAVE_FILE = "Save.txt?tag=";
constexpr const char* DAY_TAG = "FAdDay";
constexpr std::int64_t MICROS_PER_DAY = 86'400'000'000;
// The order must match FreeAdvert, since the enum value indexes this array; the same words are the
// accepted "Kind" entries of the table.
constexpr std::array<const char*, FREE_ADVERT_KINDS> KIND_NAMES = {"diamonds", "levels"};

std::string UsedTag(size_t kind) { return "FAdUse" + std::to_string(kind); }

// The saved tags: the day of the count, then the count of each kind.
std::vector<std::string> SavedTags() {
  std::vector<std::string> tags = {DAY_TAG};
  for (size_t k = 0; k < FREE_ADVERT_KINDS; ++k) tags.push_back(UsedTag(k));
  return tags;
}

}  // namespace

// Rows may stand in any order, because Choice turns the kind's name into its index. `seen` catches
// both a repeated kind and a missing one, which would otherwise keep an allowance of 0.
std::array<int, FREE_ADVERT_KINDS> AdvertAllowance::ParseTable(std::string_view text, const std::string& fileName) {
  const CheckedTable t = CheckedTable::Open(text, fileName, {"Kind", "PerDay"});
  std::array<int, FREE_ADVERT_KINDS> perDay{};
  std::array<bool, FREE_ADVERT_KINDS> seen{};
  for (size_t r = 0; r < t.Rows(); ++r) {
    const size_t kind = t.Choice(r, "Kind", {KIND_NAMES.begin(), KIND_NAMES.end()});
    if (seen[kind]) t.Fail(r, "Kind", "the kind is listed twice");
    seen[kind] = true;
    perDay[kind] = t.Int(r, "PerDay", 0, 1000);
  }
  for (size_t kind = 0; kind < FREE_ADVERT_KINDS; ++kind) {
    if (!seen[kind]) t.Fail(0, "Kind", std::string("no row for ") + KIND_NAMES[kind]);
  }
  return perDay;
}

int AdvertAllowance::DayOf(DateTime now) {
  const std::int64_t m = now.micros;
  // Rounds down for times before 1970 too: -1 microsecond gives day -1, where plain division would
  // give 0 and merge two days into one.
  return static_cast<int>(m >= 0 ? m / MICROS_PER_DAY : -((-m + MICROS_PER_DAY - 1) / MICROS_PER_DAY));
}

DateTime AdvertAllowance::Now() const {
  const auto* clock = GetEngine().Service<IClock>();
  return clock ? clock->Now() : DateTime{};
}

// Clears the count in memory only; the next Take writes the new day together with its count.
void AdvertAllowance::Roll() {
  const int today = DayOf(Now());
  if (today == _day) return;
  _day = today;
  _used.fill(0);
}

int AdvertAllowance::Left(FreeAdvert kind) {
  Roll();
  const auto k = static_cast<size_t>(kind);
  return std::max(_perDay[k] - _used[k], 0);
}

bool AdvertAllowance::Take(FreeAdvert kind) {
  // Left also rolls the day over, so the increment below lands on today's count.
  if (Left(kind) == 0) {
    Log::Info(std::string("no free ") + KIND_NAMES[static_cast<size_t>(kind)] + " advert left today");
    return false;
  }
  ++_used[static_cast<size_t>(kind)];
  Save();
  Show();
  return true;
}

void AdvertAllowance::Load(const SaveData& save) {
  _used.fill(0);
  _day = DayOf(Now());
  // Today and zero counts are already in place, so a missing day tag or another day's leaves a
  // full allowance.
  if (save.GetInt(DAY_TAG) != _day) return;
  for (size_t k = 0; k < FREE_ADVERT_KINDS; ++k) {
    // Clamped in case the table has changed since: 5 saved against an allowance of 3 becomes 3,
    // leaving none.
    _used[k] = std::clamp(save.GetInt(UsedTag(k)).value_or(0), 0, _perDay[k]);
  }
}

void AdvertAllowance::Save() const {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  const std::string file = SAVE_FILE;
  bool ok = store->Write(file + DAY_TAG, _day).ok();
  // The write stands before `&& ok`, so an earlier failure does not skip the remaining tags.
  for (size_t k = 0; k < FREE_ADVERT_KINDS; ++k) ok = store->Write(file + UsedTag(k), _used[k]).ok() && ok;
  if (!ok) Log::Warning("saving the free adverts' daily count failed");
}

void AdvertAllowance::OrvikSave(const SaveData& save, CloudDictionary& dic) const {
  for (const std::string& tag : SavedTags()) {
    if (const auto value = save.GetInt(tag)) dic[tag] = std::to_string(*value);
  }
}

// Only the save tags change here; the running count follows when Load next reads them.
void AdvertAllowance::OrvikLoad(const CloudDictionary& dic) {
  auto* store = GetEngine().Service<SaveFileStore>();
  if (!store) return;
  for (const std::string& tag : SavedTags()) {
    const auto it = dic.find(tag);
    if (it == dic.end()) continue;
    const auto value = ParseNumber<int>(it->second);
    if (!value || *value < 0) {
      Log::Warning("cloud key " + tag + " is not a count; not restored");
      continue;
    }
    if (const IoStatus s = store->Write(SAVE_FILE + tag, *value); !s.ok()) Log::Warning(tag + ": " + s.message);
  }
}

void AdvertAllowance::Show() {
  std::string line = "{0}";
  if (auto* texts = GetEngine().Service<Localization>()) line = texts->Get("advert.left");
  for (size_t k = 0; k < FREE_ADVERT_KINDS; ++k) {
    const int left = std::max(_perDay[k] - _used[k], 0);
    // Show runs on each update, so labels and buttons are touched only when the number changes.
    // `_shown` starts at -1, which no count equals, so the first call fills them in.
    if (left == _shown[k]) continue;
    _shown[k] = left;
    std::string text = line;
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, std::to_string(left));
    for (Text* label : _leftTexts[k]) {
      if (label) label->SetText(text);
    }
    for (Button* button : _buttons[k]) {
      if (button) button->SetInteractable(left > 0);
    }
  }
}

void AdvertAllowance::OnEnable() {
  SaveLoadData::LoadEventManager.Add(this, [this](const SaveData& save) {
    Load(save);
    Show();
  });
  OrvikManager::OrvikSaveEvent.Add(this, [this](const SaveData& save, CloudDictionary& dic) { OrvikSave(save, dic); });
  OrvikManager::OrvikLoadEvent.Add(this, [this](const CloudDictionary& dic) { OrvikLoad(dic); });
}

void AdvertAllowance::OnUpdate() {
  // Rolling here refills the buttons when the day changes while the game is running.
  Roll();
  Show();
}

}  // namespace anvil
