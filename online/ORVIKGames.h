#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Component.h"

namespace anvil {
class Random;
}

namespace anvil::PlayORVIK {
class Plugin;
class EventHandler;
}  // namespace anvil::PlayORVIK

namespace anvil::ORVIKGames {

// A text-to-text dictionary of one banner or offer.
using TextDictionary = std::map<std::string, std::string>;

// The service-info plugin: reads the shared record the service's operators edit for every player (whether
// this version is blocked or outdated, the advert networks' shares, a cross-promotion offer and event
// banners by language) and keeps what it says. Before a record is applied every flag is false, every list
// empty and every share 0.
class Plugin : public Component {
 public:
  Plugin() { SetPhases(0); }

  // The storage key of the shared record.
  static constexpr const char* STORAGE_KEY = "ORVIK_GAME_INFO";

  // Asks for the record; when it arrives it is applied and OnORVIKGamesDelegate runs.
  void Init();
  // Applies a record text: "service", "ad", "crosspromotion" and "banner", each when present and readable.
  // A member of the wrong form is skipped with a log line and changes nothing; a text that is not a JSON
  // object changes nothing. `random` draws the cross-promotion picks.
  void Apply(const std::string& recordText, Random& random);

  bool GetUpdate() const { return isUpdate; }
  bool GetBlock() const { return isBlock; }
  // The share of an advert network, 0 when the record names none.
  int GetADPercent(const std::string& ad) const;
  // The chosen offer when it holds "package", else nullopt.
  std::optional<TextDictionary> GetCrossPromotion() const;
  const std::vector<TextDictionary>& GetBanner() const { return bannerItem; }
  // Opens the store page of the chosen offer's package through the address opener.
  void OpenCrossPromotion();
  void OpenCrossPromotion(const std::string& package, const std::string& storeId);
  // The fan pages of the two social networks, opened through the address opener.
  void FacebookFanPage() { OpenAddress(_fanPages[0]); }
  void TwitterFanPage() { OpenAddress(_fanPages[1]); }

  // The weighted pick: r in [0, 1], the first index whose running sum of weights reaches r × 100; none
  // when the sum never does.
  static std::optional<std::size_t> WeightedPick(const std::vector<double>& weights, double r);

  std::int32_t versionCode = 0;
  std::string gameUUID;
  std::string gameNickname;
  std::string _gameLanguage = "en_US";
  bool isUpdate = false;
  bool isBlock = false;
  std::vector<TextDictionary> bannerItem;
  std::map<std::string, int> adItem;
  TextDictionary crossPromotionItem;
  PlayORVIK::Plugin* _playORVIK = nullptr;
  PlayORVIK::EventHandler* _playORVIKHandler = nullptr;
  // The store page address a package id is appended to (a setting).
  std::string _storePagePrefix;
  // The addresses of the two fan pages (scene).
  std::array<std::string, 2> _fanPages;
  // Run after a record was applied.
  std::function<void()> OnORVIKGamesDelegate = [] {};

 protected:
  void OnCreate() override;
  void OpenAddress(const std::string& address);

 private:
  void ApplyService(const nlohmann::json& service);
  void ApplyAds(const nlohmann::json& ads);
  void ApplyCrossPromotion(const nlohmann::json& promotion, Random& random);
  void ApplyBanners(const nlohmann::json& banners);
};

}  // namespace anvil::ORVIKGames
