/*
 * Turns one JSON text, fetched from the service's storage, into flags, advert shares, one offer
 * and a banner list that the rest of the game reads through getters. Init starts the fetch through
 * the component OnCreate found, and the reply hands its text to Apply, which gives each section to
 * its own reader. Those readers add to the fields and never clear them, so a second record is laid
 * over the first. The version code and language must be set before the reply arrives, as the
 * readers compare and select by them.
 */
#include "online/ORVIKGames.h"

#include "backend/Plugin.h"
#include "platform/AddressOpener.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace anvil::ORVIKGames {

using json = nlohmann::json;

namespace {

// The text of a member, or empty (numbers and other values of the wrong kind give nothing).
std::string TextOf(const json& object, const char* name) {
  // On a JSON value that is not an object, find gives end(), so such a value also yields the empty
  // text.
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void Plugin::OnCreate() {
  // A pointer that is already set is kept; the search only fills the empty ones.
  GetEngine().ForEachObject([this](GameObject& object) {
    if (object.Name() != "PlayORVIK") return;
    if (!_playORVIK) _playORVIK = object.GetComponent<PlayORVIK::Plugin>();
    if (!_playORVIKHandler) _playORVIKHandler = object.GetComponent<PlayORVIK::EventHandler>();
  });
}

void Plugin::Init() {
  if (!_playORVIK) return;
  _playORVIK->SetInfo(gameUUID, gameNickname, versionCode);
  // A failed load ends at the log line without running the delegate. After a successful one the
  // delegate runs even when the reply holds no text value, so listeners must cope with defaults.
  _playORVIK->StorageLoad(STORAGE_KEY, [this](const PlayORVIK::ResultDictionary& dic) {
    if (PlayORVIK::StatusOf(dic) != PlayORVIK::ResultType::SUCCESS) {
      Log::Error("message=>" + dic.value("message", std::string()));
      return;
    }
    auto value = dic.find("value");
    if (value != dic.end() && value->is_string()) Apply(value->get<std::string>(), GetEngine().Rand());
    if (OnORVIKGamesDelegate) OnORVIKGamesDelegate();
  });
}

// Weights are percentages and are not scaled to their total. With {30, 50}, r = 0.5 gives 50,
// which passes 30 but not 80, so index 1 is picked; r = 0.9 gives 90 and picks nothing.
std::optional<std::size_t> Plugin::WeightedPick(const std::vector<double>& weights, double r) {
  double sum = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    sum += weights[i];
    if (r * 100.0 <= sum) return i;
  }
  return std::nullopt;
}

void Plugin::Apply(const std::string& recordText, Random& random) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which is not an
  // object and so takes the same exit as a list or a number.
  const json record = json::parse(recordText, nullptr, false);
  if (!record.is_object()) {
    Log::Warning("the service-info record is not a JSON object; the defaults stay");
    return;
  }
  if (auto it = record.find("service"); it != record.end()) ApplyService(*it);
  if (auto it = record.find("ad"); it != record.end()) ApplyAds(*it);
  if (auto it = record.find("crosspromotion"); it != record.end()) ApplyCrossPromotion(*it, random);
  if (auto it = record.find("banner"); it != record.end()) ApplyBanners(*it);
}

void Plugin::ApplyService(const json& service) {
  if (!service.is_object()) {
    Log::Warning("service-info: \"service\" is not an object; skipped");
    return;
  }
  auto aos = service.find("aos");
  if (aos == service.end()) return;
  if (!aos->is_object()) {
    Log::Warning("service-info: \"service\".aos is not an object; skipped");
    return;
  }
  if (auto block = aos->find("block_version"); block != aos->end()) {
    if (block->is_string()) {
      // The match is exact text: version code 12 is blocked by "12" but not by "012".
      if (block->get<std::string>() == std::to_string(versionCode)) isBlock = true;
    } else {
      Log::Warning("service-info: block_version is not a text; skipped");
    }
  }
  auto update = aos->find("update");
  auto latest = aos->find("latest_version");
  // Both members are needed: with update true and version code 12, a latest_version of 13 sets the
  // flag and 12 leaves it alone.
  if (update != aos->end() && update->is_boolean() && update->get<bool>() && latest != aos->end()) {
    if (latest->is_number_integer()) {
      if (versionCode < latest->get<std::int64_t>()) isUpdate = true;
    } else {
      Log::Warning("service-info: latest_version is not a whole number; skipped");
    }
  }
}

