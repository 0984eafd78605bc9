/*
 * Checks a service-info text and reports the first fault as a message. The public function parses
 * the text and hands each known top-level member to its own checker. The checkers state their
 * rules through Need, which throws a Problem at the first broken one. The public function catches
 * that and turns it into its return value, so a checker that returns normally has accepted its
 * section.
 */
#include "server/ServiceInfo.h"

#include <nlohmann/json.hpp>

namespace anvil::server {
namespace {

using json = nlohmann::json;

struct Problem {
  std::string what;
};

void Need(bool ok, const std::string& what) {
  if (!ok) throw Problem{what};
}

// The names are optional, but a present one must be a string. That includes sizes: "image_width":
// 320 is refused with "an offer.image_width must be a text", while "320" passes. contains comes
// first because operator[] on a const json must not be given an absent key.
void Texts(const json& object, std::initializer_list<const char*> names, const std::string& where) {
  for (const char* name : names) {
    if (object.contains(name)) Need(object[name].is_string(), where + "." + name + " must be a text");
  }
}

void CheckService(const json& service) {
  Need(service.is_object(), "\"service\" must be an object");
  for (const auto& [platform, state] : service.items()) {
    Need(state.is_object(), "\"service\"." + platform + " must be an object");
    if (state.contains("block_version")) Need(state["block_version"].is_string(), "block_version must be a text");
    if (state.contains("update")) Need(state["update"].is_boolean(), "update must be true or false");
    // The JSON type counts here, not the value: 12 passes, 12.0 is parsed as a float and is
    // refused.
    if (state.contains("latest_version")) Need(state["latest_version"].is_number_integer(), "latest_version must be a whole number");
  }
}

void CheckAds(const json& ads) {
  Need(ads.is_array(), "\"ad\" must be a list");
  for (const json& ad : ads) {
    Need(ad.is_object(), "every \"ad\" entry must be an object");
    Need(ad.contains("service") && ad["service"].is_boolean(), "\"ad\" entries need \"service\" true or false");
    Need(ad.contains("ad") && ad["ad"].is_string(), "\"ad\" entries need the network name \"ad\"");
    // The type test must stay in front: get on a string would throw a json exception, which the
    // caller does not catch as a Problem. Whole numbers are required here, unlike in CheckPercent,
    // which takes 12.5.
    Need(ad.contains("probability") && ad["probability"].is_number_integer() && ad["probability"].get<std::int64_t>() >= 0 &&
             ad["probability"].get<std::int64_t>() <= 100,
         "\"ad\" entries need \"probability\" 0..100");
  }
}

void CheckPercent(const json& value, const std::string& where) {
  Need(value.is_number() && value.get<double>() >= 0 && value.get<double>() <= 100, where + " must be a number 0..100");
}

void CheckCrossPromotion(const json& promotion) {
  Need(promotion.is_object(), "\"crosspromotion\" must be an object");
  for (const auto& [key, value] : promotion.items()) {
    // This key is reserved for a number; any other key names a list of offers.
    if (key == "probability") {
      CheckPercent(value, "\"crosspromotion\".probability");
      continue;
    }
    Need(value.is_array(), "\"crosspromotion\"." + key + " must be a list of offers");
    for (const json& offer : value) {
      Need(offer.is_object(), "every offer must be an object");
      Need(offer.contains("probability"), "every offer needs \"probability\"");
      CheckPercent(offer["probability"], "an offer's probability");
      Texts(offer, {"package", "store_id", "image", "image_width", "image_height"}, "an offer");
    }
  }
}

void CheckBanners(const json& banners) {
  Need(banners.is_object(), "\"banner\" must be an object of languages");
  for (const auto& [language, list] : banners.items()) {
    Need(list.is_array(), "\"banner\"." + language + " must be a list");
    for (const json& banner : list) {
      Need(banner.is_object(), "every banner must be an object");
      Texts(banner, {"title", "url", "image", "image_width", "image_height"}, "a banner");
    }
  }
}

}  // namespace

std::optional<std::string> ServiceInfoProblem(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value. That is not an object
  // either, so it gets the same answer as a valid list or number.
  const json record = json::parse(text, nullptr, false);
  if (!record.is_object()) return "the record is not a JSON object";
  try {
    // Members come in key order, not text order, so a fault in "ad" is reported before one in
    // "service".
    for (const auto& [key, value] : record.items()) {
      if (key == "service") {
        CheckService(value);
      } else if (key == "ad") {
        CheckAds(value);
      } else if (key == "crosspromotion") {
        CheckCrossPromotion(value);
      } else if (key == "banner") {
        CheckBanners(value);
      } else {
        return "unknown member \"" + key + "\"";
      }
    }
  } catch (const Problem& problem) {
    return problem.what;
  }
  return std::nullopt;
}

}  // namespace anvil::server
