#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/CloudDictionary.h"
#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/SaveFileStore.h"

namespace anvil {

class Button;
class Text;

// The kinds of free advert that pay a currency: the shop's free diamonds and the upgrade rows' free levels.
enum class FreeAdvert { Diamonds = 0, Levels = 1 };
inline constexpr size_t FREE_ADVERT_KINDS = 2;

// How many adverts of each free kind a player may watch in one local day of the game's clock (the
// "Adverts" table), and how many were watched today. The count is saved as it changes ("FAdDay",
// "FAdUse"k), so a restart does not refill it; the day's change refills every kind. Each kind's buttons
// show what is left ("3 left today") and are disabled when nothing is.
class AdvertAllowance : public Component {
 public:
  AdvertAllowance() { SetPhases(kUpdate); }

  // Reads the table's text: one row per kind ("diamonds", "levels") with its "PerDay" allowance.
  static std::array<int, FREE_ADVERT_KINDS> ParseTable(std::string_view text, const std::string& fileName = "Adverts.csv");
  // The local day number of `now` (whole days since 1970-01-01).
  static int DayOf(DateTime now);

  // Adverts of `kind` left today.
  int Left(FreeAdvert kind);
  // Counts one watched advert of `kind` and saves the count; false (nothing counted, logged) when none is
  // left today.
  bool Take(FreeAdvert kind);

  // Save-hub handler: the count of the save; a count of another day is dropped.
  void Load(const SaveData& save);
  // The cloud copy: the day and the counts the save holds go into the payload, and come back from it as
  // save tags (a key that is not a count is refused and logged; the next load drops another day's count).
  void OrvikSave(const SaveData& save, CloudDictionary& dic) const;
  void OrvikLoad(const CloudDictionary& dic);

  // The allowance of each kind a day (from the table; the scene sets it).
  std::array<int, FREE_ADVERT_KINDS> _perDay{};
  // Per kind, its advert buttons and the labels that show what is left.
  std::array<std::vector<Button*>, FREE_ADVERT_KINDS> _buttons{};
  std::array<std::vector<Text*>, FREE_ADVERT_KINDS> _leftTexts{};

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  DateTime Now() const;
  // Forgets the count of a day gone by.
  void Roll();
  void Save() const;
  // Shows each kind's count on its labels and enables its buttons while some are left.
  void Show();

  std::array<int, FREE_ADVERT_KINDS> _used{};
  int _day = 0;
  std::array<int, FREE_ADVERT_KINDS> _shown{-1, -1};
};

}  // namespace anvil