void Plugin::ApplyAds(const json& ads) {
  if (!ads.is_array()) {
    Log::Warning("service-info: \"ad\" is not a list; skipped");
    return;
  }
  for (const json& ad : ads) {
    if (!ad.is_object()) continue;
    auto service = ad.find("service");
    auto name = ad.find("ad");
    auto share = ad.find("probability");
    if (service == ad.end() || !service->is_boolean() || name == ad.end() || !name->is_string() || share == ad.end() ||
        !share->is_number_integer()) {
      Log::Warning("service-info: an \"ad\" entry of the wrong form was skipped");
      continue;
    }
    // The clamp works on 64 bits before the narrowing to int, so 150 is kept as 100 and -5 as 0. A
    // name listed twice keeps its last share.
    if (service->get<bool>()) adItem[name->get<std::string>()] = static_cast<int>(std::clamp<std::int64_t>(share->get<std::int64_t>(), 0, 100));
  }
}

void Plugin::ApplyCrossPromotion(const json& promotion, Random& random) {
  if (!promotion.is_object()) {
    Log::Warning("service-info: \"crosspromotion\" is not an object; skipped");
    return;
  }
  auto chance = promotion.find("probability");
  const double percent = chance != promotion.end() && chance->is_number() ? chance->get<double>() : 0.0;
  // The first draw decides whether there is an offer at all: at 25 percent, a draw of 0.2 goes on
  // and 0.3 stops here.
  if (WeightedPick({percent, 0.0}, random.Range(0.0f, 1.0f)) != std::size_t{0}) return;
  auto offers = promotion.find(_gameLanguage);
  // English steps in only when the language is absent; a language whose value is not a list gives
  // no offer.
  if (offers == promotion.end()) offers = promotion.find("en_US");
  if (offers == promotion.end() || !offers->is_array()) return;
  std::vector<double> weights;
  for (const json& offer : *offers) {
    auto w = offer.is_object() ? offer.find("probability") : offer.end();
    // An unusable offer still pushes a weight of 0, which keeps the weights in step with the list
    // so that the pick can index it.
    weights.push_back(offer.is_object() && w != offer.end() && w->is_number() ? w->get<double>() : 0.0);
  }
  const auto pick = WeightedPick(weights, random.Range(0.0f, 1.0f));
  if (!pick) return;
  const json& offer = (*offers)[*pick];
  // These two keys are stored only when they are texts, because other methods test for their
  // presence; the image keys below are always set, perhaps to empty.
  for (const char* key : {"package", "store_id"}) {
    if (offer.contains(key) && offer[key].is_string()) crossPromotionItem[key] = offer[key].get<std::string>();
  }
  for (const char* key : {"image", "image_width", "image_height"}) crossPromotionItem[key] = TextOf(offer, key);
}

void Plugin::ApplyBanners(const json& banners) {
  if (!banners.is_object()) {
    Log::Warning("service-info: \"banner\" is not an object; skipped");
    return;
  }
  auto list = banners.find(_gameLanguage);
  if (list == banners.end()) list = banners.find("en_US");
  if (list == banners.end() || !list->is_array()) return;
  for (const json& banner : *list) {
    if (!banner.is_object()) continue;
    TextDictionary entry;
    // Every entry gets all five keys, with an empty text for a missing one.
    for (const char* key : {"title", "url", "image", "image_width", "image_height"}) entry[key] = TextOf(banner, key);
    bannerItem.push_back(std::move(entry));
  }
}

int Plugin::GetADPercent(const std::string& ad) const {
  auto it = adItem.find(ad);
  return it == adItem.end() ? 0 : it->second;
}

std::optional<TextDictionary> Plugin::GetCrossPromotion() const {
  if (!crossPromotionItem.count("package")) return std::nullopt;
  Log::Info("cross promotion offer: " + crossPromotionItem.at("package"));
  return crossPromotionItem;
}

void Plugin::OpenCrossPromotion() {
  auto it = crossPromotionItem.find("package");
  if (it == crossPromotionItem.end()) return;
  OpenCrossPromotion(it->second, crossPromotionItem.count("store_id") ? crossPromotionItem.at("store_id") : "");
}

// The store id plays no part in the address, which is the prefix followed directly by the package.
void Plugin::OpenCrossPromotion(const std::string& package, const std::string&) { OpenAddress(_storePagePrefix + package); }

void Plugin::OpenAddress(const std::string& address) {
  if (address.empty()) {
    Log::Info("no address to open");
    return;
  }
  // Without an opener service in the engine the call does nothing.
  if (auto* opener = GetEngine().Service<IAddressOpener>()) opener->Open(address);
}

}  // namespace anvil::ORVIKGames
