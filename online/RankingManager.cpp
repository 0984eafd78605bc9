/*
 * Turns the player's progress into a score and a JSON description for the online ranking, and
 * draws the descriptions of listed players as rows of a panel. PlayerData writes its numbers as
 * texts under keys such as Chap, Lv0 and Pet0, and RankingView reads the same keys back through
 * IntOf, so a key or format changed on one side must change on the other. Tiers count from 1 while
 * the tables behind them count from 0. Values read from a description are clamped before they
 * index a table, and a missing object link leads to a default or a skipped step.
 */
#include "online/RankingManager.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "board/EquipPet.h"
#include "board/EquipWeapon.h"
#include "board/GameManager.h"
#include "board/ParentComponent.h"
#include "board/WeaponBook.h"
#include "combat/Generator.h"
#include "combat/Pet.h"
#include "combat/PlayerState.h"
#include "online/OrvikManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "rewards/AdManager.h"
#include "shop/ShopManager.h"

namespace anvil {

namespace {

// Diamonds at which a non-paying player leaves the ranking.
constexpr double kRankingDiamondLimit = 10000;
// Adverts watched up to which reaching the sixth chapter leaves the ranking.
constexpr int kRankingAdvertLimit = 100;
// The exponents of the chapters' best stages in the score, from the second chapter on.
constexpr std::array<int, 7> kScorePowers = {6, 11, 16, 20, 24, 28, 32};

// The place of tier `tier` in a per-tier table, or where the picture is now when the table has no entry.
Vec2 PlaceOf(const std::vector<Vec2>& table, int tier, const Image* picture) {
  // Tier 3 reads entry 2. Testing the lower bound first keeps a tier of 0 from wrapping round in
  // the unsigned cast.
  if (tier >= 1 && static_cast<std::size_t>(tier) <= table.size()) return table[static_cast<std::size_t>(tier - 1)];
  // Returning the present place makes the later write change nothing. Without a picture or rect
  // the result is zero, but SetEquipPos skips that picture too, so the zero is not applied.
  const auto* rect = picture ? picture->gameObject().GetComponent<RectTransform>() : nullptr;
  return rect ? rect->AnchoredPosition() : Vec2{};
}

// The size of tier `tier` in a per-tier table, or the picture's size now when the table has no entry.
Vec2 SizeOf(const std::vector<Vec2>& table, int tier, const Image* picture) {
  if (tier >= 1 && static_cast<std::size_t>(tier) <= table.size()) return table[static_cast<std::size_t>(tier - 1)];
  const auto* rect = picture ? picture->gameObject().GetComponent<RectTransform>() : nullptr;
  return rect ? rect->SizeDelta() : Vec2{};
}

// An integer member of a listed player's description, 0 when absent or unreadable.
int IntOf(const nlohmann::json& data, const char* key) {
  auto it = data.find(key);
  // Only texts count, as PlayerData writes them: "7" is read as 7, a bare JSON 7 gives 0.
  if (it == data.end() || !it->is_string()) return 0;
  try {
    std::size_t used = 0;
    const long long v = std::stoll(it->get<std::string>(), &used);
    // The clamp comes before the cast so that the value fits an int: "5000000" becomes 1000000. A
    // number too long even for long long throws in stoll and ends as 0.
    return static_cast<int>(std::clamp<long long>(v, -1'000'000, 1'000'000));
  } catch (const std::exception&) {
    return 0;
  }
}

// The sprite name of a tier's picture in a book, with the tier held within the book: of five
// pictures, tier 0 takes the first and tier 9 the fifth. A missing book, empty book or empty slot
// gives an empty name.
std::string TierSprite(WeaponBook* book, int tier) {
  if (!book || book->_image.empty()) return {};
  const std::size_t index = static_cast<std::size_t>(std::clamp(tier, 1, static_cast<int>(book->_image.size())) - 1);
  Image* image = book->_image[index];
  return image ? image->Sprite() : std::string();
}

}  // namespace

void RankingManager::OnCreate() {
  if (GameObject* parent = gameObject().Parent()) {
    if (auto* hub = parent->GetComponentInParent<ParentComponent>()) {
      // Only links still null are filled from the hub, so one set beforehand is kept.
      if (!_playerState) _playerState = hub->_playerState;
      if (!_generator) _generator = hub->_generator;
      if (!_popUpManager) _popUpManager = hub->_popUpManager;
      if (!_gameManager) _gameManager = hub->_gameManager;
      if (!_adManager) _adManager = hub->_adManager;
      if (!_shopManager) _shopManager = hub->_shopManager;
    }
  }
}

// Worked in double because the results outgrow 64-bit integers: stage 10 with exponent 32 is 100
// to the 32nd, or 1e64.
double RankingManager::RootCalculate(int stage, int num) { return std::pow(static_cast<double>(stage) * 10.0, num); }

double RankingManager::Score(const std::vector<int>& m) {
  // The first chapter adds its plain stage number, the later ones their power: {5, 2} scores 5 +
  // 20^6 = 64000005. An unreached chapter holding 0 adds nothing, and entries past the eighth are
  // ignored.
  double score = m.empty() ? 0.0 : m[0];
  for (std::size_t i = 1; i < m.size() && i <= kScorePowers.size(); ++i) score += RootCalculate(m[i], kScorePowers[i - 1]);
  return score;
}

bool RankingManager::CheckUser() const {
  // Paying is tested first, so it overrides both the diamond and the advert rule.
  if (_shopManager && _shopManager->Payer()) return false;
  if (_gameManager && _gameManager->Diamond() >= kRankingDiamondLimit) return true;
  const int adverts = _adManager ? _adManager->_adViewCount : 0;
  // The size test must precede the read of entry 5, the sixth chapter. With no advert manager the
  // count is 0, which is within the limit.
  return adverts <= kRankingAdvertLimit && _generator && _generator->_chapterMaxStage.size() > 5 &&
         _generator->_chapterMaxStage[5] > 0;
}

std::string RankingManager::PlayerData() const {
  // The dictionary-to-JSON writer keeps insertion order: the keys in the order of the description.
  nlohmann::ordered_json data;
  data["ID"] = std::to_string(_playerState ? _playerState->_warriorId : 0);
  int chap = 0;
  int stage = 0;
  const std::vector<int> best = _generator ? _generator->ChapterMaxStages() : std::vector<int>{};
  if (!best.empty()) {
    stage = best[0];
    // The last chapter with a stage above 0 wins, and Chap is its index from 0: {12, 7, 0} gives
    // Chap 1 and Stage 7. If none is above 0, Chap stays 0 with the first entry as the stage.
    for (std::size_t i = 0; i < best.size(); ++i) {
      if (best[i] > 0) {
        chap = static_cast<int>(i);
        stage = best[i];
      }
    }
  }
  data["Chap"] = std::to_string(chap);
  data["Stage"] = std::to_string(stage);
  for (std::size_t k = 0; k < _equipWeapon.size(); ++k) {
    data["Lv" + std::to_string(k)] = std::to_string(_equipWeapon[k] ? _equipWeapon[k]->_maxMakeTearLevel : 1);
  }
  std::vector<int> pets;
  if (_equipPet && _equipPet->_petForder) {
    for (std::size_t i = 0; i < _equipPet->_petForder->ChildCount(); ++i) {
      GameObject& child = _equipPet->_petForder->Child(i);
      // Children tagged as pool objects are left out of the pet list.
      if (child.CompareTag("ObjPool")) continue;
      if (auto* pet = child.GetComponent<Pet>()) pets.push_back(pet->_tearLevel);
    }
  }
  data["PetCount"] = std::to_string(pets.size());
  // Pets are numbered without gaps from 0 up to PetCount - 1, which is how RankingView walks them.
  for (std::size_t i = 0; i < pets.size(); ++i) data["Pet" + std::to_string(i)] = std::to_string(pets[i]);
  return data.dump();
}

void RankingManager::RankingMyRecord(std::function<void()> answered) {
  // A player kept out still sends a record, with score 0 and the full description.
  const double score = CheckUser() || !_generator ? 0.0 : Score(_generator->ChapterMaxStages());
  if (_orvikManager) {
    _orvikManager->RankingRecord(score, PlayerData(), std::move(answered));
  } else if (answered) {
    // With no manager to send through, the callback runs at once, so a caller waiting on it still
    // goes on.
    answered();
  }
}

void RankingManager::CheckMyRankingScore() {
  if (_orvikManager) _orvikManager->RankingMy(1);
  _curRanking = _newRanking;
}

void RankingManager::MyRankingView(const std::string& nickname) {
  if (_curRankText) _curRankText->SetText(std::to_string(_curRanking));
  if (_nickNameText) _nickNameText->SetText(nickname);
  if (_generator) {
    // The current chapter counts from 1, unlike Chap in the description. The max stops a chapter
    // of 0 from becoming a huge unsigned index, so 0 and 1 both show the first name.
    const std::size_t chapter = static_cast<std::size_t>(std::max(_generator->_curChapter - 1, 0));
    if (_stageText[0] && chapter < _chapLang.size() && _chapLang[chapter]) _stageText[0]->SetText(_chapLang[chapter]->GetText());
    if (_stageText[1]) _stageText[1]->SetText(std::to_string(_generator->_curStage));
  }
}

Vec2 RankingManager::PetScale(int k) const {
  static const std::vector<int> small = {0, 64};
  static const std::vector<int> one = {11, 22, 25, 36, 38, 41, 47, 55, 61, 70};
  static const std::vector<int> two = {14, 27, 30, 35, 44, 50, 51, 56, 62, 65, 67, 72};
  static const std::vector<int> three = {9, 20, 21, 24, 29, 31, 53};
  // No index stands in two lists, so the order of the tests does not matter. Index 22 gets
  // _size[1], and an unlisted one such as 5 gets _oriSize.
  auto in = [k](const std::vector<int>& list) { return std::find(list.begin(), list.end(), k) != list.end(); };
  if (in(small)) return _size[0];
  if (in(one)) return _size[1];
  if (in(two)) return _size[2];
  if (in(three)) return _size[3];
  if (k == 7) return _size[4];
  return _oriSize;
}

void RankInfo::SetEquipImage(const std::string& wpSprite, const std::string& sdSprite, const std::string& hmSprite) {
  if (wp) wp->SetSprite(wpSprite);
  if (sd) sd->SetSprite(sdSprite);
  if (hm) hm->SetSprite(hmSprite);
}

void RankInfo::SetEquipPos(Vec2 wpPos, Vec2 sdPos, Vec2 hmPos) {
  const std::pair<Image*, Vec2> places[] = {{wp, wpPos}, {sd, sdPos}, {hm, hmPos}};
  for (const auto& [image, at] : places) {
    if (auto* rect = image ? image->gameObject().GetComponent<RectTransform>() : nullptr) rect->SetAnchoredPosition(at);
  }
}

void RankInfo::SetEquipScale(Vec2 wpScale, Vec2 sdScale, Vec2 hmScale) {
  const std::pair<Image*, Vec2> sizes[] = {{wp, wpScale}, {sd, sdScale}, {hm, hmScale}};
  for (const auto& [image, size] : sizes) {
    if (auto* rect = image ? image->gameObject().GetComponent<RectTransform>() : nullptr) rect->SetSizeDelta(size);
  }
}

void RankingManager::RankingView(const std::vector<std::string>& rankNickName, const std::vector<std::string>& userData,
                                 int orderCount) {
  // The shortest of the four bounds the loop: 10 players on a panel of 8 rows draw 8. A negative
  // count is raised to 0 before the unsigned cast.
  const std::size_t rows = std::min({static_cast<std::size_t>(std::max(orderCount, 0)), _rankInfo.size(),
                                     rankNickName.size(), userData.size()});
  for (std::size_t r = 0; r < rows; ++r) {
    RankInfo* row = _rankInfo[r];
    if (!row) continue;
    row->gameObject().SetActive(true);
    // With exceptions off, a broken text yields a discarded value instead of throwing. It is then
    // replaced by an empty object, so the row is drawn with defaults.
    auto data = nlohmann::json::parse(userData[r], nullptr, false);
    if (!data.is_object()) data = nlohmann::json::object();
    if (row->_nickNameText) row->_nickNameText->SetText(rankNickName[r]);
    if (!_chapLang.empty() && row->_chapText) {
      const int chap = std::clamp(IntOf(data, "Chap"), 0, static_cast<int>(_chapLang.size()) - 1);
      if (_chapLang[static_cast<std::size_t>(chap)]) row->_chapText->SetText(_chapLang[static_cast<std::size_t>(chap)]->GetText());
    }
    if (row->_stageCountText) row->_stageCountText->SetText("Stage " + std::to_string(std::max(IntOf(data, "Stage"), 0)));
    if (!_idImage.empty() && row->_idImage) {
      const int id = std::clamp(IntOf(data, "ID"), 0, static_cast<int>(_idImage.size()) - 1);
      row->_idImage->SetSprite(_idImage[static_cast<std::size_t>(id)]);
    }
    auto tierOf = [&](const char* key, std::size_t kind) {
      // At least one tier is assumed, because clamp needs an upper bound no lower than its lower
      // bound of 1. With 30 names, a received 40 becomes 30 and a missing key becomes 1.
      const int tiers = _equipWeapon[kind] ? std::max(static_cast<int>(_equipWeapon[kind]->_objectsName.size()), 1) : 1;
      return std::clamp(IntOf(data, key), 1, tiers);
    };
    const int lv0 = tierOf("Lv0", 0);
    const int lv1 = tierOf("Lv1", 1);
    const int lv2 = tierOf("Lv2", 2);
    row->SetEquipImage(TierSprite(_weaponBook[0], lv0), TierSprite(_weaponBook[1], lv1), TierSprite(_weaponBook[2], lv2));
    const int id = IntOf(data, "ID");
    // Warriors 1 and 4 use the second helm table, and any other id, even one out of range, uses
    // the first.
    const std::vector<Vec2>& helmPlaces = id == 1 || id == 4 ? _hmPos_Girl : _hmPos_Man;
    row->SetEquipPos(PlaceOf(wpPos, lv0, row->wp), PlaceOf(sdPos, lv1, row->sd), PlaceOf(helmPlaces, lv2, row->hm));
    row->SetEquipScale(SizeOf(wpScale, lv0, row->wp), SizeOf(sdScale, lv1, row->sd), SizeOf(hmScale, lv2, row->hm));
    // Pictures are hidden first because a redrawn row may list fewer pets than it did before.
    for (Image* pet : row->_petImage) {
      if (pet) pet->gameObject().SetActive(false);
    }
    const int petTiers = _weaponBook[3] ? static_cast<int>(_weaponBook[3]->_image.size()) : 0;
    const int pets = std::clamp(IntOf(data, "PetCount"), 0, static_cast<int>(row->_petImage.size()));
    // Without pet pictures the loop is skipped, which also keeps the clamp below from getting an
    // upper bound of -1.
    for (int i = 0; i < pets && petTiers > 0; ++i) {
      Image* pet = row->_petImage[static_cast<std::size_t>(i)];
      if (!pet) continue;
      const int p = IntOf(data, ("Pet" + std::to_string(i)).c_str());
      // The description holds tiers, while PetScale takes an index: tier 8 gives k = 7 and so
      // _size[4], and TierSprite gets k + 1 = 8 again. A missing entry falls to the first picture.
      const int k = std::clamp(p - 1, 0, petTiers - 1);
      pet->SetSprite(TierSprite(_weaponBook[3], k + 1));
      pet->gameObject().SetLocalScale(PetScale(k));
      pet->gameObject().SetActive(true);
    }
  }
}

}  // namespace anvil
