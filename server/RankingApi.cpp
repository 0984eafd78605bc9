#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ParseNumber.h"
#include "server/Service.h"

namespace anvil::server {

using PlayORVIK::Endpoint;

namespace {

// Storage receives the score as a double, so this bound may lie far beyond 64 bits; only replies
// narrow it, through ScoreInteger.
constexpr double kMaxScore = 1e300;
constexpr std::int64_t kMaxListed = 100;

// A score as the replies carry it: a whole number held within 64 bits.
std::int64_t ScoreInteger(double score) {
  // Written as a negation so that NaN, for which score > 0 is false, also gives 0.
  if (!(score > 0)) return 0;
  // The largest 64-bit value is about 9.223e18, so the cut-off just below it keeps llround within
  // range: 1e300 gives the maximum, 12.5 gives 13.
  if (score >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::llround(score));
}

nlohmann::json RowJson(const RankingRow& row, bool withSeason) {
  // Rows name players by their pseudonym: a game id works as a credential and is never shown to others.
  nlohmann::json out = {{"uuid", row.pseudonym}, {"nickname", row.nickname}};
  if (withSeason) out["season"] = row.season;
  out["country"] = row.country;
  out["score"] = ScoreInteger(row.score);
  out["data"] = row.playerData;
  return out;
}

// The season a request names: 0 (the total ranking) unless it asks for one.
std::int32_t SeasonOf(const VerifiedRequest& request) {
  const std::string kind = request.Field("request");
  if ((kind == "season" || kind == "season_country") && request.Has("season")) {
    // Verify has already held the field to 32 bits, so the cast loses nothing.
    return static_cast<std::int32_t>(std::stol(request.Field("season")));
  }
  return 0;
}

std::string CountryOf(const VerifiedRequest& request) {
  return request.Field("request") == "season_country" ? request.Field("country") : std::string();
}

}  // namespace

bool IsValidPlayerData(std::string_view text) {
  if (text.size() > 4096 || text.find('\0') != std::string_view::npos) return false;
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || json.size() > 64) return false;
  for (const auto& [key, value] : json.items()) {
    if (key.size() > 32 || !value.is_string() || value.get<std::string>().size() > 64) return false;
  }
  return true;
}

ServiceReply HandleRanking(Service& service, const VerifiedRequest& request) {
  Storage& storage = service.GetStorage();
  const std::string uid = request.Field("uid");
  if (!storage.RankingExists(uid)) return Service::ErrorReply(400, "RANKING_UNKNOWN");
  switch (request.endpoint) {
    case Endpoint::RankingRecord: {
      // A score is zero or a normal number: a subnormal one is no score a game sends.
      const std::optional<double> parsed = ParseNumber<double>(request.Field("score"));
      const double score = parsed.value_or(-1);
      if (!std::isfinite(score) || score < 0 || score > kMaxScore || (score != 0 && !std::isnormal(score))) {
        return Service::ErrorReply(400, "SCORE_INVALID");
      }
      const std::string data = request.Field("player_data");
      if (!IsValidPlayerData(data)) return Service::ErrorReply(400, "PLAYER_DATA_INVALID");
      const std::string country = request.Field("country");
      if (country.size() > 8) return Service::ErrorReply(400, "FIELD_INVALID");
      // The request is remembered, the score recorded and the reply kept in one transaction.
      const ServiceReply recorded = Service::JsonReply(nlohmann::json::object());
      if (!storage.RecordScoreOnce(request.mark, {recorded.status, recorded.body}, uid, request.uuid, country, score, data,
                                   request.now)) {
        return service.ResentReply(request);
      }
      return recorded;
    }
    case Endpoint::RankingOrder:
    case Endpoint::RankingTopRecord: {
      const std::int64_t limit = std::clamp<std::int64_t>(std::stoll(request.Field("limit")), 1, kMaxListed);
      const bool top = request.endpoint == Endpoint::RankingTopRecord;
      // The top record: the best of each season that has ended, latest first.
      const std::vector<RankingRow> rows = top ? storage.PastSeasonsTop(uid, request.now, limit)
                                               : storage.RankingOrder(uid, SeasonOf(request), CountryOf(request), limit);
      nlohmann::json list = nlohmann::json::array();
      for (const RankingRow& row : rows) list.push_back(RowJson(row, top));
      return Service::JsonReply(list);
    }
    case Endpoint::RankingMy: {
      const OwnRank own = storage.RankOf(uid, SeasonOf(request), CountryOf(request), request.uuid);
      nlohmann::json reply = {{"ranking", own.rank}, {"total_player", own.total}};
      if (own.row) {
        reply["nickname"] = own.row->nickname;
        reply["country"] = own.row->country;
        reply["score"] = ScoreInteger(own.row->score);
        reply["data"] = own.row->playerData;
      }
      return Service::JsonReply(reply);
    }
    case Endpoint::RankingSeasonInfo: {
      const auto season = storage.CurrentSeason(uid, request.now);
      if (!season) return Service::JsonReply({{"season", 0}, {"expire_sec", 0}});
      return Service::JsonReply(
          {{"season", season->first},
           {"expire_sec", std::min<std::int64_t>(season->second - request.now, std::numeric_limits<std::int32_t>::max())}});
    }
    default:
      return Service::ErrorReply(404, "UNKNOWN_ENDPOINT");
  }
}

}  // namespace anvil::server
